/*
 * Builds and edits the cheque book list. fill walks every stored booking and keeps those
 * passesFilter accepts for the current tab, account and period. It turns them into booking-list
 * rows with the cheque number in the type column, totals income and expense, and sorts the rows.
 * Row indices from the view are converted to record ids before any record changes, and each change
 * ends with a fresh fill, so rows() reflects the store. place decides where an added or changed
 * cheque appears, switching the tab, the shared account or the shared period when needed. Clearing
 * and deleting ask first and run inside an undo step.
 */
#include "ledger/ChequeListModel.h"

#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ledger/LedgerSession.h"
#include "store/Buchung.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"
#include "store/UndoHistory.h"

#include <algorithm>

namespace {

// These are string table ids for texts and questions. ChequeColumn is the type column's index,
// whose cell is overwritten with the cheque number.
constexpr int AllAccountsId = 144;
constexpr int SumLabelId = 163;
constexpr int DeleteOneId = 173;
constexpr int DeleteManyId = 174;
constexpr int OpenChequesId = 341;
constexpr int ChequeNumberTitleId = 343;
constexpr int ReopenQuestionId = 346;
constexpr int ChequeColumn = static_cast<int>(BookingColumn::Typ);

bool accountExists(uint32_t id)
{
    // Id 0 never exists. Any other account counts as present only when the lookup returns an entry
    // carrying that same id.
    return id != 0 && GetMasterData().accounts.find(id).id == id;
}

std::string accountName(uint32_t id)
{
    // Id 0 stands for all accounts and shows the string table text instead of an account name.
    return id == 0 ? LoadText(AllAccountsId) : GetMasterData().accounts.find(id).name;
}

int normalizedYear(int year)
{
    // Two-digit years are widened: 0 to 20 become 2000 to 2020, and 21 to 99 become 1921 to 1999.
    // For example, 5 gives 2005 and 85 gives 1985. Other values pass through unchanged.
    if (year >= 0 && year < 100)
        return year <= 20 ? 2000 + year : 1900 + year;
    return year;
}

} // namespace

bool ChequeListModel::touchesAccount(const CBuchung& booking) const
{
    const uint32_t a = LedgerSession::currentAccount();
    // A current account of 0 means all accounts. Otherwise the booking's own account must match,
    // or, for a transfer, its target account.
    return a == 0 || booking.m_account == a ||
           (booking.m_kind == BookingKind::Transfer && booking.m_targetAccount == a);
}

bool ChequeListModel::passesFilter(const CBuchung& booking) const
{
    // Standing orders and bookings without the cheque flag are never listed. The open tab ignores
    // the date, while the cleared tab also requires the date to fall inside the current period.
    if (booking.m_standingOrder || !booking.m_cheque || !touchesAccount(booking))
        return false;
    if (m_tab == OpenTab)
        return !booking.m_chequeCleared;
    return booking.m_chequeCleared && LedgerSession::currentPeriod().contains(booking.m_date);
}

void ChequeListModel::fill(uint32_t selectId)
{
    m_rows.clear();
    m_incomeTotal = 0;
    m_expenseTotal = 0;
    m_selectedRow = -1;
    CBuchung booking;
    // Next walks the whole store one record at a time into the same booking object.
    while (booking.Next()) {
        if (!passesFilter(booking))
            continue;
        BookingRow row = m_bookings.makeRow(booking, false);
        row.cells[ChequeColumn] = booking.m_chequeNumber;
        // Only income and expense rows count toward the totals, and an expense's amount is
        // subtracted. Other kinds, such as transfers, count toward neither total.
        if (row.effectiveKind == BookingKind::Income)
            m_incomeTotal += row.amount;
        else if (row.effectiveKind == BookingKind::Expense)
            m_expenseTotal -= row.amount;
        m_rows.push_back(std::move(row));
    }
    // Rows sort by date, then by record id. Because ids differ, this is a total order, so equal
    // dates keep the same order across fills.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const BookingRow& x, const BookingRow& y) {
        const int c = compareDates(x.date, y.date);
        return c != 0 ? c < 0 : x.id < y.id;
    });
    // With selectId 0, or an id that isn't listed, the selection stays -1.
    if (selectId)
        m_selectedRow = rowOf(selectId);
}

int ChequeListModel::symbolOf(int index) const
{
    if (index < 0 || index >= rowCount())
        return -1;
    CBuchung booking;
    // The record is read again because the row doesn't carry the category. A failed read or an
    // unknown category gives -1.
    if (!booking.Read(row(index).id))
        return -1;
    const CategoryEntry& category = GetMasterData().categories.find(booking.m_category);
    return category.id == 0 ? -1 : category.symbol;
}

int ChequeListModel::rowOf(uint32_t id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

std::string ChequeListModel::headerText() const
{
    std::string text = "<h1>" + accountName(LedgerSession::currentAccount());
    if (m_tab == ClearedTab)
        text += "  <link>" + LedgerSession::currentPeriod().text() + "</link>";
    return text;
}

std::string ChequeListModel::statusLabel() const
{
    return LoadText(SumLabelId) + ":";
}

std::string ChequeListModel::statusValueText(const std::vector<int>& selectedRows) const
{
    int64_t sum = 0;
    auto add = [&](const BookingRow& r) {
        if (r.inSum)
            sum += r.amount;
    };
    // With two or more rows selected, only those are summed; a single selection or none sums every
    // row. Rows whose inSum is false add nothing, and indices outside the rows are skipped.
    if (selectedRows.size() >= 2) {
        for (int i : selectedRows) {
            if (i >= 0 && i < rowCount())
                add(row(i));
        }
    } else {
        for (const BookingRow& r : m_rows)
            add(r);
    }
    return BookingListModel::amountCell(sum);
}

std::string ChequeListModel::chartTitle() const
{
    return accountName(LedgerSession::currentAccount());
}

std::string ChequeListModel::chartSubtitle() const
{
    return m_tab == OpenTab ? LoadText(OpenChequesId) : LedgerSession::currentPeriod().text();
}

std::string ChequeListModel::columnTitle(BookingColumn column)
{
    return column == BookingColumn::Typ ? LoadText(ChequeNumberTitleId) : BookingColumns::title(column);
}

void ChequeListModel::prepareNew(CBuchung& booking) const
{
    CStammdaten settings;
    booking.Init();
    booking.m_id = 0;
    booking.m_kind = BookingKind::Expense;
    const uint32_t current = LedgerSession::currentAccount();
    // The current account takes precedence. With all accounts shown, the settings' default is used
    // instead, and an account that no longer exists becomes 0.
    const uint32_t account = current ? current : settings.GetKontoId();
    booking.m_account = accountExists(account) ? account : 0;
    booking.m_targetAccount = accountExists(settings.GetKonto2Id()) ? settings.GetKonto2Id() : 0;
    booking.m_category = settings.GetGruppeId(BookingKind::Expense);
    booking.m_person = settings.GetPersonId();
    booking.m_date = Date::today();
    booking.m_cheque = 1;
    booking.markEnteredByHand();
}

bool ChequeListModel::addNew(CBuchung& booking)
{
    booking.m_id = 0;
    if (!booking.Add())
        return false;
    // After a successful Add, a booking with the automatic-note flag also adds its note to the
    // note list.
    if (booking.m_autoNote)
        GetMasterData().notes.Add(booking.m_note);
    place(booking);
    return true;
}

bool ChequeListModel::update(CBuchung& booking)
{
    if (!booking.Write())
        return false;
    place(booking);
    return true;
}

int ChequeListModel::place(const CBuchung& booking)
{
    // Only a cheque the current tab doesn't show moves the view. A booking that isn't a cheque
    // goes straight to fill, stays unlisted, and place answers -1.
    if (!passesFilter(booking) && booking.m_cheque) {
        // With all accounts shown, the account is left alone, because every booking already
        // touches it.
        if (LedgerSession::currentAccount() != 0 && !touchesAccount(booking))
            LedgerSession::setCurrentAccount(booking.m_account);
        m_tab = booking.m_chequeCleared ? ClearedTab : OpenTab;
        Period& p = LedgerSession::currentPeriod();
        // The period jumps to the cheque's year or month, keeping the previous mode. The
        // follow-today setting carries over to the new period.
        if (m_tab == ClearedTab && !p.contains(booking.m_date)) {
            const int year = normalizedYear(booking.m_date.year);
            const bool follow = p.followsToday();
            p = p.isYearMode() ? Period::year(year) : Period::month(booking.m_date.month, year);
            p.setFollowToday(follow);
            p.setEnd(p.end());
        }
    }
    // Filling with the booking's id sets m_selectedRow, which becomes the answer.
    fill(booking.m_id);
    return m_selectedRow;
}

bool ChequeListModel::clearRows(const std::vector<int>& selectedRows)
{
    // Ids are collected before anything changes, because fill replaces the rows these indices
    // point into.
    std::vector<uint32_t> ids;
    for (int i : selectedRows) {
        if (i >= 0 && i < rowCount())
            ids.push_back(row(i).id);
    }
    if (ids.empty())
        return false;
    if (m_tab == ClearedTab) {
        const unsigned question = MessageStyle::OkCancel | MessageStyle::IconQuestion;
        if (ShowMessageId(ReopenQuestionId, question) != MessageResult::Ok)
            return false;
    }
    {
        // The undo step covers the writes in this block and ends with it, before fill runs. The
        // two numbers select the step for clearing or for reopening.
        UndoStep step(m_tab == OpenTab ? 99640 : 99672);
        for (uint32_t id : ids) {
            CBuchung booking;
            // A record that can't be read is skipped, and a failed write doesn't stop the
            // remaining ones.
            if (!booking.Read(id))
                continue;
            // The open tab sets the cleared flag and the cleared tab resets it, so on either tab
            // the rows leave it.
            booking.m_chequeCleared = m_tab == OpenTab ? 1 : 0;
            booking.Write();
        }
    }
    fill();
    return true;
}

bool ChequeListModel::deleteRows(const std::vector<int>& selectedRows)
{
    std::vector<uint32_t> ids;
    for (int i : selectedRows) {
        if (i >= 0 && i < rowCount())
            ids.push_back(row(i).id);
    }
    if (ids.empty())
        return false;
    const unsigned question = MessageStyle::OkCancel | MessageStyle::IconQuestion | MessageStyle::DefaultButton2;
    if (ShowMessageId(ids.size() == 1 ? DeleteOneId : DeleteManyId, question) != MessageResult::Ok)
        return false;
    {
        // A single cheque gets its own step name; several cheques get a name carrying their count.
        UndoStep step(ids.size() == 1 ? StepName{99614, 99616, {}} : StepName{99630, 0, std::to_string(ids.size())});
        for (uint32_t id : ids) {
            CBuchung booking;
            if (booking.Read(id)) {
                // Deletion is done by clearing the used flag and writing the record back.
                booking.m_used = 0;
                booking.Write();
            }
        }
    }
    fill();
    return true;
}
