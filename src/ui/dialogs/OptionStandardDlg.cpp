/*
 * Lists the standard bookings of one kind at a time, chosen through three tabs that map to kinds 1
 * to 3, with buttons to add, edit and delete them. Every change goes through the edit dialog or
 * StandardBookings. Afterwards fill rebuilds the whole list from StandardBookings and reselects
 * the record that was touched. Closing only accepts the dialog, because nothing is left to store
 * at that point.
 */
#include "ui/dialogs/OptionStandardDlg.h"

#include "ledger/StandardBookings.h"
#include "store/StandardBuchung.h"
#include "ui/UiText.h"
#include "ui/controls/CardList.h"
#include "ui/controls/ListRowMarkup.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/LedgerDialogParts.h"
#include "ui/dialogs/StandardEditDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

COptionStandardDlg::COptionStandardDlg(QWidget* parent)
    : QDialog(parent), m_tabs(new CMyTabCtrl(this)), m_list(new CCardList(this))
{
    setObjectName(QStringLiteral("standardBookingsDialog"));
    setWindowTitle(uiText("Standardbuchungen"));
    auto* layout = new QVBoxLayout(this);
    m_tabs->setObjectName(QStringLiteral("kindTabs"));
    // The five leading characters of the translated text, the "<tab>" prefix, are dropped before
    // the text reaches the tabs.
    m_tabs->setText(uiText("<tab>Einnahmen|Ausgaben|Umbuchen").mid(5));
    layout->addWidget(m_tabs);
    auto* body = new QHBoxLayout;
    m_list->setObjectName(QStringLiteral("standardList"));
    body->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    auto* add = new QPushButton(uiText("&Neu"), this);
    add->setObjectName(QStringLiteral("newButton"));
    auto* edit = new QPushButton(uiText("&Bearbeiten"), this);
    edit->setObjectName(QStringLiteral("editButton"));
    auto* remove = new QPushButton(uiText("&Löschen"), this);
    remove->setObjectName(QStringLiteral("deleteButton"));
    for (QPushButton* button : {add, edit, remove}) {
        // Without autoDefault the buttons don't take Return, which is left to the list's
        // rowActivated for editing.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* close = new QPushButton(uiText("Schliessen"), this);
    close->setAutoDefault(false);
    buttons->addWidget(close);
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    auto* help = makeMarkupLabel(
        uiText("Standardbuchungen füllen die Buchungsmaske mit einem Doppelklick.") + idText(200), this);
    layout->addWidget(help);

    // Tab indices count from 0 and kinds from 1, so the second tab shows kind 2.
    connect(m_tabs, &CMyTabCtrl::clicked, this, [this] { chooseKind(m_tabs->selectedIndex() + 1); });
    connect(add, &QPushButton::clicked, this, &COptionStandardDlg::addStandard);
    connect(edit, &QPushButton::clicked, this, &COptionStandardDlg::editStandard);
    connect(m_list, &CCardList::rowActivated, this, &COptionStandardDlg::editStandard);
    connect(remove, &QPushButton::clicked, this, &COptionStandardDlg::deleteStandards);
    connect(m_list, &CCardList::deletePressed, this, &COptionStandardDlg::deleteStandards);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    fill();
    resize(560, 460);
}

void COptionStandardDlg::chooseKind(int kind)
{
    // Out-of-range kinds are clamped, e.g. 5 becomes 3, and the tab is moved to match, so a call
    // from outside keeps tabs and list in step.
    m_kind = std::clamp(kind, 1, 3);
    m_tabs->setSelectedIndex(m_kind - 1);
    fill();
}

void COptionStandardDlg::fill(uint32_t selectId)
{
    QVector<CardRow> rows;
    // Stays -1 when selectId is not in this kind's list, and selectRow then gets -1.
    int select = -1;
    for (const StandardBookings::Item& item : StandardBookings::listForKind(m_kind)) {
        if (item.id == selectId)
            select = static_cast<int>(rows.size());
        rows.append({fromAnsi(item.text), SymbolStrip::icon(item.symbol), item.id});
    }
    m_list->setRows(rows);
    m_list->selectRow(select);
}

void COptionStandardDlg::addStandard()
{
    CStandardBuchung standard;
    // The new record takes the open tab's kind, so it appears in the list being shown.
    standard.m_kind = m_kind;
    if (CStandardEditDlg(standard, this).exec() == QDialog::Accepted)
        fill(standard.m_id);
}

void COptionStandardDlg::editStandard()
{
    const int row = m_list->currentRowNumber();
    CStandardBuchung standard;
    // With no current row, or a record that cannot be read by its key, the call ends without
    // opening a dialog.
    if (row < 0 || !standard.Read(m_list->rowKey(row)))
        return;
    if (CStandardEditDlg(standard, this).exec() == QDialog::Accepted)
        fill(standard.m_id);
}

void COptionStandardDlg::deleteStandards()
{
    const QVector<quint32> keys = m_list->selectedKeys();
    // removeAsked answers whether anything was removed, and only then is the list rebuilt, with no
    // row reselected.
    if (!keys.isEmpty() && StandardBookings::removeAsked(std::vector<uint32_t>(keys.begin(), keys.end())))
        fill();
}
