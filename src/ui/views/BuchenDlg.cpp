/*
 * Runs the booking view: a widget over a BookingListModel that shows an account or a search result
 * in a CNewListCtrl3 through BookingTableModel. It has a header link, period arrows, an account
 * chooser, a text filter and a status line for the selection. Changing account, filter, period,
 * columns or search calls refill(), which refills the core and then every control. Booking edits
 * call afterChange(), which refreshes from the core's rows without calling fill(). Commands from
 * the button bar, menus, shortcuts and list signals go through handleCommand; what it declines
 * goes to the owner via commandRequested.
 */
#include "ui/views/BuchenDlg.h"

#include "ui/controls/BitmapCombo.h"
#include "ui/views/BookingTableModel.h"
#include "ui/dialogs/BuchungDlg.h"
#include "ui/controls/ButtonBar.h"
#include "ui/CommandIcons.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/dialogs/MultiEditDlg.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/dialogs/OptionSpaltenDlg.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/ReadOnlyMode.h"
#include "ui/UiText.h"
#include "ui/dialogs/UniZeitraumDlg.h"
#include "ledger/BookingSearch.h"
#include "ledger/CsvTables.h"
#include "store/Buchung.h"
#include "store/MasterData.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace Command {
constexpr int Back = 53262;
constexpr int New = 32804;
constexpr int Edit = 32810;
constexpr int Delete = 32812;
constexpr int Copy = 32815;
constexpr int Paste = 32816;
constexpr int Period = 32796;
constexpr int Columns = 32794;
constexpr int Output = 32820;
constexpr int Print = 32818;
constexpr int Csv = 32823;
constexpr int Search = 32830;
constexpr int Manual = 32826;
constexpr int About = 57664;
} // namespace Command

// Function-local statics hold both hooks for the whole process and are shared by every booking
// view; an empty std::function counts as not set.
CBuchenDlg::StandingOrderEditor& standingOrderEditor()
{
    static CBuchenDlg::StandingOrderEditor editor;
    return editor;
}

CBuchenDlg::CommandAvailability& outsideCommandAvailability()
{
    static CBuchenDlg::CommandAvailability available;
    return available;
}

// Print, CSV export and search are run by the main window; the others by the view.
bool isOutsideCommand(int command)
{
    return command == Command::Print || command == Command::Csv || command == Command::Search;
}

bool outsideCommandAvailable(int command)
{
    // An unset hook makes every outside command unavailable.
    return outsideCommandAvailability() && outsideCommandAvailability()(command);
}

QString notYetAvailableText()
{
    return uiText("Diese Funktion ist in dieser Version noch nicht verfügbar.");
}

QColor rgbColour(uint32_t rgb)
{
    // Splits a 0xRRGGBB value into its three bytes with full opacity; e.g. 0x336699 gives red
    // 0x33, green 0x66, blue 0x99.
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

void CBuchenDlg::setStandingOrderEditor(StandingOrderEditor editor)
{
    standingOrderEditor() = std::move(editor);
}

void CBuchenDlg::setOutsideCommandAvailability(CommandAvailability available)
{
    outsideCommandAvailability() = std::move(available);
}

CBuchenDlg::CBuchenDlg(QWidget* parent, std::shared_ptr<BookingSearch> search) : QWidget(parent)
{
    setObjectName(QStringLiteral("bookingView"));
    // The search is set before the first refill, so a view created for a search opens in search
    // mode.
    m_model.setSearch(std::move(search));
    buildControls();
    refill();
}

bool CBuchenDlg::csvExportTable(CsvTable& table, CsvExportKind& kind) const
{
    table = bookingsCsvTable(m_model);
    kind = CsvExportKind::Bookings;
    return true;
}

CBuchenDlg::~CBuchenDlg()
{
    // The visible columns' widths go back into the layout; hidden ones keep theirs.
    const QVector<int> widths = m_list->relativeWidths();
    BookingColumns& columns = m_model.columns();
    // At most BookingColumnCount widths are read, so the balance column's width never reaches the
    // stored layout.
    for (int i = 0; i < BookingColumnCount && i < widths.size(); ++i) {
        if (columns.visible[static_cast<size_t>(i)]) {
            columns.width[static_cast<size_t>(i)] = widths[i];
        }
    }
    columns.saveWidths();
}

void CBuchenDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(6);

    m_buttons = new CButtonBar(this);
    m_buttons->setObjectName(QStringLiteral("buttonBar"));
    // The nine texts match barCommands by index; positions 4 (search) and 6 (output) are disabled
    // below by index.
    m_buttons->setText(uiText("Zurück|<b>Neue Buchung|Bearbeiten|Löschen|Suchen|Spalten|Ausgabe|Handbuch|Info"));
    const int barCommands[] = {Command::Back,    Command::New,    Command::Edit,   Command::Delete, Command::Search,
                               Command::Columns, Command::Output, Command::Manual, Command::About};
    for (int i = 0; i < m_buttons->count(); ++i) {
        m_buttons->setCommand(i, barCommands[i]);
        // A book open read-only shows its changing commands disabled.
        if (ReadOnlyMode::blocks(barCommands[i])) {
            m_buttons->setDisabled(i, true);
        }
    }
    m_outputMenu = new QMenu(this);
    m_outputMenu->setToolTipsVisible(true);
    QAction* print = m_outputMenu->addAction(CommandIcons::icon(Command::Print), uiText("&Drucken"), this,
                                             [this] { emit commandRequested(Command::Print); });
    QAction* csv = m_outputMenu->addAction(CommandIcons::icon(Command::Csv), uiText("&CSV-Export"), this,
                                           [this] { emit commandRequested(Command::Csv); });
    // Print and CSV export are enabled only when the outside hook allows them, and a disabled
    // entry explains this in its tooltip.
    for (QAction* output : {print, csv}) {
        const bool available = outsideCommandAvailable(output == print ? Command::Print : Command::Csv);
        output->setEnabled(available);
        output->setToolTip(available ? QString() : notYetAvailableText());
    }
    m_buttons->setMenu(6, m_outputMenu);
    // A menu of nothing but disabled entries is not worth opening.
    if (!print->isEnabled() && !csv->isEnabled()) {
        m_buttons->setDisabled(6, true);
        m_buttons->setToolTip(6, notYetAvailableText());
    }
    if (!outsideCommandAvailable(Command::Search)) {
        m_buttons->setDisabled(4, true);
        m_buttons->setToolTip(4, notYetAvailableText());
    }
    connect(m_buttons, &CButtonBar::commandTriggered, this, [this](int command) {
        if (!handleCommand(command)) {
            emit commandRequested(command);
        }
    });
    layout->addWidget(m_buttons);

    auto* top = new QHBoxLayout;
    m_header = new CHtmlTextCtrl(this);
    m_header->setObjectName(QStringLiteral("headerLine"));
    connect(m_header, &CHtmlTextCtrl::linkActivated, this, [this] {
        // In search mode the header link reopens the search; otherwise it opens the period
        // chooser.
        if (m_model.inSearchMode()) {
            emit commandRequested(Command::Search);
        } else {
            choosePeriod();
        }
    });
    // The upper arrow goes forward in time, as every spin box counts up with it.
    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("periodForwardButton"));
    m_forward->setArrowType(Qt::UpArrow);
    m_forward->setToolTip(uiText("Zeitraum vor (Strg+Bild ab)"));
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("periodBackButton"));
    m_back->setArrowType(Qt::DownArrow);
    m_back->setToolTip(uiText("Zeitraum zurück (Strg+Bild auf)"));
    for (QToolButton* button : {m_back, m_forward}) {
        button->setFixedSize(18, 12);
        button->setFocusPolicy(Qt::NoFocus);
    }
    auto* spinner = new QVBoxLayout;
    spinner->setSpacing(0);
    spinner->addWidget(m_forward);
    spinner->addWidget(m_back);
    connect(m_back, &QToolButton::clicked, this, [this] { stepPeriod(false); });
    connect(m_forward, &QToolButton::clicked, this, [this] { stepPeriod(true); });
    m_accounts = new CBitmapCombo(this);
    m_accounts->setObjectName(QStringLiteral("accountCombo"));
    m_accounts->setMinimumContentsLength(18);
    connect(m_accounts, &QComboBox::activated, this, [this] {
        // Choosing an account ends any search, so the list returns to the account and period view.
        m_model.setSearch(nullptr);
        m_model.setAccount(m_accounts->currentData().toUInt() / 256);
        refill();
    });
    top->addWidget(m_header, 1);
    top->addLayout(spinner);
    top->addSpacing(8);
    top->addWidget(m_accounts);
    layout->addLayout(top);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("filterEdit"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setPlaceholderText(plainText(idText(99702)));
    m_filter->setAccessibleName(plainText(idText(99702)));
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Every change of the text, including clearing it, filters again through the core and
        // refills.
        m_model.setTextFilter(toAnsi(text));
        refill();
    });
    layout->addWidget(m_filter);

    m_table = new BookingTableModel(m_model, this);
    m_list = new CNewListCtrl3(this);
    m_list->setObjectName(QStringLiteral("bookingList"));
    m_list->setListModel(m_table);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CBuchenDlg::showContextMenu);
    // Activating a row edits it and the Delete key deletes, both through handleCommand, so
    // read-only blocking applies.
    connect(m_list, &CNewListCtrl3::rowActivated, this, [this] { handleCommand(Command::Edit); });
    connect(m_list, &CNewListCtrl3::deletePressed, this, [this] { handleCommand(Command::Delete); });
    connect(m_list, &CNewListCtrl3::selectionCountChanged, this, [this](int count) {
        // Only a change that crosses two rows, or a change among two or more, moves the sum.
        if (count >= 2 || m_lastSelectionCount >= 2) {
            updateStatus();
        }
        m_lastSelectionCount = count;
    });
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

    struct Shortcut
    {
        int command;
        const char* text;
        QKeySequence keys;
    };
    const Shortcut shortcuts[] = {
        {Command::New, "&Neue Buchung", QKeySequence(Qt::Key_Insert)},
        {Command::Copy, "&Kopieren", QKeySequence::Copy},
        {Command::Paste, "&Einfügen", QKeySequence::Paste},
        // Its key (Ctrl+F) belongs to the main window's command, which every view offers.
        {Command::Search, "&Suchen", QKeySequence()},
    };
    for (const Shortcut& shortcut : shortcuts) {
        auto* action = new QAction(CommandIcons::icon(shortcut.command), uiText(shortcut.text), this);
        action->setData(shortcut.command);
        // New also answers Ctrl+N; the other entries get an empty second key.
        action->setShortcuts({shortcut.keys, shortcut.command == Command::New ? QKeySequence(Qt::CTRL | Qt::Key_N)
                                                                               : QKeySequence()});
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Outside commands the hook does not allow stay disabled with an explanation, and
        // read-only blocking disables any changing command.
        if (isOutsideCommand(shortcut.command) && !outsideCommandAvailable(shortcut.command)) {
            action->setEnabled(false);
            action->setToolTip(notYetAvailableText());
        }
        if (ReadOnlyMode::blocks(shortcut.command)) {
            action->setEnabled(false);
        }
        const int command = shortcut.command;
        connect(action, &QAction::triggered, this, [this, command] {
            if (!handleCommand(command)) {
                emit commandRequested(command);
            }
        });
        addAction(action);
    }
    auto addStep = [this](QKeySequence keys, bool forward) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, forward] { stepPeriod(forward); });
        // Not a toolbar button: kept off the actions() list the main window reads.
        m_list->addAction(action);
    };
    // Ctrl+PageUp steps back and Ctrl+PageDown forward, as the arrow tooltips say.
    addStep(QKeySequence(Qt::CTRL | Qt::Key_PageUp), false);
    addStep(QKeySequence(Qt::CTRL | Qt::Key_PageDown), true);
}

void CBuchenDlg::fillAccountChooser()
{
    m_accounts->clear();
    for (const BookingListModel::ChooserItem& item : BookingListModel::accountChooserItems()) {
        const uint32_t id = item.data / 256;
        const int symbol = id == 0 ? -1 : GetMasterData().accounts.find(id).symbol;
        m_accounts->addEntry(fromAnsi(item.text), SymbolStrip::icon(symbol), item.data);
    }
    // The first entry that matches becomes current: its data divided by 256 equals the model's
    // account, or the model's account is 0 and its data is 255.
    for (int i = 0; i < m_accounts->count(); ++i) {
        if (m_accounts->itemData(i).toUInt() / 256 == m_model.account() ||
            (m_model.account() == 0 && m_accounts->itemData(i).toUInt() == 255)) {
            m_accounts->setCurrentIndex(i);
            break;
        }
    }
}

void CBuchenDlg::applyColumns()
{
    const BookingColumns& columns = m_model.columns();
    QVector<int> widths;
    QVector<QColor> colours;
    for (int i = 0; i < BookingColumnCount; ++i) {
        const auto c = static_cast<size_t>(i);
        widths.append(columns.width[c]);
        colours.append(rgbColour(BookingColumns::colorRgb(columns.color[c])));
        // Hidden columns still get their width and background, so the vectors stay index-aligned
        // with the table model's columns.
        m_list->setColumnHidden(i, !columns.visible[c]);
    }
    // The running balance, when one account is shown, stands right of the seven columns.
    widths.append(16);
    colours.append(rgbColour(BookingColumns::colorRgb(0)));
    m_list->setColumnHidden(BookingColumnCount, !m_model.showsBalance());
    m_list->rowDelegate()->setColumnBackgrounds(colours);
    m_list->setRelativeWidths(widths);
}

void CBuchenDlg::setSearch(std::shared_ptr<BookingSearch> search)
{
    m_model.setSearch(std::move(search));
    refill();
}

void CBuchenDlg::refill(uint32_t selectId)
{
    m_model.fill();
    m_table->reload();
    applyColumns();
    fillAccountChooser();
    // A given booking id wins over the model's remembered selection. With neither, the last row
    // becomes current.
    const int row = selectId ? m_model.rowOf(selectId) : m_model.selectedRow();
    if (row >= 0) {
        m_list->selectOnly(row);
    } else if (m_model.rowCount() > 0) {
        // The newest bookings are where a user looks first.
        m_list->scrollToBottom();
        // NoUpdate moves the current index to the last row without changing the selection.
        m_list->selectionModel()->setCurrentIndex(m_table->index(m_model.rowCount() - 1, 0),
                                                  QItemSelectionModel::NoUpdate);
    }
    updateHeader();
    updateStatus();
    updateChart();
}

void CBuchenDlg::afterChange()
{
    // The core's rows are already changed by the caller, so only the views, chooser, header,
    // status and chart are refreshed.
    m_table->reload();
    fillAccountChooser();
    if (m_model.selectedRow() >= 0) {
        m_list->selectOnly(m_model.selectedRow());
    }
    updateHeader();
    updateStatus();
    updateChart();
}

void CBuchenDlg::updateHeader()
{
    m_header->setMarkup(m_model.headerText());
    const bool search = m_model.inSearchMode();
    // Search mode hides the account chooser and disables both arrows, since its rows are not tied
    // to one account and period.
    m_accounts->setVisible(!search);
    m_back->setEnabled(!search);
    m_forward->setEnabled(!search);
}

std::vector<int> CBuchenDlg::selectedRows() const
{
    const QVector<int> rows = m_list->selectedRowNumbers();
    return std::vector<int>(rows.begin(), rows.end());
}

void CBuchenDlg::updateStatus()
{
    const std::vector<int> rows = selectedRows();
    // The status label and value are computed by the core from the selected row numbers; the value
    // keeps its markup as rich text.
    m_statusLabel->setText(plainText(m_model.statusLabel(rows)));
    m_statusValue->setText(markupToHtml(m_model.statusValueText(rows)));
}

void CBuchenDlg::updateChart()
{
    // The chart shows the core's income and expense totals when a navigation panel exists.
    if (CEAStatCtrl* panel = GetNavigationPanel()) {
        panel->setBars(plainText(m_model.chartTitle()), plainText(m_model.chartSubtitle()),
                       m_model.incomeTotal(), m_model.expenseTotal());
    }
}

void CBuchenDlg::showContextMenu(const QPoint& pos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("bookingContextMenu"));
    menu.setToolTipsVisible(true);
    struct Entry
    {
        int command;
        const char* text;
    };
    const Entry entries[] = {{Command::New, "&Neue Buchung"},     {Command::Edit, "&Buchung bearbeiten"},
                             {Command::Delete, "&Buchungen löschen"}, {0, nullptr},
                             {Command::Copy, "&Kopieren"},         {Command::Paste, "&Einfügen"},
                             {0, nullptr},                         {Command::Period, "Zeitraum &wählen"},
                             {Command::Columns, "Sp&alten einstellen"}, {0, nullptr},
                             {Command::Print, "&Drucken"},         {Command::Csv, "&CSV-Export"}};
    // Entries with no text become separators. Each entry's enabled state is asked from
    // isCommandEnabled when the menu opens, so it follows the current selection and clipboard.
    for (const Entry& entry : entries) {
        if (!entry.text) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(CommandIcons::icon(entry.command), uiText(entry.text));
        action->setData(entry.command);
        action->setEnabled(isCommandEnabled(entry.command));
        if (isOutsideCommand(entry.command) && !action->isEnabled()) {
            action->setToolTip(notYetAvailableText());
        }
        const int command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] {
            if (!handleCommand(command)) {
                emit commandRequested(command);
            }
        });
    }
    menu.exec(m_list->viewport()->mapToGlobal(pos));
}

bool CBuchenDlg::handleCommand(int command)
{
    // Double clicks, Return and Delete reach here too; a read-only book takes none of them.
    if (ReadOnlyMode::blocks(command)) {
        // A blocked command counts as handled, so it is swallowed and not passed on to the owner
        // either.
        return true;
    }
    switch (command) {
    case Command::New:
        newBookings();
        return true;
    case Command::Edit:
        editBookings();
        return true;
    case Command::Delete:
        deleteBookings();
        return true;
    case Command::Copy:
        copyBooking();
        return true;
    case Command::Paste:
        pasteBooking();
        return true;
    case Command::Period:
        choosePeriod();
        return true;
    case Command::Columns:
        chooseColumns();
        return true;
    default:
        return false;
    }
}

bool CBuchenDlg::isCommandEnabled(int command) const
{
    if (ReadOnlyMode::blocks(command)) {
        return false;
    }
    // Edit, delete and copy need at least one selected row; paste depends on the core's clipboard
    // check.
    const bool hasSelection = !m_list->selectedRowNumbers().isEmpty();
    switch (command) {
    case Command::Edit:
    case Command::Delete:
    case Command::Copy:
        return hasSelection;
    case Command::Paste:
        return BookingListModel::canPaste();
    case Command::Period:
        return !m_model.inSearchMode();
    case Command::Print:
    case Command::Csv:
    case Command::Search:
        return outsideCommandAvailable(command);
    default:
        return true;
    }
}

void CBuchenDlg::newBookings()
{
    CBuchung booking;
    m_model.prepareNewBooking(booking);
    // Each OK books and opens the next one; Cancel ends the series.
    while (true) {
        CBuchungDlg dialog(booking, this);
        if (dialog.exec() != QDialog::Accepted) {
            break;
        }
        if (!m_model.addNewBooking(booking)) {
            break;
        }
        afterChange();
        CBuchung next;
        m_model.prepareNewBooking(next);
        booking = next;
    }
    // The defaults are stored once, after the series ends, however it ended.
    m_model.storeNewBookingDefaults();
    m_list->setFocus();
}

void CBuchenDlg::editBookings()
{
    std::vector<int> rows = selectedRows();
    std::vector<uint32_t> ids;
    // Only booking and planned rows are collected, each id once, in selection order; rows of other
    // kinds are skipped.
    for (int row : rows) {
        const BookingRow& r = m_model.row(row);
        if (r.kind == BookingRowKind::Booking || r.kind == BookingRowKind::Planned) {
            if (std::find(ids.begin(), ids.end(), r.id) == ids.end()) {
                ids.push_back(r.id);
            }
        }
    }
    if (ids.empty()) {
        return;
    }
    // Two or more selected rows open the multi-edit dialog even if they share one id, and the list
    // refills at the first id only when something changed.
    if (rows.size() >= 2) {
        CMultiEditDlg dialog(ids, this);
        if (dialog.exec() == QDialog::Accepted && dialog.changed()) {
            refill(ids.front());
        }
        return;
    }
    CBuchung before;
    // The stored booking is read afresh; if the read fails nothing is edited.
    if (!before.Read(ids.front())) {
        return;
    }
    CBuchung after = before;
    // Standing orders go to the editor hook; when none is set, or it declines, nothing changes.
    if (before.m_standingOrder) {
        if (!standingOrderEditor() || !standingOrderEditor()(after, this)) {
            return;
        }
    } else {
        CBuchungDlg dialog(after, this);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
    }
    // The core receives the stored state and the edited copy, and the view refreshes only when it
    // reports success.
    if (m_model.updateBooking(before, after)) {
        afterChange();
    }
}

void CBuchenDlg::deleteBookings()
{
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) {
        return;
    }
    if (m_model.deleteRows(rows)) {
        m_table->reload();
        // The row at the first selected position becomes selected, or the new last row if the list
        // got shorter; e.g. deleting rows 5 and 6 of 7 leaves 5 rows and selects row 4.
        const int next = std::min(rows.front(), m_model.rowCount() - 1);
        if (next >= 0) {
            m_list->selectOnly(next);
        }
        // The remembered count is reset from the new selection, so the next selection change is
        // compared with it.
        m_lastSelectionCount = static_cast<int>(m_list->selectedRowNumbers().size());
        updateStatus();
        updateChart();
    }
}

void CBuchenDlg::copyBooking()
{
    const std::string text = m_model.copyRows(selectedRows());
    // An empty copy leaves the clipboard as it was.
    if (!text.empty()) {
        QApplication::clipboard()->setText(fromAnsi(text));
    }
}

void CBuchenDlg::pasteBooking()
{
    CBuchung booking;
    // When the core has nothing to paste, no dialog opens.
    if (!m_model.preparePaste(booking)) {
        return;
    }
    CBuchungDlg dialog(booking, this);
    if (dialog.exec() == QDialog::Accepted && m_model.addNewBooking(booking)) {
        afterChange();
    }
}

void CBuchenDlg::choosePeriod()
{
    // In search mode there is no period to choose, so the command is ignored.
    if (m_model.inSearchMode()) {
        return;
    }
    if (ChoosePeriod(m_model.period(), this)) {
        refill();
    }
}

void CBuchenDlg::chooseColumns()
{
    COptionSpaltenDlg dialog(m_model.columns(), this);
    if (dialog.exec() == QDialog::Accepted) {
        refill();
    }
}

void CBuchenDlg::stepPeriod(bool forward)
{
    if (m_model.inSearchMode()) {
        return;
    }
    // refill runs only when the core reports that the period moved.
    if (m_model.stepPeriod(forward)) {
        refill();
    }
}
