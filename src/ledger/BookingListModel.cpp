/*
 * Builds and maintains the rows of a booking list. fill() reads every CBuchung record with Next()
 * and keeps those that pass the current search or the account-and-period filter. It expands
 * standing orders into planned rows up to a horizon, folds earlier bookings into an opening
 * balance row, sorts by date and computes running balances before the text filter hides rows.
 * Income and expense totals follow the rows through recountRow and addToTotals, and placeBooking,
 * updateBooking and deleteRows patch the list in place where they can and refill it otherwise. The
 * current account and period live in LedgerSession, a set search overrides both, and a NameCache
 * reached through g_fillNames spares repeated master-data lookups during fill().
 */
#include "ledger/BookingListModel.h"

#include "base/Amount.h"
#include "base/TextFill.h"
#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ledger/BookingEntry.h"
#include "ledger/BookingSearch.h"
#include "ledger/DueDates.h"
#include "ledger/LedgerSession.h"
#include "ledger/StandingOrderPosting.h"
#include "store/Buchung.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"
#include "store/UndoHistory.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int AllAccountsId = 144;
constexpr int StandingOrderTextId = 160;
constexpr int SumLabelId = 163;
constexpr int MonthEndLabelId = 164;
constexpr int YearEndLabelId = 99700;
constexpr int DeleteOneId = 173;
constexpr int DeleteManyId = 174;
constexpr int SearchHeaderId = 192;
constexpr int OpeningBalanceId = 194;
constexpr int DeleteStandingOrderId = 207;
constexpr int SearchResultId = 302;
constexpr int SelectedCountId = 353;
constexpr int KindTextBaseId = 4104;
// From this many chosen rows on, deleteRows refills the whole list instead of erasing rows one by
// one.
constexpr int RefillThreshold = 10;

int col(BookingColumn c)
{
    return static_cast<int>(c);
}

// The note on one line: a line break (CR LF, CR or LF) becomes one blank, so the words on
// either side stay apart.
std::string withoutLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Example: "a\r\nb" skips the CR, turns the LF into a blank and gives "a b"; a lone CR or LF
    // becomes one blank as well.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(c == '\r' || c == '\n' ? ' ' : c);
    }
    return out;
}

// Takes the leading list-row markers ("<red>", "<gray>", "<b>" ...) off a cell text.
std::string_view stripMarkers(std::string_view text)
{
    // Only markers at the very start are removed; a '<' without a closing '>' stays in the text,
    // so the loop ends there.
    while (!text.empty() && text.front() == '<') {
        const size_t close = text.find('>');
        if (close == std::string_view::npos)
            break;
        text.remove_prefix(close + 1);
    }
    return text;
}

// The status bar reads the Betrag cells back: "." and "," removed, the rest a whole
// number of cents.
int64_t readAmountCell(std::string_view cell)
{
    cell = stripMarkers(cell);
    int64_t value = 0;
    bool negative = false;
    bool digits = false;
    // Example: "<red>-1.234,50" loses its marker, the '-' before any digit sets the sign, the
    // separators are skipped and the digits give -123450. The first other character ends the
    // reading.
    for (char c : cell) {
        if (c == '.' || c == ',')
            continue;
        if (c == '-' && !digits) {
            negative = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        digits = true;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}


// Only the first "%s" is replaced; a pattern without one comes back unchanged.
std::string replaceFirst(std::string pattern, const std::string& value)
{
    const size_t at = pattern.find("%s");
    if (at != std::string::npos)
        pattern.replace(at, 2, value);
    return pattern;
}

bool accountExists(uint32_t id)
{
    // Id 0 never counts as an account; otherwise the entry that find() returns must carry the same
    // id.
    return id != 0 && GetMasterData().accounts.find(id).id == id;
}

// Two-digit years are widened: 5 gives 2005, 20 gives 2020, 21 gives 1921. Years after 2100 give
// 0, and every other value passes through unchanged.
int normalizedYear(int year)
{
    if (year >= 0 && year < 100)
        return year <= 20 ? 2000 + year : 1900 + year;
    return year > 2100 ? 0 : year;
}

// Names of one fill, so that 100 000 rows do not walk the caches 300 000 times.
class NameCache
{
public:
    // Each name is fetched from the master data on first use and then served from the map for the
    // rest of the fill.
    const std::string& account(uint32_t id)
    {
        auto it = m_accounts.find(id);
        if (it == m_accounts.end())
            it = m_accounts.emplace(id, GetMasterData().accounts.find(id).name).first;
        return it->second;
    }
    const std::string& category(uint32_t id)
    {
        auto it = m_categories.find(id);
        if (it == m_categories.end())
            it = m_categories.emplace(id, GetMasterData().categories.find(id).name).first;
        return it->second;
    }
    const std::string& person(uint32_t id)
    {
        auto it = m_persons.find(id);
        if (it == m_persons.end())
            it = m_persons.emplace(id, GetMasterData().persons.find(id).name).first;
        return it->second;
    }
    // Only kinds 0 to 3 have a text, loaded from KindTextBaseId + kind (kind 2 reads text 4106);
    // any other kind gets a shared empty string.
    const std::string& kindText(int kind)
    {
        if (kind < 0 || kind > 3)
            return m_empty;
        std::string& text = m_kinds[static_cast<size_t>(kind)];
        if (text.empty())
            text = LoadText(KindTextBaseId + kind);
        return text;
    }
    const std::string& standingOrderText()
    {
        if (m_standingOrder.empty())
            m_standingOrder = LoadText(StandingOrderTextId);
        return m_standingOrder;
    }

private:
    std::unordered_map<uint32_t, std::string> m_accounts;
    std::unordered_map<uint32_t, std::string> m_categories;
    std::unordered_map<uint32_t, std::string> m_persons;
    std::array<std::string, 4> m_kinds;
    std::string m_standingOrder;
    std::string m_empty;
};

// makeRow falls back to a local cache when this is null, so rows built outside fill() still get
// their names.
NameCache* g_fillNames = nullptr; // set while fill() runs

std::string trimmed(const std::string& text)
{
    // Blanks and tabs at both ends are cut: "  x\t" gives "x", and a text of only blanks gives an
    // empty string.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool contains(const std::string& haystack, const std::string& lowerNeedle)
{
    // The needle must already be lower case; only the haystack is lowered here.
    return toLowerCp1252(haystack).find(lowerNeedle) != std::string::npos;
}

// An amount typed into the filter field: digits with separators, perhaps a sign; the
// sign is dropped, since a user looks for 12,50 whether it went out or came in.
bool amountNeedle(const std::string& needle, std::string& digits)
{
    // Examples: "-12,50" gives the digits "12,50" and true; "12a" fails on the letter; "," fails
    // because it holds no digit.
    size_t start = 0;
    while (start < needle.size() && (needle[start] == '-' || needle[start] == '+'))
        ++start;
    digits = needle.substr(start);
    if (digits.empty() || digits.find_first_not_of("0123456789.,") != std::string::npos)
        return false;
    return digits.find_first_of("0123456789") != std::string::npos;
}

bool comparesBefore(const BookingRow& x, const BookingRow& y)
{
    // Rows on the same date keep a fixed order by id, so repeated fills list them alike.
    const int c = compareDates(x.date, y.date);
    return c != 0 ? c < 0 : x.id < y.id;
}

} // namespace

BookingListModel::BookingListModel()
{
    m_columns.load();
}

BookingListModel::~BookingListModel() = default;

uint32_t BookingListModel::account() const
{
    // A set search decides the account; without one the shared LedgerSession account applies,
    // where 0 means all accounts.
    return m_search ? m_search->account() : LedgerSession::currentAccount();
}

void BookingListModel::setAccount(uint32_t accountId)
{
    LedgerSession::setCurrentAccount(accountId);
}

Period& BookingListModel::period()
{
    return LedgerSession::currentPeriod();
}

bool BookingListModel::stepPeriod(bool forward)
{
    return period().step(forward);
}

void BookingListModel::setSearch(std::shared_ptr<BookingSearch> search)
{
    m_search = std::move(search);
}

void BookingListModel::setTextFilter(const std::string& text)
{
    m_textFilter = text;
    // The filter is kept twice: as typed, and trimmed and lowered for matching, so an input of
    // only blanks filters nothing.
    m_textFilterLower = toLowerCp1252(trimmed(text));
}

bool BookingListModel::matchesTextFilter(const BookingRow& row) const
{
    if (m_textFilterLower.empty())
        return true;
    // Opening balance rows never match a non-empty filter, so applyTextFilter removes them.
    if (row.kind != BookingRowKind::Booking && row.kind != BookingRowKind::Planned)
        return false;
    if (contains(row.cell(BookingColumn::Notiz), m_textFilterLower) ||
        contains(row.cell(BookingColumn::Rubrik), m_textFilterLower))
        return true;
    std::string digits;
    if (!amountNeedle(m_textFilterLower, digits))
        return false;
    // The amount is compared without its sign, both as FormatAmount writes it and in the plain
    // form with the decimal separator, so "1234,5" and "1.234,5" can both hit.
    const int64_t magnitude = row.amount < 0 ? -row.amount : row.amount;
    const std::string separator = GetAmountFormat().decimalSeparator;
    return FormatAmount(magnitude).find(digits) != std::string::npos ||
           formatAmountPlain(magnitude, separator).find(digits) != std::string::npos;
}

bool BookingListModel::showsBalance() const
{
    // Running balances only make sense for one account outside a search.
    return !m_search && account() != 0;
}

std::string BookingListModel::balanceCell(int index) const
{
    if (!showsBalance() || index < 0 || index >= rowCount())
        return {};
    // Empty when balances are not shown or the index lies outside the rows.
    return amountCell(m_rows[static_cast<size_t>(index)].balance);
}

void BookingListModel::computeBalances()
{
    // Rows keep their balance from an earlier call when this returns early.
    if (!showsBalance())
        return;
    // The balance after a booking does not depend on how the list is sorted: take the
    // rows in date order, whatever order they stand in.
    std::vector<size_t> order;
    order.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].kind == BookingRowKind::OpeningBalance)
            m_rows[i].balance = m_openingBalance;
        else if (m_rows[i].kind == BookingRowKind::Booking || m_rows[i].kind == BookingRowKind::Planned)
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t x, size_t y) { return comparesBefore(m_rows[x], m_rows[y]); });
    // Example: opening balance 10000, then +2500 and -4000 in date order give balances 12500 and
    // 8500. A row with inSum false takes the running value without changing it.
    int64_t running = m_openingBalance;
    for (size_t i : order) {
        BookingRow& r = m_rows[i];
        if (r.inSum)
            running += r.amount;
        r.balance = running;
    }
}

void BookingListModel::applyTextFilter()
{
    // Balances were computed in fill() before this runs, so a shown balance still includes the
    // bookings the filter hides.
    if (m_textFilterLower.empty())
        return;
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [this](const BookingRow& r) { return !matchesTextFilter(r); }),
                 m_rows.end());
    // The chart and the totals describe what the list shows.
    m_incomeTotal = 0;
    m_expenseTotal = 0;
    // Totals are rebuilt from the remaining rows, since rows removed here were counted while
    // fill() read them.
    for (int i = 0; i < rowCount(); ++i)
        recountRow(i, +1);
}

std::vector<BookingListModel::ChooserItem> BookingListModel::accountChooserItems()
{
    std::vector<ChooserItem> items;
    // Each item's value is the account id times 256 plus the low byte of its symbol, or 0 for a
    // negative symbol; the all-accounts item carries 255, that is id 0 with low byte 255.
    items.push_back({LoadText(AllAccountsId), 255});
    for (const AccountEntry& account : GetMasterData().accounts.entries()) {
        const uint32_t type = account.symbol < 0 ? 0u : static_cast<uint32_t>(account.symbol) & 0xFFu;
        items.push_back({account.name, account.id * 256u + type});
    }
    return items;
}

bool BookingListModel::touchesAccount(const CBuchung& booking) const
{
    const uint32_t a = account();
    // In the all-accounts view every booking touches; a transfer also touches its target account.
    return a == 0 || booking.m_account == a ||
           (booking.m_kind == BookingKind::Transfer && booking.m_targetAccount == a);
}

bool BookingListModel::passesFilter(const CBuchung& booking) const
{
    // A search replaces both the account and the period test.
    if (m_search)
        return m_search->matches(booking);
    return touchesAccount(booking) && LedgerSession::currentPeriod().contains(booking.m_date);
}

int64_t BookingListModel::effect(const CBuchung& booking) const
{
    // Example: a transfer of 5000 from account 3 to account 7 gives -5000 when 3 is shown, +5000
    // when 7 is shown and 0 in the all-accounts view, where it only moves money between shown
    // accounts.
    const uint32_t a = account();
    switch (booking.m_kind) {
    case BookingKind::Income:
        return (a == 0 || booking.m_account == a) ? static_cast<int64_t>(booking.m_amount) : 0;
    case BookingKind::Expense:
        return (a == 0 || booking.m_account == a) ? -static_cast<int64_t>(booking.m_amount) : 0;
    case BookingKind::Transfer:
        if (a == 0)
            return 0;
        if (booking.m_account == a)
            return -static_cast<int64_t>(booking.m_amount);
        if (booking.m_targetAccount == a)
            return booking.m_amount;
        return 0;
    default:
        return 0;
    }
}

int BookingListModel::effectiveKind(const CBuchung& booking, uint32_t a)
{
    // Income and expense keep their kind. A transfer counts as expense for its source account and
    // income for its target, with the two swapped when the amount is negative. In the all-accounts
    // view a transfer gets 0 and reaches neither total.
    if (booking.m_kind == BookingKind::Income || booking.m_kind == BookingKind::Expense)
        return booking.m_kind;
    if (booking.m_kind != BookingKind::Transfer || a == 0)
        return 0;
    if (booking.m_account == a)
        return booking.m_amount >= 0 ? BookingKind::Expense : BookingKind::Income;
    if (booking.m_targetAccount == a)
        return booking.m_amount >= 0 ? BookingKind::Income : BookingKind::Expense;
    return 0;
}

void BookingListModel::addToTotals(const CBuchung& booking, int sign)
{
    // Both totals are kept positive: an expense of 2000 has the effect -2000, and subtracting sign
    // times it adds 2000 to m_expenseTotal. A sign of -1 takes a booking back out.
    const int kind = effectiveKind(booking, account());
    const int64_t value = effect(booking);
    if (kind == BookingKind::Income)
        m_incomeTotal += sign * value;
    else if (kind == BookingKind::Expense)
        m_expenseTotal -= sign * value;
}

void BookingListModel::recountRow(int index, int sign)
{
    // Works from the stored row, so it can take a row out of the totals after its record has
    // changed. Rows of kind 0 change no total.
    const BookingRow& r = m_rows[static_cast<size_t>(index)];
    if (r.effectiveKind == BookingKind::Income)
        m_incomeTotal += sign * r.amount;
    else if (r.effectiveKind == BookingKind::Expense)
        m_expenseTotal -= sign * r.amount;
}

std::string BookingListModel::amountCell(int64_t cents)
{
    // Negative amounts get the "<red>" marker, which stripMarkers and readAmountCell remove again.
    std::string text = FormatAmount(cents);
    return cents < 0 ? "<red>" + text : text;
}

std::string BookingListModel::accountName(uint32_t id) const
{
    return id == 0 ? LoadText(AllAccountsId) : GetMasterData().accounts.find(id).name;
}

BookingRow BookingListModel::makeRow(const CBuchung& booking, bool planned) const
{
    // The local cache is only used when no fill is running; it lives for this one row.
    NameCache local;
    NameCache& names = g_fillNames ? *g_fillNames : local;
    const uint32_t a = account();

    BookingRow row;
    row.id = booking.m_id;
    row.kind = planned ? BookingRowKind::Planned : BookingRowKind::Booking;
    row.date = booking.m_date;
    row.effectiveKind = effectiveKind(booking, a);

    row.cells[col(BookingColumn::Datum)] = FormatDate(booking.m_date);
    row.cells[col(BookingColumn::Typ)] = planned ? names.standingOrderText() : names.kindText(booking.m_kind);
    std::string& konto = row.cells[col(BookingColumn::Konto)];
    konto = names.account(booking.m_account);
    if (booking.m_kind == BookingKind::Transfer) {
        konto += '/';
        konto += names.account(booking.m_targetAccount);
    }
    row.cells[col(BookingColumn::Rubrik)] = names.category(booking.m_category);
    // Such a row stays out of the running sum and is shown gray; statusValue skips gray cells.
    if (a == 0 && booking.m_kind == BookingKind::Transfer) {
        // A transfer moves money between two of the shown accounts: no effect here.
        row.amount = booking.m_amount;
        row.inSum = false;
        row.cells[col(BookingColumn::Betrag)] = "<gray>" + FormatAmount(booking.m_amount);
    } else {
        row.amount = effect(booking);
        row.cells[col(BookingColumn::Betrag)] = amountCell(row.amount);
    }
    row.cells[col(BookingColumn::Person)] = names.person(booking.m_person);
    row.cells[col(BookingColumn::Notiz)] = withoutLineBreaks(booking.m_note);
    return row;
}

void BookingListModel::fill(uint32_t selectId)
{
    // The cache lives on this stack frame, and g_fillNames is reset before the method returns, so
    // makeRow never reaches it afterwards.
    NameCache names;
    g_fillNames = &names;

    m_rows.clear();
    m_incomeTotal = 0;
    m_expenseTotal = 0;
    m_openingBalance = 0;
    m_selectedRow = -1;
    MasterData& master = GetMasterData();
    // The note list is rebuilt from the records read below; every record with m_autoNote adds its
    // note again.
    master.notes.RemoveAll();

    const uint32_t a = account();
    const Period& p = LedgerSession::currentPeriod();
    const bool searching = static_cast<bool>(m_search);
    // The opening balance starts from the stored opening balances of the shown account, or of all
    // accounts when none is chosen; a search shows no opening balance.
    if (!searching) {
        for (const AccountEntry& entry : master.accounts.entries()) {
            if (a == 0 || entry.id == a)
                m_openingBalance += entry.openingBalance;
        }
    }

    // Planned rows for standing orders are only produced when this setting is on.
    const bool planned = CStammdaten().GetDauerVorab();
    Date horizon;
    if (searching) {
        horizon = m_search->rangeEnd();
    } else {
        horizon = p.end();
        // An open-ended period has no end of its own to expand standing orders to.
        if (p.isOpenEnd() || !horizon.isSet())
            horizon = Date();
    }
    if (!horizon.isSet()) {
        // With no end from the search or the period, standing orders are expanded for ten years
        // from today.
        horizon = Date::today();
        horizon.addYears(10);
    }

    auto visit = [&](const CBuchung& booking, bool isPlanned) {
        if (passesFilter(booking)) {
            m_rows.push_back(makeRow(booking, isPlanned));
            recountRow(static_cast<int>(m_rows.size()) - 1, +1);
        } else if (!searching && booking.m_date.isSet() && p.start().isSet() && booking.m_date < p.start() &&
                   touchesAccount(booking)) {
            m_openingBalance += effect(booking);
        }
    };

    m_rows.reserve(1024);
    CBuchung booking;
    while (booking.Next()) {
        if (booking.m_autoNote)
            master.notes.Add(booking.m_note);
        if (!booking.m_standingOrder) {
            visit(booking, false);
            continue;
        }
        if (!planned)
            continue;
        DueDates dates(booking, horizon);
        Date due;
        // One generated booking is reused for every due date; only its date changes, and makeRow
        // copies what the row needs.
        CBuchung generated = DueDates::makeBooking(booking, Date());
        while (dates.next(due)) {
            generated.m_date = due;
            visit(generated, true);
        }
    }

    // The order must be settled before the opening row goes in front and before computeBalances
    // runs.
    std::stable_sort(m_rows.begin(), m_rows.end(), comparesBefore);

    if (!searching) {
        BookingRow opening;
        opening.kind = BookingRowKind::OpeningBalance;
        opening.amount = m_openingBalance;
        opening.cells[col(BookingColumn::Betrag)] = amountCell(m_openingBalance);
        opening.cells[col(BookingColumn::Notiz)] = LoadText(OpeningBalanceId);
        m_rows.insert(m_rows.begin(), std::move(opening));
    }
    // Balances come before the text filter, so hidden rows still count toward the balances of the
    // rows that stay.
    computeBalances();
    applyTextFilter();
    g_fillNames = nullptr;
    // The selection is found after the text filter, so a hidden booking leaves no row selected.
    if (selectId)
        m_selectedRow = rowOf(selectId);
}

int BookingListModel::rowOf(uint32_t id) const
{
    if (id == 0)
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // The first matching row wins; several planned rows of one standing order share its id, so
        // the earliest of them is found.
        if (m_rows[i].id == id && m_rows[i].kind != BookingRowKind::OpeningBalance)
            return static_cast<int>(i);
    }
    return -1;
}

void BookingListModel::sort(BookingColumn column, bool ascending)
{
    // The opening balance row stays first whatever the column; fewer than two sortable rows need
    // no sorting.
    const size_t first = (!m_rows.empty() && m_rows.front().kind == BookingRowKind::OpeningBalance) ? 1 : 0;
    if (m_rows.size() <= first + 1)
        return;
    // The selection is remembered by id and looked up again after the rows have moved.
    const uint32_t selectedId = m_selectedRow >= 0 && m_selectedRow < rowCount() ? m_rows[m_selectedRow].id : 0;

    // Sort an index with the keys in place, then move the rows once.
    std::vector<uint32_t> order(m_rows.size() - first);
    std::iota(order.begin(), order.end(), static_cast<uint32_t>(first));
    const int c = col(column);
    auto less = [&](uint32_t x, uint32_t y) {
        const BookingRow& a = m_rows[x];
        const BookingRow& b = m_rows[y];
        switch (column) {
        case BookingColumn::Datum:
            // Dates are compared with compareDates, amounts as numbers and other columns as cell
            // text; stable_sort keeps the current order among equal keys, so sorting by a second
            // column keeps the first as a tiebreak.
            return ascending ? compareDates(a.date, b.date) < 0 : compareDates(b.date, a.date) < 0;
        case BookingColumn::Betrag:
            return ascending ? a.amount < b.amount : b.amount < a.amount;
        default:
            return ascending ? a.cells[c] < b.cells[c] : b.cells[c] < a.cells[c];
        }
    };
    std::stable_sort(order.begin(), order.end(), less);

    std::vector<BookingRow> sorted;
    sorted.reserve(m_rows.size());
    if (first)
        sorted.push_back(std::move(m_rows.front()));
    for (uint32_t i : order)
        sorted.push_back(std::move(m_rows[i]));
    m_rows = std::move(sorted);
    if (selectedId)
        m_selectedRow = rowOf(selectedId);
}

std::string BookingListModel::headerText() const
{
    if (m_search) {
        std::string description = m_search->description();
        // Longer search descriptions are cut to 39 characters followed by "...".
        if (description.size() > 39)
            description = description.substr(0, 39) + "...";
        return replaceFirst(LoadText(SearchHeaderId), description);
    }
    return "<h1>" + accountName(account()) + "   <link>" + LedgerSession::currentPeriod().text() + "</link>";
}

std::string BookingListModel::statusLabel(const std::vector<int>& selectedRows) const
{
    // Two or more selected rows give a count label; otherwise a search or text filter gives the
    // sum label and the period decides between the month-end and year-end labels.
    if (selectedRows.size() >= 2)
        return LoadTextFilled(SelectedCountId, {static_cast<int>(selectedRows.size())}) + ":";
    if (m_search || !m_textFilterLower.empty())
        return LoadText(SumLabelId) + ":";
    const Period& p = LedgerSession::currentPeriod();
    // Whole years means a closed period in year mode that starts on day 1 or earlier and ends on
    // day 31 or later.
    const bool wholeYears = p.isYearMode() && !p.isOpenEnd() && p.start().day <= 1 && p.end().day >= 31;
    return LoadText(wholeYears ? YearEndLabelId : MonthEndLabelId) + ":";
}

int64_t BookingListModel::statusValue(const std::vector<int>& selectedRows) const
{
    int64_t sum = 0;
    auto add = [&](const BookingRow& r) {
        // The sum is read from the displayed cells, so it always matches what the list shows,
        // opening balance included when nothing is selected.
        const std::string& cell = r.cell(BookingColumn::Betrag);
        if (cell.rfind("<gray>", 0) == 0)
            return;
        sum += readAmountCell(cell);
    };
    // With fewer than two rows selected the whole list is summed; indices outside the list are
    // skipped.
    if (selectedRows.size() >= 2) {
        for (int i : selectedRows) {
            if (i >= 0 && i < rowCount())
                add(m_rows[static_cast<size_t>(i)]);
        }
    } else {
        for (const BookingRow& r : m_rows)
            add(r);
    }
    return sum;
}

std::string BookingListModel::statusValueText(const std::vector<int>& selectedRows) const
{
    return amountCell(statusValue(selectedRows));
}

std::string BookingListModel::chartTitle() const
{
    return m_search ? LoadText(SearchResultId) : accountName(account());
}

std::string BookingListModel::chartSubtitle() const
{
    return m_search ? m_search->chartTitle() : LedgerSession::currentPeriod().text();
}

int BookingListModel::insertPosition(const Date& date) const
{
    // The first row with a later date is the slot, so a booking joins the end of its own date; the
    // opening row is never passed.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].kind != BookingRowKind::OpeningBalance && m_rows[i].date > date)
            return static_cast<int>(i);
    }
    return rowCount();
}

int BookingListModel::placeBooking(const CBuchung& booking)
{
    // With a text filter active some rows are hidden, so the list is read anew and the booking
    // selected.
    if (passesFilter(booking) && !m_textFilterLower.empty()) {
        // The balances before the hidden rows are not at hand: read the list anew.
        fill(booking.m_id);
        return m_selectedRow;
    }
    if (passesFilter(booking)) {
        int index = -1;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            // Only a plain booking row can hold the record; planned rows share their standing
            // order's id.
            if (m_rows[i].id == booking.m_id && m_rows[i].kind == BookingRowKind::Booking) {
                index = static_cast<int>(i);
                break;
            }
        }
        BookingRow row = makeRow(booking, false);
        // An unchanged date keeps the row's place; a new date moves it to the slot for that date.
        if (index >= 0 && m_rows[static_cast<size_t>(index)].date == booking.m_date) {
            m_rows[static_cast<size_t>(index)] = std::move(row);
        } else {
            if (index >= 0)
                m_rows.erase(m_rows.begin() + index);
            index = insertPosition(booking.m_date);
            m_rows.insert(m_rows.begin() + index, std::move(row));
        }
        m_selectedRow = index;
        computeBalances();
        return index;
    }

    // A booking outside the current view switches the view to it: the search ends, the account
    // changes if the shown one is not touched, and the period moves to the booking's year or month
    // while keeping its follow-today setting.
    m_search.reset();
    if (account() != 0 && !touchesAccount(booking))
        setAccount(booking.m_account);
    Period& p = period();
    if (!p.contains(booking.m_date)) {
        const int year = normalizedYear(booking.m_date.year);
        const bool follow = p.followsToday();
        p = p.isYearMode() ? Period::year(year) : Period::month(booking.m_date.month, year);
        p.setFollowToday(follow);
        p.setEnd(p.end());
    }
    fill(booking.m_id);
    return m_selectedRow;
}

void BookingListModel::prepareNewBooking(CBuchung& booking) const
{
    // Defaults are loaded from the settings once per series of new bookings; addNewBooking then
    // updates them and storeNewBookingDefaults writes them back.
    if (!m_defaults.loaded) {
        CStammdaten settings;
        Defaults d;
        d.kind = settings.GetTyp();
        // A stored kind outside 1 to 3 falls back to 1.
        if (d.kind < 1 || d.kind > 3)
            d.kind = 1;
        for (int k = 1; k <= 3; ++k)
            d.category[k] = BookingEntry::proposedCategory(k);
        d.person = settings.GetPersonId();
        d.account = settings.GetKontoId();
        d.target = settings.GetKonto2Id();
        // A chosen account in the session overrides the stored default account.
        if (LedgerSession::currentAccount() != 0)
            d.account = LedgerSession::currentAccount();
        d.date = Date::today();
        d.loaded = true;
        m_defaults = d;
    }
    booking.Init();
    booking.m_id = 0;
    booking.m_kind = m_defaults.kind;
    booking.m_category = m_defaults.category[m_defaults.kind];
    booking.m_person = m_defaults.person;
    // A default account that no longer exists becomes 0; a missing target falls back to the
    // proposed target for the account.
    booking.m_account = accountExists(m_defaults.account) ? m_defaults.account : 0;
    booking.m_targetAccount =
        accountExists(m_defaults.target) ? m_defaults.target : BookingEntry::proposedTarget(booking.m_account);
    booking.m_date = m_defaults.date.isSet() ? m_defaults.date : Date::today();
    booking.markEnteredByHand();
}

bool BookingListModel::addNewBooking(CBuchung& booking)
{
    booking.m_id = 0;
    // Nothing in the list changes when the record cannot be added.
    if (!booking.Add())
        return false;
    if (booking.m_autoNote)
        GetMasterData().notes.Add(booking.m_note);
    // Totals are raised before placeBooking; if the booking lies outside the view, placeBooking
    // refills and recomputes them anyway.
    if (passesFilter(booking))
        addToTotals(booking, +1);
    placeBooking(booking);

    // The booking just entered becomes the default for the next one, its category stored under its
    // kind.
    Defaults& d = m_defaults;
    d.loaded = true;
    d.date = booking.m_date;
    d.kind = booking.m_kind;
    if (booking.m_kind >= 1 && booking.m_kind <= 3)
        d.category[booking.m_kind] = booking.m_category;
    d.person = booking.m_person;
    d.account = booking.m_account;
    d.target = booking.m_targetAccount;
    return true;
}

void BookingListModel::storeNewBookingDefaults() const
{
    if (!m_defaults.loaded)
        return;
    CStammdaten settings;
    settings.SetTyp(m_defaults.kind);
    for (int k = 1; k <= 3; ++k) {
        // A category or target of 0 leaves the stored setting as it was.
        if (m_defaults.category[k])
            settings.SetGruppeId(k, m_defaults.category[k]);
    }
    settings.SetKontoId(m_defaults.account);
    if (m_defaults.target)
        settings.SetKonto2Id(m_defaults.target);
    settings.SetPersonId(m_defaults.person);
    m_defaults.loaded = false; // the next series starts from the settings again
}

bool BookingListModel::updateBooking(const CBuchung& before, CBuchung& after)
{
    if (!after.Write())
        return false;
    // A standing order changes planned rows and opening balance alike, so the list is refilled
    // instead of patched.
    if (after.m_standingOrder || before.m_standingOrder) {
        // A changed standing order posts what fell due at once, as in its own view.
        if (after.m_standingOrder)
            StandingOrderPosting::postDue(after, Date::today());
        fill(after.m_id);
        return true;
    }
    // The old row's share of the totals is removed first, then the changed booking's share added,
    // so a booking that leaves the view drops out of the totals.
    const int old = rowOf(before.m_id);
    if (old >= 0 && m_rows[static_cast<size_t>(old)].kind == BookingRowKind::Booking)
        recountRow(old, -1);
    if (passesFilter(after))
        addToTotals(after, +1);
    // The old note gives way to the new one in the note list.
    if (after.m_autoNote && after.m_note != before.m_note) {
        MasterData& master = GetMasterData();
        master.notes.Remove(before.m_note);
        master.notes.Add(after.m_note);
    }
    placeBooking(after);
    return true;
}

bool BookingListModel::deleteRows(const std::vector<int>& selectedRows)
{
    std::vector<int> chosen;
    // Indices outside the list, the opening balance row and rows with id 0 are left out.
    for (int i : selectedRows) {
        if (i >= 0 && i < rowCount() && m_rows[static_cast<size_t>(i)].kind != BookingRowKind::OpeningBalance &&
            m_rows[static_cast<size_t>(i)].id != 0)
            chosen.push_back(i);
    }
    if (chosen.empty())
        return false;

    const unsigned question = MessageStyle::OkCancel | MessageStyle::IconQuestion | MessageStyle::DefaultButton2;
    if (ShowMessageId(chosen.size() == 1 ? DeleteOneId : DeleteManyId, question) != MessageResult::Ok)
        return false;

    // The records behind the rows; a planned row stands for its standing order.
    std::vector<uint32_t> ids;
    std::unordered_set<uint32_t> seen;
    std::unordered_set<uint32_t> standingOrders;
    for (int i : chosen) {
        const BookingRow& r = m_rows[static_cast<size_t>(i)];
        if (r.kind == BookingRowKind::Planned)
            standingOrders.insert(r.id);
        // A standing order shown on several planned rows is marked deleted only once.
        if (seen.insert(r.id).second)
            ids.push_back(r.id);
    }
    if (!standingOrders.empty()) {
        // Return keeps the standing order, as with every question that deletes data.
        const unsigned warning = MessageStyle::OkCancel | MessageStyle::IconWarning | MessageStyle::DefaultButton2;
        if (ShowMessageId(DeleteStandingOrderId, warning) != MessageResult::Ok)
            return false;
    }

    {
        UndoStep step(ids.size() == 1 ? StepName{99614, 99616, {}} : StepName{99630, 0, std::to_string(ids.size())});
        for (uint32_t id : ids) {
            CBuchung record;
            if (!record.Read(id))
                continue;
            record.m_used = 0;
            record.Write();
        }
    }

    // A standing order also stands behind planned dates before the period, in the opening
    // balance; only a fresh fill takes those out.
    if (chosen.size() >= static_cast<size_t>(RefillThreshold) || !standingOrders.empty() ||
        !m_textFilterLower.empty()) {
        fill();
        return true;
    }
    // Remove from the bottom up so that the indices stay valid.
    std::vector<int> gone = chosen;
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        // The row's share leaves the totals before the row itself goes.
        recountRow(*it, -1);
        m_rows.erase(m_rows.begin() + *it);
    }
    m_selectedRow = -1;
    computeBalances();
    return true;
}

std::string BookingListModel::copyRows(const std::vector<int>& selectedRows) const
{
    std::string text;
    uint32_t first = 0;
    for (int i : selectedRows) {
        // Rows outside the list and rows with id 0, such as the opening balance, are not copied.
        if (i < 0 || i >= rowCount())
            continue;
        const BookingRow& r = m_rows[static_cast<size_t>(i)];
        if (r.id == 0)
            continue;
        if (!first)
            first = r.id;
        for (int c = 0; c < BookingColumnCount; ++c) {
            if (c)
                text += '\t';
            // Cells are joined by tabs and rows end with a newline, each cell without its display
            // markers.
            text += stripMarkers(r.cells[static_cast<size_t>(c)]);
        }
        text += '\n';
    }
    if (!first)
        return {};
    // Only the first copied record is remembered for pasting.
    LedgerSession::setCopiedId(first);
    return text;
}

bool BookingListModel::canPaste()
{
    return LedgerSession::copiedId() != 0;
}

bool BookingListModel::preparePaste(CBuchung& booking) const
{
    const uint32_t id = LedgerSession::copiedId();
    if (!id)
        return false;
    CBuchung source;
    if (!source.Read(id))
        return false;
    booking.Init();
    source.CopyTo(booking);
    booking.m_id = 0;
    // The copy keeps amounts, accounts and texts but becomes a plain new booking: no standing
    // order, cheque data or banking link, entered today.
    booking.m_standingOrder = 0;
    booking.m_nextDue.clear();
    booking.m_endDate.clear();
    booking.m_cheque = 0;
    booking.m_chequeCleared = 0;
    booking.m_chequeNumber.clear();
    booking.m_bankingItemId = 0;
    booking.m_entryDate = Date::today();
    if (!booking.m_date.isSet())
        booking.m_date = Date::today();
    booking.markEnteredByHand();
    return true;
}
