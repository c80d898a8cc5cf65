/*
 * Shows the cheques of the current account on two tabs, open and cleared, with a header line,
 * period arrows, an account chooser, a status line and income and expense bars in the navigation
 * panel. ChequeListModel holds the tab, rows and totals. fill() reads them and showRows() pushes
 * them into every control, so changes run model first, then showRows(), while tab, account and
 * period changes refill. The period applies only on the cleared tab, so the arrows, the Period
 * command and stepPeriod() all check the tab. Buttons, context menu, keys and double clicks go
 * through handleCommand(), and anything it does not take is passed to the main window as
 * commandRequested.
 */
#include "ui/views/ScheckDlg.h"

#include "ledger/CsvTables.h"
#include "ledger/LedgerSession.h"
#include "store/Buchung.h"
#include "store/MasterData.h"
#include "ui/CommandIcons.h"
#include "ui/ReadOnlyMode.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/ButtonBar.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/ListRowMarkup.h"
#include "ui/controls/ListRowModel.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/BuchungDlg.h"
#include "ui/dialogs/UniZeitraumDlg.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace Command {
// Command ids shared with the main window; ids not handled in handleCommand() are forwarded
// unchanged.
constexpr int Back = 53262;
constexpr int New = 32931;
constexpr int Edit = 32932;
constexpr int Delete = 32933;
constexpr int Copy = 32815;
constexpr int Paste = 32816;
constexpr int Cleared = 32935;
constexpr int Search = 32830;
constexpr int Period = 32796;
constexpr int Output = 32820;
constexpr int Print = 32818;
constexpr int Csv = 32823;
constexpr int Manual = 32826;
constexpr int About = 57664;
} // namespace Command

// Renders the shared symbol strip at 20 x 20 pixels in strip order, so that a row's image number
// indexes it.
QVector<QPixmap> symbolPictures()
{
    QVector<QPixmap> pictures;
    for (int i = 0; i < SymbolStrip::Count; ++i)
        pictures.append(SymbolStrip::icon(i).pixmap(20, 20));
    return pictures;
}

} // namespace

CScheckDlg::CScheckDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chequeView"));
    buildControls();
    // The controls must exist first, because refill() ends in showRows(), which fills all of them.
    refill();
}

void CScheckDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(6);

    m_buttons = new CButtonBar(this);
    m_buttons->setObjectName(QStringLiteral("buttonBar"));
    m_buttons->setText(uiText("Zurück|<b>Neuer Scheck|Bearbeiten|Löschen|Abgebucht|Suchen|Ausgabe|Handbuch|Info"));
    // Pairs button i with barCommands[i], so the order must follow the segments of the text above;
    // Output is at index 6, the button that gets the menu below.
    const int barCommands[] = {Command::Back,   Command::New,    Command::Edit,   Command::Delete, Command::Cleared,
                               Command::Search, Command::Output, Command::Manual, Command::About};
    for (int i = 0; i < m_buttons->count(); ++i) {
        m_buttons->setCommand(i, barCommands[i]);
        // A book open read-only shows its changing commands disabled.
        if (ReadOnlyMode::blocks(barCommands[i]))
            m_buttons->setDisabled(i, true);
    }
    m_outputMenu = new QMenu(this);
    m_outputMenu->addAction(CommandIcons::icon(Command::Print), uiText("&Drucken"), this,
                            [this] { emit commandRequested(Command::Print); });
    m_outputMenu->addAction(CommandIcons::icon(Command::Csv), uiText("&CSV-Export"), this,
                            [this] { emit commandRequested(Command::Csv); });
    // The Output button opens this menu, whose entries always go to the main window.
    m_buttons->setMenu(6, m_outputMenu);
    connect(m_buttons, &CButtonBar::commandTriggered, this, [this](int command) {
        if (!handleCommand(command))
            emit commandRequested(command);
    });
    layout->addWidget(m_buttons);

    m_tabs = new CMyTabCtrl(this);
    m_tabs->setObjectName(QStringLiteral("chequeTabs"));
    m_tabs->setText(plainListText(uiText("Offen|Gebuchte Schecks")));
    // The tab index is passed on from the control, stored in the model, and the rows are read
    // again for it.
    connect(m_tabs, &CMyTabCtrl::clicked, this, [this] { setTab(m_tabs->selectedIndex()); });
    layout->addWidget(m_tabs);

    auto* top = new QHBoxLayout;
    m_header = new CHtmlTextCtrl(this);
    m_header->setObjectName(QStringLiteral("headerLine"));
    // Clicking a link in the header opens the period choice, which handleCommand() ignores on the
    // open tab.
    connect(m_header, &CHtmlTextCtrl::linkActivated, this, [this] { handleCommand(Command::Period); });
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("periodBackButton"));
    m_back->setArrowType(Qt::UpArrow);
    m_back->setToolTip(uiText("Zeitraum zurück (Strg+Bild auf)"));
    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("periodForwardButton"));
    m_forward->setArrowType(Qt::DownArrow);
    m_forward->setToolTip(uiText("Zeitraum vor (Strg+Bild ab)"));
    auto* spinner = new QVBoxLayout;
    spinner->setSpacing(0);
    // Both arrows take no focus, so clicking them leaves keyboard focus on the list.
    for (QToolButton* button : {m_back, m_forward}) {
        button->setFixedSize(18, 12);
        button->setFocusPolicy(Qt::NoFocus);
        spinner->addWidget(button);
    }
    connect(m_back, &QToolButton::clicked, this, [this] { stepPeriod(false); });
    connect(m_forward, &QToolButton::clicked, this, [this] { stepPeriod(true); });
    m_accounts = new CBitmapCombo(this);
    m_accounts->setObjectName(QStringLiteral("accountCombo"));
    m_accounts->setMinimumContentsLength(18);
    // Item data holds the account id times 256, so data 768 makes account 3 current before the
    // list is read again.
    connect(m_accounts, &QComboBox::activated, this, [this] {
        LedgerSession::setCurrentAccount(m_accounts->currentData().toUInt() / 256);
        refill();
    });
    top->addWidget(m_header, 1);
    top->addLayout(spinner);
    top->addSpacing(8);
    top->addWidget(m_accounts);
    layout->addLayout(top);

    m_list = new CNewListCtrl3(this);
    m_list->setObjectName(QStringLiteral("chequeList"));
    QVector<ListColumn> columns;
    QVector<int> widths;
    for (int c = 0; c < BookingColumnCount; ++c) {
        const auto column = static_cast<BookingColumn>(c);
        columns.append({plainText(ChequeListModel::columnTitle(column)),
                        BookingColumns::rightAligned(column) ? Qt::AlignRight : Qt::AlignLeft,
                        BookingColumns::sortKind(column)});
    }
    // Fixed widths, one per column in column order.
    widths = {12, 10, 16, 16, 12, 12, 22};
    m_list->setColumns(columns, widths);
    m_list->setImages(symbolPictures());
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CScheckDlg::showContextMenu);
    connect(m_list, &CNewListCtrl3::rowActivated, this, [this] { handleCommand(Command::Edit); });
    connect(m_list, &CNewListCtrl3::deletePressed, this, [this] { handleCommand(Command::Delete); });
    // Keeps the status value in step with the selection, since it is computed from the selected
    // rows.
    connect(m_list, &CNewListCtrl3::selectionCountChanged, this, [this] { updateStatus(); });
    layout->addWidget(m_list, 1);

    auto* status = new QHBoxLayout;
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusValue = new QLabel(this);
    m_statusValue->setObjectName(QStringLiteral("statusValue"));
    m_statusValue->setTextFormat(Qt::RichText);
    QFont bold = m_statusValue->font();
    bold.setBold(true);
    m_statusLabel->setFont(bold);
    m_statusValue->setFont(bold);
    status->addStretch(1);
    status->addWidget(m_statusLabel);
    status->addWidget(m_statusValue);
    layout->addLayout(status);

    // Each action carries its command in data. Cleared is bound to Ctrl+B, and the empty
    // alternatives add no second key.
    struct Shortcut
    {
        int command;
        const char* text;
        QKeySequence keys;
        QKeySequence alternative;
    };
    const Shortcut shortcuts[] = {
        {Command::New, "&Neuer Scheck", QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_N)},
        {Command::Copy, "&Kopieren", QKeySequence::Copy, {}},
        {Command::Paste, "&Einfügen", QKeySequence::Paste, {}},
        {Command::Cleared, "Scheck wurde &abgebucht", QKeySequence(Qt::CTRL | Qt::Key_B), {}},
    };
    for (const Shortcut& shortcut : shortcuts) {
        auto* action = new QAction(CommandIcons::icon(shortcut.command), uiText(shortcut.text), this);
        action->setData(shortcut.command);
        action->setShortcuts({shortcut.keys, shortcut.alternative});
        // Active only while this view or a child has focus, so other views can bind the same keys.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const int command = shortcut.command;
        connect(action, &QAction::triggered, this, [this, command] { handleCommand(command); });
        addAction(action);
    }
    // Ctrl+PageUp steps the period back and Ctrl+PageDown steps it forward. These actions sit on
    // the list, so they work while it has focus whether or not the arrows are enabled, and
    // stepPeriod() checks the tab itself.
    auto addStep = [this](QKeySequence keys, bool forward) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, forward] { stepPeriod(forward); });
        m_list->addAction(action);
    };
    addStep(QKeySequence(Qt::CTRL | Qt::Key_PageUp), false);
    addStep(QKeySequence(Qt::CTRL | Qt::Key_PageDown), true);
}

// Rebuilt on every showRows(). Data 768 gives id 3, while data 255 gives id 0, shows no symbol and
// is selected when no account is current.
void CScheckDlg::fillAccountChooser()
{
    m_accounts->clear();
    const uint32_t current = LedgerSession::currentAccount();
    for (const BookingListModel::ChooserItem& item : BookingListModel::accountChooserItems()) {
        const uint32_t id = item.data / 256;
        const int symbol = id == 0 ? -1 : GetMasterData().accounts.find(id).symbol;
        m_accounts->addEntry(fromAnsi(item.text), SymbolStrip::icon(symbol), item.data);
        if ((item.data == 255 && current == 0) || (item.data != 255 && id == current))
            m_accounts->setCurrentIndex(m_accounts->count() - 1);
    }
}

// Refills with the model's default selection, since the old row numbers do not apply to the other
// tab.
void CScheckDlg::setTab(int tab)
{
    m_model.setTab(tab);
    refill();
}

void CScheckDlg::showRows()
{
    QVector<ListRow> rows;
    rows.reserve(m_model.rowCount());
    for (int i = 0; i < m_model.rowCount(); ++i) {
        const BookingRow& r = m_model.row(i);
        ListRow row;
        for (const std::string& cell : r.cells)
            row.cells.append(fromAnsi(cell));
        row.key = r.id;
        // The symbol comes from the model per row index, not from the row record.
        row.image = m_model.symbolOf(i);
        rows.append(std::move(row));
    }
    m_list->rowModel()->setRows(std::move(rows));
    // A negative selected row means the model chose none.
    if (m_model.selectedRow() >= 0)
        m_list->selectOnly(m_model.selectedRow());
    m_tabs->setSelectedIndex(m_model.tab());
    m_header->setMarkup(m_model.headerText());
    // Period stepping only makes sense for cleared cheques, so the arrows are disabled on the open
    // tab.
    const bool periodShown = m_model.tab() == ChequeListModel::ClearedTab;
    m_back->setEnabled(periodShown);
    m_forward->setEnabled(periodShown);
    fillAccountChooser();
    updateStatus();
    // The panel may be absent; the totals are narrowed to int32_t for the bars.
    if (CEAStatCtrl* panel = GetNavigationPanel()) {
        panel->setBars(plainText(m_model.chartTitle()), plainText(m_model.chartSubtitle()),
                       static_cast<int32_t>(m_model.incomeTotal()), static_cast<int32_t>(m_model.expenseTotal()));
    }
}

// Reads the book again for the model's tab, account and period; showRows() alone only redisplays.
void CScheckDlg::refill(uint32_t selectId)
{
    m_model.fill(selectId);
    showRows();
}

void CScheckDlg::updateStatus()
{
    m_statusLabel->setText(plainText(m_model.statusLabel()));
    // The value is markup built by the model from the selected rows and turned into HTML for the
    // rich-text label.
    m_statusValue->setText(markupToHtml(m_model.statusValueText(selectedRows())));
}

std::vector<int> CScheckDlg::selectedRows() const
{
    const QVector<int> rows = m_list->selectedRowNumbers();
    return std::vector<int>(rows.begin(), rows.end());
}

void CScheckDlg::showContextMenu(const QPoint& pos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("chequeContextMenu"));
    struct Entry
    {
        int command;
        const char* text;
    };
    const Entry entries[] = {{Command::New, "&Neuer Scheck"},
                             {Command::Edit, "&Scheck bearbeiten"},
                             {Command::Delete, "Scheck &löschen"},
                             {0, nullptr},
                             {Command::Copy, "&Kopieren"},
                             {Command::Paste, "&Einfügen"},
                             {0, nullptr},
                             {Command::Cleared, "Scheck wurde &abgebucht"},
                             {Command::Search, "&Suchen"},
                             {0, nullptr},
                             {Command::Print, "&Drucken"},
                             {Command::Csv, "&CSV-Export"}};
    for (const Entry& entry : entries) {
        if (!entry.text) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(CommandIcons::icon(entry.command), uiText(entry.text));
        action->setEnabled(isCommandEnabled(entry.command));
        const int command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] {
            if (!handleCommand(command))
                emit commandRequested(command);
        });
    }
    menu.exec(m_list->viewport()->mapToGlobal(pos));
}

bool CScheckDlg::handleCommand(int command)
{
    // Double clicks, keys and menus reach here too; a read-only book takes no change.
    if (ReadOnlyMode::blocks(command))
        return true;
    switch (command) {
    case Command::New:
        newCheque();
        return true;
    case Command::Edit:
        editCheque();
        return true;
    case Command::Delete:
        // The list is redrawn only when the model reports that rows changed.
        if (m_model.deleteRows(selectedRows()))
            showRows();
        return true;
    // Copy remembers the id of the first selected row in the session, and Paste becomes enabled
    // once that id is non-zero.
    case Command::Copy: {
        const std::vector<int> rows = selectedRows();
        if (!rows.empty())
            LedgerSession::setCopiedId(m_model.row(rows.front()).id);
        return true;
    }
    case Command::Paste:
        pasteCheque();
        return true;
    case Command::Cleared:
        // Marks the selected cheques as cleared in the model, redrawing only if it reports a
        // change.
        if (m_model.clearRows(selectedRows()))
            showRows();
        return true;
    case Command::Period:
        // On the open tab the command does nothing, yet it still counts as handled, so it is not
        // forwarded.
        if (m_model.tab() == ChequeListModel::ClearedTab && ChoosePeriod(LedgerSession::currentPeriod(), this))
            refill();
        return true;
    // Unhandled commands return false so the caller forwards them to the main window.
    default:
        return false;
    }
}

bool CScheckDlg::isCommandEnabled(int command) const
{
    if (ReadOnlyMode::blocks(command))
        return false;
    // Edit needs exactly one selected row. Delete, Copy and Cleared need at least one, and Period
    // needs the cleared tab.
    const int selected = static_cast<int>(m_list->selectedRowNumbers().size());
    switch (command) {
    case Command::Edit:
        return selected == 1;
    case Command::Delete:
    case Command::Copy:
    case Command::Cleared:
        return selected >= 1;
    case Command::Paste:
        return LedgerSession::copiedId() != 0;
    case Command::Period:
        return m_model.tab() == ChequeListModel::ClearedTab;
    // Everything else, such as Print, CSV and Search, is offered whenever ReadOnlyMode does not
    // block it.
    default:
        return true;
    }
}

void CScheckDlg::newCheque()
{
    CBuchung booking;
    // The model fills in the new booking's defaults before the dialog, and focus returns to the
    // list even if the dialog is cancelled.
    m_model.prepareNew(booking);
    CBuchungDlg dialog(booking, this);
    if (dialog.exec() == QDialog::Accepted && m_model.addNew(booking))
        showRows();
    m_list->setFocus();
}

void CScheckDlg::editCheque()
{
    const std::vector<int> rows = selectedRows();
    if (rows.size() != 1)
        return;
    CBuchung booking;
    // The cheque is read from the store by the row's id; if that fails, no dialog opens.
    if (!booking.Read(m_model.row(rows.front()).id))
        return;
    CBuchungDlg dialog(booking, this);
    if (dialog.exec() == QDialog::Accepted && m_model.update(booking))
        showRows();
}

void CScheckDlg::pasteCheque()
{
    // A temporary booking-list model prepares the paste and returns early when there is nothing to
    // paste.
    BookingListModel bookings;
    CBuchung booking;
    if (!bookings.preparePaste(booking))
        return;
    // m_cheque is set to 1 before the dialog opens, so the copy is edited and added to this model
    // as a cheque.
    booking.m_cheque = 1;
    CBuchungDlg dialog(booking, this);
    if (dialog.exec() == QDialog::Accepted && m_model.addNew(booking))
        showRows();
}

void CScheckDlg::stepPeriod(bool forward)
{
    // The tab check covers the keyboard steps, which bypass the disabled arrows. The list is read
    // again only when the period actually moved.
    if (m_model.tab() == ChequeListModel::ClearedTab && LedgerSession::currentPeriod().step(forward))
        refill();
}

bool CScheckDlg::csvExportTable(CsvTable& table, CsvExportKind& kind) const
{
    // Built from the model's rows, not the list widget; it always reports success.
    table = chequesCsvTable(m_model);
    kind = CsvExportKind::Cheques;
    return true;
}
