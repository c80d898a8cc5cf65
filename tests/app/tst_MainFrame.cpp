// The main window's view switching, history, "LastChild", command routing and the
// closing request of another program.
#include "AppTestSupport.h"
#include "app/Kelvor4App.h"
#include "app/MainFrame.h"
#include "app/Menus.h"
#include "app/ViewRegistry.h"
#include "base/Language.h"
#include "base/RegistryProfile.h"
#include "store/Stammdaten.h"
#include "ui/controls/GroupCtrl2.h"

#include <QAction>
#include <QLabel>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A view that records the commands offered to it.
class RecordingView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    // Marked `Q_INVOKABLE` so Qt's meta-object system can call it. It records each command offered
    // and reports only 32804 as handled.
    Q_INVOKABLE bool handleCommand(int command)
    {
        received.push_back(command);
        return command == 32804;
    }
    Q_INVOKABLE bool isCommandEnabled(int command) const { return command == 32804; }
    // Static inline, so the test can read it although the frame creates the view. It is cleared
    // before each use.
    static inline QVector<int> received;
};

} // namespace

class TestMainFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showViewSwitchesAndRejectsUnknownIndexes();
    void backWalksTheHistoryAndDisablesItself();
    void showingTheCurrentViewAgainKeepsTheHistory();
    void failedViewLeavesThePreviousOne();
    void printViewIsPushedOnlyOnce();
    void lastChildIsStoredOnClose_data();
    void lastChildIsStoredOnClose();
    void lastChildMapping();
    void commandsReachRegistryAndView();
    void navigationFollowsChequeBookSetting();
    void fontSizeCommandsStoreAndMark();
    void closeRequestWithProductNumberClosesTheWindow();
    void languageChangeReloadsTexts();

private:
    PreparedApp m_app;
    std::unique_ptr<CMainFrame> m_frame;
};

void TestMainFrame::initTestCase()
{
    QVERIFY(m_app.prepare());
}

void TestMainFrame::init()
{
    // Each test gets a new, shown frame; `cleanup` destroys it.
    m_frame = std::make_unique<CMainFrame>();
    m_frame->show();
}

void TestMainFrame::cleanup()
{
    m_frame.reset();
}

void TestMainFrame::showViewSwitchesAndRejectsUnknownIndexes()
{
    QVERIFY(m_frame->ShowView(0));
    QCOMPARE(m_frame->currentView(), 0);
    // `QPointer` becomes null once the widget is deleted, which shows the switch destroys the old
    // view.
    QPointer<QWidget> first = m_frame->currentViewWidget();
    QVERIFY(m_frame->ShowView(4));
    QCOMPARE(m_frame->currentView(), 4);
    QTRY_VERIFY(first.isNull()); // the old view is destroyed
    // Indexes beside the valid ones: 11 and 13 around 12, and 100 and 102 around 101, which
    // printing uses.
    for (int bad : {-1, 11, 13, 100, 102}) { // 12 is the first-steps page
        QVERIFY(!m_frame->ShowView(bad));
        QCOMPARE(m_frame->currentView(), 4);
    }
    // The navigation highlight follows the view; view 4 marks 32777.
    QCOMPARE(m_frame->navigationGroup()->currentCommand(), 32777);
}

void TestMainFrame::backWalksTheHistoryAndDisablesItself()
{
    // Three switches leave the first two views in the history. Back returns to 4, then to 1. With
    // the history then empty, back is disabled and returns false.
    QVERIFY(m_frame->handleCommand(32776)); // Buchungen
    QVERIFY(m_frame->handleCommand(32777)); // Budget
    QVERIFY(m_frame->handleCommand(32800)); // Berichte
    QVERIFY(m_frame->isCommandEnabled(53262));
    QVERIFY(m_frame->handleCommand(53262));
    QCOMPARE(m_frame->currentView(), 4);
    QVERIFY(m_frame->handleCommand(53262));
    QCOMPARE(m_frame->currentView(), 1);
    QVERIFY(!m_frame->isCommandEnabled(53262));
    QVERIFY(!m_frame->handleCommand(53262));
    QCOMPARE(m_frame->currentView(), 1);
}

void TestMainFrame::showingTheCurrentViewAgainKeepsTheHistory()
{
    QVERIFY(m_frame->ShowView(1));
    QVERIFY(m_frame->ShowView(4));
    // Only earlier views are kept, never the current one.
    QCOMPARE(m_frame->history(), QVector<int>{1});
    // Showing the current view again, with or without the refresh flag, and the font command all
    // leave the history unchanged.
    QVERIFY(m_frame->ShowView(4));       // same view
    QVERIFY(m_frame->ShowView(4, true)); // shown again after a font or language change
    QVERIFY(m_frame->handleCommand(32940));
    QCOMPARE(m_frame->history(), QVector<int>{1});
}

void TestMainFrame::failedViewLeavesThePreviousOne()
{
    QVERIFY(m_frame->ShowView(1));
    QWidget* before = m_frame->currentViewWidget();
    // A factory returning null makes `ShowView` fail. The frame must then keep the old widget and
    // push nothing.
    ViewRegistry::registerView(7, [](QWidget*) -> QWidget* { return nullptr; });
    QVERIFY(!m_frame->ShowView(7));
    QCOMPARE(m_frame->currentView(), 1);
    QCOMPARE(m_frame->currentViewWidget(), before);
    QVERIFY(m_frame->history().isEmpty());
    ViewRegistry::unregisterView(7);
    // Registers the program's own views again, which replaces the removed test factory for view 7.
    registerProgramViews();
    QVERIFY(m_frame->ShowView(7));
}

void TestMainFrame::printViewIsPushedOnlyOnce()
{
    QVERIFY(m_frame->ShowView(1));
    // The print view, 101, pushes view 1 once. A second print command does not push 101, so one
    // back returns to 1.
    QVERIFY(m_frame->handleCommand(32818));
    QCOMPARE(m_frame->currentView(), 101);
    QVERIFY(m_frame->handleCommand(32818));
    QCOMPARE(m_frame->history(), QVector<int>{1});
    QVERIFY(m_frame->handleCommand(53262));
    QCOMPARE(m_frame->currentView(), 1);
}

void TestMainFrame::lastChildIsStoredOnClose_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("stored");
    QTest::newRow("settings") << 0 << 0;
    QTest::newRow("budget") << 4 << 4;
    // The search view is stored as the bookings view, 1.
    QTest::newRow("search view as bookings") << 2 << 1;
    QTest::newRow("cheque book") << 10 << 10;
    // The print view is stored as 1 as well.
    QTest::newRow("print view as bookings") << 101 << 1;
}

void TestMainFrame::lastChildIsStoredOnClose()
{
    QFETCH(int, view);
    QFETCH(int, stored);
    // Preset to 77, so the check proves that closing wrote a new value.
    CStammdaten().SetLastChild(77);
    QVERIFY(m_frame->ShowView(view));
    m_frame->close();
    QCOMPARE(CStammdaten().GetLastChild(), stored);
}

void TestMainFrame::lastChildMapping()
{
    // Values above 10 map to 10 and negatives to 0: 25 gives 10 and -3 gives 0.
    QCOMPARE(CMainFrame::viewForLastChild(0), 0);
    QCOMPARE(CMainFrame::viewForLastChild(10), 10);
    QCOMPARE(CMainFrame::viewForLastChild(11), 10);
    QCOMPARE(CMainFrame::viewForLastChild(25), 10);
    QCOMPARE(CMainFrame::viewForLastChild(-3), 0);
}

void TestMainFrame::commandsReachRegistryAndView()
{
    int ran = 0;
    // The registered handler receives the frame. `handleCommand` returns true after running it.
    CommandRegistry::registerCommand(32784, [&ran](QWidget* frame) {
        QVERIFY(frame != nullptr);
        ++ran;
    });
    QVERIFY(m_frame->handleCommand(32784));
    QCOMPARE(ran, 1);
    CommandRegistry::unregisterCommand(32784);

    // View 3 is replaced by `RecordingView`, so the frame's forwarding of commands can be watched.
    ViewRegistry::registerView(3, [](QWidget* parent) { return new RecordingView(parent); });
    QVERIFY(m_frame->ShowView(3));
    RecordingView::received.clear();
    QVERIFY(m_frame->handleCommand(32804));
    // Both commands reach the view. The frame passes on the view's answer, so the unclaimed one
    // returns false.
    QVERIFY(!m_frame->handleCommand(32812));
    QCOMPARE(RecordingView::received, (QVector<int>{32804, 32812}));
    QVERIFY(m_frame->isCommandEnabled(32804));
    QVERIFY(!m_frame->isCommandEnabled(32812));
    ViewRegistry::unregisterView(3);
    // Puts the program's views back after the test replaced view 3.
    registerProgramViews();
}

void TestMainFrame::navigationFollowsChequeBookSetting()
{
    // Flattens each group's children into one list of command ids.
    auto commands = [](const QVector<MenuNode>& menu) {
        QVector<int> ids;
        for (const MenuNode& group : menu) {
            for (const MenuNode& item : group.children) {
                ids.push_back(item.command);
            }
        }
        return ids;
    };
    QCOMPARE(commands(Menus::menu(Menus::Navigation)),
             (QVector<int>{32776, 32777, 32801, 32802, 32800, 32908, 32778, 32779, 53256}));
    // The cheque-book variant adds 32930 between 32802 and 32800.
    QCOMPARE(commands(Menus::menu(Menus::NavigationWithChequeBook)),
             (QVector<int>{32776, 32777, 32801, 32802, 32930, 32800, 32908, 32778, 32779, 53256}));

    // The setting is read by a frame built after it. It is reset afterwards so the following tests
    // see it off.
    CStammdaten().SetScheckbuch(true);
    CMainFrame withCheques;
    bool found = false;
    for (const CGroupCtrl2::Row& row : withCheques.navigationGroup()->rows()) {
        found = found || row.command == 32930;
    }
    QVERIFY(found);
    CStammdaten().SetScheckbuch(false);
}

void TestMainFrame::fontSizeCommandsStoreAndMark()
{
    QVERIFY(m_frame->ShowView(1));
    QVERIFY(m_frame->handleCommand(32941));
    // The command for 90 stores 90 and checks its own action only; the other command stores 100.
    // The view stays 1 throughout.
    QCOMPARE(CStammdaten().GetFontSize(), 90);
    QAction* normal = nullptr;
    QAction* larger = nullptr;
    for (QAction* a : m_frame->findChildren<QAction*>()) {
        if (a->data().toInt() == 32941)
            normal = a;
        if (a->data().toInt() == 32940)
            larger = a;
    }
    QVERIFY(normal && larger);
    QVERIFY(normal->isChecked() && !larger->isChecked());
    QVERIFY(m_frame->handleCommand(32940));
    QCOMPARE(CStammdaten().GetFontSize(), 100);
    QVERIFY(!normal->isChecked() && larger->isChecked());
    QCOMPARE(m_frame->currentView(), 1);
}

void TestMainFrame::closeRequestWithProductNumberClosesTheWindow()
{
    QVERIFY(m_frame->ShowView(1));
    // Something else on the line is ignored.
    {
        QLocalSocket socket;
        // The local server the frame listens on for close requests from another process.
        socket.connectToServer(CMainFrame::closeRequestServerName());
        QVERIFY(socket.waitForConnected(1000));
        // A line other than the expected request is ignored, so the window is still visible 100 ms
        // later.
        socket.write("7\nhello\n");
        QVERIFY(socket.waitForBytesWritten(1000));
        QTest::qWait(100);
        QVERIFY(m_frame->isVisible());
    }
    // Sends the proper request. The frame closes asynchronously, hence `QTRY_VERIFY`.
    QVERIFY(CMainFrame::requestRunningInstanceClose());
    QTRY_VERIFY(!m_frame->isVisible());
    // Closing this way still stores the last view, as a normal close does.
    QCOMPARE(CStammdaten().GetLastChild(), 1);
}

void TestMainFrame::languageChangeReloadsTexts()
{
    QVERIFY(m_frame->ShowView(4));
    // Leaves view 4 in the history, so the reload can be shown not to push.
    m_frame->ShowView(1);
    auto rowTexts = [this] {
        QStringList texts;
        for (const CGroupCtrl2::Row& row : m_frame->navigationGroup()->rows())
            texts << QString(row.text).remove('&');
        return texts;
    };
    QVERIFY(rowTexts().contains("Buchungen"));
    RegistryProfile::program().writeInt(RegistryProfile::KeyLanguage, Language::English);
    QVERIFY(InitLanguage());
    // `InitLanguage` loads the stored language; command 53260 then rebuilds the navigation, menus
    // and current view in the new language.
    QVERIFY(m_frame->handleCommand(53260));
    QVERIFY(rowTexts().contains("Bookings"));
    QVERIFY(rowTexts().contains("Standing orders"));
    QCOMPARE(m_frame->currentView(), 1);
    QCOMPARE(m_frame->history(), QVector<int>{4}); // shown again, not pushed
    bool menuTranslated = false;
    for (QAction* a : m_frame->findChildren<QAction*>())
        menuTranslated = menuTranslated || (a->data().toInt() == 53262 && a->text() == "&Back");
    QVERIFY(menuTranslated);

    // Back to German, so texts match the other tests again.
    RegistryProfile::program().writeInt(RegistryProfile::KeyLanguage, Language::German);
    QVERIFY(InitLanguage());
    QVERIFY(m_frame->handleCommand(53260));
    QVERIFY(rowTexts().contains("Buchungen"));
}

QTEST_MAIN(TestMainFrame)
#include "tst_MainFrame.moc"
