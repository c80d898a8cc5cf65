#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

// The history window: every step of the book's history with its number, date, time and
// name, newest first; undone steps say so. "Bis hierher rückgängig machen" undoes the
// chosen step and every later one. Thin: the steps and the undo are the core's.
class HistoryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HistoryDialog(QWidget* parent = nullptr);

    // Whether an undo from here changed the book (the views then reload).
    bool changedBook() const { return m_changed; }
    // Fills the list from the history.
    void fill();

private:
    void undoThroughSelected();
    void updateButton();

    QTreeWidget* m_list;
    QPushButton* m_undoButton;
    bool m_changed = false;
};
