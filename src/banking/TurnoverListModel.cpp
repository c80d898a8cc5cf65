#include "banking/TurnoverListModel.h"

#include "banking/BankingText.h"
#include "banking/TurnoverStore.h"
#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/StringTable.h"
#include "ledger/LedgerSession.h"
#include "store/MasterData.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

constexpr int AllAccountsId = 144;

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

std::string formatted(int64_t cents)
{
    return FormatAmount(static_cast<Amount>(std::clamp<int64_t>(cents, INT32_MIN, INT32_MAX)));
}

} // namespace

void TurnoverListModel::loadBankAccounts()
{
    m_accounts = TurnoverStore::LoadBankAccounts();
    m_accountIndex.clear();
    for (size_t i = 0; i < m_accounts.size(); ++i)
        m_accountIndex[m_accounts[i].m_id] = i;
    if (m_bankAccount && !m_accountIndex.count(m_bankAccount))
        m_bankAccount = 0;
}

const CBankingKonto* TurnoverListModel::chosenAccount() const
{
    const auto it = m_accountIndex.find(m_bankAccount);
    return it == m_accountIndex.end() ? nullptr : &m_accounts[it->second];
}

bool TurnoverListModel::recognize()
{
    m_lookups = RecognitionLookups();
    m_lookupsLoaded = true;
    return RecognizeTurnovers(m_bankAccount, &m_lookups);
}

std::string TurnoverListModel::amountCell(int64_t amount, int64_t fee, const std::string& currency)
{
    auto cell = [&](int64_t cents) {
        const std::string text = AmountWithCurrency(cents, currency);
        return cents < 0 ? "<red>" + text : text;
    };
    if (fee == 0)
        return cell(amount);
    return cell(amount) + "\n" + cell(fee);
}

TurnoverRow TurnoverListModel::makeRow(const CBankingItem& item) const
{
    TurnoverRow row;
    row.id = item.m_id;
    row.date = item.m_date;
    row.amount = item.total();
    auto& cells = row.cells;
    cells[0] = FormatDate(item.m_date);
    const std::string name = PlainInMarkup(oneLine(item.m_counterName));
    if (!name.empty()) {
        cells[1] = name + "\n" + PlainInMarkup(item.purposeLine(0));
    } else {
        const std::string second = item.purposeLine(1);
        cells[1] = PlainInMarkup(item.purposeLine(0));
        if (!second.empty())
            cells[1] += "\n" + PlainInMarkup(second);
    }
    const auto it = m_accountIndex.find(item.m_bankAccount);
    if (it != m_accountIndex.end()) {
        const CBankingKonto& account = m_accounts[it->second];
        cells[2] = PlainInMarkup(account.m_name) + "\n" + PlainInMarkup(account.descriptionText());
    }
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
        const CategoryEntry& category = GetMasterData().categories.find(item.m_bookedCategory);
        cells[3] = PlainInMarkup(category.name);
        row.symbol = category.id ? category.symbol : -1;
    }
    cells[4] = amountCell(item.m_amount, item.m_fee, item.m_currency);
    return row;
}

void TurnoverListModel::fill()
{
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
    m_rows.clear();
    const Period& period = LedgerSession::currentPeriod();
    CBankingItem item;
    while (item.Next()) {
        if (m_bankAccount && item.m_bankAccount != m_bankAccount)
            continue;
        if (m_tab == NewTab ? item.m_booked != 0 : (!item.m_booked || !period.contains(item.m_date)))
            continue;
        m_rows.push_back(makeRow(item));
    }
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const TurnoverRow& a, const TurnoverRow& b) { return a.date < b.date; });
    totals();
}

void TurnoverListModel::totals()
{
    m_income = m_expense = 0;
    m_recognised = 0;
    for (const TurnoverRow& row : m_rows) {
        if (row.amount >= 0)
            m_income += row.amount;
        else
            m_expense -= row.amount;
        if (!row.cells[3].empty() && m_tab == NewTab)
            ++m_recognised;
    }
}

int TurnoverListModel::rowOf(uint32_t id) const
{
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
    return {LoadText(4232), LoadText(4233), LoadText(4234), LoadText(m_tab == NewTab ? 4235 : 214), LoadText(4236)};
}

std::string TurnoverListModel::chosenName() const
{
    const CBankingKonto* account = chosenAccount();
    return account ? PlainInMarkup(account->m_name) : LoadText(AllAccountsId);
}

std::string TurnoverListModel::headerText() const
{
    if (m_accounts.empty())
        return LoadText(274);
    std::string link;
    if (m_tab == NewTab) {
        const CBankingKonto* account = chosenAccount();
        link = LoadText(account && account->importsFiles() ? 220 : 219);
    } else {
        link = LedgerSession::currentPeriod().text();
    }
    return "<h1>" + chosenName() + "   <link>" + link + "</link>";
}

std::string TurnoverListModel::sumText() const
{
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
    std::snprintf(code, sizeof code, "%04d", item.m_transactionCode % 10000);
    text += line(232, PlainInMarkup(item.m_postingText) + " (" + code + ")");
    text += "<br><h1>" + LoadText(222) + "</h1><br><br>" + line(229, PlainInMarkup(oneLine(item.m_counterName)));
    if (item.m_kind == BankKind::Paypal) {
        text += line(230, PlainInMarkup(item.m_counterAccount));
    } else {
        text += line(226, PlainInMarkup(item.m_counterAccount));
        text += line(227, PlainInMarkup(item.m_counterBankCode));
    }
    if (item.m_booked || item.m_bookedSum != 0) {
        text += "<br><green>" + LoadText(item.m_booked ? 237 : 241) + "</green><br>";
        const CategoryEntry& category = GetMasterData().categories.find(item.m_bookedCategory);
        if (category.id)
            text += line(214, PlainInMarkup(category.name));
        text += line(240, money(item.m_bookedSum, item.m_currency));
    }
    return text;
}
