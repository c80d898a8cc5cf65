/*
 * Drives the booking list view CBuchenDlg and its entry dialog CBuchungDlg through QtTest, using
 * real key presses and a book that is rebuilt for every test. init fills a fresh LedgerUiBook with
 * two accounts, two persons, two categories and two bookings, and cleanup fails the test if any
 * dialog stayed open. Dialogs that the code under test opens modally are handled by callbacks
 * registered with onNextDialog before the key or command that opens them. Message boxes are
 * answered in advance through CUniBoxDlg::setNextAnswer, and the book's sink records which message
 * ids were shown so the tests can compare them.
 */
#include "../LedgerUiFixture.h"
#include "ledger/StandardBookings.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/CardList.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/PickerFields.h"
#include "ui/dialogs/BuchungDlg.h"
#include "ui/dialogs/MultiEditDlg.h"
#include "ui/dialogs/OptionSpaltenDlg.h"
#include "ui/dialogs/UniKalenderDlg.h"
#include "ui/views/BookingTableModel.h"
#include "ui/views/BuchenDlg.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// The booking list view with its entry dialog: a series typed from the keyboard, the
// checks of OK in their order, placing a booking outside the period, deleting below and
// at the refill threshold, multi-edit, copy and paste, column settings.
class TestBuchenDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void seriesByKeyboard();
    void validationMessagesInOrder();
    void negativeAmountHint();
    void entryKeysAndDiscardQuestion();
    void bookingOutsideThePeriodMovesIt();
    void deleteNineAndTen_data();
    void deleteNineAndTen();
    void multiEdit();
    void copyAndPaste();
    void columnSettings();
    void standardBookingsAndSplit();
    void plannedRowsAreGrey();
    void filterAndBalance();
    void spinnerUpGoesForward();
    void screenshots();

private:
    CBuchenDlg* makeView();
    QString statusText(CBuchenDlg* view) const;

    // Owns the book for one test; init creates it and cleanup destroys it after the view.
    std::unique_ptr<LedgerUiBook> m_book;
    // Held here so makeView can return a raw pointer while cleanup controls when the view is
    // destroyed.
    std::unique_ptr<CBuchenDlg> m_view;
    // Record ids returned by the book in init, used to build bookings and check the stored
    // results.
    uint32_t m_giro = 0;
    uint32_t m_cash = 0;
    uint32_t m_food = 0;
    uint32_t m_salary = 0;
    uint32_t m_me = 0;
    uint32_t m_anna = 0;
};

// Runs before every test function, so each test starts with the same two bookings: an expense of
// 75000 on 1 March and an income of 250000 on 2 March, both on the Girokonto account.
void TestBuchenDlg::init()
{
    m_book = std::make_unique<LedgerUiBook>();
    // The second argument is the opening balance in cents; filterAndBalance shows 100000 as
    // "1.000,00". The third argument reappears in the target combo's item data as the low part of
    // id * 256 + value.
    m_giro = m_book->addAccount("Girokonto", 100000, 9);
    m_cash = m_book->addAccount("Bargeld", 5000, 1);
    m_me = m_book->addPerson("Ich");
    m_anna = m_book->addPerson("Anna");
    m_food = m_book->addCategory("Lebensmittel", CategoryKind::Expense, 0, "Einkauf");
    m_salary = m_book->addCategory("Gehalt", CategoryKind::Income);
    m_book->addBooking(Date(1, 3, 2024), BookingKind::Expense, m_giro, 75000, "Miete Wohnung", 0, 0, m_me);
    m_book->addBooking(Date(2, 3, 2024), BookingKind::Income, m_giro, 250000, "Gehalt", 0, m_salary, m_me);
    // Rebuilt after the bookings so that note completion knows "Miete Wohnung", which
    // seriesByKeyboard completes from "Mi".
    AutoNotes::rebuild();
}

void TestBuchenDlg::cleanup()
{
    // The view goes first, while the book it shows still exists.
    m_view.reset();
    // Copied before the book is destroyed, because the name lives in the book.
    const QString stuck = m_book->stuckDialog;
    m_book.reset();
    // A failure here, in cleanup, is charged to the test function that just ran.
    QVERIFY2(stuck.isEmpty(), qPrintable(QStringLiteral("a dialog stayed open: ") + stuck));
}

CBuchenDlg* TestBuchenDlg::makeView()
{
    // Replaces any earlier view, so each test works on exactly one list.
    m_view = std::make_unique<CBuchenDlg>();
    m_view->resize(900, 500);
    m_view->show();
    // Returns null if the window never becomes exposed; every caller QVERIFYs the result, so the
    // test stops instead of dereferencing it.
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return nullptr;
    // The tester checks the model's consistency on every change it signals and reports problems as
    // QtTest failures; with the view as its parent it is deleted together with the view.
    QAbstractItemModelTester* tester = new QAbstractItemModelTester(
        m_view->list()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_view.get());
    Q_UNUSED(tester);
    return m_view.get();
}

QString TestBuchenDlg::statusText(CBuchenDlg* view) const
{
    return view->findChild<QLabel*>(QStringLiteral("statusLabel"))->text() + QStringLiteral(" ") +
           view->findChild<QLabel*>(QStringLiteral("statusValue"))->text();
}

// Enters two bookings in one series opened with Insert and ends the series with Escape on a third,
// empty dialog.
void TestBuchenDlg::seriesByKeyboard()
{
    CBuchenDlg* view = makeView();
    QVERIFY(view);
    const int before = view->model().rowCount();
    QString firstOkText;
    int kindSeen = 0;

    // First booking: Ctrl+2 for an expense, date, category by typing, the note completed
    // from "Mi", the amount, Return.
    onNextDialog<CBuchungDlg>([&](CBuchungDlg* dialog) {
        // Read while the dialog is still open; after Return it is gone.
        firstOkText = dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->text();
        // Read right after the shortcut, so the check below shows that Ctrl+2 alone set the kind.
        pressKey(Qt::Key_2, Qt::ControlModifier);
        kindSeen = dialog->entry().booking().m_kind;
        // Ctrl+A selects the date field's whole text so the typed date replaces it rather than
        // being appended.
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("05.03.2024"));
        pressKey(Qt::Key_Tab);
        // "Leb" is enough to pick Lebensmittel, as the stored category m_food shows below.
        typeText(QStringLiteral("Leb"));
        pressKey(Qt::Key_Tab);
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("Mi"));
        pressKey(Qt::Key_Tab);
        // With a decimal comma, "12,5" is stored as 1250 cents.
        typeText(QStringLiteral("12,5"));
        // The next dialog of the series comes up as soon as this one books.
        onNextDialog<CBuchungDlg>(
            [](CBuchungDlg* second) {
                // Date and kind carry over; only the amount and a note are typed.
                pressKey(Qt::Key_Tab);
                // The second Tab moves focus on to the note; the date and category fields keep the
                // values carried over from the first booking.
                pressKey(Qt::Key_Tab);
                typeText(QStringLiteral("Brot"));
                pressKey(Qt::Key_Tab);
                typeText(QStringLiteral("3,20"));
                // Registered before Return because the third dialog opens while Return is being
                // handled; Escape on it, with nothing typed, ends the series without a message,
                // which the empty sink confirms at the end.
                onNextDialog<CBuchungDlg>([](CBuchungDlg*) { pressKey(Qt::Key_Escape); }, second);
                pressKey(Qt::Key_Return);
            },
            dialog);
        // The handler for the second dialog has to be in place before this Return books the first
        // entry.
        pressKey(Qt::Key_Return);
    });
    // Insert on the list opens the first dialog; the whole series has finished by the time
    // keyClick returns.
    QTest::keyClick(view->list(), Qt::Key_Insert);

    QCOMPARE(firstOkText, QStringLiteral("Eintragen"));
    QCOMPARE(kindSeen, int(BookingKind::Expense));
    QCOMPARE(view->model().rowCount(), before + 2);
    std::vector<CBuchung> all = LedgerUiBook::allBookings();
    QCOMPARE(all.size(), size_t(4));
    // Indices 2 and 3 follow the two bookings from init.
    const CBuchung& first = all[2];
    QCOMPARE(first.m_date, Date(5, 3, 2024));
    QCOMPARE(first.m_kind, int(BookingKind::Expense));
    QCOMPARE(first.m_category, m_food);
    // The note comes from completing "Mi" against the existing note, not from the typed letters
    // alone.
    QCOMPARE(qs(first.m_note), QStringLiteral("Miete Wohnung"));
    QCOMPARE(first.m_amount, 1250);
    const CBuchung& second = all[3];
    QCOMPARE(second.m_date, Date(5, 3, 2024));
    QCOMPARE(second.m_kind, int(BookingKind::Expense));
    QCOMPARE(qs(second.m_note), QStringLiteral("Brot"));
    QCOMPARE(second.m_amount, 320);
    // The series' last values are the next series' defaults.
    QCOMPARE(CStammdaten().GetTyp(), int(BookingKind::Expense));
    QCOMPARE(CStammdaten().GetKontoId(), m_giro);
    QVERIFY(m_book->sink.texts.empty());
}

// Each step fills the fields so that exactly one check fails, showing that OK checks the date,
// then the amount, then the target, and puts focus on the field that failed.
void TestBuchenDlg::validationMessagesInOrder()
{
    CBuchung booking;
    booking.m_kind = BookingKind::Transfer;
    booking.m_account = m_giro;
    booking.m_person = m_me;
    CBuchungDlg dialog(booking);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* date = dialog.findChild<DateField*>(QStringLiteral("dateField"));
    auto* amount = dialog.findChild<AmountField*>(QStringLiteral("amountField"));
    auto* target = dialog.findChild<CBitmapCombo*>(QStringLiteral("targetCombo"));
    QVERIFY(target->isVisible());

    struct Step
    {
        // Text put into the date field; an empty string leaves the field blank.
        const char* date;
        const char* amount;
        // Target account id; 0 clears the target combo.
        uint32_t target;
        // The only message id, out of 177, 179, 182 and 183, expected to be shown for this step.
        int message;
        // The widget that should hold focus after the message is shown.
        QWidget* focus;
    };
    // The date bounds as tested: 31.12.1989 and 01.01.2100 are rejected, while 31.12.2099 passes
    // on to the amount check; both an empty amount and 0,00 give 177; a missing target gives 182;
    // and the booking's own account as target gives 183.
    const Step steps[] = {
        {"", "10", 0, 179, date->edit()},
        {"31.12.1989", "10", 0, 179, date->edit()},
        {"01.01.2100", "10", 0, 179, date->edit()},
        {"31.12.2099", "", 0, 177, amount->edit()},
        {"31.12.2099", "0,00", 0, 177, amount->edit()},
        {"31.12.2099", "10", 0, 182, target},
        {"31.12.2099", "10", m_giro, 183, target},
    };
    for (const Step& step : steps) {
        // Cleared on every step, so shownIds covers only this step's messages.
        m_book->sink.clear();
        date->edit()->setText(QString::fromUtf8(step.date));
        amount->edit()->setText(QString::fromUtf8(step.amount));
        // For Girokonto the item data is m_giro * 256 + 9, matching that account's third argument
        // in init.
        if (step.target)
            target->selectData(step.target * 256u + 9u);
        else
            target->setCurrentIndex(-1);
        target->setCurrentIndex(target->currentIndex());
        // The entry's target is set to match the combo, so the checks see the step's target and
        // not one left from the previous step.
        dialog.entry().setTarget(step.target);
        // Answers the single message box in advance; the dialog must stay open afterwards.
        CUniBoxDlg::setNextAnswer(MessageResult::Ok);
        QTest::keyClick(date->edit(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_book->sink.shownIds({177, 179, 182, 183}), std::vector<int>{step.message});
        // For a target error the combo may open its popup instead of just taking focus; either way
        // is accepted.
        QVERIFY(dialog.focusWidget() == step.focus || (step.focus == target && target->view()->isVisible()));
        // Closes an open popup so that it does not catch the next step's keys.
        if (target->view()->isVisible())
            target->hidePopup();
    }
    // With a proper target the booking goes through.
    m_book->sink.clear();
    // Cash uses 1 as the low part, from its addAccount call in init.
    target->selectData(m_cash * 256u + 1u);
    QTest::keyClick(amount->edit(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(booking.m_targetAccount, m_cash);
    QCOMPARE(booking.m_date, Date(31, 12, 2099));
    // "10", kept from the last step, is stored as 1000 cents, and the date keeps 31.12.2099.
    QCOMPARE(booking.m_amount, 1000);
}

// A negative expense first shows a hint; ticking its checkbox turns the hint off for later
// bookings.
void TestBuchenDlg::negativeAmountHint()
{
    CBuchung booking;
    booking.m_kind = BookingKind::Expense;
    booking.m_account = m_giro;
    booking.m_person = m_me;
    booking.m_date = Date(4, 3, 2024);
    CBuchungDlg dialog(booking);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* amount = dialog.findChild<AmountField*>(QStringLiteral("amountField"));
    amount->edit()->setText(QStringLiteral("-0,50"));
    QString hint;
    onNextDialog<QDialog>(
        [&hint](QDialog* d) {
            hint = d->findChild<QLabel*>(QStringLiteral("hintLabel"))->text();
            d->findChild<QCheckBox*>(QStringLiteral("dontShowCheckBox"))->setChecked(true);
            // Rejecting the hint keeps the booking dialog open rather than booking.
            d->reject();
        },
        &dialog);
    QTest::keyClick(amount->edit(), Qt::Key_Return);
    QVERIFY(hint.contains(QStringLiteral("Storno-Ausgabe")));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.focusWidget(), amount->edit());
    // The ticked checkbox has been stored as a setting that later dialogs read.
    QVERIFY(!CStammdaten().GetStornoHinweis());
    // Without the hint the reversed expense books at once.
    QTest::keyClick(amount->edit(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // "-0,50" is stored as -50 cents.
    QCOMPARE(booking.m_amount, -50);
}

// Ctrl+D erased the date (the line edit took it), the kind tabs were out of the keyboard's
// reach, and Escape dropped a typed booking without a word.
void TestBuchenDlg::entryKeysAndDiscardQuestion()
{
    CBuchung booking;
    booking.m_kind = BookingKind::Expense;
    booking.m_account = m_giro;
    booking.m_person = m_me;
    booking.m_date = Date(4, 3, 2024);
    CBuchungDlg dialog(booking);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Makes the dialog the active window so that shortcuts reach it.
    QApplication::setActiveWindow(&dialog);
    auto* date = dialog.findChild<DateField*>(QStringLiteral("dateField"));
    auto* tabs = dialog.findChild<CMyTabCtrl*>(QStringLiteral("kindTabs"));
    auto* amount = dialog.findChild<AmountField*>(QStringLiteral("amountField"));

    bool calendar = false;
    onNextDialog<CUniKalenderDlg>(
        [&calendar](CUniKalenderDlg* d) {
            calendar = true;
            d->reject();
        },
        &dialog);
    // Ctrl+D on the date field opens the calendar dialog.
    QTest::keyClick(date->edit(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(calendar);
    // Rejecting the calendar leaves the date as it was.
    QCOMPARE(date->edit()->text(), QStringLiteral("04.03.2024"));

    // Shift+Tab from the date reaches the kind; the arrows and Ctrl+Tab change it, as the
    // kind tabs' tip tells.
    QVERIFY(tabs->toolTip().contains(QStringLiteral("Strg+Tab")));
    date->edit()->setFocus();
    QTest::keyClick(date->edit(), Qt::Key_Backtab, Qt::ShiftModifier);
    // The cast is needed because QCOMPARE requires both sides to have the same pointer type.
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(tabs));
    // Right moves from the expense tab to the transfer tab, which is at index 2.
    QTest::keyClick(tabs, Qt::Key_Right);
    QCOMPARE(booking.m_kind, int(BookingKind::Transfer));
    QCOMPARE(tabs->selectedIndex(), 2);
    // Ctrl+Tab and Ctrl+Shift+Tab change the kind even while focus is in the amount field.
    QTest::keyClick(amount->edit(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(booking.m_kind, int(BookingKind::Income));
    QTest::keyClick(amount->edit(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(booking.m_kind, int(BookingKind::Transfer));

    // Something typed: Escape asks, and No (the default) keeps the dialog and its input.
    amount->edit()->setText(QStringLiteral("12,50"));
    // Setting the amount counts as user input, so Escape has to ask message 92001.
    m_book->sink.clear();
    CUniBoxDlg::setNextAnswer(MessageResult::No);
    QTest::keyClick(amount->edit(), Qt::Key_Escape);
    QCOMPARE(m_book->sink.shownIds({92001}), std::vector<int>{92001});
    // Checks the box's default button as recorded in its style, not just the answer given.
    QCOMPARE(defaultAnswer(m_book->sink.styles.back()), int(MessageResult::No));
    QVERIFY(dialog.isVisible());
    QCOMPARE(amount->text(), QStringLiteral("12,50"));
    // Yes to the same question rejects the dialog.
    CUniBoxDlg::setNextAnswer(MessageResult::Yes);
    QTest::keyClick(amount->edit(), Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());

    // Nothing typed: Escape closes without a question.
    CBuchung untouched;
    // Built like the first booking, but nothing is typed into it.
    untouched.m_kind = BookingKind::Expense;
    untouched.m_account = m_giro;
    untouched.m_person = m_me;
    untouched.m_date = Date(4, 3, 2024);
    CBuchungDlg second(untouched);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    m_book->sink.clear();
    // Another kind changes the kind, the category and its note, but nothing the user
    // typed: no question either.
    second.chooseKind(BookingKind::Income);
    QTest::keyClick(second.findChild<DateField*>(QStringLiteral("dateField"))->edit(), Qt::Key_Escape);
    QVERIFY(m_book->sink.texts.empty());
    // The dialog closed on the first Escape, with the sink still empty.
    QVERIFY(!second.isVisible());
}

// Editing a booking's date to a month outside the shown period moves the period to that month and
// keeps the booking selected.
void TestBuchenDlg::bookingOutsideThePeriodMovesIt()
{
    CBuchenDlg* view = makeView();
    QVERIFY(view);
    const uint32_t id =
        m_book->addBooking(Date(3, 3, 2024), BookingKind::Expense, m_giro, 999, "Schuhe", 0, m_food, m_me);
    // Refills the list with the new booking selected, so the Return below edits it.
    view->refill(id);
    QCOMPARE(view->model().row(view->selectedRows().at(0)).id, id);
    onNextDialog<CBuchungDlg>([](CBuchungDlg*) {
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("10.05.2024"));
        pressKey(Qt::Key_Return);
    });
    // Return on a selected row opens its edit dialog, and the callback moves the date to 10 May.
    QTest::keyClick(view->list(), Qt::Key_Return);
    QCOMPARE(view->model().period().start(), Date(1, 5, 2024));
    // The period now runs from 1 to 31 May; the end is compared through effectiveDay and month
    // rather than as a whole date.
    QCOMPARE(view->model().period().end().effectiveDay(), 31);
    QCOMPARE(view->model().period().end().month, 5);
    const std::vector<int> selected = view->selectedRows();
    QCOMPARE(selected.size(), size_t(1));
    QCOMPARE(view->model().row(selected[0]).id, id);
    QCOMPARE(LedgerUiBook::load(id).m_date, Date(10, 5, 2024));
    QVERIFY(view->findChild<CHtmlTextCtrl*>(QStringLiteral("headerLine")) != nullptr);
}

// Deleting runs with nine and with ten selected rows; the row names tell the two cases apart as
// deletion in place and a refill, and both must leave the same list and balance.
void TestBuchenDlg::deleteNineAndTen_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("nine in place") << 9;
    QTest::newRow("ten refill") << 10;
}

void TestBuchenDlg::deleteNineAndTen()
{
    QFETCH(int, count);
    std::vector<uint32_t> ids;
    // Adds twelve expenses on 10 to 21 March with amounts of 100 to 1200 cents, so booking i costs
    // 100 * (i + 1).
    for (int i = 0; i < 12; ++i)
        ids.push_back(
            m_book->addBooking(Date(10 + i, 3, 2024), BookingKind::Expense, m_giro, 100 * (i + 1), "", 0, 0, m_me));
    CBuchenDlg* view = makeView();
    QVERIFY(view);
    const int rowsBefore = view->model().rowCount();
    const int first = view->model().rowOf(ids[0]);
    // Row 0 is not the first of the new bookings; there is always at least one row above it.
    QVERIFY(first > 0);
    view->list()->selectOnly(first);
    // Each Shift+Down extends the selection by one row, giving count rows starting at first.
    for (int i = 1; i < count; ++i)
        QTest::keyClick(view->list(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(int(view->selectedRows().size()), count);
    QCOMPARE(view->findChild<QLabel*>(QStringLiteral("statusLabel"))->text(),
             QStringLiteral("%1 Buchungen:").arg(count));

    // Cancel changes nothing.
    CUniBoxDlg::setNextAnswer(MessageResult::Cancel);
    QTest::keyClick(view->list(), Qt::Key_Delete);
    QCOMPARE(view->model().rowCount(), rowsBefore);
    QCOMPARE(m_book->sink.shownIds({173, 174}), std::vector<int>{174});

    CUniBoxDlg::setNextAnswer(MessageResult::Ok);
    QTest::keyClick(view->list(), Qt::Key_Delete);
    QCOMPARE(view->model().rowCount(), rowsBefore - count);
    // Exactly the first count bookings are gone: for count 10, ids[0] to ids[9] are deleted and
    // ids[10] and ids[11] remain.
    for (int i = 0; i < 12; ++i)
        QCOMPARE(LedgerUiBook::exists(ids[static_cast<size_t>(i)]), i >= count);
    // The closing figure is the balance of what is left, either way.
    int64_t expected = 100000 + 5000 + 250000 - 75000; // both opening balances in "Alle Konten"
    // For count 9, 280000 less 1000 + 1100 + 1200 gives 276700; for count 10, 280000 less 1100 +
    // 1200 gives 277700.
    for (int i = count; i < 12; ++i)
        expected -= 100 * (i + 1);
    // With no selection the status shows the month-end figure instead of the sum of the selection.
    view->list()->clearSelection();
    QCOMPARE(view->model().statusValue({}), expected);
    QCOMPARE(view->findChild<QLabel*>(QStringLiteral("statusLabel"))->text(), QStringLiteral("Monatsende:"));
}

// Changes the person and category of two bookings on different accounts at once and leaves the
// accounts as they were.
void TestBuchenDlg::multiEdit()
{
    const uint32_t a = m_book->addBooking(Date(6, 3, 2024), BookingKind::Expense, m_giro, 500, "A", 0, 0, m_me);
    const uint32_t b = m_book->addBooking(Date(7, 3, 2024), BookingKind::Expense, m_cash, 700, "B", 0, m_food, m_me);
    CBuchenDlg* view = makeView();
    QVERIFY(view);
    view->list()->selectOnly(view->model().rowOf(a));
    // On 6 and 7 March, a's row is followed by b's, so one Shift+Down selects both.
    QTest::keyClick(view->list(), Qt::Key_Down, Qt::ShiftModifier);
    QString title;
    QString accountShown;
    onNextDialog<CMultiEditDlg>([&](CMultiEditDlg* dialog) {
        title = dialog->findChild<QLabel*>(QStringLiteral("titleLabel"))->text();
        auto* account = dialog->findChild<CBitmapCombo*>(QStringLiteral("accountCombo"));
        accountShown = account->currentText();
        dialog->findChild<CBitmapCombo*>(QStringLiteral("personCombo"))->selectData(m_anna);
        dialog->findChild<CBitmapCombo*>(QStringLiteral("categoryCombo"))->selectData(m_food);
        pressKey(Qt::Key_Return);
    });
    // Return with more than one row selected opens CMultiEditDlg instead of the single booking
    // dialog.
    QTest::keyClick(view->list(), Qt::Key_Return);
    QVERIFY(title.contains(QStringLiteral("2 Buchungen")));
    // When the selected bookings differ in a field, its combo shows no value.
    QCOMPARE(accountShown, QString()); // the accounts differ
    for (uint32_t id : {a, b}) {
        const CBuchung booking = LedgerUiBook::load(id);
        QCOMPARE(booking.m_person, m_anna);
        QCOMPARE(booking.m_category, m_food);
    }
    // Fields left untouched in the dialog keep each booking's own value.
    QCOMPARE(LedgerUiBook::load(a).m_account, m_giro);
    QCOMPARE(LedgerUiBook::load(b).m_account, m_cash);
}

// Copying one booking and pasting it opens the entry dialog pre-filled with the copy, and the
// result is a new booking.
void TestBuchenDlg::copyAndPaste()
{
    const uint32_t id =
        m_book->addBooking(Date(8, 3, 2024), BookingKind::Expense, m_cash, 4242, "Kino", 0, m_food, m_anna);
    CBuchenDlg* view = makeView();
    QVERIFY(view);
    // Command 32816 stays disabled until command 32815 has run on a selected row.
    QVERIFY(!view->isCommandEnabled(32816));
    view->list()->selectOnly(view->model().rowOf(id));
    view->handleCommand(32815);
    QVERIFY(view->isCommandEnabled(32816));
    // Paste used to take a record id from any clipboard text of the form "Zaldero-Buchung
    // <id>" (another book, typed by hand); it pastes what the program copied.
    const uint32_t rent = LedgerUiBook::allBookings().front().m_id;
    // Clipboard text naming the rent booking's id must not change what is pasted; the checks below
    // expect the Kino booking.
    QApplication::clipboard()->setText(QStringLiteral("Zaldero-Buchung %1\n").arg(rent));
    QString amountShown;
    onNextDialog<CBuchungDlg>([&amountShown](CBuchungDlg* dialog) {
        amountShown = dialog->findChild<AmountField*>(QStringLiteral("amountField"))->text();
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("09.03.2024"));
        pressKey(Qt::Key_Return);
    });
    view->handleCommand(32816);
    // The field shows the copied 4242 cents with its currency.
    QCOMPARE(amountShown, QStringLiteral("42,42 EUR"));
    std::vector<CBuchung> all = LedgerUiBook::allBookings();
    // Two bookings from init, Kino, and the pasted one.
    QCOMPARE(all.size(), size_t(4));
    const CBuchung& pasted = all.back();
    QVERIFY(pasted.m_id != id);
    QCOMPARE(pasted.m_date, Date(9, 3, 2024));
    QCOMPARE(pasted.m_amount, 4242);
    QCOMPARE(pasted.m_account, m_cash);
    QCOMPARE(pasted.m_person, m_anna);
    QCOMPARE(qs(pasted.m_note), QStringLiteral("Kino"));
    // After pasting, the new booking is the one selected in the list.
    QCOMPARE(view->model().row(view->selectedRows().at(0)).id, pasted.m_id);
}

// The column dialog shows a hidden column and gives it a colour; the settings are stored under
// ListField0 and ListColor0, and the widths under ListWidth0.
void TestBuchenDlg::columnSettings()
{
    CBuchenDlg* view = makeView();
    QVERIFY(view);
    QVERIFY(view->list()->isColumnHidden(int(BookingColumn::Person)));
    onNextDialog<COptionSpaltenDlg>([](COptionSpaltenDlg* dialog) {
        // Datum, Betrag and Notiz cannot be switched off.
        QVERIFY(!dialog->visibleBox(int(BookingColumn::Datum))->isEnabled());
        dialog->visibleBox(int(BookingColumn::Person))->setChecked(true);
        dialog->colourBox(int(BookingColumn::Person))->selectData(4);
        dialog->accept();
    });
    // Command 32794 opens COptionSpaltenDlg.
    view->handleCommand(32794);
    QVERIFY(!view->list()->isColumnHidden(int(BookingColumn::Person)));
    const std::vector<int> fields = CStammdaten().GetIntList("ListField0");
    const std::vector<int> colours = CStammdaten().GetIntList("ListColor0");
    QCOMPARE(int(fields.size()), BookingColumnCount);
    // Stored per column, in column order: 1 for a visible Person column and the chosen colour 4.
    QCOMPARE(fields[size_t(BookingColumn::Person)], 1);
    QCOMPARE(colours[size_t(BookingColumn::Person)], 4);
    // The widths are kept when the view goes.
    m_view.reset();
    QCOMPARE(int(CStammdaten().GetIntList("ListWidth0").size()), BookingColumnCount);
}

// Applies a standard booking in the entry dialog, books against a split total, and updates the
// matching standard booking when the entry is remembered.
void TestBuchenDlg::standardBookingsAndSplit()
{
    CStandardBuchung standard;
    standard.m_kind = BookingKind::Expense;
    standard.m_category = m_food;
    standard.m_note = "Wocheneinkauf";
    standard.m_amount = 5000;
    standard.m_account = m_cash;
    standard.m_person = m_anna;
    QVERIFY(standard.Add());
    // The list is rebuilt so that the dialog opened next lists the new entry.
    GetMasterData().standardBookings.rebuild();

    CBuchung booking;
    booking.m_kind = BookingKind::Expense;
    booking.m_date = Date(15, 3, 2024);
    booking.m_account = m_giro;
    booking.m_person = m_me;
    CBuchungDlg dialog(booking);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* standards = dialog.findChild<CCardList*>(QStringLiteral("standardList"));
    auto* take = dialog.findChild<QPushButton*>(QStringLiteral("takeStandardButton"));
    QCOMPARE(standards->rowCount(), 1);
    // The button is enabled only while a row of the list is selected.
    QVERIFY(!take->isEnabled());
    standards->selectRow(0);
    QVERIFY(take->isEnabled());
    // Return on the list applies the selected entry, filling amount, note, person and account.
    QTest::keyClick(standards, Qt::Key_Return);
    auto* amount = dialog.findChild<AmountField*>(QStringLiteral("amountField"));
    QCOMPARE(amount->text(), QStringLiteral("50,00 EUR"));
    QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("noteCombo"))->currentText(), QStringLiteral("Wocheneinkauf"));
    QCOMPARE(dialog.findChild<CBitmapCombo*>(QStringLiteral("personCombo"))->currentData().toUInt(), m_anna);
    // The standard booking's account replaces the giro account the dialog was opened with.
    QCOMPARE(booking.m_account, m_cash);

    // A split of 100,00: the button shows what is left; more than that asks string 303.
    onNextDialog<QDialog>(
        [](QDialog*) {
            // The split total of 100 typed into the dialog the button opens is 10000 cents.
            typeText(QStringLiteral("100"));
            pressKey(Qt::Key_Return);
        },
        &dialog);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("splitButton")), Qt::LeftButton);
    QCOMPARE(LedgerSession::splitRemainder(), 10000);
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("splitButton"))->text(), QStringLiteral("noch 100,00"));
    amount->edit()->setText(QStringLiteral("150"));
    CUniBoxDlg::setNextAnswer(MessageResult::Cancel);
    // 150 is more than the 100,00 still open in the split, so message 303 is shown and Cancel
    // keeps the dialog open.
    QTest::keyClick(amount->edit(), Qt::Key_Return);
    QCOMPARE(m_book->sink.shownIds({303}), std::vector<int>{303});
    QVERIFY(dialog.isVisible());

    // Remembered as standard booking: same kind, category and note update the old one.
    amount->edit()->setText(QStringLiteral("60"));
    // With the box ticked, booking also stores the entry as a standard booking.
    dialog.findChild<QCheckBox*>(QStringLiteral("rememberCheckBox"))->setChecked(true);
    QTest::keyClick(amount->edit(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The open part of the split drops by the booked amount: 10000 - 6000 = 4000.
    QCOMPARE(LedgerSession::splitRemainder(), 4000);
    QCOMPARE(StandardBookings::find(BookingKind::Expense, m_food, "Wocheneinkauf"), standard.m_id);
    QCOMPARE(GetMasterData().standardBookings.size(), size_t(1));
    // Same kind, category and note matched the old entry, so it was updated to 6000 instead of
    // being added twice.
    QCOMPARE(GetMasterData().standardBookings.find(standard.m_id).amount, 6000);
}

// Planned dates of a standing order looked like bookings; they are drawn in the disabled
// text colour (RGB 128,128,128 and lighter), the bookings keep their dark text.
void TestBuchenDlg::plannedRowsAreGrey()
{
    // A standing order on 20 March for 1999 cents gives the list a planned row whose id is the
    // order's.
    const uint32_t order =
        m_book->addStandingOrder(Date(20, 3, 2024), 3, BookingKind::Expense, m_giro, 1999, "Zeitung");
    CBuchenDlg* view = makeView();
    QVERIFY(view);
    // Clears the selection so that no row is drawn with selection colours, which would change the
    // pixels being measured.
    view->list()->clearSelection();
    // The viewport is grabbed once and all rows are measured from that image.
    const QImage picture = view->list()->viewport()->grab().toImage();
    int checked = 0;
    for (int r = 0; r < view->model().rowCount(); ++r) {
        const BookingRow& row = view->model().row(r);
        // Rows of other kinds are skipped; only bookings and planned rows are measured.
        if (row.kind != BookingRowKind::Planned && row.kind != BookingRowKind::Booking)
            continue;
        // The darkest pixel of the row's text: near black for a booking, grey for a plan.
        const QRect rect = view->list()->visualRect(view->list()->model()->index(r, 0)).united(
            view->list()->visualRect(view->list()->model()->index(r, BookingColumnCount - 1)));
        // Per pixel the brightest channel counts, and per row the lowest of those: black text
        // gives 0, text in 128,128,128 gives 128.
        int darkest = 255;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            // x is clamped to the image width because the united rectangle of the first and last
            // columns can reach past it.
            for (int x = std::max(0, rect.left()); x <= std::min(picture.width() - 1, rect.right()); ++x) {
                const QColor c = picture.pixelColor(x, y);
                darkest = std::min(darkest, std::max({c.red(), c.green(), c.blue()}));
            }
        }
        const bool planned = row.kind == BookingRowKind::Planned;
        QCOMPARE(row.id == order, planned);
        // Planned rows must come out at 100 or more and bookings below 80; the value is printed on
        // failure.
        QVERIFY2(planned ? darkest >= 100 : darkest < 80, qPrintable(QString::number(darkest)));
        ++checked;
    }
    // Three rows of those two kinds must be found and measured.
    QCOMPARE(checked, 3);
}

// One account shown: a balance column after each booking; the filter field narrows the rows
// as the user types and the balances stay those of the whole list.
void TestBuchenDlg::filterAndBalance()
{
    CBuchenDlg* view = makeView();
    QVERIFY(view);
    // The account filter at the top of the view; item 0 stands for all accounts.
    auto* accounts = view->findChild<QComboBox*>(QStringLiteral("accountCombo"));
    QVERIFY(accounts);
    const int giroItem = accounts->findText(QStringLiteral("Girokonto"));
    QVERIFY(giroItem > 0);
    accounts->setCurrentIndex(giroItem);
    // Emitted by hand because setCurrentIndex alone emits currentIndexChanged, not activated, and
    // the view reacts to activated.
    emit accounts->activated(giroItem);
    QAbstractItemModel* model = view->list()->model();
    // The balance column comes right after the regular columns, at index BookingColumnCount.
    const int balance = BookingColumnCount;
    QCOMPARE(model->headerData(balance, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Saldo"));
    QVERIFY(!view->list()->isColumnHidden(balance));
    // Finds a row by its note and returns its balance text, or "(no row)" when the filter has
    // hidden that row.
    auto cellOf = [&](const QString& note) {
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, static_cast<int>(BookingColumn::Notiz)).data().toString() == note)
                return model->index(r, balance).data().toString();
        }
        return QStringLiteral("(no row)");
    };
    // With Girokonto chosen there are three rows: row 0 with the opening 1.000,00, then rent and
    // salary.
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(0, balance).data().toString(), QStringLiteral("1.000,00"));
    // 1.000,00 - 750,00 = 250,00 after the rent, and + 2.500,00 gives 2.750,00 after the salary.
    QCOMPARE(cellOf(QStringLiteral("Miete Wohnung")), QStringLiteral("250,00"));
    QCOMPARE(cellOf(QStringLiteral("Gehalt")), QStringLiteral("2.750,00"));

    auto* filter = view->findChild<QLineEdit*>(QStringLiteral("filterEdit"));
    QVERIFY(filter);
    filter->setFocus();
    // Typed key by key, so the list narrows while typing; "mie" leaves only the rent row.
    QTest::keyClicks(filter, QStringLiteral("mie"));
    QCOMPARE(model->rowCount(), 1);
    // The balance is still the one from the whole list, not recomputed over the filtered rows.
    QCOMPARE(cellOf(QStringLiteral("Miete Wohnung")), QStringLiteral("250,00"));
    // While a filter is active the status shows a sum rather than the month-end figure.
    QCOMPARE(view->findChild<QLabel*>(QStringLiteral("statusLabel"))->text(), QStringLiteral("Summe:"));
    filter->clear();
    // "2500" leaves only the salary row, whose amount is 2.500,00.
    QTest::keyClicks(filter, QStringLiteral("2500"));
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(cellOf(QStringLiteral("Gehalt")), QStringLiteral("2.750,00"));
    filter->clear();
    // Clearing the filter brings back all three rows and the month-end status.
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(view->findChild<QLabel*>(QStringLiteral("statusLabel"))->text(), QStringLiteral("Monatsende:"));

    // All accounts: no balance of one account to show.
    accounts->setCurrentIndex(0);
    emit accounts->activated(0);
    // Item 0 shows all accounts, and the balance column is hidden.
    QVERIFY(view->list()->isColumnHidden(balance));
}

// The period spinner's upper button has an up arrow and moves forward by one month.
void TestBuchenDlg::spinnerUpGoesForward()
{
    CBuchenDlg* view = makeView();
    QVERIFY(view);
    auto* forward = view->findChild<QToolButton*>(QStringLiteral("periodForwardButton"));
    auto* back = view->findChild<QToolButton*>(QStringLiteral("periodBackButton"));
    QVERIFY(forward && back);
    QCOMPARE(forward->arrowType(), Qt::UpArrow);
    QVERIFY(forward->geometry().top() < back->geometry().top());
    const Date start = view->model().period().start();
    QTest::mouseClick(forward, Qt::LeftButton);
    // month % 12 + 1 wraps December to January; from March it gives April.
    QCOMPARE(view->model().period().start().month, start.month % 12 + 1);
    QTest::mouseClick(back, Qt::LeftButton);
    QTest::mouseClick(back, Qt::LeftButton);
    // One forward and two back leave one month before the start: from March (3 + 10) % 12 + 1 = 2,
    // from January 12.
    QCOMPARE(view->model().period().start().month, (start.month + 10) % 12 + 1);
}

// Saves images of the list and of the entry dialog, in German and in English, into the temp
// directory; it verifies only that each window becomes exposed and that the English language file
// loads.
void TestBuchenDlg::screenshots()
{
    // Adds a transfer from giro to cash so that the list shows all three kinds in the images.
    const uint32_t transfer =
        m_book->addBooking(Date(9, 3, 2024), BookingKind::Transfer, m_giro, 20000, "Bargeld abheben", m_cash, 0, m_me);
    Q_UNUSED(transfer);
    m_book->addBooking(Date(12, 3, 2024), BookingKind::Expense, m_giro, 8990, "Wocheneinkauf", 0, m_food, m_anna);
    CBuchenDlg* view = makeView();
    QVERIFY(view);
    view->grab().save(QDir::tempPath() + QStringLiteral("/zaldero-bookings.png"));

    CBuchung booking;
    // Fills the booking with the view's defaults for a new entry before the kind is forced to
    // expense.
    view->model().prepareNewBooking(booking);
    booking.m_kind = BookingKind::Expense;
    CBuchungDlg dialog(booking);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.grab().save(QDir::tempPath() + QStringLiteral("/zaldero-booking-expense.png"));
    // The same dialog switched to the transfer kind gives the second image.
    dialog.chooseKind(BookingKind::Transfer);
    dialog.grab().save(QDir::tempPath() + QStringLiteral("/zaldero-booking-transfer.png"));

    // The same in English: the texts must still fit.
    clearTranslations();
    // Translations are cleared before the English file is loaded.
    QVERIFY(loadLanguageFile(findLanguageFile(languageFileName(Language::English)), Language::English));
    SetLanguage(Language::English);
    CBuchenDlg english;
    english.resize(900, 500);
    english.show();
    QVERIFY(QTest::qWaitForWindowExposed(&english));
    english.grab().save(QDir::tempPath() + QStringLiteral("/zaldero-bookings-en.png"));
    CBuchung another;
    english.model().prepareNewBooking(another);
    CBuchungDlg englishDialog(another);
    englishDialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&englishDialog));
    englishDialog.grab().save(QDir::tempPath() + QStringLiteral("/zaldero-booking-en.png"));
    // German is restored and the translations cleared, so the test leaves the English language
    // behind.
    SetLanguage(Language::German);
    clearTranslations();
}

QTEST_MAIN(TestBuchenDlg)
#include "tst_BuchenDlg.moc"
