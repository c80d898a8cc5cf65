#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QVector>

class CEAStatCtrl;
class CGroupCtrl2;
class QAction;
class QLabel;
class QLocalServer;
class QToolBar;
class QVBoxLayout;
class UndoMenu;

// The main window: toolbar, status bar with four panes, the navigation bar on the left
// (income/expense panel, separator, navigation group) and exactly one view. Views are
// created through the ViewRegistry on ShowView and destroyed on the next switch; a
// history of view indexes serves "Zurück". Closing stores the view as "LastChild".
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int NoView = -1;
    // The first-steps page.
    static constexpr int WelcomeView = 12;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Switches to a view (0 to 10, 12, 101). Unless fromHistory is set or the index is the
    // current view, the current index goes on the history first. Answers false for an
    // unknown index or a view that cannot be created; the previous view then stays.
    bool ShowView(int index, bool fromHistory = false);
    int currentView() const { return m_current; }
    QWidget* currentViewWidget() const { return m_view; }
    const QVector<int>& history() const { return m_history; }

    // Runs a command at once; answers whether anybody handled it.
    Q_INVOKABLE bool handleCommand(int command);
    // Runs a command from the event loop (as a posted command message).
    Q_INVOKABLE void postCommand(int command);
    bool isCommandEnabled(int command) const;

    // The value stored as "LastChild" for a view index: the search view and the print
    // view (anything above 10) are stored as the booking list.
    static int lastChildFor(int viewIndex);
    // The view to show for a stored "LastChild" value (11 or more -> 10, below 0 -> 0).
    static int viewForLastChild(int stored);

    // Name of the local server by which another program asks this one to close.
    static QString closeRequestServerName();
    // Asks a running instance of this user to close; answers whether one was reached.
    static bool requestRunningInstanceClose(int timeoutMs = 1000);

    // Quits the application once the first view has painted (start-up measurements).
    void setQuitAfterFirstPaint(bool on) { m_quitAfterPaint = on; }

    CEAStatCtrl* navigationPanel() const { return m_panel; }
    CGroupCtrl2* navigationGroup() const { return m_group; }
    QToolBar* mainToolBar() const { return m_toolBar; }

    // Rebuilds menus, navigation and texts after a language change.
    void retranslate();
    // After the book changed behind the view's back (a master-data dialog): reloads the
    // master-data caches and shows the current view again, which refills the navigation
    // panel. The history stays as it is.
    void reloadData();
    // Ends the program without storing anything in the book: after a restore the files
    // on disk are the backup's and must stay exactly so.
    void closeWithoutStoring();
    bool storesOnClose() const { return m_storeOnClose; }
    // Applies the stored font size to the application font.
    static void applyFontSize(int percent);

signals:
    void viewShown(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    // A bank's CSV file dropped on the window goes to the CSV import of a CSV account.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void buildMenuBar();
    void buildNavigationBar();
    void buildStatusBar();
    void rebuildToolBar();
    void updateCommandStates();
    void startCloseServer();
    void onCloseRequestConnection();
    QAction* action(int command);
    void setFontSize(int percent);
    void showInfo();
    void chooseLanguage();
    void openManualFile();

    QHash<int, QAction*> m_actions;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_viewToolBar = nullptr;
    CEAStatCtrl* m_panel = nullptr;
    CGroupCtrl2* m_group = nullptr;
    QWidget* m_childFrame = nullptr;
    QVBoxLayout* m_childLayout = nullptr;
    QPointer<QWidget> m_view;
    QLabel* m_statusView = nullptr;
    QLabel* m_statusLanguage = nullptr;
    QLabel* m_statusDate = nullptr;
    QLocalServer* m_closeServer = nullptr;
    int m_current = NoView;
    QVector<int> m_history;
    bool m_quitAfterPaint = false;
    bool m_painted = false;
    bool m_storeOnClose = true;
    UndoMenu* m_undoMenu = nullptr;
};
