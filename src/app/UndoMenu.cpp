/*
 * Builds the edit menu's undo, redo and history actions and keeps their labels and enabled states
 * in step with the shared UndoHistory. The constructor creates the actions once and registers a
 * change handler with the history. addTo puts them into each new menu bar, and update reads the
 * history's state. undo, redo and showHistory act on the history, then either reload the main
 * frame's data or tell why nothing happened. The destructor removes the handler, which captures
 * this object.
 */
#include "app/UndoMenu.h"

#include "app/HistoryDialog.h"
#include "app/MainFrame.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "base/SystemErrorText.h"
#include "store/UndoHistory.h"
#include "ui/UiText.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

// String table ids; the named forms take the step's name as a fill-in.
constexpr int MenuTitleId = 99625;
constexpr int UndoNamedId = 99600;
constexpr int RedoNamedId = 99601;
constexpr int UndoId = 99602;
constexpr int RedoId = 99603;
constexpr int HistoryId = 99604;

// A step's name inside a menu label: an ampersand of the name is no accelerator.
QString label(int namedId, int plainId, const std::string& name)
{
    // An empty name (nothing to undo or redo) gives the plain label.
    if (name.empty())
        return idText(plainId);
    // Ampersands are doubled after the text is made plain, so a step named "A&B" shows its
    // ampersand instead of making B the accelerator.
    return plainText(fromAnsi(fillText(LoadText(namedId), {name}))).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

UndoMenu::UndoMenu(CMainFrame* frame) : QObject(frame), m_frame(frame)
{
    // The actions belong to the frame, so they outlive each rebuilt menu bar and its menus.
    m_undo = new QAction(frame);
    m_undo->setObjectName(QStringLiteral("undoAction"));
    m_undo->setShortcut(QKeySequence::Undo);
    m_redo = new QAction(frame);
    m_redo->setObjectName(QStringLiteral("redoAction"));
    m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    m_history = new QAction(frame);
    m_history->setObjectName(QStringLiteral("historyAction"));
    // The shortcuts work in every view, also while the menu bar is being rebuilt.
    frame->addAction(m_undo);
    frame->addAction(m_redo);
    connect(m_undo, &QAction::triggered, this, &UndoMenu::undo);
    connect(m_redo, &QAction::triggered, this, &UndoMenu::redo);
    connect(m_history, &QAction::triggered, this, &UndoMenu::showHistory);
    // Every step done anywhere (a dialog, an import) brings the labels up to date once the
    // event loop runs again; many steps in a row cost one update.
    GetUndoHistory().setStepsChangedHandler([this] {
        if (m_updatePending)
            return;
        m_updatePending = true;
        // A zero-delay single shot runs once the current event is done; with this object as
        // context it is dropped if the menu goes first.
        QTimer::singleShot(0, this, [this] {
            m_updatePending = false;
            update();
        });
    });
    // Gives the actions their text before any menu shows them.
    update();
}

UndoMenu::~UndoMenu()
{
    // Otherwise the history would keep a handler whose captured this is gone.
    GetUndoHistory().setStepsChangedHandler(nullptr);
}

void UndoMenu::addTo(QMenuBar* bar)
{
    auto* menu = new QMenu(idText(MenuTitleId), bar);
    menu->setObjectName(QStringLiteral("editMenu"));
    menu->addAction(m_undo);
    menu->addAction(m_redo);
    menu->addSeparator();
    menu->addAction(m_history);
    // Refreshing when the menu opens keeps the labels right even for a change that came without
    // the handler.
    connect(menu, &QMenu::aboutToShow, this, &UndoMenu::update);
    const QList<QAction*> tops = bar->actions();
    // Inserting before the bar's second entry places the menu after the first; a bar with zero or
    // one entries gets it at the end.
    if (tops.size() > 1)
        bar->insertMenu(tops.at(1), menu);
    else
        bar->addMenu(menu);
}

void UndoMenu::update()
{
    const UndoHistory& history = GetUndoHistory();
    m_undo->setText(label(UndoNamedId, UndoId, history.canUndo() ? history.undoName() : std::string()));
    m_redo->setText(label(RedoNamedId, RedoId, history.canRedo() ? history.redoName() : std::string()));
    m_history->setText(idText(HistoryId));
    m_undo->setEnabled(history.canUndo());
    m_redo->setEnabled(history.canRedo());
    // The history window is offered only while the history is open.
    m_history->setEnabled(history.isOpen());
}

void UndoMenu::tellResult(int result, bool redo, const std::string& name)
{
    const unsigned info = MessageStyle::Ok | MessageStyle::IconInformation;
    // The int is turned back into UndoHistory::Result; Done shows nothing, since the caller
    // reloads instead.
    switch (UndoHistory::Result(result)) {
    case UndoHistory::Result::Done:
        return;
    case UndoHistory::Result::Nothing:
        ShowMessageId(redo ? 99652 : 99650, info);
        return;
    case UndoHistory::Result::Changed:
        // Only Changed names the step, filled into its warning text.
        ShowMessage(fillText(LoadText(redo ? 99653 : 99651), {name}), MessageStyle::Ok | MessageStyle::IconWarning);
        return;
    case UndoHistory::Result::Closed:
        ShowMessageId(99668, info);
        return;
    case UndoHistory::Result::Failed:
        ShowMessageId(99666, MessageStyle::Ok | MessageStyle::IconWarning);
        return;
    }
}

void UndoMenu::undo()
{
    std::string name;
    // undo fills name, which the Changed message needs.
    const auto result = GetUndoHistory().undo(&name);
    if (result == UndoHistory::Result::Done)
        changed();
    else
        tellResult(int(result), false, name);
    // Runs on every outcome, so the labels match at once rather than after the handler's queued
    // update.
    update();
}

void UndoMenu::redo()
{
    std::string name;
    const auto result = GetUndoHistory().redo(&name);
    if (result == UndoHistory::Result::Done)
        changed();
    else
        tellResult(int(result), true, name);
    update();
}

void UndoMenu::showHistory()
{
    HistoryDialog dialog(m_frame);
    dialog.exec();
    if (dialog.changedBook())
        changed();
    update();
}

void UndoMenu::changed()
{
    // The views see an undone or redone state only through this reload.
    m_frame->reloadData();
}
