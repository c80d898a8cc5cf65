/*
 * Shows the budget of the current period per category: a button bar, a header line whose link
 * opens the period dialog, an up/down spinner that steps the period, a single-selection list of
 * BudgetModel rows, three status labels and the navigation panel's bar chart. BudgetModel supplies
 * every row and text. refill() rereads through m_model.fill, then showRows() turns the model rows
 * into list rows, and updateTexts() refreshes the header, totals, check mark and chart. Buttons,
 * keys, double clicks and the context menu all pass commands to handleCommand(), and whatever it
 * declines goes to the main window as commandRequested. Changes that leave the bookings untouched
 * call rebuildRows instead of a full fill.
 */
#include "ui/views/BudgetDlg.h"

#include "ledger/CsvTables.h"
#include "ledger/LedgerSession.h"
#include "store/Gruppen.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"
#include "ui/CommandIcons.h"
#include "ui/ReadOnlyMode.h"
#include "ui/UiText.h"
#include "ui/controls/ButtonBar.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/NewListCtrl3.h"
#include "ui/dialogs/BudgetEditDlg.h"
#include "ui/dialogs/GruppeEditDlg.h"
#include "ui/dialogs/GruppeWaehlenDlg.h"
#include "ui/dialogs/OptionBudgetDlg.h"
#include "ui/dialogs/StammdatenListDlg.h"
#include "ui/dialogs/UniZeitraumDlg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace Command {
// Command numbers shared with the main window. Only those listed in handleCommand() are run here;
// any other (Back, Output, Print, Csv, Manual, About, ShowSearch) is only passed on through
// commandRequested.
constexpr int Back = 53262;
constexpr int NewCategory = 32845;
constexpr int EditCategory = 32857;
constexpr int DeleteCategory = 32859;
constexpr int Budget = 32847;
constexpr int Bookings = 32849;
constexpr int OnlyWithBudget = 32853;
constexpr int Options = 32937;
constexpr int Period = 32796;
constexpr int Output = 32820;
constexpr int Print = 32818;
constexpr int Csv = 32823;
constexpr int Manual = 32826;
constexpr int About = 57664;
constexpr int ShowSearch = 32851;
} // namespace Command

// A function-local static, created on first use and empty until setOutsideCommandAvailability
// stores a callback.
CBudgetDlg::CommandAvailability& outsideCommandAvailability()
{
    static CBudgetDlg::CommandAvailability available;
    return available;
}

// An unset callback counts as unavailable, so Print and Csv stay disabled until the main window
// answers.
bool outsideCommandAvailable(int command)
{
    return outsideCommandAvailability() && outsideCommandAvailability()(command);
}

QString notYetAvailableText()
{
    return uiText("Diese Funktion ist in dieser Version noch nicht verfügbar.");
}

} // namespace

// The output menu reads the callback once in buildControls, so only views built after this call
// see a new answer there; the context menu asks again each time it opens.
void CBudgetDlg::setOutsideCommandAvailability(CommandAvailability available)
{
    outsideCommandAvailability() = std::move(available);
}

// buildControls must run before refill, because showRows and updateTexts write into m_list,
// m_header, m_status and m_buttons.
CBudgetDlg::CBudgetDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("budgetView"));
    buildControls();
    refill();
}

// Writes the list's relative widths over the stored ones column by column. If the list reports
// fewer widths than ColumnCount, the remaining columns keep their stored width; for example, 3
// widths for 4 columns leave the fourth unchanged.
CBudgetDlg::~CBudgetDlg()
{
    const QVector<int> widths = m_list->relativeWidths();
    std::array<int, BudgetModel::ColumnCount> stored = BudgetModel::columnWidths();
    for (int i = 0; i < BudgetModel::ColumnCount && i < widths.size(); ++i) {
        stored[static_cast<size_t>(i)] = widths[i];
    }
    BudgetModel::saveColumnWidths(stored);
}

void CBudgetDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(6);

    m_buttons = new CButtonBar(this);
    m_buttons->setObjectName(QStringLiteral("buttonBar"));
    m_buttons->setText(
        uiText("Zurück|Neue Rubrik|Bearbeiten|Löschen|<b>Budget festlegen|Ausgaben anzeigen|Ausgabe|Handbuch|Info"));
    // Button i gets barCommands[i] for i up to the bar's count(), so the captions above and these
    // nine entries must stay equal in number and order. Indices 4 (Budget) and 6 (Output) are
    // addressed by number further down.
    const int barCommands[] = {Command::Back,           Command::NewCategory, Command::EditCategory,
                               Command::DeleteCategory, Command::Budget,      Command::Bookings,
                               Command::Output,         Command::Manual,      Command::About};
    for (int i = 0; i < m_buttons->count(); ++i) {
        m_buttons->setCommand(i, barCommands[i]);
        // A book open read-only shows its changing commands disabled.
        if (ReadOnlyMode::blocks(barCommands[i]))
            m_buttons->setDisabled(i, true);
    }
    // The Output button's menu emits Print and Csv straight to the main window; they never pass
    // through handleCommand.
    auto* output = new QMenu(this);
    output->setToolTipsVisible(true);
    QAction* print = output->addAction(CommandIcons::icon(Command::Print), uiText("&Drucken"), this,
                                       [this] { emit commandRequested(Command::Print); });
    QAction* csv = output->addAction(CommandIcons::icon(Command::Csv), uiText("&CSV-Export"), this,
                                     [this] { emit commandRequested(Command::Csv); });
    print->setEnabled(outsideCommandAvailable(Command::Print));
    csv->setEnabled(outsideCommandAvailable(Command::Csv));
    m_buttons->setMenu(6, output);
    // With neither output available, the whole button is disabled and its tooltip gives the
    // reason.
    if (!print->isEnabled() && !csv->isEnabled()) {
        m_buttons->setDisabled(6, true);
        m_buttons->setToolTip(6, notYetAvailableText());
    }
    // Commands this view declines, such as Back or Manual, go up as commandRequested.
    connect(m_buttons, &CButtonBar::commandTriggered, this, [this](int command) {
        if (!handleCommand(command)) {
            emit commandRequested(command);
        }
    });
    layout->addWidget(m_buttons);

    auto* top = new QHBoxLayout;
    m_header = new CHtmlTextCtrl(this);
    m_header->setObjectName(QStringLiteral("headerLine"));
    // Any link in the header opens the period dialog, whatever its target.
    connect(m_header, &CHtmlTextCtrl::linkActivated, this, [this] { choosePeriod(); });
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
    // The two small arrows stack into a spinner and take no focus, so clicking them leaves
    // keyboard focus where it was.
    for (QToolButton* button : {m_back, m_forward}) {
        button->setFixedSize(18, 12);
        button->setFocusPolicy(Qt::NoFocus);
        spinner->addWidget(button);
    }
    connect(m_back, &QToolButton::clicked, this, [this] { stepPeriod(false); });
    connect(m_forward, &QToolButton::clicked, this, [this] { stepPeriod(true); });
    top->addWidget(m_header, 1);
    top->addLayout(spinner);
    layout->addLayout(top);

    m_list = new CNewListCtrl3(this);
    m_list->setObjectName(QStringLiteral("budgetList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setImages(smallSymbolImages());
    // Sorting would tear the groups and their sum rows apart.
    m_list->horizontalHeader()->setSectionsClickable(false);
    // Column 0 is left-aligned and every figure column right-aligned; titles and saved widths come
    // from BudgetModel.
    QVector<ListColumn> columns;
    const auto titles = BudgetModel::columnTitles();
    for (int i = 0; i < BudgetModel::ColumnCount; ++i) {
        columns.append(
            ListColumn{fromAnsi(titles[static_cast<size_t>(i)]), i == 0 ? Qt::AlignLeft : Qt::AlignRight, 0});
    }
    const auto widths = BudgetModel::columnWidths();
    m_list->setColumns(columns, QVector<int>(widths.begin(), widths.end()));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CBudgetDlg::showContextMenu);
    // Activating a row runs Bookings or Budget, as the stored GetBudgetDblclk setting chooses.
    connect(m_list, &CNewListCtrl3::rowActivated, this,
            [this] { handleCommand(CStammdaten().GetBudgetDblclk() ? Command::Bookings : Command::Budget); });
    connect(m_list, &CNewListCtrl3::deletePressed, this, [this] { handleCommand(Command::DeleteCategory); });
    // Keeps the Budget button (index 4) in step with the selection: disabled in a read-only book
    // or when the model says the row's budget can't be edited.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_buttons->setDisabled(4, ReadOnlyMode::blocks(Command::Budget) || !m_model.canEditBudget(currentRow()));
    });
    layout->addWidget(m_list, 1);

    auto* status = new QHBoxLayout;
    status->addStretch(1);
    // The loop runs over m_status.size() and indexes names, so m_status may not hold more than
    // these three entries. updateTexts pairs label i with column title i+1.
    const char* names[] = {"plannedTotalLabel", "spentTotalLabel", "remainderLabel"};
    for (size_t i = 0; i < m_status.size(); ++i) {
        m_status[i] = new QLabel(this);
        m_status[i]->setObjectName(QString::fromLatin1(names[i]));
        m_status[i]->setTextFormat(Qt::RichText);
        status->addSpacing(16);
        status->addWidget(m_status[i]);
    }
    layout->addLayout(status);

    struct Shortcut
    {
        int command;
        const char* text;
        QKeySequence keys;
    };
    // These actions sit on the view itself, so actions() lists them. WidgetWithChildrenShortcut
    // makes their keys work only while focus is inside the view, and setData keeps the command so
    // updateTexts can find the OnlyWithBudget action to tick it.
    const Shortcut shortcuts[] = {
        {Command::Budget, "&Budget festlegen", QKeySequence(Qt::CTRL | Qt::Key_B)},
        {Command::Bookings, "&Ausgaben anzeigen", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {Command::OnlyWithBudget, "&Nur Rubriken mit Budget", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {Command::Options, "&Optionen", QKeySequence()},
    };
    for (const Shortcut& shortcut : shortcuts) {
        auto* action = new QAction(CommandIcons::icon(shortcut.command), uiText(shortcut.text), this);
        action->setObjectName(QStringLiteral("action%1").arg(shortcut.command));
        action->setData(shortcut.command);
        action->setShortcut(shortcut.keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (shortcut.command == Command::OnlyWithBudget) {
            action->setCheckable(true);
        }
        const int command = shortcut.command;
        connect(action, &QAction::triggered, this, [this, command] { handleCommand(command); });
        addAction(action);
    }
    // Keys with no visible entry: Ctrl+PageUp/PageDown step the period and Insert starts a new
    // category.
    auto addKey = [this](QKeySequence keys, std::function<void()> run) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, std::move(run));
        // Not a toolbar button: kept off the actions() list the main window reads.
        m_list->addAction(action);
    };
    addKey(QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { stepPeriod(false); });
    addKey(QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { stepPeriod(true); });
    addKey(QKeySequence(Qt::Key_Insert), [this] { handleCommand(Command::NewCategory); });
}

// A full reread of the current period, followed by the selection rule in showRows.
void CBudgetDlg::refill(uint32_t selectItem)
{
    m_model.fill(selectItem);
    showRows(selectItem);
}

// Each model row becomes a list row: its cells converted with fromAnsi, its key from itemData, and
// a symbol image only for Category rows, -1 for the rest.
void CBudgetDlg::showRows(uint32_t selectItem)
{
    QVector<ListRow> rows;
    rows.reserve(m_model.rowCount());
    for (const BudgetModel::Row& r : m_model.rows()) {
        ListRow row;
        for (const std::string& cell : r.cells) {
            row.cells.append(fromAnsi(cell));
        }
        row.key = r.itemData();
        row.image = r.kind == BudgetModel::RowKind::Category ? r.symbol : -1;
        rows.append(row);
    }
    m_list->rowModel()->setRows(rows);
    int row = m_model.selectedRow();
    // The first row is chosen only when the model found nothing and the caller asked for
    // NoSelection. A requested item that is no longer listed leaves the list without a selection.
    if (row < 0 && selectItem == BudgetModel::NoSelection && m_model.rowCount() > 0) {
        row = 0;
    }
    if (row >= 0) {
        m_list->selectOnly(row);
    }
    updateTexts();
}

// Status label i reads "title of column i+1: value i". For example, label 0 shows column 1's
// title, stripped to plain text and HTML-escaped, followed by statusTexts()[0] converted from the
// model's markup.
void CBudgetDlg::updateTexts()
{
    m_header->setMarkup(m_model.headerText());
    const auto titles = BudgetModel::columnTitles();
    const auto values = m_model.statusTexts();
    for (size_t i = 0; i < m_status.size(); ++i) {
        m_status[i]->setText(plainText(fromAnsi(titles[i + 1])).toHtmlEscaped() + QStringLiteral(": ") +
                             markupToHtml(values[i]));
    }
    // The check mark follows the stored setting, so it also stays right after the options dialog
    // or another view changes it.
    for (QAction* action : actions()) {
        if (action->data().toInt() == Command::OnlyWithBudget) {
            action->setChecked(CStammdaten().GetNurMitBudget());
        }
    }
    m_buttons->setDisabled(4, ReadOnlyMode::blocks(Command::Budget) || !m_model.canEditBudget(currentRow()));
    // The chart updates only when a navigation panel exists, and both totals are narrowed to
    // int32_t for the bars.
    if (CEAStatCtrl* panel = GetNavigationPanel()) {
        panel->setBars(plainText(fromAnsi(BudgetModel::chartTitle())), plainText(fromAnsi(m_model.chartSubtitle())),
                       static_cast<int32_t>(m_model.plannedTotal()), static_cast<int32_t>(m_model.spentTotal()));
    }
}

// The list allows a single selection, so the first selected row number is the current row; with
// nothing selected it is -1.
int CBudgetDlg::currentRow() const
{
    const QVector<int> rows = m_list->selectedRowNumbers();
    return rows.isEmpty() ? -1 : rows.front();
}

// An out-of-range row or an Empty row gives NoSelection, so reselecting after a rebuild never
// targets a blank row.
uint32_t CBudgetDlg::currentItem() const
{
    const int row = currentRow();
    return row >= 0 && row < m_model.rowCount() && m_model.row(row).kind != BudgetModel::RowKind::Empty
               ? m_model.row(row).itemData()
               : BudgetModel::NoSelection;
}

void CBudgetDlg::showContextMenu(const QPoint& pos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("budgetContextMenu"));
    struct Entry
    {
        int command;
        const char* text;
    };
    // Entries with a null text become separators.
    const Entry entries[] = {{Command::Budget, "&Budget festlegen"},
                             {Command::Bookings, "&Ausgaben anzeigen"},
                             {0, nullptr},
                             {Command::NewCategory, "&Neue Rubrik"},
                             {Command::EditCategory, "Rubrik &bearbeiten"},
                             {Command::DeleteCategory, "Rubrik &löschen"},
                             {0, nullptr},
                             {Command::OnlyWithBudget, "&Nur Rubriken mit Budget"},
                             {Command::Period, "Zeitraum &wählen"},
                             {Command::Options, "&Optionen"},
                             {0, nullptr},
                             {Command::Print, "&Drucken"},
                             {Command::Csv, "&CSV-Export"}};
    for (const Entry& entry : entries) {
        if (!entry.text) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(CommandIcons::icon(entry.command), uiText(entry.text));
        action->setData(entry.command);
        // Enabled states are taken from isCommandEnabled when the menu opens. A chosen entry goes
        // to handleCommand, and if declined (Print, Csv) to the main window.
        action->setEnabled(isCommandEnabled(entry.command));
        if (entry.command == Command::OnlyWithBudget) {
            action->setCheckable(true);
            action->setChecked(CStammdaten().GetNurMitBudget());
        }
        const int command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] {
            if (!handleCommand(command)) {
                emit commandRequested(command);
            }
        });
    }
    // customContextMenuRequested on the list delivers pos in viewport coordinates, hence the
    // viewport's mapping.
    menu.exec(m_list->viewport()->mapToGlobal(pos));
}

bool CBudgetDlg::handleCommand(int command)
{
    // Double clicks, keys and menus reach here too; a read-only book takes no change.
    if (ReadOnlyMode::blocks(command))
        return true;
    // A blocked command has already returned true above, so the caller does not pass it on to the
    // main window either.
    switch (command) {
    case Command::Budget:
        editBudget();
        return true;
    case Command::Bookings:
        showBookings();
        return true;
    case Command::OnlyWithBudget:
        toggleOnlyWithBudget();
        return true;
    case Command::Options:
        options();
        return true;
    case Command::NewCategory:
        newCategory();
        return true;
    case Command::EditCategory:
        editCategory();
        return true;
    case Command::DeleteCategory:
        deleteCategory();
        return true;
    case Command::Period:
        choosePeriod();
        return true;
    // Declined: the callers in this file then emit commandRequested.
    default:
        return false;
    }
}

bool CBudgetDlg::isCommandEnabled(int command) const
{
    if (ReadOnlyMode::blocks(command))
        return false;
    // Edit and delete need a real category row: in range, neither Empty nor WithoutCategory.
    // Bookings builds search criteria only to learn whether the row has any, then discards them.
    // Commands not listed default to enabled.
    const int row = currentRow();
    const bool categoryRow = row >= 0 && row < m_model.rowCount() &&
                             m_model.row(row).kind != BudgetModel::RowKind::Empty &&
                             m_model.row(row).kind != BudgetModel::RowKind::WithoutCategory;
    switch (command) {
    case Command::Budget:
        return m_model.canEditBudget(row);
    case Command::Bookings: {
        SearchCriteria ignored;
        return m_model.bookingsOfRow(row, ignored);
    }
    case Command::EditCategory:
    case Command::DeleteCategory:
        return categoryRow;
    case Command::Print:
    case Command::Csv:
        return outsideCommandAvailable(command);
    default:
        return true;
    }
}

// Reads the category fresh from the store and lets the dialog change its budget in memory, then
// writes it with setBudget. A cancel or any failed step returns without touching the view.
// itemData is taken first so the same item is reselected after the rebuild.
void CBudgetDlg::editBudget()
{
    const int row = currentRow();
    if (!m_model.canEditBudget(row)) {
        return;
    }
    const uint32_t item = m_model.row(row).itemData();
    CGruppen category;
    if (!category.Read(m_model.row(row).categoryId)) {
        return;
    }
    if (!CBudgetEditDlg::edit(category, this)) {
        return;
    }
    if (BudgetModel::setBudget(category.m_id, category.m_hasBudget != 0, category.m_budgets)) {
        // The bookings are as they were: only the rows and totals change.
        m_model.rebuildRows(item);
        showRows(item);
    }
}

// The row's criteria go through the shared startProgrammatic slot, which is set before the signal
// because a directly connected receiver reads it during emit.
void CBudgetDlg::showBookings()
{
    SearchCriteria criteria;
    if (!m_model.bookingsOfRow(currentRow(), criteria)) {
        return;
    }
    SearchCriteria::startProgrammatic() = criteria;
    emit commandRequested(Command::ShowSearch);
}

// Flips the stored setting and rebuilds the rows under it. The current item stays selected only if
// it is still listed.
void CBudgetDlg::toggleOnlyWithBudget()
{
    CStammdaten settings;
    settings.SetNurMitBudget(!settings.GetNurMitBudget());
    const uint32_t item = currentItem();
    m_model.rebuildRows(item);
    showRows(item);
}

void CBudgetDlg::options()
{
    if (COptionBudgetDlg::run(this)) {
        const uint32_t item = currentItem();
        m_model.rebuildRows(item);
        showRows(item);
    }
}

// A new category starts as an expense. On OK a full refill runs and is asked to select
// category.m_id.
void CBudgetDlg::newCategory()
{
    CGruppen category;
    category.m_kind = CategoryKind::Expense;
    if (CGruppeEditDlg(category, this).exec() == QDialog::Accepted) {
        refill(category.m_id);
    }
}

void CBudgetDlg::editCategory()
{
    // The isCommandEnabled check lets a key or menu on an Empty or WithoutCategory row end here.
    // itemData is read before the dialog so refill can find the item again.
    const int row = currentRow();
    if (!isCommandEnabled(Command::EditCategory)) {
        return;
    }
    const uint32_t item = m_model.row(row).itemData();
    CGruppen category;
    if (category.Read(m_model.row(row).categoryId) && CGruppeEditDlg(category, this).exec() == QDialog::Accepted) {
        refill(item);
    }
}

void CBudgetDlg::deleteCategory()
{
    const int row = currentRow();
    if (!isCommandEnabled(Command::DeleteCategory)) {
        return;
    }
    // MasterDataMaintenance performs the deletion with this view as its host. On success a full
    // refill falls back to the first row.
    MasterDataMaintenance maintenance(static_cast<MasterDataHost*>(this));
    if (maintenance.deleteCategory(m_model.row(row).categoryId)) {
        refill();
    }
}

// Asks for the category that should stand in for categoryId; replacementId is written only when OK
// is pressed.
bool CBudgetDlg::chooseReplacement(uint32_t categoryId, uint32_t& replacementId)
{
    CErsetzenDlg dialog(categoryId, this);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    replacementId = dialog.replacement();
    return true;
}

void CBudgetDlg::choosePeriod()
{
    // ChoosePeriod works on the session's current period. On OK the book is reread for the new
    // period, keeping the current item when it is still listed.
    if (ChoosePeriod(LedgerSession::currentPeriod(), this)) {
        refill(currentItem());
    }
}

void CBudgetDlg::stepPeriod(bool forward)
{
    // The model moves the period one step; false means nothing changed, and the refill is skipped.
    if (m_model.stepPeriod(forward)) {
        refill(currentItem());
    }
}

// Exports whatever budgetCsvTable builds from the model, not the list's columns or selection, and
// always reports success.
bool CBudgetDlg::csvExportTable(CsvTable& table, CsvExportKind& kind) const
{
    table = budgetCsvTable(m_model);
    kind = CsvExportKind::Budget;
    return true;
}
