/*
 * Shows the standing orders of the current account in a list, with a header line, an account
 * chooser and the monthly burden bars in the navigation panel. StandingOrderListModel holds the
 * rows. fill() reads them and showRows() copies its cells, ids, symbols, selection and header into
 * the controls, so every change runs model first, then showRows(). Button bar, context menu, keys,
 * double click and Delete key all route through handleCommand(). A command it returns false for is
 * passed to the main window as commandRequested, and print and CSV export always go that way. Each
 * changing command is first checked against ReadOnlyMode.
 */
#include "ui/views/DauerDlg.h"

#include "ledger/BookingListModel.h"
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
#include "ui/controls/ListRowModel.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/DauerEditDlg.h"

#include <QAction>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

namespace {

namespace Command {
// Command ids shared with the main window. The button bar, menus and shortcut actions carry these
// numbers, and any id not handled below is forwarded unchanged.
constexpr int Back = 53262;
constexpr int New = 32841;
constexpr int Edit = 32842;
constexpr int Delete = 32843;
constexpr int Copy = 32815;
constexpr int Paste = 32816;
constexpr int Output = 32820;
constexpr int Print = 32818;
constexpr int Csv = 32823;
constexpr int Manual = 32826;
constexpr int About = 57664;
} // namespace Command

// Renders every symbol of the shared strip at 20 x 20 pixels in strip order, so that a row's image
// number picks its picture by index.
QVector<QPixmap> symbolPictures()
{
    QVector<QPixmap> pictures;
    for (int i = 0; i < SymbolStrip::Count; ++i)
        pictures.append(SymbolStrip::icon(i).pixmap(20, 20));
    return pictures;
}

} // namespace

CDauerDlg::CDauerDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("standingOrderView"));
    // The controls must exist before refill(), because showRows() writes into the list, header and
    // account chooser.
    buildControls();
    refill();
}

CDauerDlg::~CDauerDlg() = default;

void CDauerDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(6);

    m_buttons = new CButtonBar(this);
    m_buttons->setObjectName(QStringLiteral("buttonBar"));
    m_buttons->setText(uiText("Zurück|<b>Neuer Dauerauftrag|Bearbeiten|Löschen|Ausgabe|Handbuch|Info"));
    // Pairs button i with barCommands[i], so this order must follow the segments of the text
    // above; the fifth entry, Output, is the button that gets the menu at index 4.
    const int barCommands[] = {Command::Back,   Command::New,    Command::Edit, Command::Delete,
                               Command::Output, Command::Manual, Command::About};
    for (int i = 0; i < m_buttons->count(); ++i) {
        m_buttons->setCommand(i, barCommands[i]);
        // A book open read-only shows its changing commands disabled.
        if (ReadOnlyMode::blocks(barCommands[i]))
            m_buttons->setDisabled(i, true);
    }
    // The Output button opens this menu instead of running a command of its own. Both entries go
    // straight to the main window, because this view handles neither print nor export.
    m_outputMenu = new QMenu(this);
    m_outputMenu->addAction(CommandIcons::icon(Command::Print), uiText("&Drucken"), this,
                            [this] { emit commandRequested(Command::Print); });
    m_outputMenu->addAction(CommandIcons::icon(Command::Csv), uiText("&CSV-Export"), this,
                            [this] { emit commandRequested(Command::Csv); });
    m_buttons->setMenu(4, m_outputMenu);
    // Commands this view does not take, such as Back, Manual and About, are forwarded to the main
    // window.
    connect(m_buttons, &CButtonBar::commandTriggered, this, [this](int command) {
        if (!handleCommand(command))
            emit commandRequested(command);
    });
    layout->addWidget(m_buttons);

    auto* top = new QHBoxLayout;
    m_header = new CHtmlTextCtrl(this);
    m_header->setObjectName(QStringLiteral("headerLine"));
    m_accounts = new CBitmapCombo(this);
    m_accounts->setObjectName(QStringLiteral("accountCombo"));
    m_accounts->setMinimumContentsLength(18);
    // Item data holds the account id times 256, so data 768 makes account 3 current. The whole
    // list is then read again for that account.
    connect(m_accounts, &QComboBox::activated, this, [this] {
        LedgerSession::setCurrentAccount(m_accounts->currentData().toUInt() / 256);
        refill();
    });
    top->addWidget(m_header, 1);
    top->addWidget(m_accounts);
    layout->addLayout(top);

    m_list = new CNewListCtrl3(this);
    m_list->setObjectName(QStringLiteral("standingOrderList"));
    QVector<ListColumn> columns;
    QVector<int> widths;
    // Column 4 is right-aligned, and column 5 gets sort kind 2 while every other column gets 0;
    // titles and default widths come from the model per column.
    for (int c = 0; c < StandingOrderColumnCount; ++c) {
        columns.append({plainText(StandingOrderListModel::columnTitle(c)), c == 4 ? Qt::AlignRight : Qt::AlignLeft,
                        c == 5 ? 2 : 0});
        widths.append(StandingOrderListModel::defaultWidth(c));
    }
    m_list->setColumns(columns, widths);
    m_list->setImages(symbolPictures());
    // Its cells hold two lines each (kind and interval, category and note, end and count).
    m_list->verticalHeader()->setDefaultSectionSize(2 * QFontMetrics(m_list->font()).height() + 8);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CDauerDlg::showContextMenu);
    // A double click or Delete key goes through handleCommand() like a button, so the read-only
    // check still applies.
    connect(m_list, &CNewListCtrl3::rowActivated, this, [this] { handleCommand(Command::Edit); });
    connect(m_list, &CNewListCtrl3::deletePressed, this, [this] { handleCommand(Command::Delete); });
    layout->addWidget(m_list, 1);

    struct Shortcut
    {
        int command;
        const char* text;
        QKeySequence keys;
        QKeySequence alternative;
    };
    // New has two keys, Insert and Ctrl+N. Copy and Paste use the platform's standard sequences
    // with an empty alternative.
    const Shortcut shortcuts[] = {
        {Command::New, "&Neuer Dauerauftrag", QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_N)},
        {Command::Copy, "&Kopieren", QKeySequence::Copy, {}},
        {Command::Paste, "&Einfügen", QKeySequence::Paste, {}},
    };
    for (const Shortcut& shortcut : shortcuts) {
        auto* action = new QAction(CommandIcons::icon(shortcut.command), uiText(shortcut.text), this);
        action->setData(shortcut.command);
        action->setShortcuts({shortcut.keys, shortcut.alternative});
        // The keys act only while this view or one of its children has focus, so other views can
        // bind the same sequences.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const int command = shortcut.command;
        connect(action, &QAction::triggered, this, [this, command] { handleCommand(command); });
        addAction(action);
    }
}

// Rebuilt from scratch on each showRows(), so the chooser follows renamed, added or removed
// accounts.
void CDauerDlg::fillAccountChooser()
{
    m_accounts->clear();
    const uint32_t current = LedgerSession::currentAccount();
    for (const BookingListModel::ChooserItem& item : BookingListModel::accountChooserItems()) {
        // For example, data 768 gives account id 3, while data 255 gives id 0, which has no
        // account record and so shows no symbol (-1).
        const uint32_t id = item.data / 256;
        const int symbol = id == 0 ? -1 : GetMasterData().accounts.find(id).symbol;
        m_accounts->addEntry(fromAnsi(item.text), SymbolStrip::icon(symbol), item.data);
        // The entry with data 255 is selected when no account is current (0); any other entry is
        // selected when its id equals the current account.
        if ((item.data == 255 && current == 0) || (item.data != 255 && id == current))
            m_accounts->setCurrentIndex(m_accounts->count() - 1);
    }
}

// Copies the model's rows into the list and then updates everything else that depends on the
// model. Every command that changes the model calls this afterwards, and nothing re-reads the book
// here.
void CDauerDlg::showRows()
{
    QVector<ListRow> rows;
    rows.reserve(m_model.rowCount());
    for (const StandingOrderRow& r : m_model.rows()) {
        ListRow row;
        for (const std::string& cell : r.cells)
            row.cells.append(fromAnsi(cell));
        // The row key carries the standing order's id, and the image is an index into
        // symbolPictures().
        row.key = r.id;
        row.image = r.symbol;
        rows.append(std::move(row));
    }
    m_list->rowModel()->setRows(std::move(rows));
    // A negative selected row means the model chose none, and the list keeps whatever selection it
    // has after setRows.
    if (m_model.selectedRow() >= 0)
        m_list->selectOnly(m_model.selectedRow());
    m_header->setMarkup(m_model.headerText());
    fillAccountChooser();
    // The panel may be absent; the burdens are narrowed to int32_t for the bars.
    if (CEAStatCtrl* panel = GetNavigationPanel()) {
        panel->setBars(plainText(StandingOrderListModel::chartTitle()),
                       plainText(StandingOrderListModel::chartSubtitle()), static_cast<int32_t>(m_model.incomeBurden()),
                       static_cast<int32_t>(m_model.expenseBurden()));
    }
}

// Reads the book again through the model, unlike showRows(), which only redisplays what the model
// holds.
void CDauerDlg::refill(uint32_t selectId)
{
    m_model.fill(selectId);
    showRows();
}

std::vector<int> CDauerDlg::selectedRows() const
{
    const QVector<int> rows = m_list->selectedRowNumbers();
    // Row numbers are passed on in the order the list returns them.
    return std::vector<int>(rows.begin(), rows.end());
}

void CDauerDlg::showContextMenu(const QPoint& pos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("standingOrderContextMenu"));
    struct Entry
    {
        int command;
        const char* text;
    };
    const Entry entries[] = {{Command::New, "&Neuer Dauerauftrag"},
                             {Command::Edit, "&Dauerauftrag bearbeiten"},
                             {Command::Delete, "D&aueraufträge löschen"},
                             {0, nullptr},
                             {Command::Copy, "&Kopieren"},
                             {Command::Paste, "&Einfügen"},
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

bool CDauerDlg::handleCommand(int command)
{
    // Double clicks, keys and menus reach here too; a read-only book takes no change.
    if (ReadOnlyMode::blocks(command))
        return true;
    // Only the five commands below are handled here. Returning true for a blocked command above
    // keeps callers from forwarding it to the main window.
    switch (command) {
    case Command::New:
        newOrder();
        return true;
    case Command::Edit:
        editOrder();
        return true;
    case Command::Delete:
        deleteOrders();
        return true;
    case Command::Copy:
        m_model.copyRow(selectedRows());
        return true;
    case Command::Paste:
        pasteOrder();
        return true;
    default:
        return false;
    }
}

bool CDauerDlg::isCommandEnabled(int command) const
{
    if (ReadOnlyMode::blocks(command))
        return false;
    // Counts selected rows once. Edit needs exactly one row, while Delete and Copy need at least
    // one.
    const int selected = static_cast<int>(m_list->selectedRowNumbers().size());
    switch (command) {
    case Command::Edit:
        return selected == 1;
    case Command::Delete:
    case Command::Copy:
        return selected >= 1;
    case Command::Paste:
        return StandingOrderListModel::canPaste();
    // Every other command, including Print and CSV, is offered whenever ReadOnlyMode does not
    // block it.
    default:
        return true;
    }
}

bool CDauerDlg::editInDialog(CBuchung& order)
{
    // The dialog works on the caller's order in place; the model stores it only after OK.
    CDauerEditDlg dialog(order, this);
    return dialog.exec() == QDialog::Accepted;
}

void CDauerDlg::newOrder()
{
    CBuchung order;
    // The list regains focus even when the dialog is cancelled or addNew fails, so keys keep
    // working.
    m_model.prepareNew(order);
    if (editInDialog(order) && m_model.addNew(order))
        showRows();
    m_list->setFocus();
}

void CDauerDlg::editOrder()
{
    const std::vector<int> rows = selectedRows();
    if (rows.size() != 1)
        return;
    CBuchung order;
    // The order is read again from the store by the row's id instead of being rebuilt from the
    // list cells; if reading fails, nothing opens.
    if (!order.Read(m_model.row(rows.front()).id))
        return;
    if (editInDialog(order) && m_model.update(order))
        showRows();
}

void CDauerDlg::deleteOrders()
{
    const std::vector<int> rows = selectedRows();
    if (!rows.empty() && m_model.deleteRows(rows)) {
        showRows();
        // Selects the row that moved into the first deleted position. With 5 rows and rows 2 and 3
        // deleted, 3 remain and min(2, 2) selects row 2. If every row was deleted, rowCount is 0,
        // next is -1, and nothing is selected.
        const int next = std::min(rows.front(), m_model.rowCount() - 1);
        if (next >= 0)
            m_list->selectOnly(next);
    }
}

void CDauerDlg::pasteOrder()
{
    CBuchung order;
    // Each step short-circuits: no paste source, a cancelled dialog or a failed add leaves the
    // list unchanged.
    if (m_model.preparePaste(order) && editInDialog(order) && m_model.addNew(order))
        showRows();
}

bool CDauerDlg::csvExportTable(CsvTable& table, CsvExportKind& kind) const
{
    // Builds the table from the model's rows, not from the list widget, and always reports
    // success.
    table = standingOrdersCsvTable(m_model);
    kind = CsvExportKind::StandingOrders;
    return true;
}
