// Every kind of change to the book is one step of its history: done through the same core
// operations the program and the cli use, undone (the book equal record for record to
// before) and redone (equal to after), also after a restart.

#include "../support/RawBook.h"
#include "BankingFixture.h"
#include "banking/ManualBooking.h"
#include "banking/Recognition.h"
#include "banking/csvimport/CsvImport.h"
#include "base/Cp1252.h"
#include "ledger/BookingListModel.h"
#include "ledger/BudgetModel.h"
#include "ledger/ChequeListModel.h"
#include "ledger/MasterDataMaintenance.h"
#include "ledger/MultiEdit.h"
#include "ledger/QifImport.h"
#include "ledger/StandingOrderPosting.h"
#include "store/UndoHistory.h"

#include <functional>

namespace {

// A host that answers every replacement question with the fixed id and agrees. This lets
// deleteCategory move the deleted category's bookings without asking anyone.
class ReplaceWith : public MasterDataHost
{
public:
    explicit ReplaceWith(uint32_t id) : m_id(id) {}
    bool chooseReplacement(uint32_t, uint32_t& replacement) override
    {
        replacement = m_id;
        return true;
    }

private:
    uint32_t m_id;
};

class UndoStepsTest : public BankingBook
{
protected:
    // Opens the book's history after the base setup. The test requires that opening reports no
    // notices and leaves the history open.
    void SetUp() override
    {
        BankingBook::SetUp();
        const auto notices = openBookHistory();
        ASSERT_TRUE(notices.empty());
        ASSERT_TRUE(GetUndoHistory().isOpen());
    }
    void TearDown() override
    {
        // Closes the history before the base tears the book down.
        GetUndoHistory().close();
        BankingBook::TearDown();
    }
    // Reads the book file as raw records, so that before and after can be compared record for
    // record.
    testbook::RawBook book() const { return testbook::readRawBook(GetGlobalBase().GetFileName()); }

    // Adds an expense on giro for the fixture's person directly, with note "Buchung <amount>". The
    // undo test at the end checks that note after an undo.
    uint32_t booking(const Date& date, int32_t amount, uint32_t category, int kind = BookingKind::Expense)
    {
        CBuchung b;
        b.m_date = date;
        b.m_kind = kind;
        b.m_account = giro;
        b.m_category = category;
        b.m_person = person;
        b.m_amount = amount;
        b.m_note = "Buchung " + std::to_string(amount);
        EXPECT_TRUE(b.Add());
        return b.m_id;
    }
    // Refills the model first so that the row matches the book as it is now.
    static int rowOf(BookingListModel& model, uint32_t id)
    {
        model.fill();
        return model.rowOf(id);
    }
};

// One kind of change. setup prepares records and fills ids before the step count and snapshot are
// taken. action makes the change being tested, and name is the expected UTF-8 step name.
struct StepCase
{
    const char* what;
    std::function<void(std::vector<uint32_t>&)> setup;
    std::function<void(std::vector<uint32_t>&)> action;
    std::string name; // the step's name as the history shows it
};

} // namespace

TEST_F(UndoStepsTest, EveryKindOfChangeIsOneStepThatUndoesAndRedoesRecordForRecord)
{
    const Date day(10, 12, 2026);
    const auto none = [](std::vector<uint32_t>&) {};
    const std::vector<StepCase> cases = {
        {"booking added", none,
         [&](std::vector<uint32_t>&) {
             BookingListModel model;
             CBuchung b;
             b.m_date = day;
             b.m_kind = BookingKind::Expense;
             b.m_account = this->giro;
             b.m_category = this->rent;
             b.m_amount = 75000;
             b.m_note = "Miete Dezember";
             ASSERT_TRUE(model.addNewBooking(b));
         },
         "Buchung hinzugefügt"},
        {"booking changed", [&](std::vector<uint32_t>& ids) { ids = {this->booking(day, 1999, this->rent)}; },
         [&](std::vector<uint32_t>& ids) {
             BookingListModel model;
             CBuchung before;
             ASSERT_TRUE(before.Read(ids[0]));
             CBuchung after = before;
             after.m_amount = 2999;
             // The longer note makes the changed record bigger, so undo has to restore a record of
             // a different size.
             after.m_note = "geändert, und länger als vorher, so dass der Datensatz wächst";
             ASSERT_TRUE(model.updateBooking(before, after));
         },
         "Buchung geändert"},
        {"booking deleted", [&](std::vector<uint32_t>& ids) { ids = {this->booking(day, 500, this->rent)}; },
         [&](std::vector<uint32_t>& ids) {
             BookingListModel model;
             this->sink.answers = {MessageResult::Ok};
             ASSERT_TRUE(model.deleteRows({rowOf(model, ids[0])}));
         },
         "Buchung gelöscht"},
        {"five bookings deleted",
         [&](std::vector<uint32_t>& ids) {
             // Six bookings are made and five deleted, so one stays and the step name counts 5.
             for (int i = 1; i <= 6; ++i)
                 ids.push_back(this->booking(Date(i, 12, 2026), 100 * i, this->rent));
         },
         [&](std::vector<uint32_t>& ids) {
             BookingListModel model;
             std::vector<int> rows;
             for (size_t i = 0; i < 5; ++i)
                 rows.push_back(rowOf(model, ids[i]));
             this->sink.answers = {MessageResult::Ok};
             ASSERT_TRUE(model.deleteRows(rows));
         },
         "5 Buchungen gelöscht"},
        {"multi-edit of forty bookings",
         [&](std::vector<uint32_t>& ids) {
             for (int i = 0; i < 40; ++i)
                 ids.push_back(this->booking(Date(1 + i % 28, 11, 2026), 1000 + i, this->rent));
         },
         [&](std::vector<uint32_t>& ids) {
             // Changes category and account of all 40 bookings, which the history expects to hold
             // as a single step.
             MultiEdit edit(ids);
             edit.category = this->fees;
             edit.account = this->cash;
             ASSERT_TRUE(edit.apply());
         },
         "40 Buchungen geändert"},
        {"account added", none,
         [&](std::vector<uint32_t>&) {
             CKonto account;
             account.m_name = "Tagesgeld";
             account.m_openingBalance = 100000;
             ASSERT_TRUE(MasterDataMaintenance().saveAccount(account));
         },
         "Konto hinzugefügt"},
        {"category deleted, its bookings moved",
         [&](std::vector<uint32_t>& ids) { ids = {this->booking(day, 700, this->fees), this->booking(day, 800, this->fees)}; },
         [&](std::vector<uint32_t>&) {
             ReplaceWith host(this->rent);
             this->sink.answers = {MessageResult::Ok};
             ASSERT_TRUE(MasterDataMaintenance(&host).deleteCategory(this->fees));
         },
         "Rubrik gelöscht"},
        {"standing orders posted at start",
         [&](std::vector<uint32_t>&) {
             CBuchung order;
             order.m_standingOrder = 1;
             order.m_date = Date(1, 9, 2026);
             order.m_nextDue = Date(1, 10, 2026);
             // By 15.12.2026 this order is expected to be posted three times, all within one step.
             order.m_interval = 3;
             order.m_kind = BookingKind::Expense;
             order.m_account = this->giro;
             order.m_category = this->rent;
             order.m_amount = 90000;
             order.m_note = "Miete";
             ASSERT_TRUE(order.Add());
         },
         [&](std::vector<uint32_t>&) {
             ASSERT_EQ(StandingOrderPosting::postAllDue(Date(15, 12, 2026)).size(), 3u);
         },
         "Daueraufträge gebucht"},
        {"budget set", none,
         [&](std::vector<uint32_t>&) {
             std::array<int32_t, 12> months;
             // Every month of the budget is set to 50000.
             months.fill(50000);
             ASSERT_TRUE(BudgetModel::setBudget(this->rent, true, months));
         },
         "Budget geändert"},
        {"cheque debited",
         [&](std::vector<uint32_t>& ids) {
             CBuchung b;
             b.m_date = day;
             b.m_kind = BookingKind::Expense;
             b.m_account = this->giro;
             b.m_amount = 4200;
             // A cheque booking that clearRows later debits.
             b.m_cheque = 1;
             b.m_chequeNumber = "1001";
             ASSERT_TRUE(b.Add());
             ids = {b.m_id};
         },
         [&](std::vector<uint32_t>& ids) {
             ChequeListModel model;
             model.fill();
             ASSERT_TRUE(model.clearRows({model.rowOf(ids[0])}));
         },
         "Scheck abgebucht"},
        {"bank account deleted with its transactions",
         [&](std::vector<uint32_t>& ids) {
             ids = {this->addBankAccount()};
             // Three turnovers belong to the account, so the deletion that has to be undone spans
             // the account and its transactions.
             for (int i = 1; i <= 3; ++i)
                 this->addTurnover(ids[0], Date(i, 12, 2026), -100 * i, "Lastschrift");
         },
         [&](std::vector<uint32_t>& ids) {
             this->sink.answers = {MessageResult::Ok};
             ASSERT_TRUE(TurnoverStore::DeleteBankAccounts({ids[0]}));
         },
         "1 Bankkonten gelöscht"},
        {"rule added", none,
         [&](std::vector<uint32_t>&) {
             CRegel rule = this->bookingRule("Miete", this->rent);
             ASSERT_TRUE(rule.Add());
         },
         "Regel hinzugefügt"},
        {"transactions booked together",
         [&](std::vector<uint32_t>& ids) {
             const uint32_t bank = this->addBankAccount();
             ids = {this->addTurnover(bank, day, -5000, "Strom"), this->addTurnover(bank, day, -6000, "Gas")};
         },
         [&](std::vector<uint32_t>& ids) {
             ASSERT_EQ(ManualBooking::BookTogether(ids, this->giro, this->fees, this->person, true, true).size(), 2u);
         },
         "2 Umsätze gebucht"},
        {"transactions deleted",
         [&](std::vector<uint32_t>& ids) {
             const uint32_t bank = this->addBankAccount();
             ids = {this->addTurnover(bank, day, -5000, "Strom"), this->addTurnover(bank, day, 6000, "Gutschrift")};
         },
         [&](std::vector<uint32_t>& ids) {
             this->sink.answers = {MessageResult::Ok};
             ASSERT_TRUE(TurnoverStore::DeleteTurnovers(ids));
         },
         "2 Umsätze gelöscht"},
        {"ten thousand transactions imported",
         [&](std::vector<uint32_t>& ids) { ids = {this->addBankAccount()}; },
         [&](std::vector<uint32_t>& ids) {
             CBankingKonto account;
             ASSERT_TRUE(account.Read(ids[0]));
             std::vector<CBankingItem> candidates;
             for (int i = 0; i < 10000; ++i) {
                 CBankingItem item;
                 // Days cycle 1 to 28 and months 1 to 12 of 2025, and amount and purpose differ
                 // for each i, so none of the 10000 is a duplicate and all are added in one step.
                 item.m_date = Date(1 + i % 28, 1 + (i / 28) % 12, 2025);
                 item.m_amount = -(100 + i);
                 item.m_purpose = "Kartenzahlung " + std::to_string(i);
                 item.m_counterName = "Markt";
                 candidates.push_back(item);
             }
             ASSERT_EQ(ImportCandidates(account, candidates).added.size(), 10000u);
         },
         "Umsätze aus Datei importiert"},
        {"QIF file with a split and a transfer imported", none,
         [&](std::vector<uint32_t>&) {
             QifImport import{QifImport::Options{}};
             // Three transactions: one with a category, one split into two parts of -200 and -100,
             // and one transfer to account "Bar".
             const std::string qif = "!Account\nNGiro\nTBank\n^\n!Type:Bank\nD01.11.2026\nT-120,00\nPSupermarkt\n"
                                     "LLebensmittel:Obst\n^\nD02.11.2026\nT-300,00\nPBaumarkt\nSHaus:Garten\n$-200,00\n"
                                     "SHaus:Werkzeug\n$-100,00\n^\nD03.11.2026\nT-50,00\nL[Bar]\n^\n";
             ASSERT_TRUE(import.prepare(qif, "Giro"));
             ASSERT_EQ(import.write(), QifImport::Outcome::Written);
         },
         "QIF-Datei übernommen"},
        {"automatic booking",
         [&](std::vector<uint32_t>&) {
             CRegel rule = this->bookingRule("Miete", this->rent);
             rule.m_usePurpose = 1;
             rule.m_purposeExpression = "Miete";
             ASSERT_TRUE(rule.Add());
             const uint32_t bank = this->addBankAccount();
             this->addTurnover(bank, day, -90000, "Miete Dezember");
             this->addTurnover(bank, day, -90000, "Miete November");
             // Recognition runs during setup, so the action step holds only the automatic booking.
             ASSERT_TRUE(RecognizeTurnovers(0));
         },
         [&](std::vector<uint32_t>&) { ASSERT_GE(AutoBook(0).count, 2); },
         "Umsätze automatisch gebucht"},
    };

    // All cases run in turn on the same book, so each one starts from the state the earlier cases
    // left.
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> ids;
        c.setup(ids);
        UndoHistory& history = GetUndoHistory();
        const size_t stepsBefore = history.steps().size();
        const testbook::RawBook before = book();
        c.action(ids);
        // An ASSERT inside the action lambda only leaves the lambda. This check stops the whole
        // test after such a failure.
        if (HasFatalFailure())
            return;
        const testbook::RawBook after = book();
        // The action has to change the book; otherwise the undo and redo checks below would prove
        // nothing.
        ASSERT_NE(after, before);
        ASSERT_EQ(history.steps().size(), stepsBefore + 1) << "one step";
        // History names are CP1252 and are converted to compare with the UTF-8 case names.
        EXPECT_EQ(cp1252ToUtf8(history.undoName()), c.name);

        std::string name;
        ASSERT_EQ(history.undo(&name), UndoHistory::Result::Done);
        EXPECT_EQ(cp1252ToUtf8(name), c.name);
        EXPECT_EQ(book(), before);
        ASSERT_EQ(history.redo(), UndoHistory::Result::Done);
        EXPECT_EQ(book(), after);
        // And after a restart.
        history.close();
        ASSERT_TRUE(openBookHistory().empty());
        ASSERT_EQ(history.undo(), UndoHistory::Result::Done);
        EXPECT_EQ(book(), before);
        ASSERT_EQ(history.redo(), UndoHistory::Result::Done);
        EXPECT_EQ(book(), after);
        // Reloads the cached master data so that the next case sees the book as redo left it.
        GetMasterData().reload();
    }
}

// The references between records hold after an undo: a transaction that debited a cheque
// names its booking by id, and the booking comes back under that id.
TEST_F(UndoStepsTest, UndoingADeleteBringsBackTheIdsThatOtherRecordsReferTo)
{
    // The cheque booking gets note "Buchung 4000", which is checked after the undo.
    const uint32_t cheque = booking(Date(3, 12, 2026), 4000, fees);
    const uint32_t bank = addBankAccount();
    CBankingItem item = turnover(addTurnover(bank, Date(5, 12, 2026), -4000, "Scheck 1001"));
    item.m_chequeMark = 1;
    // The turnover refers to the booking only by its id.
    item.m_recognisedBy = cheque;
    ASSERT_TRUE(item.Write());
    BookingListModel model;
    model.fill();
    sink.answers = {MessageResult::Ok};
    ASSERT_TRUE(model.deleteRows({model.rowOf(cheque)}));
    CBuchung gone;
    // After the delete, the turnover still holds the id, but no booking can be read under it.
    ASSERT_FALSE(gone.Read(turnover(item.m_id).m_recognisedBy));
    ASSERT_EQ(GetUndoHistory().undo(), UndoHistory::Result::Done);
    CBuchung back;
    // Undo has to restore the booking under the same id for the reference to resolve again.
    ASSERT_TRUE(back.Read(turnover(item.m_id).m_recognisedBy));
    EXPECT_EQ(back.m_amount, 4000);
    EXPECT_EQ(back.m_note, "Buchung 4000");
}
