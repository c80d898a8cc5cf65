/*
 * Runs the main window: a central frame that holds one view at a time, a main toolbar, an optional
 * second toolbar for the view's own actions, a menu bar, a left navigation dock and a status bar.
 * Commands from menu actions, the navigation group or a view's commandRequested signal all reach
 * handleCommand(). It checks the read-only block, then view switching, its own cases,
 * CommandRegistry and lastly the view. There is one shared QAction per command number, and
 * updateCommandStates() re-evaluates all of them. A local server lets another process close the
 * window.
 */
#include "app/MainFrame.h"
#include "app/FileDrop.h"

#include "app/InfoDlg.h"
#include "app/Menus.h"
#include "app/UndoMenu.h"
#include "app/ViewRegistry.h"
#include "base/DateFormat.h"
#include "base/Language.h"
#include "base/StringTable.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"
#include "ui/CommandIcons.h"
#include "ui/QtTranslations.h"
#include "ui/ReadOnlyMode.h"
#include "ui/Theme.h"
#include "ui/UiText.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/controls/GroupCtrl2.h"
#include "ui/dialogs/HandbuchDlg.h"
#include "ui/dialogs/UniSpracheWaehlenDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFrame>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenuBar>
#include <QMetaMethod>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <unistd.h>

namespace {

// The product number is the number in string 101 ("02").
int productNumber()
{
    // A string that does not parse gives 0; the server name and the close request both call this,
    // so they still agree.
    return QString::fromStdString(LoadGermanText(101)).trimmed().toInt();
}

// Commands the main window runs itself; everything else goes to the command registry
// and then to the view.
bool isFrameCommand(int command)
{
    // These are exactly the cases of handleCommand's switch; isCommandEnabled() counts them as
    // enabled, so adding a case there belongs here too.
    switch (command) {
    case 32818:
    case 32851:
    case 53262:
    case 53256:
    case 57665:
    case 57664:
    case 53301:
    case 53302:
    case 53304:
    case 53252:
    case 53260:
    case 32941:
    case 32940:
    case 53258:
        return true;
    default:
        // A command that maps to a view is the frame's own work, since handleCommand() shows that
        // view.
        return ViewRegistry::viewForCommand(command) >= 0;
    }
}

QFont& baseApplicationFont()
{
    // The static keeps the font as it was at the first call, which applyFontSize() makes before
    // its own setFont. Percentages therefore never compound: with a 10 pt base, 90 gives 9 pt and
    // a later 100 gives 10 pt again.
    static QFont font = QApplication::font();
    return font;
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setAcceptDrops(true);
    setWindowTitle(fromAnsi(LoadText(128)) + ReadOnlyMode::titleSuffix());
    setMinimumSize(800, 560);

    m_childFrame = new QWidget(this);
    m_childFrame->setObjectName(QStringLiteral("childFrame"));
    m_childLayout = new QVBoxLayout(m_childFrame);
    m_childLayout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(m_childFrame);

    // The actions must exist before the menu bar, toolbar and navigation are built, because all of
    // them take actions from m_actions.
    buildActions();
    // Created before buildMenuBar(), which appends the undo menu only when m_undoMenu is set.
    m_undoMenu = new UndoMenu(this);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(22, 22));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    buildMenuBar();
    buildNavigationBar();
    buildStatusBar();
    rebuildToolBar();
    startCloseServer();
    updateCommandStates();
}

CMainFrame::~CMainFrame()
{
    // Clears the shared navigation panel only while it still points at this frame's panel.
    if (GetNavigationPanel() == m_panel) {
        setNavigationPanel(nullptr);
    }
}

// Lazy: each command gets one QAction, created on first use and reused by menus and toolbars
// alike. Its data holds the command number, which rebuildToolBar() and the navigation compare
// against.
QAction* CMainFrame::action(int command)
{
    auto it = m_actions.find(command);
    if (it != m_actions.end()) {
        return it.value();
    }
    auto* a = new QAction(this);
    a->setData(command);
    connect(a, &QAction::triggered, this, [this, command] { handleCommand(command); });
    m_actions.insert(command, a);
    return a;
}

void CMainFrame::buildActions()
{
    // A command that is missing from this list still gets an action when a menu asks for one, but
    // without an icon, label or tips.
    const int commands[] = {32776, 32777, 32801, 32802, 32930, 32800, 32908, 32778, 32779, 53256, 32818, 57665,
                            53262, 32941, 32940, 53302, 53304, 53252, 32830, 32826, 57664, 53258, 32784, 32790,
                            32792, 32788, 32839, 32828, 32916, 32910, 32912, 32918, 92150, 32914, 93010,
                            99710, 32823, 99712, 99713, 99714, 99716};
    for (int command : commands) {
        QAction* a = action(command);
        a->setIcon(CommandIcons::icon(command));
        a->setText(Menus::commandLabel(command));
        a->setStatusTip(Menus::statusText(command));
        // The tooltip is the menu label with its '&' mnemonic markers removed.
        a->setToolTip(QString(Menus::commandLabel(command)).remove(QLatin1Char('&')));
    }
    action(53262)->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    action(32818)->setShortcut(QKeySequence::Print);
    action(53256)->setShortcut(QKeySequence::Quit);
    action(32826)->setShortcut(QKeySequence::HelpContents);
    action(32830)->setShortcut(QKeySequence::Find);
    // Only these four are checkable; updateCommandStates() sets their checks.
    for (int command : {53302, 53304, 32941, 32940}) {
        action(command)->setCheckable(true);
    }
}

void CMainFrame::buildMenuBar()
{
    // Cleared so that retranslate() can rebuild the bar in a new language.
    menuBar()->clear();
    // std::function lets the lambda call itself for submenus. A node with a positive command adds
    // the shared action, and any other leaf becomes a separator.
    std::function<void(QMenu*, const QVector<MenuNode>&)> fill = [&](QMenu* menu, const QVector<MenuNode>& nodes) {
        for (const MenuNode& node : nodes) {
            if (node.isSubMenu()) {
                fill(menu->addMenu(node.text), node.children);
            } else if (node.command > 0) {
                menu->addAction(action(node.command));
            } else {
                menu->addSeparator();
            }
        }
    };
    for (const MenuNode& top : Menus::menu(Menus::MainMenu)) {
        QMenu* m = menuBar()->addMenu(top.text);
        fill(m, top.children);
        // Enabled states depend on the current view, so they are re-evaluated each time a top menu
        // opens.
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::updateCommandStates);
    }
    if (m_undoMenu) {
        m_undoMenu->addTo(menuBar());
    }
}

void CMainFrame::buildNavigationBar()
{
    auto* dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("navigationBar"));
    // No dock features and an empty title widget keep the bar fixed and without a title.
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock));
    auto* bar = new QWidget(dock);
    bar->setObjectName(QStringLiteral("navigationBarContents"));
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, Theme::groundOnScreen(Qt::white));
    bar->setPalette(pal);
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_panel = new CEAStatCtrl(bar);
    m_panel->setFixedHeight(150);
    m_panel->setCurrencySymbol(fromAnsi(CStammdaten().GetWaehrung()));
    // Registers this panel as the shared navigation panel; the destructor takes it back.
    setNavigationPanel(m_panel);
    layout->addWidget(m_panel);

    auto* line = new QFrame(bar);
    line->setObjectName(QStringLiteral("navigationSeparatorLine"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette lp = line->palette();
    lp.setColor(QPalette::WindowText, Theme::onScreen(QColor(210, 210, 210), Theme::Role::Line));
    line->setPalette(lp);
    layout->addSpacing(4);
    layout->addWidget(line);
    layout->addSpacing(2);

    m_group = new CGroupCtrl2(bar);
    // The cheque-book setting picks the navigation menu; retranslate() makes the same choice.
    m_group->fillFromMenu(
        Menus::menu(CStammdaten().GetScheckbuch() ? Menus::NavigationWithChequeBook : Menus::Navigation));
    // Navigation clicks are queued through postCommand(), so they run after the click handler
    // returns.
    connect(m_group, &CGroupCtrl2::commandTriggered, this, &CMainFrame::postCommand);
    layout->addWidget(m_group);
    layout->addStretch(1);

    dock->setWidget(bar);
    dock->setFixedWidth(224);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
}

void CMainFrame::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("mainStatusBar"));
    m_statusView = new QLabel(bar);
    m_statusView->setObjectName(QStringLiteral("viewStatusLabel"));
    m_statusLanguage = new QLabel(bar);
    m_statusLanguage->setObjectName(QStringLiteral("languageStatusLabel"));
    m_statusDate = new QLabel(bar);
    m_statusDate->setObjectName(QStringLiteral("dateStatusLabel"));
    for (QLabel* l : {m_statusView, m_statusLanguage, m_statusDate}) {
        l->setContentsMargins(8, 0, 8, 0);
        bar->addPermanentWidget(l);
    }
    // The language index is added to Language::FirstNameId to pick the string with that language's
    // name.
    m_statusLanguage->setText(fromAnsi(LoadText(Language::FirstNameId + GetLanguage())));
    // The date is set here and in retranslate() only; it does not follow midnight.
    m_statusDate->setText(fromAnsi(FormatDate(Date::today())));
}

void CMainFrame::rebuildToolBar()
{
    m_toolBar->clear();
    m_toolBar->addAction(action(53262));
    m_toolBar->addSeparator();
    for (int command : {32776, 32777, 32800, 32778}) {
        m_toolBar->addAction(action(command));
    }
    m_toolBar->addSeparator();
    // The print preview has a print button of its own, which prints what it shows.
    if (m_current != 101)
        m_toolBar->addAction(action(32818));
    m_toolBar->addAction(action(32779));
    m_toolBar->addAction(action(32826));

    // The view toolbar is deleted and rebuilt from scratch for each view.
    if (m_viewToolBar) {
        removeToolBar(m_viewToolBar);
        delete m_viewToolBar;
        m_viewToolBar = nullptr;
    }
    // The view's own buttons follow in a second bar, without the ones the first shows.
    QList<QAction*> viewActions;
    if (m_view) {
        for (QAction* a : m_view->actions()) {
            const int command = a->data().toInt();
            bool shown = false;
            const QString text = a->text().remove(QLatin1Char('&'));
            for (QAction* main : m_toolBar->actions()) {
                // A view action counts as already shown when a main-bar action has the same
                // non-zero command, or the same label without '&'; "&Print" and "Print" match.
                shown = shown || (command != 0 && main->data().toInt() == command) ||
                        (!text.isEmpty() && main->text().remove(QLatin1Char('&')) == text);
            }
            if (!shown)
                viewActions.append(a);
        }
    }
    if (!viewActions.isEmpty()) {
        m_viewToolBar = new QToolBar(this);
        m_viewToolBar->setObjectName(QStringLiteral("viewToolBar"));
        m_viewToolBar->setMovable(false);
        m_viewToolBar->setIconSize(QSize(22, 22));
        m_viewToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_viewToolBar->addActions(viewActions);
        // The second bar follows the main toolbar's visibility, which command 53302 toggles for
        // both.
        m_viewToolBar->setVisible(m_toolBar->isVisible());
        addToolBar(Qt::TopToolBarArea, m_viewToolBar);
    }
}

bool CMainFrame::ShowView(int index, bool fromHistory)
{
    // An unknown index or a failed creation keeps the current view and answers false; InitInstance
    // then falls back to view 0.
    if (!ViewRegistry::isKnownView(index)) {
        return false;
    }
    QWidget* view = ViewRegistry::createView(index, m_childFrame);
    if (!view) {
        return false;
    }
    // A view is pushed onto the history only when it is replaced by a different one outside back
    // navigation. Re-showing the same view, as after a font or language change, leaves the history
    // unchanged.
    if (!fromHistory && index != m_current && m_current != NoView) {
        m_history.push_back(m_current);
    }
    if (m_view) {
        m_childLayout->removeWidget(m_view);
        m_view->hide();
        // The old view is taken out of the layout and hidden at once, but only deleted later from
        // the event loop.
        m_view->deleteLater();
    }
    m_view = view;
    m_childLayout->addWidget(view);
    view->show();
    const QMetaObject* meta = view->metaObject();
    // Views without a commandRequested(int) signal are simply not connected; the string-based
    // connect needs the exact signature.
    if (meta->indexOfSignal("commandRequested(int)") >= 0) {
        connect(view, SIGNAL(commandRequested(int)), this, SLOT(postCommand(int)));
    }
    // Only while quit-after-start waits for its first paint does each new view get watched.
    if (m_quitAfterPaint && !m_painted) {
        view->installEventFilter(this);
    }
    m_current = index;
    // Runs after m_current and m_view are set, because rebuildToolBar() reads both.
    rebuildToolBar();
    m_group->setCurrentCommand(ViewRegistry::commandForView(index));
    setWindowTitle(fromAnsi(LoadText(128)) + ReadOnlyMode::titleSuffix());
    const QString label = Menus::commandLabel(ViewRegistry::commandForView(index));
    m_statusView->setText(QString(label).remove(QLatin1Char('&')));
    // Readers announce the view by the name the navigation gives it; its lists take it too.
    view->setAccessibleName(QString(label).remove(QLatin1Char('&')));
    // Enabled states are recomputed because they can depend on the new view.
    updateCommandStates();
    emit viewShown(index);
    return true;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Only the first paint of the current view counts; m_painted makes the quit happen once.
    if (event->type() == QEvent::Paint && watched == m_view && m_quitAfterPaint && !m_painted) {
        m_painted = true;
        // Let this paint finish and reach the screen before leaving.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::postCommand(int command)
{
    // Queued: the command runs from the event loop after the current handler returns. Calling by
    // name requires handleCommand to be known to the meta-object system.
    QMetaObject::invokeMethod(this, "handleCommand", Qt::QueuedConnection, Q_ARG(int, command));
}

bool CMainFrame::isCommandEnabled(int command) const
{
    // The read-only block overrides every other rule below.
    if (ReadOnlyMode::blocks(command)) {
        return false;
    }
    switch (command) {
    case 53262:
        // The back command is enabled only while there is a view to return to.
        return !m_history.isEmpty();
    case 32830:
        return CommandRegistry::hasCommand(32830);
    case 32851:
        // 32851 always shows as disabled here, even though handleCommand() shows view 2 when it
        // arrives.
        return false;
    default:
        break;
    }
    if (isFrameCommand(command) || CommandRegistry::hasCommand(command)) {
        return true;
    }
    bool enabled = false;
    // When the view has no isCommandEnabled(int), the remaining commands stay disabled.
    if (m_view && m_view->metaObject()->indexOfMethod("isCommandEnabled(int)") >= 0) {
        QMetaObject::invokeMethod(m_view.data(), "isCommandEnabled", Q_RETURN_ARG(bool, enabled), Q_ARG(int, command));
    }
    return enabled;
}

void CMainFrame::updateCommandStates()
{
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        it.value()->setEnabled(isCommandEnabled(it.key()));
    }
    const int fontSize = CStammdaten().GetFontSize();
    // Only 90 and 100 check an action; any other stored size leaves both unchecked.
    action(32941)->setChecked(fontSize == 90);
    action(32940)->setChecked(fontSize == 100);
    // A child reports itself invisible while the window is hidden, so before the window shows the
    // bars count as shown.
    action(53302)->setChecked(m_toolBar->isVisible() || !isVisible());
    action(53304)->setChecked(statusBar()->isVisible() || !isVisible());
    if (m_group) {
        // The navigation group enables its entries by the same rule as the actions.
        m_group->updateStates([this](int command) { return isCommandEnabled(command); });
    }
}

bool CMainFrame::handleCommand(int command)
{
    // A book open read-only: changing commands are disabled, and one that arrives anyway
    // (a shortcut, another program) is taken and dropped.
    if (ReadOnlyMode::blocks(command)) {
        return true;
    }
    const int view = ViewRegistry::viewForCommand(command);
    // 32818 and 32851 skip the view mapping because the switch below handles them.
    if (view >= 0 && command != 32818 && command != 32851) {
        return ShowView(view);
    }
    switch (command) {
    case 32851:
        return ShowView(2);
    case 32818:
        // The view's pages go to the preview; in the preview itself nothing changes.
        if (m_current == 101) {
            return true;
        }
        return CommandRegistry::run(32818, this);
    case 53262:
        if (m_history.isEmpty()) {
            return false;
        }
        {
            // takeLast() pops the entry, and fromHistory = true keeps ShowView() from pushing the
            // current view back.
            const int previous = m_history.takeLast();
            if (!ShowView(previous, true)) {
                return false;
            }
        }
        return true;
    case 53256:
        // Closing is posted rather than done here, so the window closes from the event loop.
        postCommand(57665);
        return true;
    case 57665:
        // close() leads to closeEvent(), which stores the last view.
        close();
        return true;
    case 57664:
    case 53301:
        showInfo();
        return true;
    case 53302:
        m_toolBar->setVisible(!m_toolBar->isVisible());
        if (m_viewToolBar) {
            m_viewToolBar->setVisible(m_toolBar->isVisible());
        }
        updateCommandStates();
        return true;
    case 53304:
        statusBar()->setVisible(!statusBar()->isVisible());
        updateCommandStates();
        return true;
    case 53252:
        chooseLanguage();
        return true;
    case 53260:
        // Qt's translations, the master data and the labels are all renewed before the view is
        // rebuilt in the new language.
        QtTranslations::apply(GetLanguage());
        GetMasterData().reload();
        retranslate();
        if (m_current != NoView) {
            // fromHistory is true so the history does not grow.
            ShowView(m_current, true);
        }
        setWindowTitle(fromAnsi(LoadText(57344)) + ReadOnlyMode::titleSuffix());
        return true;
    case 32941:
        setFontSize(90);
        return true;
    case 32940:
        setFontSize(100);
        return true;
    case 53258:
        openManualFile();
        return true;
    default:
        break;
    }
    if (CommandRegistry::run(command, this)) {
        return true;
    }
    bool handled = false;
    if (m_view && m_view->metaObject()->indexOfMethod("handleCommand(int)") >= 0) {
        QMetaObject::invokeMethod(m_view.data(), "handleCommand", Q_RETURN_ARG(bool, handled), Q_ARG(int, command));
    }
    return handled;
}

void CMainFrame::setFontSize(int percent)
{
    CStammdaten().SetFontSize(percent);
    // The size applied is the one read back from the settings after storing it.
    applyFontSize(CStammdaten().GetFontSize());
    if (m_current != NoView) {
        // The view is recreated so that it lays out with the new font.
        ShowView(m_current, true);
    }
    updateCommandStates();
}

void CMainFrame::applyFontSize(int percent)
{
    QFont font = baseApplicationFont();
    // pointSizeF() is not positive for a font sized in pixels, and 10 pt stands in then; 10 × 90 /
    // 100 gives 9 pt.
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPointSizeF(base * percent / 100.0);
    QApplication::setFont(font);
}

void CMainFrame::showInfo()
{
    CInfoDlg dlg(this);
    dlg.exec();
}

void CMainFrame::chooseLanguage()
{
    CUniSpracheWaehlenDlg dlg(this);
    // The reload is posted only for an accepted dialog that changed the language, so it runs after
    // the dialog has gone.
    if (dlg.exec() == QDialog::Accepted && dlg.changed()) {
        postCommand(53260);
    }
}

void CMainFrame::openManualFile()
{
    // The manual is chosen by the current language's code.
    CHandbuchDlg::openManualPdf(QString::fromStdString(GetLanguageCode(GetLanguage())), this);
}

void CMainFrame::reloadData()
{
    GetMasterData().reload();
    // The currency symbol is read again because the settings may have changed with the data.
    m_panel->setCurrencySymbol(fromAnsi(CStammdaten().GetWaehrung()));
    if (m_current != NoView) {
        ShowView(m_current, true);
    }
    updateCommandStates();
}

void CMainFrame::retranslate()
{
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        const int command = it.key();
        const QString label = Menus::commandLabel(command);
        // Commands without a label keep their old text and tips.
        if (label.isEmpty()) {
            continue;
        }
        it.value()->setText(label);
        it.value()->setStatusTip(Menus::statusText(command));
        it.value()->setToolTip(QString(label).remove(QLatin1Char('&')));
    }
    buildMenuBar();
    m_group->fillFromMenu(
        Menus::menu(CStammdaten().GetScheckbuch() ? Menus::NavigationWithChequeBook : Menus::Navigation));
    m_statusLanguage->setText(fromAnsi(LoadText(Language::FirstNameId + GetLanguage())));
    m_statusDate->setText(fromAnsi(FormatDate(Date::today())));
    updateCommandStates();
}

int CMainFrame::lastChildFor(int viewIndex)
{
    // Views 2 and above 10 are stored as 1, negatives as 0, and the rest as they are: 2 gives 1,
    // 12 gives 1, 5 gives 5 and -1 gives 0.
    if (viewIndex == 2 || viewIndex > 10) {
        return 1;
    }
    return viewIndex < 0 ? 0 : viewIndex;
}

int CMainFrame::viewForLastChild(int stored)
{
    // Stored values of 11 and above open view 10, and negatives open view 0: 15 gives 10.
    if (stored >= 11) {
        return 10;
    }
    return stored < 0 ? 0 : stored;
}

void CMainFrame::closeWithoutStoring()
{
    // The cleared flag keeps closeEvent() and storesOnClose() from storing anything; the close
    // itself is posted.
    m_storeOnClose = false;
    postCommand(57665);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The last view is stored only when a view is shown and storing has not been turned off.
    if (m_current != NoView && m_storeOnClose) {
        CStammdaten().SetLastChild(lastChildFor(m_current));
    }
    QMainWindow::closeEvent(event);
}

QString CMainFrame::closeRequestServerName()
{
    // Product number and user id make one name per user: product 2 and uid 1000 give
    // "MSG_BRELMOR-2-1000".
    return QStringLiteral("MSG_BRELMOR-%1-%2").arg(productNumber()).arg(static_cast<qulonglong>(getuid()));
}

bool CMainFrame::requestRunningInstanceClose(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(closeRequestServerName());
    // False when no server answers within the timeout, whatever the reason.
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    // The request is the product number and a newline, the line format that
    // onCloseRequestConnection() parses.
    socket.write(QByteArray::number(productNumber()) + '\n');
    socket.flush();
    // The write is waited for before disconnecting, so the line is not lost.
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

void CMainFrame::startCloseServer()
{
    m_closeServer = new QLocalServer(this);
    // UserAccessOption restricts the socket to the same user.
    m_closeServer->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = closeRequestServerName();
    if (!m_closeServer->listen(name)) {
        // A name left behind by a crashed instance answers no connection; take it over.
        // While another instance is alive it keeps the name and this one stays unreachable.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(200)) {
            probe.disconnectFromServer();
            return;
        }
        QLocalServer::removeServer(name);
        if (!m_closeServer->listen(name)) {
            return;
        }
    }
    connect(m_closeServer, &QLocalServer::newConnection, this, &CMainFrame::onCloseRequestConnection);
}

void CMainFrame::onCloseRequestConnection()
{
    // One newConnection signal can stand for several connections, so all pending ones are taken.
    while (QLocalSocket* socket = m_closeServer->nextPendingConnection()) {
        // Each socket deletes itself when its peer disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only a line holding our product number is a close request; anything
            // else (a probe, a different product) is ignored.
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine().trimmed();
                bool ok = false;
                const int number = line.toInt(&ok);
                if (ok && number == productNumber()) {
                    postCommand(57665);
                }
            }
        });
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags without a bank file are not accepted, so the cursor shows they cannot be dropped.
    if (!DroppedBankFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QString path = DroppedBankFile(event->mimeData());
    if (path.isEmpty())
        return;
    // The drop is accepted before the import dialog opens.
    event->acceptProposedAction();
    ImportDroppedBankFile(path, this);
}
