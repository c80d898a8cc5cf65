/*
 * Tests the cheque-book view CScheckDlg against a fresh LedgerUiBook with one account, one person
 * and one expense category. addCheque writes cheques into the book before makeView opens the view,
 * so the view's model is filled from them. Each test then drives the view by keys, commands and
 * its tab control, and checks both the model rows and the stored bookings.
 */
#include "../LedgerUiFixture.h"
#include "base/Language.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/PickerFields.h"
#include "ui/dialogs/BuchungDlg.h"
#include "ui/views/ScheckDlg.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

// The cheque book: clearing a cheque moves it between the tabs (reopening asks first), a
// new cheque is entered in the booking dialog with its cheque controls and placed where
// it belongs, and screenshots in German and English.
class TestScheckDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clearingMovesBetweenTabs();
    void newChequeIsPlaced();
    void screenshots();

private:
    CScheckDlg* makeView();
    uint32_t addCheque(const Date& date, int32_t amount, const char* number, bool cleared);
    std::unique_ptr<LedgerUiBook> m_book;
    std::unique_ptr<CScheckDlg> m_view;
    // Ids returned by the book; addCheque books every cheque on this account, category and person.
    uint32_t m_giro = 0;
    uint32_t m_me = 0;
    uint32_t m_food = 0;
};

void TestScheckDlg::init()
{
    m_book = std::make_unique<LedgerUiBook>();
    m_giro = m_book->addAccount("Girokonto", 100000, 9);
    m_me = m_book->addPerson("Ich");
    m_food = m_book->addCategory("Lebensmittel", CategoryKind::Expense);
    CStammdaten settings;
    settings.SetScheckbuch(true);
    settings.SetKontoId(m_giro);
    settings.SetPersonId(m_me);
}

void TestScheckDlg::cleanup()
{
    // The view is destroyed while the book it reads still exists; stuckDialog is copied first
    // because resetting the book destroys it.
    m_view.reset();
    const QString stuck = m_book->stuckDialog;
    m_book.reset();
    QVERIFY2(stuck.isEmpty(), qPrintable(QStringLiteral("a dialog stayed open: ") + stuck));
}

uint32_t TestScheckDlg::addCheque(const Date& date, int32_t amount, const char* number, bool cleared)
{
    // Amounts are in cents, so 4200 and 2500 appear together as -67,00 in the status.
    // m_chequeCleared decides which tab the cheque lands in.
    CBuchung b;
    b.m_date = date;
    b.m_kind = BookingKind::Expense;
    b.m_account = m_giro;
    b.m_category = m_food;
    b.m_person = m_me;
    b.m_amount = amount;
    b.m_note = "Markt";
    b.m_cheque = 1;
    b.m_chequeCleared = cleared ? 1 : 0;
    b.m_chequeNumber = number;
    b.Add();
    // The id is read after Add, which gives the booking its id.
    return b.m_id;
}

CScheckDlg* TestScheckDlg::makeView()
{
    m_view = std::make_unique<CScheckDlg>();
    m_view->resize(1000, 420);
    m_view->show();
    // On a null return the caller's QVERIFY fails instead of the test using a window that never
    // appeared.
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return nullptr;
    // The tester is parented to the view, so it is deleted with it; any inconsistency in the model
    // becomes a QtTest failure.
    new QAbstractItemModelTester(m_view->list()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 m_view.get());
    return m_view.get();
}

void TestScheckDlg::clearingMovesBetweenTabs()
{
    const uint32_t old = addCheque(Date(20, 11, 2023), 4200, "0815", false);
    const uint32_t open = addCheque(Date(10, 3, 2024), 2500, "0816", false);
    CScheckDlg* view = makeView();
    QVERIFY(view);
    QCOMPARE(view->model().rowCount(), 2); // the open cheque of last year too
    auto* status = view->findChild<QLabel*>(QStringLiteral("statusValue"));
    // Both open cheques are summed: 42,00 + 25,00 gives -67,00.
    QVERIFY(status->text().contains(QStringLiteral("-67,00")));

    // Ctrl+B: the bank cleared the selected cheque.
    view->list()->selectOnly(view->model().rowOf(open));
    QTest::keyClick(view->list(), Qt::Key_B, Qt::ControlModifier);
    // Only the cleared cheque leaves the open tab; the one from November 2023 stays as row 0.
    QCOMPARE(view->model().rowCount(), 1);
    QCOMPARE(view->model().row(0).id, old);
    QVERIFY(LedgerUiBook::load(open).m_chequeCleared);

    auto* tabs = view->findChild<CMyTabCtrl*>(QStringLiteral("chequeTabs"));
    tabs->setSelectedIndex(1);
    // After the index is chosen, clicked is emitted as a user's click would emit it, which
    // switches the model to the cleared tab.
    emit tabs->clicked();
    QCOMPARE(view->model().tab(), int(ChequeListModel::ClearedTab));
    QCOMPARE(view->model().rowCount(), 1);
    QCOMPARE(view->model().row(0).id, open);

    // Reopening asks; Cancel keeps it cleared, OK reopens it.
    view->list()->selectOnly(0);
    m_book->sink.answers = {MessageResult::Cancel};
    // The confirmation is answered from sink.answers; with Cancel one message is shown and the row
    // stays.
    view->handleCommand(32935);
    QCOMPARE(m_book->sink.texts.size(), size_t(1));
    QCOMPARE(view->model().rowCount(), 1);
    m_book->sink.answers = {MessageResult::Ok};
    view->list()->selectOnly(0);
    view->handleCommand(32935);
    // With Ok the cheque leaves the cleared tab and is stored as not cleared.
    QCOMPARE(view->model().rowCount(), 0);
    QVERIFY(!LedgerUiBook::load(open).m_chequeCleared);
}

void TestScheckDlg::newChequeIsPlaced()
{
    CScheckDlg* view = makeView();
    QVERIFY(view);
    bool chequeShown = false;
    // The handler is registered before Insert opens the booking dialog and runs while that dialog
    // is open.
    onNextDialog<CBuchungDlg>([&](CBuchungDlg* dialog) {
        auto* cheque = dialog->findChild<QCheckBox*>(QStringLiteral("chequeCheckBox"));
        chequeShown = cheque->isVisible() && cheque->isChecked();
        dialog->findChild<QLineEdit*>(QStringLiteral("chequeNumberEdit"))->setText(QStringLiteral("0901"));
        dialog->findChild<AmountField*>(QStringLiteral("amountField"))->edit()->setText(QStringLiteral("19,90"));
        dialog->accept();
    });
    QTest::keyClick(view->list(), Qt::Key_Insert);
    QVERIFY(chequeShown);
    QCOMPARE(view->model().rowCount(), 1);
    QCOMPARE(view->model().selectedRow(), 0);
    const CBuchung cheque = LedgerUiBook::load(view->model().row(0).id);
    QCOMPARE(qs(cheque.m_chequeNumber), QStringLiteral("0901"));
    // The text 19,90 is stored as 1990 cents.
    QCOMPARE(cheque.m_amount, 1990);
    // No date is typed, so this checks the date the dialog filled in.
    QCOMPARE(cheque.m_date, Date(15, 3, 2024));
    QCOMPARE(view->list()->selectedRowNumbers(), QVector<int>{0});
}

void TestScheckDlg::screenshots()
{
    addCheque(Date(20, 11, 2023), 4200, "0815", false);
    addCheque(Date(10, 3, 2024), 2500, "0816", false);
    // Two open cheques and one cleared cheque, so both German shots have rows.
    addCheque(Date(4, 3, 2024), 12000, "0812", true);
    const QString dir = QStringLiteral("/tmp/shots-plans-a");
    QDir().mkpath(dir);
    CScheckDlg* view = makeView();
    QVERIFY(view);
    view->grab().save(dir + QStringLiteral("/cheques-open-de.png"));
    view->setTab(ChequeListModel::ClearedTab);
    view->grab().save(dir + QStringLiteral("/cheques-cleared-de.png"));

    clearTranslations();
    // The English view is built after the switch so that its texts are English; afterwards German
    // is restored and the translations are dropped.
    QVERIFY(loadLanguageFile(findLanguageFile(languageFileName(Language::English)), Language::English));
    SetLanguage(Language::English);
    {
        CScheckDlg english;
        english.resize(1000, 420);
        english.show();
        QVERIFY(QTest::qWaitForWindowExposed(&english));
        english.grab().save(dir + QStringLiteral("/cheques-en.png"));
    }
    SetLanguage(Language::German);
    clearTranslations();
}

QTEST_MAIN(TestScheckDlg)
#include "tst_ScheckDlg.moc"
