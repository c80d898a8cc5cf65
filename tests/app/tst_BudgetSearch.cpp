// The search and the budget in the main window: Ctrl+F opens the search and shows its
// result as the search view, "Neue Suche..." comes back with the last criteria, and the
// budget view shows a row's bookings in the same view.
#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "base/Amount.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "ledger/LedgerSession.h"
#include "ledger/SearchCriteria.h"
#include "store/Buchung.h"
#include "store/FirstRun.h"
#include "store/VarBase.h"
#include "store/Gruppen.h"
#include "store/MasterData.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/dialogs/SuchenDlg.h"
#include "ui/views/BuchenDlg.h"
#include "ui/views/BudgetDlg.h"

#include <QLineEdit>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Runs action on the next modal dialog of type T once it shows; rejects it when still open.
template <typename T> void onNextModal(std::function<void(T*)> action)
{
    // The timer has no parent and deletes itself on both exit paths. It polls every 20 ms, and
    // after 250 tries, about five seconds, it gives up.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The counter is shared so that it keeps counting across timeouts even though the lambda
    // captures by value.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            // The guard notices when action deleted or closed the dialog, so reject runs only on a
            // dialog that is still alive and visible. After an accept inside action it does
            // nothing.
            QPointer<T> guard(dialog);
            action(dialog);
            if (guard && guard->isVisible()) {
                guard->reject();
            }
            return;
        }
        // Past the limit, whatever modal dialog is open, of any type, is rejected, so a wrong
        // dialog cannot hang the test.
        if (++*tries > 250) {
            timer->stop();
            timer->deleteLater();
            if (auto* stuck = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                stuck->reject();
            }
        }
    });
    timer->start();
}

uint32_t addBooking(const Date& date, int kind, uint32_t account, int32_t amount, const std::string& note,
                    uint32_t category)
{
    CBuchung b;
    b.m_date = date;
    b.m_kind = kind;
    b.m_account = account;
    b.m_amount = amount;
    b.m_note = note;
    b.m_category = category;
    // Add stores the booking, and the id is read only after it, so the returned id is the one Add
    // leaves in m_id.
    b.Add();
    return b.m_id;
}

} // namespace

class TestBudgetSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void searchByKeyboardAndAgain();
    void budgetRowShowsItsBookings();

private:
    CBuchenDlg* searchView() const { return qobject_cast<CBuchenDlg*>(m_frame->currentViewWidget()); }

    PreparedApp m_app;
    std::unique_ptr<CMainFrame> m_frame;
    uint32_t m_account = 0;
    uint32_t m_food = 0;
    uint32_t m_rent = 0;
    uint32_t m_shopping = 0;
};

void TestBudgetSearch::initTestCase()
{
    QVERIFY(m_app.prepare());
    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
    // First-run records are created only for an empty book, so rerunning on an existing file adds
    // only the three bookings below.
    if (IsBookEmpty()) {
        QVERIFY(CreateFirstRunRecords(GetLanguage()));
    }
    LedgerSession::reset();
    // The comma separator matters later: the search text "45,9" must match the 4590 booking.
    SetAmountFormat(AmountFormat{",", "EUR"});
    MasterData& master = GetMasterData();
    master.reload();
    QVERIFY(!master.accounts.entries().empty());
    m_account = master.accounts.entries().front().id;
    // The first top-level expense category in the list is used as the category named m_food.
    for (const CategoryEntry& entry : master.categories.entries()) {
        if (!m_food && entry.parent == 0 && entry.kind == CategoryKind::Expense)
            m_food = entry.id;
    }
    QVERIFY(m_food);
    const Date today = Date::today();
    // The three bookings are chosen for both tests. "miete" matches "Miete Januar" and "Pfand
    // MIETE" regardless of case, so the search yields 2 rows. In m_food, only the 4590 expense
    // counts as spent, not the 1000 income.
    m_rent = addBooking(today, BookingKind::Expense, m_account, 80000, "Miete Januar", 0);
    m_shopping = addBooking(today, BookingKind::Expense, m_account, 4590, "Wocheneinkauf", m_food);
    addBooking(today, BookingKind::Income, m_account, 1000, "Pfand MIETE", m_food);
}

void TestBudgetSearch::init()
{
    // Clearing the program-wide criteria keeps an earlier test's search from prefilling the
    // dialog.
    SearchCriteria::programWide() = SearchCriteria();
    m_frame = std::make_unique<CMainFrame>();
    m_frame->resize(1200, 900);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    // Each test starts from view 1, which the search later leaves as the last history entry.
    QVERIFY(m_frame->ShowView(1));
}

void TestBudgetSearch::cleanup()
{
    m_frame.reset();
}

void TestBudgetSearch::searchByKeyboardAndAgain()
{
    QVERIFY(m_frame->isCommandEnabled(32830));
    // The handler is registered before the key press because the dialog runs modally inside the
    // shortcut handling, and keyClick returns only after it closes.
    onNextModal<CSuchenDlg>([](CSuchenDlg* dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("textEdit")), QStringLiteral("miete"));
        dialog->accept();
    });
    // The Ctrl+F shortcut reaches the frame only while it is the active window.
    QApplication::setActiveWindow(m_frame.get());
    QTest::keyClick(m_frame.get(), Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(m_frame->currentView(), 2);
    CBuchenDlg* view = searchView();
    QVERIFY(view && view->model().inSearchMode());
    QCOMPARE(view->model().rowCount(), 2); // both notes, whatever their case
    QCOMPARE(view->findChild<CHtmlTextCtrl*>(QStringLiteral("headerLine"))->text(),
             QStringLiteral("<h1>Suchen: 'miete'   <link>Neue Suche...</link>"));
    QCOMPARE(m_frame->history().back(), 1);

    // "Neue Suche..." opens the dialog on the last search; a new amount replaces the view.
    QString lastText;
    onNextModal<CSuchenDlg>([&](CSuchenDlg* dialog) {
        auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("textEdit"));
        lastText = text->text();
        text->setText(QStringLiteral("45,9"));
        dialog->accept();
    });
    // Emitting linkActivated with the link's text runs the header's link handling without a mouse
    // click.
    emit view->findChild<CHtmlTextCtrl*>(QStringLiteral("headerLine"))
        ->linkActivated(0, QStringLiteral("Neue Suche..."));
    QTRY_COMPARE(lastText, QStringLiteral("miete"));
    // The repeated search builds a new view widget, so the old pointer in view is stale from here
    // on.
    QTRY_VERIFY(searchView() && searchView() != view);
    QCOMPARE(searchView()->model().rowCount(), 1);
    QCOMPARE(searchView()->model().row(0).id, m_shopping);
    // The history stays at one entry, the view shown before the first search.
    QCOMPARE(m_frame->history().size(), 1); // showing the search again is no new step
    QCOMPARE(CMainFrame::lastChildFor(m_frame->currentView()), 1);
}

void TestBudgetSearch::budgetRowShowsItsBookings()
{
    QVERIFY(m_frame->handleCommand(32777));
    auto* budget = qobject_cast<CBudgetDlg*>(m_frame->currentViewWidget());
    QVERIFY(budget);
    // rowOf must find the category's row; a negative result means the budget has no row for it.
    const int row = budget->model().rowOf(m_food);
    QVERIFY(row >= 0);
    QCOMPARE(budget->model().row(row).spent, -4590);
    budget->list()->selectOnly(row);
    // The command acts on the single selected row, the category m_food, and switches to the search
    // view with that row's spending.
    QVERIFY(budget->handleCommand(32849));
    QTRY_COMPARE(m_frame->currentView(), 2);
    CBuchenDlg* view = searchView();
    QVERIFY(view);
    QCOMPARE(view->model().rowCount(), 1); // the income in the category is no spending
    QCOMPARE(view->model().row(0).id, m_shopping);
    // The status value is the sum over the shown rows, here the one expense of -4590.
    QCOMPARE(view->model().statusValue({}), -4590);
    QVERIFY(m_frame->handleCommand(53262)); // back to the budget
    QCOMPARE(m_frame->currentView(), 4);
}

QTEST_MAIN(TestBudgetSearch)
#include "tst_BudgetSearch.moc"
