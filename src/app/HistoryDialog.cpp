/*
 * Builds the history window over the book's undo history. The constructor lays out a four-column
 * list, a hint and two buttons, then fill() reads the steps from GetUndoHistory() into rows,
 * newest first. Each row keeps its step number and undone flag as item data: updateButton() reads
 * the flag to enable the undo button, and undoThroughSelected() passes the number to
 * undoThrough(). After an undo the list is filled again, and m_changed lets the caller learn
 * through changedBook() that the views must reload.
 */
#include "app/HistoryDialog.h"

#include "app/UndoMenu.h"
#include "base/Date.h"
#include "base/DateFormat.h"
#include "base/StringTable.h"
#include "base/SystemErrorText.h"
#include "store/UndoHistory.h"
#include "ui/UiText.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <ctime>

HistoryDialog::HistoryDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("historyDialog"));
    setWindowTitle(idText(99605));
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({idText(99607), idText(99608), idText(99609), idText(99610)});
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list);
    auto* hint = new QLabel(plainText(idText(99627)), this);
    hint->setObjectName(QStringLiteral("historyHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* buttons = new QDialogButtonBox(this);
    m_undoButton = buttons->addButton(idText(99606), QDialogButtonBox::ActionRole);
    m_undoButton->setObjectName(QStringLiteral("undoThroughButton"));
    QPushButton* close = buttons->addButton(idText(99626), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(buttons);
    connect(m_undoButton, &QPushButton::clicked, this, &HistoryDialog::undoThroughSelected);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Each change of the selected row re-checks whether the chosen step can still be undone.
    connect(m_list, &QTreeWidget::currentItemChanged, this, &HistoryDialog::updateButton);
    resize(640, 420);
    // Filled last because fill() and updateButton() use both m_list and m_undoButton.
    fill();
}

void HistoryDialog::fill()
{
    m_list->clear();
    const auto steps = GetUndoHistory().steps();
    QTreeWidgetItem* firstDone = nullptr;
    // Walks the steps from the back of the list, so the last entry of the history becomes the top
    // row.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const time_t t = time_t(it->time);
        struct tm local = {};
        // The same local time feeds both the date column and the clock column.
        localtime_r(&t, &local);
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d:%02d", local.tm_hour, local.tm_min);
        const std::string name = it->undone ? fillText(LoadText(99611), {it->name}) : it->name;
        auto* item = new QTreeWidgetItem(
            m_list, {QString::number(qulonglong(it->number)),
                     fromAnsi(FormatDate(Date(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900))),
                     QString::fromLatin1(clock), plainText(fromAnsi(name))});
        // The step number goes under UserRole and the undone flag under UserRole + 1;
        // updateButton() and undoThroughSelected() read them back from column 0.
        item->setData(0, Qt::UserRole, QVariant::fromValue(qulonglong(it->number)));
        item->setData(0, Qt::UserRole + 1, it->undone);
        if (it->undone) {
            for (int c = 0; c < 4; ++c)
                item->setForeground(c, palette().brush(QPalette::Disabled, QPalette::Text));
        } else if (!firstDone) {
            firstDone = item;
        }
    }
    // Only the number, date and time columns fit their contents; the name column takes the rest
    // because it is the stretched last section.
    for (int c = 0; c < 3; ++c)
        m_list->resizeColumnToContents(c);
    if (firstDone)
        m_list->setCurrentItem(firstDone);
    updateButton();
}

void HistoryDialog::updateButton()
{
    const QTreeWidgetItem* item = m_list->currentItem();
    // Enabled only for a chosen row whose step is not undone, and only while the history can undo
    // at all.
    m_undoButton->setEnabled(item && !item->data(0, Qt::UserRole + 1).toBool() && GetUndoHistory().canUndo());
}

void HistoryDialog::undoThroughSelected()
{
    const QTreeWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    std::string name;
    const auto result = GetUndoHistory().undoThrough(item->data(0, Qt::UserRole).toULongLong(), &name);
    // Steps before a refused one may have been undone: the views reload in any case.
    m_changed = true;
    // Done needs no message; any other result is reported with the step name that undoThrough()
    // wrote into name.
    if (result != UndoHistory::Result::Done)
        UndoMenu::tellResult(int(result), false, name);
    // Refilling shows the new undone states and moves the selection to the newest step still done.
    fill();
}
