/*
 * Lists the stored automatic notes in a one-column list and removes them through AutoNotes, which
 * does the asking. After any removal AutoNotes reports as done, fill rebuilds the whole list from
 * AutoNotes::notes and updateButtons works out again which buttons are usable. The Remove button
 * and the list's delete key run the same lambda.
 */
#include "ui/dialogs/AutoNotizenDlg.h"

#include "ledger/AutoNotes.h"
#include "ui/UiText.h"
#include "ui/controls/NewListCtrl3.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CAutoNotizenDlg::CAutoNotizenDlg(QWidget* parent)
    : QDialog(parent), m_list(new CNewListCtrl3(this)), m_remove(new QPushButton(uiText("&Entfernen"), this)),
      m_removeAll(new QPushButton(uiText("&Alle entfernen"), this))
{
    setObjectName(QStringLiteral("autoNotesDialog"));
    setWindowTitle(uiText("Autovervollständigen"));
    auto* layout = new QHBoxLayout(this);
    m_list->setObjectName(QStringLiteral("notesList"));
    m_list->setColumns({{uiText("Notiz"), Qt::AlignLeft, 0}}, {100});
    layout->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    m_remove->setObjectName(QStringLiteral("removeButton"));
    m_removeAll->setObjectName(QStringLiteral("removeAllButton"));
    auto* close = new QPushButton(uiText("Schliessen"), this);
    for (QPushButton* button : {m_remove, m_removeAll, close}) {
        // Without auto-default, none of the buttons becomes the default when it takes focus, so
        // Enter does not remove notes by accident.
        button->setAutoDefault(false);
    }
    buttons->addWidget(m_remove);
    buttons->addWidget(m_removeAll);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    auto removeSelected = [this] {
        // Notes are removed by their text: the first cell of each selected row, converted back
        // with toAnsi.
        std::vector<std::string> texts;
        for (int row : m_list->selectedRowNumbers())
            texts.push_back(toAnsi(m_list->rowModel()->listRow(row).cells.value(0)));
        // With no selection nothing is asked; the list is rebuilt only when the removal went
        // ahead.
        if (!texts.empty() && AutoNotes::removeAsked(texts))
            fill();
    };
    connect(m_remove, &QPushButton::clicked, this, removeSelected);
    connect(m_list, &CNewListCtrl3::deletePressed, this, removeSelected);
    connect(m_removeAll, &QPushButton::clicked, this, [this] {
        if (AutoNotes::removeAllAsked())
            fill();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Changes in the selection switch Remove on and off.
    connect(m_list, &CNewListCtrl3::selectionCountChanged, this, &CAutoNotizenDlg::updateButtons);
    // Filling here also sets both buttons before the dialog is first shown.
    fill();
    resize(480, 420);
}

void CAutoNotizenDlg::fill()
{
    QVector<ListRow> rows;
    for (const std::string& note : AutoNotes::notes()) {
        ListRow row;
        row.cells << fromAnsi(note);
        rows.append(row);
    }
    m_list->rowModel()->setRows(rows);
    // The button states follow the new rows, since setRows replaces all of them.
    updateButtons();
}

void CAutoNotizenDlg::updateButtons()
{
    m_remove->setEnabled(!m_list->selectedRowNumbers().isEmpty());
    m_removeAll->setEnabled(m_list->rowModel()->rowCount() > 0);
}
