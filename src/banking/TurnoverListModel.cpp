/*
 * Builds what the turnover list shows: rows of five markup cells, the header, sum and count lines,
 * and the details text of chosen turnovers. loadBankAccounts has to run before fill, because fill
 * takes its account cells and its filter from the loaded accounts. recognize or fill provides the
 * recognition lookups that makeRow reads. fill reads every banking record, keeps those of the
 * chosen account (0 means all) that fit the tab, orders them by date and recomputes the totals;
 * removeRow keeps those totals current.
 */
#include "banking/TurnoverListModel.h"

#include "banking/BankingText.h"
#include "banking/TurnoverStore.h"
#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/StringTable.h"
#include "ledger/LedgerSession.h"
#include "store/MasterData.h"
#include "store/VarBase.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string_view>
#include <unordered_map>

namespace {

constexpr int AllAccountsId = 144;
constexpr size_t MaxReservedRows = size_t(1) << 20;

// Removes carriage returns and turns line feeds into blanks, so a multi-line name fits on one
// detail line.
std::string oneLine(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r')
            continue;
        out += c == '\n' ? ' ' : c;
    }
    return out;
}

// Appends text as plain text in markup, without carriage returns, and with line feeds
// turned into blanks when flatten is set.
void appendPlain(std::string& out, std::string_view text, bool flatten)
{
    for (const char c : text) {
        if (c == '\r')
            continue;
        // A '<' is swapped for another byte so that it cannot open a markup tag.
        out += c == '<' ? '\x8b' : (flatten && c == '\n' ? ' ' : c);
    }
}

// Line index of a purpose as CBankingItem::purposeLine() cuts it, in place (carriage
// returns still in).
std::string_view purposeLine(const std::string& purpose, int index)
{
    // Skips index line feeds; with fewer lines the view is empty. For a purpose of A, line feed,
    // B: index 1 gives B, and index 2 gives an empty view.
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t lf = purpose.find('\n', start);
        if (lf == std::string::npos)
            return {};
        start = lf + 1;
    }
    const size_t lf = purpose.find('\n', start);
    return std::string_view(purpose).substr(start, lf == std::string::npos ? std::string::npos : lf - start);
}

bool hasVisibleByte(std::string_view line)
{
    // A line made only of carriage returns counts as empty.
    return line.find_first_not_of('\r') != std::string_view::npos;
}

// Date order as compareDates has it (year, month, effective day), then the row number. The
// record reader hands out no year above 2100, months 1 to 12 and days 1 to 31 (or no date,
// all 0); the clamps only keep other values out of the neighbouring fields.
uint64_t orderKey(const Date& date, uint32_t row)
{
    const uint64_t year = static_cast<uint64_t>(std::clamp(date.year, 0, 0xFFFF));
    const uint64_t month = static_cast<uint64_t>(std::clamp(date.month, 0, 15));
    const uint64_t day = static_cast<uint64_t>(std::clamp(date.effectiveDay(), 0, 31));
    // The year sits from bit 41 up, the month in 4 bits, the day in 5 bits and the row index in
    // the low 32 bits. Sorting the keys therefore sorts by date, then by file order, and the low
    // half gives the row back. 15 March 2024, row 7, gives 2024<<41 | 3<<37 | 15<<32 | 7.
    return year << 41 | month << 37 | day << 32 | row;
}

std::string formatted(int64_t cents)
{
    // A sum beyond the 32-bit range shows as the nearest limit: 3,000,000,000 cents shows as
    // 2,147,483,647.
    return FormatAmount(static_cast<Amount>(std::clamp<int64_t>(cents, INT32_MIN, INT32_MAX)));
}

} // namespace

void TurnoverListModel::loadBankAccounts()
{
    m_accounts = TurnoverStore::LoadBankAccounts();
    m_accountIndex.clear();
    for (size_t i = 0; i < m_accounts.size(); ++i)
        m_accountIndex[m_accounts[i].m_id] = i;
    // A chosen account that is no longer loaded falls back to 0, which fill treats as all
    // accounts.
    if (m_bankAccount && !m_accountIndex.count(m_bankAccount))
        m_bankAccount = 0;
}

const CBankingKonto* TurnoverListModel::chosenAccount() const
{
    const auto it = m_accountIndex.find(m_bankAccount);
    // Null for 0 (all accounts) and for any id not loaded.
    return it == m_accountIndex.end() ? nullptr : &m_accounts[it->second];
}

bool TurnoverListModel::recognize()
{
    // The full lookups replace the names-only ones that fill would build, and the flag keeps fill
    // from rebuilding them.
    m_lookups = RecognitionLookups();
    m_lookupsLoaded = true;
    return RecognizeTurnovers(m_bankAccount, &m_lookups);
}

std::string TurnoverListModel::amountCell(int64_t amount, int64_t fee, const std::string& currency)
{
    std::string cell;
    // The fee goes on a second line, and each negative line gets its own <red> prefix.
    auto add = [&](int64_t cents) {
        if (cents < 0)
            cell += "<red>";
        cell += AmountWithCurrency(cents, currency);
    };
    add(amount);
    if (fee != 0) {
        cell += '\n';
        add(fee);
    }
    return cell;
}

std::string TurnoverListModel::accountText(const CBankingKonto& account)
{
    return PlainInMarkup(account.m_name) + "\n" + PlainInMarkup(account.descriptionText());
}

void TurnoverListModel::makeRow(const CBankingItem& item, const CellTexts& texts, TurnoverRow& row) const
{
    row.id = item.m_id;
    row.symbol = -1;
    row.date = item.m_date;
    row.amount = item.total();
    row.recognised = false;
    auto& cells = row.cells;
    cells[0] = texts.date;
    std::string& text = cells[1];
    // The text cell shows the counter name, flattened to one line, above the first purpose line.
    // Without a name it shows the first two purpose lines, the second only if it holds more than
    // carriage returns.
    const std::string_view first = purposeLine(item.m_purpose, 0);
    text.clear();
    text.reserve(item.m_counterName.size() + 1 + first.size());
    appendPlain(text, item.m_counterName, true);
    if (!text.empty()) {
        text += '\n';
        appendPlain(text, first, false);
    } else {
        appendPlain(text, first, false);
        const std::string_view second = purposeLine(item.m_purpose, 1);
        if (hasVisibleByte(second)) {
            text += '\n';
            appendPlain(text, second, false);
        }
    }
    cells[2] = texts.account;
    cells[3].clear();
    // On the new tab the fourth cell shows how recognition marked the turnover: a cheque mark with
    // its number in blue, otherwise the rule name in green. A mark whose id is missing from the
    // lookups leaves the cell empty and the row unrecognised.
    if (m_tab == NewTab) {
        if (item.m_recognisedBy && item.m_chequeMark) {
            const auto number = m_lookups.chequeNumbers.find(item.m_recognisedBy);
            if (number != m_lookups.chequeNumbers.end()) {
                cells[3] = "<blue>" + LoadText(350) + "\n<blue>" + PlainInMarkup(number->second);
                const auto symbol = m_lookups.chequeSymbols.find(item.m_recognisedBy);
                row.symbol = symbol == m_lookups.chequeSymbols.end() ? -1 : symbol->second;
                row.recognised = true;
            }
        } else if (item.m_recognisedBy) {
            const auto name = m_lookups.ruleNames.find(item.m_recognisedBy);
            if (name != m_lookups.ruleNames.end()) {
                cells[3] = "<green>" + PlainInMarkup(name->second);
                const auto symbol = m_lookups.ruleSymbols.find(item.m_recognisedBy);
                row.symbol = symbol == m_lookups.ruleSymbols.end() ? -1 : symbol->second;
                row.recognised = true;
            }
        }
    } else {
        // Other tabs show the booked category; an unknown category (id 0) gets no symbol.
        const CategoryEntry& category = GetMasterData().categories.find(item.m_bookedCategory);
        cells[3] = PlainInMarkup(category.name);
        row.symbol = category.id ? category.symbol : -1;
    }
    cells[4] = amountCell(item.m_amount, item.m_fee, item.m_currency);
    row.pending = item.m_pending != 0;
    if (row.pending) {
        // Every line of every cell grey, the state in place of a recognition mark.
        cells[3] = LoadText(99000);
        // Only the leading <red> of the amount cell is removed, so the amount line shows grey
        // rather than red.
        if (cells[4].rfind("<red>", 0) == 0)
            cells[4].erase(0, 5);
        // A <gray> tag is put at the start of each cell and after every line feed, so each line is
        // prefixed.
        for (std::string& cell : cells) {
            std::string grey = "<gray>";
            for (const char c : cell) {
                grey += c;
                if (c == '\n')
                    grey += "<gray>";
            }
            cell = std::move(grey);
        }
    }
}

void TurnoverListModel::fill()
{
    // When recognize() has not run, only rule names and their category symbols are loaded. Cheque
    // numbers stay empty, so cheque-marked rows show no mark until recognize() runs.
    if (!m_lookupsLoaded) {
        // The marks as the last pass left them; only the names are needed.
        m_lookups = RecognitionLookups();
        for (const CRegel& rule : LoadRules()) {
            m_lookups.ruleNames[rule.m_id] = rule.m_name;
            const CategoryEntry& category = GetMasterData().categories.find(rule.m_category);
            if (category.id)
                m_lookups.ruleSymbols[rule.m_id] = category.symbol;
        }
        m_lookupsLoaded = true;
    }
    // Every turnover of an account shows the same account cell, and a list of many
    // turnovers has few distinct days: both texts are made once per fill.
    std::vector<std::string> accountCells;
    accountCells.reserve(m_accounts.size());
    for (const CBankingKonto& account : m_accounts)
        accountCells.push_back(accountText(account));
    const std::string noAccount;
    // Date cells are keyed by the date's disk form, so each distinct day is formatted once.
    std::unordered_map<uint32_t, std::string> dateCells;

    // The rows are made in file order, then moved into date order by sorting one integer
    // per row. No record is shorter than a block, so the file's block count bounds the rows:
    // room reserved for them is only address space until a row is written, whereas growing
    // by doubling would move every row and touch about twice the memory.
    m_rows.clear();
    // The reservation is capped at 2^20 rows; past that the vectors grow as usual.
    const size_t bound = std::min<size_t>(GetGlobalBase().GetBlockCount(), MaxReservedRows);
    std::vector<TurnoverRow> made;
    made.reserve(bound);
    std::vector<uint64_t> keys;
    keys.reserve(bound);
    const Period& period = LedgerSession::currentPeriod();
    CBankingItem item;
    while (item.Next()) {
        if (m_bankAccount && item.m_bankAccount != m_bankAccount)
            continue;
        // The new tab keeps only unbooked turnovers, whatever their date; other tabs keep booked
        // ones inside the current ledger period.
        if (m_tab == NewTab ? item.m_booked != 0 : (!item.m_booked || !period.contains(item.m_date)))
            continue;
        const auto account = m_accountIndex.find(item.m_bankAccount);
        auto date = dateCells.find(item.m_date.toDisk());
        if (date == dateCells.end())
            date = dateCells.emplace(item.m_date.toDisk(), FormatDate(item.m_date)).first;
        // Turnovers of accounts that are not loaded get an empty account cell.
        makeRow(item, {date->second, account == m_accountIndex.end() ? noAccount : accountCells[account->second]},
                made.emplace_back());
        keys.push_back(orderKey(item.m_date, static_cast<uint32_t>(made.size() - 1)));
    }
    std::sort(keys.begin(), keys.end());
    // Each row is taken from wherever it lies but written in order; unlike swapping rows
    // along the permutation's cycles, no step waits for the one before, so the processor
    // overlaps the cache misses.
    m_rows.reserve(made.size());
    for (const uint64_t key : keys)
        m_rows.push_back(std::move(made[static_cast<uint32_t>(key)]));
    totals();
}

void TurnoverListModel::totals()
{
    m_income = m_expense = 0;
    m_recognised = 0;
    for (const TurnoverRow& row : m_rows) {
        // Pending rows count toward neither income, expense nor recognised; an amount of 0 adds to
        // income.
        if (row.pending)
            continue;
        if (row.amount >= 0)
            m_income += row.amount;
        else
            m_expense -= row.amount;
        // On the new tab the fourth cell is filled only for recognised rows.
        if (!row.cells[3].empty() && m_tab == NewTab)
            ++m_recognised;
    }
}

int TurnoverListModel::rowOf(uint32_t id) const
{
    // Linear search by record id; -1 when the id is not listed.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return static_cast<int>(i);
    return -1;
}

void TurnoverListModel::removeRow(uint32_t id)
{
    const int i = rowOf(id);
    if (i < 0)
        return;
    m_rows.erase(m_rows.begin() + i);
    totals();
}

void TurnoverListModel::sort(TurnoverColumn column, bool ascending)
{
    const int c = static_cast<int>(column);
    // The sort is stable, so rows equal in the chosen column keep their previous order. Text
    // columns compare cells byte by byte with their markup tags included: empty cells sort first,
    // and on the new tab a blue cheque mark sorts before green rule names.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const TurnoverRow& a, const TurnoverRow& b) {
        switch (column) {
        case TurnoverColumn::Datum:
            return ascending ? a.date < b.date : b.date < a.date;
        case TurnoverColumn::Betrag:
            return ascending ? a.amount < b.amount : b.amount < a.amount;
        default:
            return ascending ? a.cells[c] < b.cells[c] : b.cells[c] < a.cells[c];
        }
    });
}

std::array<std::string, TurnoverColumnCount> TurnoverListModel::columnTitles() const
{
    // The fourth title depends on the tab, matching what the fourth cell shows there.
    return {LoadText(4232), LoadText(4233), LoadText(4234), LoadText(m_tab == NewTab ? 4235 : 214), LoadText(4236)};
}

std::string TurnoverListModel::chosenName() const
{
    const CBankingKonto* account = chosenAccount();
    return account ? PlainInMarkup(account->m_name) : LoadText(AllAccountsId);
}

std::string TurnoverListModel::headerText() const
{
    // Without bank accounts the header is a single text with no link.
    if (m_accounts.empty())
        return LoadText(274);
    std::string link;
    if (m_tab == NewTab) {
        const CBankingKonto* account = chosenAccount();
        // On the new tab the link text depends on whether the chosen account imports files; on
        // other tabs it names the current period.
        link = LoadText(account && account->importsFiles() ? 220 : 219);
    } else {
        link = LedgerSession::currentPeriod().text();
    }
    return "<h1>" + chosenName() + "   <link>" + link + "</link>";
}

std::string TurnoverListModel::sumText() const
{
    // Income minus expense, both taken from non-pending rows as totals() left them; a negative sum
    // is shown red.
    const int64_t sum = m_income - m_expense;
    const std::string text = formatted(sum);
    return LoadText(163) + ": " + (sum < 0 ? "<red>" + text : text);
}

std::string TurnoverListModel::countText() const
{
    return FillText(236, {std::to_string(m_rows.size())});
}

std::string TurnoverListModel::recognisedText() const
{
    // Outside the new tab there is no text; the count turns bold green once any row is recognised.
    if (m_tab != NewTab)
        return {};
    const std::string text = FillText(247, {std::to_string(m_recognised)});
    return m_recognised > 0 ? "<b><green>" + text : text;
}

std::string TurnoverListModel::chartTitle() const
{
    return LoadText(244);
}

std::string TurnoverListModel::chartSubtitle() const
{
    return m_tab == NewTab ? LoadText(245) : LedgerSession::currentPeriod().text();
}

std::string TurnoverDetailsText(const std::vector<uint32_t>& ids)
{
    // Ids whose record cannot be read are skipped; when none can be read the text is empty.
    std::vector<CBankingItem> items;
    for (const uint32_t id : ids) {
        CBankingItem item;
        if (item.Read(id))
            items.push_back(item);
    }
    if (items.empty())
        return {};
    auto money = [](int64_t cents, const std::string& currency) {
        const std::string text = AmountWithCurrency(cents, PlainInMarkup(currency));
        return cents < 0 ? "<red>" + text + "</red>" : text;
    };
    auto line = [](int label, const std::string& value) { return LoadText(label) + "<tab50>" + value + "<br>"; };
    // Several turnovers show only their count and net total, with no currency. Positive totals go
    // to in and negative ones to out before the two are added.
    if (items.size() > 1) {
        int64_t in = 0, out = 0;
        for (const CBankingItem& item : items)
            (item.total() >= 0 ? in : out) += item.total();
        return "<h1>" + LoadText(234) + "</h1><br><br>" + line(235, std::to_string(items.size())) +
               line(163, money(in + out, "")) + "<br>";
    }
    const CBankingItem& item = items.front();
    std::string text = "<h1>" + LoadText(221) + "</h1><br><br>" + line(223, FormatDate(item.m_date));
    std::string purpose;
    // Purpose lines are added until an empty line is followed by another empty one (past the first
    // line), or after 21 lines (0 to 20); an empty first line is still shown.
    for (int i = 0;; ++i) {
        const std::string l = item.purposeLine(i);
        if (l.empty() && i > 0 && item.purposeLine(i + 1).empty())
            break;
        if (i > 20)
            break;
        purpose += (i ? "<br><tab50>" : "") + PlainInMarkup(l);
    }
    text += line(225, purpose);
    text += line(224, money(item.m_amount, item.m_currency));
    if (item.m_fee != 0)
        text += line(228, money(item.m_fee, item.m_currency));
    char code[16];
    // Shows the last four digits of the transaction code, zero-padded: 166 gives 0166, and 12345
    // gives 2345.
    std::snprintf(code, sizeof code, "%04d", item.m_transactionCode % 10000);
    text += line(232, PlainInMarkup(item.m_postingText) + " (" + code + ")");
    text += "<br><h1>" + LoadText(222) + "</h1><br><br>" + line(229, PlainInMarkup(oneLine(item.m_counterName)));
    // PayPal turnovers show only the counter account, under a label of their own; other kinds show
    // both account and bank code.
    if (item.m_kind == BankKind::Paypal) {
        text += line(230, PlainInMarkup(item.m_counterAccount));
    } else {
        text += line(226, PlainInMarkup(item.m_counterAccount));
        text += line(227, PlainInMarkup(item.m_counterBankCode));
    }
    auto reference = [&](int label, const std::string& value) {
        if (!value.empty())
            text += line(label, PlainInMarkup(value));
    };
    reference(99006, item.m_ultimateDebtor);
    reference(99007, item.m_ultimateCreditor);
    // The reference heading appears only when at least one of these is set; ultimate debtor and
    // creditor are listed above it either way.
    const bool references = item.m_valueDate.isSet() || !item.m_bankReference.empty() || !item.m_endToEndId.empty() ||
                            !item.m_customerReference.empty() || !item.m_mandateId.empty() ||
                            !item.m_creditorId.empty() || !item.m_debtorId.empty();
    if (references) {
        text += "<br><h1>" + LoadText(99001) + "</h1><br><br>";
        if (item.m_valueDate.isSet())
            text += line(99002, FormatDate(item.m_valueDate));
        reference(99003, item.m_bankReference);
        reference(99004, item.m_endToEndId);
        reference(99005, item.m_customerReference);
        reference(99008, item.m_mandateId);
        reference(99009, item.m_creditorId);
        reference(99010, item.m_debtorId);
    }
    if (item.m_pending)
        text += "<br>" + LoadText(99011) + "<br>";
    // Shown for a turnover flagged booked, or for one with a booked sum but no booked flag; the
    // label text depends on which.
    if (item.m_booked || item.m_bookedSum != 0) {
        text += "<br><green>" + LoadText(item.m_booked ? 237 : 241) + "</green><br>";
        const CategoryEntry& category = GetMasterData().categories.find(item.m_bookedCategory);
        if (category.id)
            text += line(214, PlainInMarkup(category.name));
        text += line(240, money(item.m_bookedSum, item.m_currency));
    }
    return text;
}
