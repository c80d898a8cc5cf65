/*
 * Drives the report view: a widget that owns a ReportModel and, whenever the tab, period, year,
 * account, person or balance switch changes, calls rebuild(). rebuild() has the model build, then
 * refreshes the tab strip, choosers, header, spinner, report table and navigation panel from it.
 * Clicking a tab or drilling into a month pushes the previous tab onto m_tabHistory, and the Back
 * command pops it. Commands the view does not take go to the owner through commandRequested. So do
 * printing and the booking search that a category or person row prepares through SearchCriteria.
 * Printing lays out the same table the screen shows.
 */
#include "ui/views/BerichtDlg.h"

#include "base/Amount.h"
#include "base/MessageSink.h"
#include "ledger/BookingListModel.h"
#include "ledger/EvaluationData.h"
#include "ledger/SearchCriteria.h"
#include "output/ReportModelTable.h"
#include "output/ReportPrinter.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/ButtonBar.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/PickerFields.h"
#include "ui/controls/ReportCtrl.h"
#include "ui/controls/SymbolStrip.h"
#include "ui/dialogs/UniZeitraumDlg.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace Command {
// Command ids shared with the button bar, the shortcuts and the main window; handleCommand and
// isCommandEnabled switch on exactly these values.
constexpr int Back = 32904;
constexpr int Period = 32796;
constexpr int Balance = 32928;
constexpr int Print = 32818;
constexpr int ShowSearch = 32851; // the booking list in search mode
} // namespace Command

// Text ids handed to idText for the report's labels and the average dialog's title, options and
// messages.
constexpr int AllPersonsId = 189;
constexpr int AutoPeriodId = 285;
constexpr int FixedPeriodId = 286;
constexpr int NoPeriodId = 287;
constexpr int EndBeforeStartId = 288;
constexpr int AverageOptionsId = 95005;
constexpr int FromId = 95006;
constexpr int ToId = 95007;

// "Durchschnitt Optionen": the automatic average period or a fixed one.
bool chooseAveragePeriod(QWidget* parent)
{
    // The stored average settings preset the dialog, and they are written back only when the
    // dialog is accepted.
    CStammdaten settings;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("averageOptionsDialog"));
    dialog.setWindowTitle(idText(AverageOptionsId));
    auto* layout = new QGridLayout(&dialog);
    auto* automatic = new QRadioButton(idText(AutoPeriodId), &dialog);
    automatic->setObjectName(QStringLiteral("autoPeriodRadio"));
    auto* fixed = new QRadioButton(idText(FixedPeriodId), &dialog);
    fixed->setObjectName(QStringLiteral("fixedPeriodRadio"));
    auto* from = new DateField(&dialog);
    from->setObjectName(QStringLiteral("fromDateField"));
    auto* to = new DateField(&dialog);
    to->setObjectName(QStringLiteral("toDateField"));
    // Both dates are filled even when the automatic period is stored, so switching to fixed starts
    // from the last fixed range.
    from->setDate(settings.GetSchnittVon());
    to->setDate(settings.GetSchnittBis());
    (settings.GetAutoSchnitt() ? automatic : fixed)->setChecked(true);
    layout->addWidget(automatic, 0, 0, 1, 2);
    layout->addWidget(fixed, 1, 0, 1, 2);
    layout->addWidget(new QLabel(idText(FromId), &dialog), 2, 0);
    layout->addWidget(from, 2, 1);
    layout->addWidget(new QLabel(idText(ToId), &dialog), 3, 0);
    layout->addWidget(to, 3, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons, 4, 0, 1, 2);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // OK is checked before the dialog closes. A fixed period needs both dates set and an end not
    // before its start. On failure a message shows and the dialog stays open for correction, so an
    // invalid range is never stored.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (fixed->isChecked()) {
            if (!from->date().isSet() || !to->date().isSet()) {
                ShowMessageId(NoPeriodId, 64);
                return;
            }
            if (to->date() < from->date()) {
                ShowMessageId(EndBeforeStartId, 64);
                return;
            }
        }
        dialog.accept();
    });
    // Cancel leaves every stored setting untouched and returns false, so the caller does not
    // rebuild.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings.SetAutoSchnitt(automatic->isChecked());
    // The dates are stored only for a fixed period; choosing automatic keeps the earlier fixed
    // dates for the next time.
    if (fixed->isChecked()) {
        settings.SetSchnittVon(from->date());
        settings.SetSchnittBis(to->date());
    }
    return true;
}

} // namespace

CBerichtDlg::CBerichtDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reportView"));
    // The controls must exist before rebuild(), which writes into each of them.
    buildControls();
    rebuild();
}

void CBerichtDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(6);

    m_buttons = new CButtonBar(this);
    m_buttons->setObjectName(QStringLiteral("buttonBar"));
    // The four texts line up by index with the commands set below, so button 2 is the balance
    // button that rebuild() switches and disables.
    m_buttons->setText(uiText("Zurück|Zeitraum|Saldo anzeigen|Drucken"));
    const int commands[] = {Command::Back, Command::Period, Command::Balance, Command::Print};
    for (int i = 0; i < 4; ++i)
        m_buttons->setCommand(i, commands[i]);
    // The view takes its own commands first; whatever handleCommand declines goes up to the owner
    // as a request.
    connect(m_buttons, &CButtonBar::commandTriggered, this, [this](int command) {
        if (!handleCommand(command))
            emit commandRequested(command);
    });
    layout->addWidget(m_buttons);

    m_tabs = new CMyTabCtrl(this);
    m_tabs->setObjectName(QStringLiteral("reportTabs"));
    QStringList names;
    for (const std::string& name : ReportModel::tabNames())
        names << fromAnsi(name);
    m_tabs->setText(names.join(QLatin1Char('|')));
    connect(m_tabs, &CMyTabCtrl::clicked, this, [this] {
        // The tab being left is pushed before switching, so Back returns to it.
        m_tabHistory.append(m_model.tab());
        m_model.setTab(m_tabs->selectedIndex());
        rebuild();
    });
    layout->addWidget(m_tabs);

    auto* top = new QHBoxLayout;
    m_header = new CHtmlTextCtrl(this);
    m_header->setObjectName(QStringLiteral("headerLine"));
    connect(m_header, &CHtmlTextCtrl::linkActivated, this, [this] { chooseTime(); });
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("periodBackButton"));
    // Here the upper arrow steps back (step(false)) and the lower one forward, the same directions
    // as Ctrl+PageUp and Ctrl+PageDown below.
    m_back->setArrowType(Qt::UpArrow);
    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("periodForwardButton"));
    m_forward->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {m_back, m_forward}) {
        button->setFixedSize(18, 12);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_back, &QToolButton::clicked, this, [this] {
        // rebuild runs only when the model reports that it moved the period or year.
        if (m_model.step(false))
            rebuild();
    });
    connect(m_forward, &QToolButton::clicked, this, [this] {
        if (m_model.step(true))
            rebuild();
    });
    auto* spinner = new QVBoxLayout;
    spinner->setSpacing(0);
    spinner->addWidget(m_back);
    spinner->addWidget(m_forward);
    m_accounts = new CBitmapCombo(this);
    m_accounts->setObjectName(QStringLiteral("accountCombo"));
    m_accounts->setMinimumContentsLength(16);
    connect(m_accounts, &QComboBox::activated, this, [this] {
        // The account id is the entry's data divided by 256; e.g. data 1280 selects account 5.
        m_model.setAccount(m_accounts->currentData().toUInt() / 256);
        rebuild();
    });
    m_persons = new QComboBox(this);
    m_persons->setObjectName(QStringLiteral("personCombo"));
    m_persons->setMinimumContentsLength(14);
    connect(m_persons, &QComboBox::activated, this, [this] {
        // Data 0 is the all-persons entry that fillChoosers puts first.
        m_model.setPerson(m_persons->currentData().toUInt());
        rebuild();
    });
    top->addWidget(m_header, 1);
    top->addLayout(spinner);
    top->addSpacing(8);
    top->addWidget(m_accounts);
    top->addWidget(m_persons);
    layout->addLayout(top);

    m_report = new CReportCtrl(this);
    connect(m_report, &CReportCtrl::rowActivated, this, &CBerichtDlg::activateRow);
    layout->addWidget(m_report, 1);

    // Ctrl+PageUp and Ctrl+PageDown step like the arrow buttons, and WidgetWithChildrenShortcut
    // limits them to times when focus is inside the report.
    auto addKey = [this](QKeySequence keys, bool forward) {
        auto* action = new QAction(m_report);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, forward] {
            if (m_model.step(forward))
                rebuild();
        });
        m_report->addAction(action);
    };
    addKey(QKeySequence(Qt::CTRL | Qt::Key_PageUp), false);
    addKey(QKeySequence(Qt::CTRL | Qt::Key_PageDown), true);
    // The standard print key goes through handleCommand, which hands printing on to the owner.
    auto* print = new QAction(m_report);
    print->setShortcut(QKeySequence::Print);
    print->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(print, &QAction::triggered, this, [this] { handleCommand(Command::Print); });
    m_report->addAction(print);
}

void CBerichtDlg::fillChoosers()
{
    // Both choosers are rebuilt on every rebuild, and their current entry is set from the model,
    // not kept from the old combo state.
    m_accounts->clear();
    for (const BookingListModel::ChooserItem& item : BookingListModel::accountChooserItems()) {
        const uint32_t id = item.data / 256;
        // An entry whose id is 0 names no account and gets no symbol (-1).
        const int symbol = id == 0 ? -1 : GetMasterData().accounts.find(id).symbol;
        m_accounts->addEntry(fromAnsi(item.text), SymbolStrip::icon(symbol), item.data);
        // Several entries can have id 0; for the model's account 0, only the entry whose data is
        // 255 becomes current.
        if (id == m_model.account() && (id != 0 || item.data == 255))
            m_accounts->setCurrentIndex(m_accounts->count() - 1);
    }
    m_persons->clear();
    // After the clear, this first entry becomes current, so it stays selected when the model's
    // person matches no listed person.
    m_persons->addItem(idText(AllPersonsId), 0u);
    for (const PersonEntry& person : GetMasterData().persons.entries()) {
        m_persons->addItem(fromAnsi(person.name), person.id);
        if (person.id == m_model.person())
            m_persons->setCurrentIndex(m_persons->count() - 1);
    }
}

ReportTable CBerichtDlg::currentTable() const
{
    return reportTableOf(m_model);
}

void CBerichtDlg::setTab(int tab)
{
    m_model.setTab(tab);
    rebuild();
}

void CBerichtDlg::rebuild()
{
    // The model is built first because every later step reads its results, including the tab that
    // the tab strip is set back to.
    m_model.build();
    m_tabs->setSelectedIndex(m_model.tab());
    fillChoosers();
    m_persons->setVisible(m_model.tab() != ReportModel::Persons);
    const bool spins = m_model.tab() != ReportModel::Average;
    m_back->setEnabled(spins);
    m_forward->setEnabled(spins);
    m_header->setMarkup(m_model.headerText());
    // The balance button shows the model's switch but is usable only on the year overview.
    m_buttons->setOn(2, m_model.showBalance());
    m_buttons->setDisabled(2, m_model.tab() != ReportModel::YearOverview);
    m_report->setTable(currentTable());
    updatePanel();
}

void CBerichtDlg::updatePanel()
{
    // Without a navigation panel nothing is drawn; the report itself does not depend on it.
    if (CEAStatCtrl* panel = GetNavigationPanel()) {
        const ReportModel::Panel data = m_model.panel();
        panel->setCurrencySymbol(fromAnsi(GetAmountFormat().symbol)); // Windows-1252, as every book text
        panel->setBars(fromAnsi(data.title), fromAnsi(data.subtitle), data.income, data.expense);
    }
}

void CBerichtDlg::chooseTime()
{
    // The header link opens the chooser that fits the tab: a period dialog for income/expense and
    // persons, the average options on the average tab, and a year input for the others.
    switch (m_model.tab()) {
    case ReportModel::IncomeExpense:
    case ReportModel::Persons:
        if (ChoosePeriod(m_model.period(), this))
            rebuild();
        break;
    case ReportModel::Average:
        chooseAverage();
        break;
    default: {
        bool ok = false;
        // The year input starts at the model's year and accepts only 1989 to 2100 in steps of 1.
        const int year = QInputDialog::getInt(this, uiText("Jahr"), uiText("Jahr"), m_model.year(), 1989, 2100, 1, &ok);
        // rebuild runs only if the year was confirmed and the model accepted it.
        if (ok && m_model.setYear(year))
            rebuild();
        break;
    }
    }
}

void CBerichtDlg::chooseAverage()
{
    if (chooseAveragePeriod(this))
        rebuild();
}

void CBerichtDlg::activateRow(int row)
{
    const ReportModel::Drill& drill = m_model.drill(row);
    // A month row sets that month's period and switches to income and expense, pushing the current
    // tab so Back returns to the month list.
    if (drill.kind == ReportModel::Drill::Kind::Month) {
        m_model.period() = drill.period;
        m_tabHistory.append(m_model.tab());
        setTab(ReportModel::IncomeExpense);
        return;
    }
    const bool category = drill.kind == ReportModel::Drill::Kind::Category;
    // Bookings without a person cannot be searched for: that row only selects.
    if (!category && (drill.kind != ReportModel::Drill::Kind::Person || drill.id == 0))
        return;
    // Any other row fills the search criteria with the row's period and booking kind and the
    // view's account. For a category row they also get the category and the view's person, with id
    // 0 meaning bookings without a category. For a person row they get the row's person. The
    // booking list is then asked to open in search mode.
    SearchCriteria& search = SearchCriteria::startProgrammatic();
    search.usePeriod = true;
    search.period = drill.period;
    search.account = m_model.account();
    search.kind = drill.bookingKind;
    if (category) {
        search.withoutCategory = drill.id == 0;
        search.category = drill.id;
        search.withSubcategories = drill.withSubCategories;
        search.person = m_model.person();
    } else {
        search.person = drill.id;
    }
    emit commandRequested(Command::ShowSearch);
}

bool CBerichtDlg::handleCommand(int command)
{
    switch (command) {
    case Command::Back:
        // With an empty history Back is declined here, so the button bar passes it on.
        if (m_tabHistory.isEmpty())
            return false;
        m_model.setTab(m_tabHistory.takeLast());
        rebuild();
        return true;
    // On tabs other than average, income/expense and persons the command does nothing but still
    // counts as handled; isCommandEnabled keeps it off on the year overview and categories.
    case Command::Period:
        if (m_model.tab() == ReportModel::Average)
            chooseAverage();
        else if (m_model.tab() == ReportModel::IncomeExpense || m_model.tab() == ReportModel::Persons)
            chooseTime();
        return true;
    case Command::Balance:
        // Flips the balance column and rebuilds so that the table gains or loses it.
        m_model.setShowBalance(!m_model.showBalance());
        rebuild();
        return true;
    case Command::Print:
        // Printing goes through the print preview, as from every other view.
        emit commandRequested(Command::Print);
        return true;
    default:
        return false;
    }
}

bool CBerichtDlg::isCommandEnabled(int command) const
{
    switch (command) {
    case Command::Back:
        return !m_tabHistory.isEmpty();
    case Command::Period:
        // Period stays enabled on the average tab, where it opens the average options instead of a
        // period.
        return m_model.tab() != ReportModel::YearOverview && m_model.tab() != ReportModel::Categories;
    case Command::Balance:
    case Command::Print:
        return true;
    default:
        return false;
    }
}

bool CBerichtDlg::fillPrintDocument(PrintDocument& document)
{
    // Both orientations share fillDocument; only the landscape flag differs.
    return fillDocument(document, false);
}

bool CBerichtDlg::fillLandscapeDocument(PrintDocument& document)
{
    return fillDocument(document, true);
}

bool CBerichtDlg::opensAcross() const
{
    return m_model.tab() == ReportModel::Categories;
}

bool CBerichtDlg::fillDocument(PrintDocument& document, bool landscape)
{
    // The document starts empty on each call, and success means the layout produced at least one
    // page.
    document.reset();
    document.setName("Zaldero");
    const ReportPrintResult result =
        printReport(m_model.printTitle(), currentTable(), document, landscape, PrintSupport::storedMargins());
    return result.pages > 0;
}
