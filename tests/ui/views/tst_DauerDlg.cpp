/*
 * Tests the standing-order view CDauerDlg and its edit dialog CDauerEditDlg over a book with two
 * standing orders on the Girokonto, the first given a category and person by rewriting its stored
 * record. Tests either build the view through makeView and answer the dialog it opens through
 * onNextDialog, or construct CDauerEditDlg directly on a loaded CBuchung, which accept writes back
 * into. Questions and messages go to the fixture's sink. Its queued answers decide how accept
 * continues, and its recorded ids show which checks ran. cleanup destroys the view before the book
 * and fails the test if a dialog stayed open.
 */
#include "../LedgerUiFixture.h"
#include "app/ViewRegistry.h"
#include "base/Language.h"
#include "ledger/StandingOrderPosting.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/PickerFields.h"
#include "ui/dialogs/DauerEditDlg.h"
#include "ui/views/BuchenDlg.h"
#include "ui/views/DauerDlg.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

// The standing-order view and its dialog: a new order typed from the keyboard that posts
// the dates already due, the question before a date months back, a planned row of the
// booking list opening its order, and screenshots in German and English.
class TestDauerDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newOrderPostsWhatIsDue();
    void dateMonthsBackAsksFirst();
    void plannedRowOpensItsOrder();
    void editingKeepsTheStoredDay();
    void screenshots();

private:
    CDauerDlg* makeView();
    std::unique_ptr<LedgerUiBook> m_book;
    std::unique_ptr<CDauerDlg> m_view;
    uint32_t m_giro = 0;
    uint32_t m_cash = 0;
    uint32_t m_me = 0;
    // Id of the Miete standing order that the dialog tests load and edit.
    uint32_t m_rent = 0;
    uint32_t m_order = 0;
};

void TestDauerDlg::init()
{
    m_book = std::make_unique<LedgerUiBook>();
    m_giro = m_book->addAccount("Girokonto", 100000, 9);
    m_cash = m_book->addAccount("Bargeld", 5000, 1);
    m_me = m_book->addPerson("Ich");
    m_rent = m_book->addCategory("Miete", CategoryKind::Expense, 0, "Miete Wohnung");
    // Next due 1.4.2024, ending 1.12.2024; category and person are added afterwards by loading,
    // changing and writing the record.
    m_order = m_book->addStandingOrder(Date(1, 4, 2024), 3, BookingKind::Expense, m_giro, 75000, "Miete Wohnung",
                                       Date(1, 12, 2024));
    CBuchung order = LedgerUiBook::load(m_order);
    order.m_category = m_rent;
    order.m_person = m_me;
    order.Write();
    // A second order, so the view starts with two rows; its 1999 cents add to the burden checked
    // in newOrderPostsWhatIsDue.
    m_book->addStandingOrder(Date(1, 3, 2024), 3, BookingKind::Expense, m_giro, 1999, "Zeitung", Date(1, 2, 2024));
    // Stored as the current account, person and kind before any view or dialog is built.
    CStammdaten().SetKontoId(m_giro);
    CStammdaten().SetPersonId(m_me);
    CStammdaten().SetTyp(BookingKind::Expense);
}

void TestDauerDlg::cleanup()
{
    // The view goes first, and the stuck-dialog note is read before the book is destroyed; the
    // check comes last so a failure cannot skip either release.
    m_view.reset();
    const QString stuck = m_book->stuckDialog;
    m_book.reset();
    QVERIFY2(stuck.isEmpty(), qPrintable(QStringLiteral("a dialog stayed open: ") + stuck));
}

CDauerDlg* TestDauerDlg::makeView()
{
    m_view = std::make_unique<CDauerDlg>();
    m_view->resize(1000, 420);
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return nullptr;
    // Parented to the view, so it checks every model change for as long as the view lives.
    new QAbstractItemModelTester(m_view->list()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 m_view.get());
    return m_view.get();
}

void TestDauerDlg::newOrderPostsWhatIsDue()
{
    CDauerDlg* view = makeView();
    QVERIFY(view);
    QCOMPARE(view->model().rowCount(), 2);
    // Both orders count: 75000 + 1999 cents.
    QCOMPARE(view->model().expenseBurden(), int64_t(75000 + 1999));

    // Insert opens the dialog with the amount field focused; the next date goes a month back.
    onNextDialog<CDauerEditDlg>([&](CDauerEditDlg* dialog) {
        // Typed into whatever has focus, which is the amount field the dialog focuses on opening.
        typeText(QStringLiteral("25"));
        dialog->findChild<DateField*>(QStringLiteral("nextDateField"))->edit()->setText(QStringLiteral("15.02.2024"));
        auto* interval = dialog->findChild<QComboBox*>(QStringLiteral("intervalCombo"));
        // Index 3 is the dialog's preset for a new order; it is only checked, not changed.
        QCOMPARE(interval->currentIndex(), 3);
        // Return accepts the dialog; 15.02.2024 lies one month back, not far enough to ask.
        pressKey(Qt::Key_Return);
    });
    QTest::keyClick(view->list(), Qt::Key_Insert);

    QVERIFY(m_book->sink.texts.empty()); // a month back asks nothing
    QCOMPARE(view->model().rowCount(), 3);
    // The new order is selected after saving, and the list selection matches that model row.
    const int row = view->model().selectedRow();
    QVERIFY(row >= 0);
    const CBuchung order = LedgerUiBook::load(view->model().row(row).id);
    QCOMPARE(order.m_amount, 2500);
    // Posting the due dates 15.02. and 15.03. moves the next date on to 15.04.2024; 25 is stored
    // as 2500 cents.
    QCOMPARE(order.m_nextDue, Date(15, 4, 2024));
    QCOMPARE(view->list()->selectedRowNumbers(), QVector<int>{row});
    int posted = 0;
    for (const CBuchung& b : LedgerUiBook::allBookings())
        posted += !b.m_standingOrder && b.m_amount == 2500;
    QCOMPARE(posted, 2); // 15.02. and 15.03.
}

void TestDauerDlg::dateMonthsBackAsksFirst()
{
    CBuchung order = LedgerUiBook::load(m_order);
    CDauerEditDlg dialog(order);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* next = dialog.findChild<DateField*>(QStringLiteral("nextDateField"));
    // A date months back makes accept ask first; with Cancel queued the dialog stays open and
    // focus returns to the date field.
    next->edit()->setText(QStringLiteral("01.10.2023"));
    m_book->sink.answers = {MessageResult::Cancel};
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QCOMPARE(m_book->sink.texts.size(), size_t(1)); // question 208 with the date filled in
    QVERIFY(qs(m_book->sink.texts.back()).contains(QStringLiteral("rückwirkend")));
    QVERIFY(qs(m_book->sink.texts.back()).contains(QStringLiteral("<b>01.10.2023</b>")));
    QCOMPARE(dialog.focusWidget(), next->edit());

    // Checks in their order: no person before no amount.
    m_book->sink.clear();
    m_book->sink.answers = {MessageResult::Ok};
    // Person and amount are both emptied, and only the person message 198 appears, so that check
    // runs first and stops accept.
    dialog.findChild<CBitmapCombo*>(QStringLiteral("personCombo"))->setCurrentIndex(-1);
    dialog.findChild<AmountField*>(QStringLiteral("amountField"))->edit()->clear();
    dialog.accept();
    QCOMPARE(m_book->sink.shownIds({198, 177}), std::vector<int>{198});
    dialog.findChild<CBitmapCombo*>(QStringLiteral("personCombo"))->hidePopup();
    dialog.findChild<CBitmapCombo*>(QStringLiteral("personCombo"))->setCurrentIndex(0);
    m_book->sink.clear();
    m_book->sink.answers = {MessageResult::Ok};
    // With a person back, the amount check stops accept, so only 177 is shown.
    dialog.accept();
    QCOMPARE(m_book->sink.shownIds({198, 177}), std::vector<int>{177});

    // The date is still months back: the queued Ok answers that question, and the dialog closes.
    dialog.findChild<AmountField*>(QStringLiteral("amountField"))->edit()->setText(QStringLiteral("700"));
    m_book->sink.clear();
    m_book->sink.answers = {MessageResult::Ok};
    dialog.accept();
    QVERIFY(!dialog.isVisible());
    // The dialog wrote its fields back into the loaded record: the next date as typed, and 700 as
    // 70000 cents.
    QCOMPARE(order.m_nextDue, Date(1, 10, 2023));
    QCOMPARE(order.m_amount, 70000);
}

// An order on the 31st whose next date falls in February shows 28.02.; saving it unchanged
// used to store the 28th for good. The stored day stays unless the user typed another date.
void TestDauerDlg::editingKeepsTheStoredDay()
{
    // Each case starts from the stored Miete order with another next and end date and an optional
    // typed next date, and gives the day and month expected after accept.
    struct Case
    {
        Date next;
        Date end;
        QString typedNext; // empty: left as shown
        Date savedNext;
        Date savedEnd;
    };
    // Built field by field to hold day 31 with month 2, as a stored order may.
    Date nextOn31;
    nextOn31.day = 31;
    nextOn31.month = 2;
    nextOn31.year = 2026;
    Date endOn31 = nextOn31;
    endOn31.month = 4;
    // Untouched next and end dates keep their 31; a typed 27.02. or 31.03. is saved as typed; an
    // untouched 30.04. stays.
    const Case cases[] = {
        {nextOn31, endOn31, QString(), nextOn31, endOn31},
        {nextOn31, Date(), QStringLiteral("27.02.2026"), Date(27, 2, 2026), Date()},
        {nextOn31, Date(), QStringLiteral("31.03.2026"), Date(31, 3, 2026), Date()},
        {Date(30, 4, 2026), Date(), QString(), Date(30, 4, 2026), Date()},
    };
    for (const Case& c : cases) {
        CBuchung order = LedgerUiBook::load(m_order);
        order.m_nextDue = c.next;
        order.m_endDate = c.end;
        CDauerEditDlg dialog(order);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (!c.typedNext.isEmpty())
            dialog.findChild<DateField*>(QStringLiteral("nextDateField"))->edit()->setText(c.typedNext);
        m_book->sink.clear();
        dialog.accept();
        QVERIFY(!dialog.isVisible());
        // Only day and month are compared.
        QCOMPARE(order.m_nextDue.day, c.savedNext.day);
        QCOMPARE(order.m_nextDue.month, c.savedNext.month);
        QCOMPARE(order.m_endDate.day, c.savedEnd.day);
        QCOMPARE(order.m_endDate.month, c.savedEnd.month);
    }
}

void TestDauerDlg::plannedRowOpensItsOrder()
{
    registerProgramViews();
    // With this setting on and April as the period, the order due 1.4.2024 shows in the booking
    // list as a planned row.
    CStammdaten().SetDauerVorab(true);
    LedgerSession::currentPeriod() = Period::month(4, 2024);
    CBuchenDlg bookings;
    bookings.resize(900, 400);
    bookings.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bookings));
    const int planned = bookings.model().rowOf(m_order);
    QVERIFY(planned > 0);
    QCOMPARE(bookings.model().row(planned).kind, BookingRowKind::Planned);
    bookings.list()->selectOnly(planned);

    bool opened = false;
    onNextDialog<CDauerEditDlg>([&](CDauerEditDlg* dialog) {
        opened = true;
        auto* amount = dialog->findChild<AmountField*>(QStringLiteral("amountField"));
        amount->edit()->setText(QStringLiteral("800"));
        dialog->accept();
    });
    // On the selected planned row this command opens the order's own dialog, as the flag set by
    // the callback shows.
    QVERIFY(bookings.handleCommand(32810));
    QVERIFY(opened);
    QCOMPARE(LedgerUiBook::load(m_order).m_amount, 80000);
    // The edit changed the order itself: 800 is stored as 80000, and the record is still a
    // standing order.
    QVERIFY(LedgerUiBook::load(m_order).m_standingOrder);
    // The planned row is rebuilt with the new amount in cell 4.
    QVERIFY(bookings.model().row(bookings.model().rowOf(m_order)).cells[4].find("800,00") != std::string::npos);
}

void TestDauerDlg::screenshots()
{
    // A transfer with interval 0 and no end date, given a target account and person, so the shots
    // include a transfer row.
    const uint32_t transfer =
        m_book->addStandingOrder(Date(20, 3, 2024), 0, BookingKind::Transfer, m_giro, 5000, "Taschengeld");
    CBuchung t = LedgerUiBook::load(transfer);
    t.m_targetAccount = m_cash;
    t.m_person = m_me;
    t.Write();
    // A fixed folder, created if missing; the images are kept for looking at and are not compared.
    const QString dir = QStringLiteral("/tmp/shots-plans-a");
    QDir().mkpath(dir);
    CDauerDlg* view = makeView();
    QVERIFY(view);
    view->grab().save(dir + QStringLiteral("/standing-orders-de.png"));
    CBuchung order = LedgerUiBook::load(m_order);
    {
        // The dialog lives in a block so it closes before the language is switched.
        CDauerEditDlg dialog(order);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.grab().save(dir + QStringLiteral("/standing-order-dialog-de.png"));
        // Switches the open dialog to a transfer for the second German shot.
        dialog.chooseKind(BookingKind::Transfer);
        dialog.grab().save(dir + QStringLiteral("/standing-order-dialog-transfer-de.png"));
    }

    // Loads the English file into cleared translations; German is restored and the English texts
    // dropped at the end.
    clearTranslations();
    QVERIFY(loadLanguageFile(findLanguageFile(languageFileName(Language::English)), Language::English));
    SetLanguage(Language::English);
    {
        CDauerDlg english;
        english.resize(1000, 420);
        english.show();
        QVERIFY(QTest::qWaitForWindowExposed(&english));
        english.grab().save(dir + QStringLiteral("/standing-orders-en.png"));
        CDauerEditDlg dialog(order);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.grab().save(dir + QStringLiteral("/standing-order-dialog-en.png"));
    }
    SetLanguage(Language::German);
    clearTranslations();
}

QTEST_MAIN(TestDauerDlg)
#include "tst_DauerDlg.moc"
