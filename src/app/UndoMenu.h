#pragma once

#include <QObject>

#include <string>

class CMainFrame;
class QAction;
class QMenu;
class QMenuBar;

// The "Bearbeiten" menu: undo and redo of the book's changes (named after the step they
// take), and the history window. The steps come from the core's history (UndoHistory);
// after an undo or redo every view reloads. A book without a history (read-only, or kept
// by another running program) offers neither.
class UndoMenu : public QObject
{
    Q_OBJECT

public:
    explicit UndoMenu(CMainFrame* frame);
    ~UndoMenu() override;

    // Adds the menu to the bar, after its first menu. Called whenever the bar is rebuilt.
    void addTo(QMenuBar* bar);
    // Brings the labels and enabled states up to date with the history.
    void update();

    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }
    QAction* historyAction() const { return m_history; }

    // Shows the outcome of an undo or redo that did not happen (a message box).
    static void tellResult(int result, bool redo, const std::string& name);

private:
    void undo();
    void redo();
    void showHistory();
    void changed();

    CMainFrame* m_frame;
    QAction* m_undo;
    QAction* m_redo;
    QAction* m_history;
    bool m_updatePending = false;
};
