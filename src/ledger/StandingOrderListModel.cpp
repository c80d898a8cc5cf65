/*
 * Turns every standing order that touches LedgerSession's current account into a list row with
 * seven markup cells, a symbol and a signed monthly burden, and sums the burdens into income and
 * expense totals. fill scans all records, builds rows through makeRow and sorts them by next date;
 * rowOf and selectedRow are positions in that sorted list. The change methods store the record,
 * let StandingOrderPosting post what fell due, then call place, which may switch the current
 * account before refilling so the order appears selected. Copy and paste share only the copied id
 * kept in LedgerSession.
 */
#include "ledger/StandingOrderListModel.h"

#include "base/Amount.h"
#include "base/TextFill.h"
#include "base/DateFormat.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ledger/BookingListModel.h"
#include "ledger/DueDates.h"
#include "ledger/LedgerSession.h"
#include "ledger/StandingOrderPosting.h"
#include "store/Buchung.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int AllAccountsId = 144;
constexpr int KindTextBaseId = 4104;
constexpr int IntervalTextBaseId = 4184;
constexpr int ColumnTitleBaseId = 4200;
constexpr int ExpiredId = 202;
constexpr int PanelTitleId = 203;
constexpr int PanelSubtitleId = 204;
constexpr int DeleteQuestionId = 205;
constexpr int RemainingId = 209;
constexpr int DefaultWidths[StandingOrderColumnCount] = {15, 15, 25, 10, 14, 14, 14};

bool accountExists(uint32_t id)
{
    // The lookup's entry must carry the asked id; otherwise, and for 0, the account counts as
    // missing.
    return id != 0 && GetMasterData().accounts.find(id).id == id;
}

// The order's effect on account a (0: all accounts) and its kind seen from there, as in
// the booking list.
int32_t effectOn(const CBuchung& order, uint32_t a)
{
    switch (order.m_kind) {
    case BookingKind::Income:
        return (a == 0 || order.m_account == a) ? order.m_amount : 0;
    case BookingKind::Expense:
        return (a == 0 || order.m_account == a) ? -order.m_amount : 0;
    // With all accounts shown a transfer nets to zero. Otherwise 5000 from account 7 to 9 gives
    // -5000 on 7, +5000 on 9 and 0 on any other.
    case BookingKind::Transfer:
        if (a == 0)
            return 0;
        if (order.m_account == a)
            return -order.m_amount;
        return order.m_targetAccount == a ? order.m_amount : 0;
    default:
        return 0;
    }
}

int effectiveKindOn(const CBuchung& order, uint32_t a)
{
    if (order.m_kind == BookingKind::Income || order.m_kind == BookingKind::Expense)
        return order.m_kind;
    if (order.m_kind != BookingKind::Transfer || a == 0)
        return 0;
    // A transfer's kind follows the money: a positive amount leaving account a is an expense
    // there, a negative one an income, and the reverse on the target.
    if (order.m_account == a)
        return order.m_amount >= 0 ? BookingKind::Expense : BookingKind::Income;
    if (order.m_targetAccount == a)
        return order.m_amount >= 0 ? BookingKind::Income : BookingKind::Expense;
    return 0;
}

std::string gray(const std::string& text)
{
    return "<gray>" + text;
}

std::string twoLines(const std::string& first, const std::string& second, bool expired)
{
    if (expired)
        return gray(first) + "\n" + gray(second);
    return "<b>" + first + "\n" + second;
}

// A line break (CR LF, CR or LF) becomes one blank.
std::string withoutLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The CR of a CR LF pair is dropped so only the LF becomes a blank: "a\r\nb" gives "a b",
        // not two blanks.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i] == '\r' || text[i] == '\n' ? ' ' : text[i]);
    }
    return out;
}

Date firstOfNextMonth(const Date& today)
{
    // Day 1 first, so adding a month cannot run past the month's end: the 15th of December gives
    // the 1st of January of the next year.
    Date date(1, today.month, today.year);
    date.addMonths(1);
    return date;
}

} // namespace

StandingOrderListModel::StandingOrderListModel() = default;

std::string StandingOrderListModel::columnTitle(int column)
{
    return column >= 0 && column < StandingOrderColumnCount ? LoadText(ColumnTitleBaseId + column) : std::string();
}

int StandingOrderListModel::defaultWidth(int column)
{
    return column >= 0 && column < StandingOrderColumnCount ? DefaultWidths[column] : 0;
}

std::string StandingOrderListModel::intervalText(int interval)
{
    return interval >= 0 && interval <= 7 ? LoadText(IntervalTextBaseId + interval) : std::string();
}

int64_t StandingOrderListModel::monthlyShare(int64_t amount, int interval)
{
    // A positive factor multiplies, a negative one divides by its magnitude and 0 contributes
    // nothing; with factor -3, -1000 becomes -333.
    const int factor = DueDates::burdenFactor(interval);
    if (factor > 0)
        return amount * factor;
    if (factor < 0)
        return amount / -factor; // C++ division truncates toward zero
    return 0;
}

int StandingOrderListModel::remainingCount(const CBuchung& order)
{
    if (!order.m_endDate.isSet())
        return 0;
    return static_cast<int>(DueDates(order.m_nextDue, order.m_endDate, order.m_interval, order.m_endDate).all().size());
}

bool StandingOrderListModel::touchesAccount(const CBuchung& order) const
{
    const uint32_t a = LedgerSession::currentAccount();
    // The target account counts only for transfers; account 0 means all accounts are shown.
    return a == 0 || order.m_account == a || (order.m_kind == BookingKind::Transfer && order.m_targetAccount == a);
}

StandingOrderRow StandingOrderListModel::makeRow(const CBuchung& order) const
{
    const uint32_t a = LedgerSession::currentAccount();
    MasterData& master = GetMasterData();
    StandingOrderRow row;
    row.id = order.m_id;
    row.next = order.m_nextDue;
    row.expired = StandingOrderPosting::isExpired(order);
    row.effectiveKind = effectiveKindOn(order, a);
    const int32_t effect = effectOn(order, a);
    // The burden comes from the effect on the shown account, so a transfer under all accounts adds
    // nothing to either total.
    row.burden = static_cast<int32_t>(monthlyShare(effect, order.m_interval));
    const bool expired = row.expired;
    const CategoryEntry& category = master.categories.find(order.m_category);
    // Expired orders and orders whose category is not found show no symbol.
    row.symbol = expired || category.id == 0 ? -1 : category.symbol;

    const std::string kind = order.m_kind >= 1 && order.m_kind <= 3 ? LoadText(KindTextBaseId + order.m_kind) : "";
    row.cells[0] = twoLines(kind, intervalText(order.m_interval), expired);
    std::string account = master.accounts.find(order.m_account).name;
    if (order.m_kind == BookingKind::Transfer)
        account += "\n" + master.accounts.find(order.m_targetAccount).name;
    row.cells[1] = expired ? gray(account) : account;
    row.cells[2] = twoLines(category.id == 0 ? std::string() : category.name, withoutLineBreaks(order.m_note), expired);
    const std::string person = master.persons.find(order.m_person).name;
    row.cells[3] = expired ? gray(person) : person;
    const std::string currency = CStammdaten().GetWaehrung();
    const std::string suffix = currency.empty() ? std::string() : " " + currency;
    // Under all accounts a transfer's effect is 0, so the cell shows the raw amount grayed
    // instead.
    if (expired)
        row.cells[4] = gray(FormatAmount(effect) + suffix);
    else if (a == 0 && order.m_kind == BookingKind::Transfer)
        row.cells[4] = gray(FormatAmount(order.m_amount) + suffix);
    else
        row.cells[4] = BookingListModel::amountCell(effect) + suffix;
    const std::string next = FormatDate(order.m_nextDue);
    row.cells[5] = expired ? gray(next) : next;
    // The last cell stays empty for an order that is neither expired nor has an end date.
    if (expired) {
        row.cells[6] = gray(LoadText(ExpiredId));
    } else if (order.m_endDate.isSet()) {
        row.cells[6] = FormatDate(order.m_endDate) + "\n<green>" + LoadTextFilled(RemainingId, {remainingCount(order)});
    }
    return row;
}

void StandingOrderListModel::fill(uint32_t selectId)
{
    m_rows.clear();
    m_incomeBurden = 0;
    m_expenseBurden = 0;
    m_selectedRow = -1;
    CBuchung order;
    while (order.Next()) {
        if (!order.m_standingOrder || !touchesAccount(order))
            continue;
        StandingOrderRow row = makeRow(order);
        // Expense burdens are negative, so subtracting makes the expense total positive: an
        // expense with burden -1000 adds 1000.
        if (row.effectiveKind == BookingKind::Income)
            m_incomeBurden += row.burden;
        else if (row.effectiveKind == BookingKind::Expense)
            m_expenseBurden -= row.burden;
        m_rows.push_back(std::move(row));
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const StandingOrderRow& x, const StandingOrderRow& y) {
        const int c = compareDates(x.next, y.next);
        // Equal next dates fall back to the id, so rows keep a fixed order between fills.
        return c != 0 ? c < 0 : x.id < y.id;
    });
    if (selectId)
        m_selectedRow = rowOf(selectId);
}

int StandingOrderListModel::rowOf(uint32_t id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

std::string StandingOrderListModel::headerText() const
{
    const uint32_t a = LedgerSession::currentAccount();
    return "<h1>" + (a == 0 ? LoadText(AllAccountsId) : GetMasterData().accounts.find(a).name);
}

std::string StandingOrderListModel::chartTitle()
{
    return LoadText(PanelTitleId);
}

std::string StandingOrderListModel::chartSubtitle()
{
    return LoadText(PanelSubtitleId);
}

void StandingOrderListModel::prepareNew(CBuchung& order) const
{
    CStammdaten settings;
    order.Init();
    order.m_id = 0;
    order.m_kind = settings.GetTyp();
    // A stored kind outside 1..3 falls back to income.
    if (order.m_kind < 1 || order.m_kind > 3)
        order.m_kind = BookingKind::Income;
    const uint32_t current = LedgerSession::currentAccount();
    // The shown account wins; under all accounts the settings' account is used. One that no longer
    // exists becomes 0, which check reports as NoAccount.
    const uint32_t account = current ? current : settings.GetKontoId();
    order.m_account = accountExists(account) ? account : 0;
    order.m_category = settings.GetGruppeId(order.m_kind);
    order.m_person = settings.GetPersonId();
    if (order.m_kind == BookingKind::Transfer && accountExists(settings.GetKonto2Id()))
        order.m_targetAccount = settings.GetKonto2Id();
    order.m_standingOrder = 1;
    order.m_nextDue = firstOfNextMonth(Date::today());
    // Interval code 3 and the first of next month are the same defaults preparePaste gives a plain
    // booking.
    order.m_interval = 3;
    order.m_endDate.clear();
    order.markEnteredByHand();
}

void StandingOrderListModel::place(const CBuchung& order)
{
    // When the shown list would not include the order, the current account switches to the order's
    // own account, so the refilled list has its row to select.
    if (!touchesAccount(order))
        LedgerSession::setCurrentAccount(order.m_account);
    fill(order.m_id);
}

bool StandingOrderListModel::addNew(CBuchung& order, std::vector<uint32_t>* booked)
{
    order.m_id = 0;
    order.m_standingOrder = 1;
    // Id 0 makes Add create a new record; the id it assigns is what place selects.
    if (!order.Add())
        return false;
    const bool posted = StandingOrderPosting::postDue(order, Date::today(), booked);
    // The list is refreshed even when posting failed, since the order itself is already stored.
    place(order);
    return posted;
}

bool StandingOrderListModel::update(CBuchung& order, std::vector<uint32_t>* booked)
{
    order.m_standingOrder = 1;
    if (!order.Write())
        return false;
    const bool posted = StandingOrderPosting::postDue(order, Date::today(), booked);
    place(order);
    return posted;
}

bool StandingOrderListModel::deleteRows(const std::vector<int>& selectedRows)
{
    std::vector<uint32_t> ids;
    for (int i : selectedRows) {
        // Indices outside the rows are skipped; when none is valid, nothing is asked.
        if (i >= 0 && i < rowCount())
            ids.push_back(row(i).id);
    }
    if (ids.empty())
        return false;
    const unsigned question = MessageStyle::OkCancel | MessageStyle::IconQuestion | MessageStyle::DefaultButton2;
    if (ShowMessageId(DeleteQuestionId, question) != MessageResult::Ok)
        return false;
    for (uint32_t id : ids) {
        CBuchung order;
        // Deleting marks the record unused. Records that are no longer standing orders are
        // skipped, and a failed write does not change the answer.
        if (order.Read(id) && order.m_standingOrder) {
            order.m_used = 0;
            order.Write();
        }
    }
    fill();
    return true;
}

bool StandingOrderListModel::copyRow(const std::vector<int>& selectedRows) const
{
    for (int i : selectedRows) {
        // Only the first valid index is copied. The id lives in LedgerSession, so any model can
        // paste it.
        if (i >= 0 && i < rowCount()) {
            LedgerSession::setCopiedId(row(i).id);
            return true;
        }
    }
    return false;
}

bool StandingOrderListModel::canPaste()
{
    return LedgerSession::copiedId() != 0;
}

bool StandingOrderListModel::preparePaste(CBuchung& order) const
{
    const uint32_t id = LedgerSession::copiedId();
    CBuchung source;
    if (!id || !source.Read(id))
        return false;
    order.Init();
    source.CopyTo(order);
    order.m_id = 0;
    // A copied standing order keeps its interval and dates; a plain booking gets the new-order
    // defaults.
    if (!order.m_standingOrder) {
        order.m_standingOrder = 1;
        order.m_interval = 3;
        order.m_nextDue = firstOfNextMonth(Date::today());
        order.m_endDate.clear();
    }
    // Cheque and banking links are cleared, and the copy counts as entered by hand today.
    order.m_cheque = 0;
    order.m_chequeCleared = 0;
    order.m_chequeNumber.clear();
    order.m_bankingItemId = 0;
    order.m_entryDate = Date::today();
    order.markEnteredByHand();
    return true;
}

int StandingOrderListModel::wholeMonthsBetween(const Date& a, const Date& b)
{
    const Date& early = a <= b ? a : b;
    const Date& late = a <= b ? b : a;
    int months = (late.year - early.year) * 12 + (late.month - early.month);
    // Both on their month's last day counts as a whole month. So the 31st of January to the 28th
    // of a non-leap February gives 1, while the 15th to the 14th two months later gives 1, not 2.
    const bool bothLast = early.effectiveDay() == Date::daysInMonth(early.month, early.year) &&
                          late.effectiveDay() == Date::daysInMonth(late.month, late.year);
    if (late.effectiveDay() < early.effectiveDay() && !bothLast)
        --months;
    return months;
}

StandingOrderListModel::Problem StandingOrderListModel::check(const CBuchung& order, bool warnNegative,
                                                              const Date& today)
{
    if (!accountExists(order.m_account))
        return Problem::NoAccount;
    if (order.m_person == 0)
        return Problem::NoPerson;
    if (order.m_kind == BookingKind::Transfer) {
        if (!accountExists(order.m_targetAccount))
            return Problem::NoTarget;
        if (order.m_targetAccount == order.m_account)
            return Problem::SameTarget;
    }
    if (!order.m_nextDue.isSet())
        return Problem::NoNextDate;
    if (order.m_amount == 0)
        return Problem::ZeroAmount;
    if (order.m_amount < 0 && warnNegative)
        return Problem::Negative;
    // Only after all other checks: a next date on the 14th, three months before a today on the
    // 15th, gives 3 whole months and is flagged.
    if (order.m_nextDue < today && wholeMonthsBetween(order.m_nextDue, today) > 2)
        return Problem::Retroactive;
    return Problem::None;
}

Date StandingOrderListModel::editedDate(const Date& stored, const std::string& typed)
{
    const size_t first = typed.find_first_not_of(" \t");
    const size_t last = typed.find_last_not_of(" \t");
    // Blanks and tabs around the text are ignored; all-blank input becomes the empty string.
    const std::string text = first == std::string::npos ? std::string() : typed.substr(first, last - first + 1);
    // Comparing with the formatted stored date keeps a stored day that the display cannot show.
    if (stored.isSet() && text == FormatDate(stored))
        return stored;
    return ReadDate(text);
}
