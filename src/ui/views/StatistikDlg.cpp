/*
 * Shows the report year's statistics from StatisticsModel as a line chart with a legend, and
 * rebuilds everything from the model and session after each change of tab, year, account, person
 * or budget category. Tab clicks are remembered in a history that the back command walks through
 * one tab per call. The header link, the arrow buttons and Ctrl+PageUp/PageDown move the year,
 * always within 1989 to 2100. Printing draws the chart as one picture in the area inside the
 * margins.
 */
#include "ui/views/StatistikDlg.h"

#include "ledger/BookingListModel.h"
#include "ledger/LedgerSession.h"
#include "ledger/Period.h"
#include "store/MasterData.h"
#include "ui/Theme.h"
#include "ui/UiText.h"
#include "ui/controls/BitmapCombo.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/controls/HtmlTextCtrl.h"
#include "ui/controls/LineStatCtrl.h"
#include "ui/controls/MyTabCtrl.h"
#include "ui/controls/SymbolStrip.h"

#include <algorithm>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int PrintCommand = 32818;
constexpr int BackCommand = 32904;
constexpr int AllPersonsId = 189;

} // namespace

// The controls are built before the first rebuild because rebuild fills every one of them.
CStatistikDlg::CStatistikDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statisticsView"));
    buildControls();
    rebuild();
}

void CStatistikDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(6);
    m_tabs = new CMyTabCtrl(this);
    m_tabs->setObjectName(QStringLiteral("statisticsTabs"));
    QStringList names;
    for (const std::string& name : StatisticsModel::tabNames())
        names << fromAnsi(name);
    m_tabs->setText(names.join(QLatin1Char('|')));
    connect(m_tabs, &CMyTabCtrl::clicked, this, [this] {
        // The tab shown before the click is pushed even when the same tab is clicked again, so
        // Back retraces every click in reverse.
        m_tabHistory.append(m_model.tab());
        setTab(m_tabs->selectedIndex());
    });
    layout->addWidget(m_tabs);

    auto* top = new QHBoxLayout;
    m_header = new CHtmlTextCtrl(this);
    m_header->setObjectName(QStringLiteral("headerLine"));
    connect(m_header, &CHtmlTextCtrl::linkActivated, this, [this] {
        bool ok = false;
        // Uses the same 1989 to 2100 bounds as stepYear; a cancelled dialog changes nothing.
        const int year = QInputDialog::getInt(this, uiText("Jahr"), uiText("Jahr"), EvaluationSession::reportYear(),
                                              1989, 2100, 1, &ok);
        if (ok) {
            EvaluationSession::setReportYear(year);
            rebuild();
        }
    });
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("yearBackButton"));
    m_back->setArrowType(Qt::UpArrow);
    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("yearForwardButton"));
    m_forward->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {m_back, m_forward}) {
        button->setFixedSize(18, 12);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_back, &QToolButton::clicked, this, [this] { stepYear(false); });
    connect(m_forward, &QToolButton::clicked, this, [this] { stepYear(true); });
    auto* spinner = new QVBoxLayout;
    spinner->setSpacing(0);
    spinner->addWidget(m_back);
    spinner->addWidget(m_forward);
    m_accounts = new CBitmapCombo(this);
    m_accounts->setObjectName(QStringLiteral("accountCombo"));
    m_accounts->setMinimumContentsLength(16);
    connect(m_accounts, &QComboBox::activated, this, [this] {
        LedgerSession::setCurrentAccount(m_accounts->currentData().toUInt() / 256);
        rebuild();
    });
    m_persons = new QComboBox(this);
    m_persons->setObjectName(QStringLiteral("personCombo"));
    m_persons->setMinimumContentsLength(14);
    connect(m_persons, &QComboBox::activated, this, [this] {
        EvaluationSession::setPersonFilter(m_persons->currentData().toUInt());
        rebuild();
    });
    m_categories = new QComboBox(this);
    m_categories->setObjectName(QStringLiteral("categoryCombo"));
    m_categories->setMinimumContentsLength(16);
    connect(m_categories, &QComboBox::activated, this, [this] {
        // The category chooser is visible only on the budget tab, and its choice goes into the
        // model.
        m_model.setBudgetCategory(m_categories->currentData().toUInt());
        rebuild();
    });
    top->addWidget(m_header, 1);
    top->addLayout(spinner);
    top->addSpacing(8);
    top->addWidget(m_accounts);
    top->addWidget(m_persons);
    top->addWidget(m_categories);
    layout->addLayout(top);

    m_chart = new CLineStatCtrl(this);
    // Each rebuild sets the type again according to the tab.
    m_chart->setType(2);
    layout->addWidget(m_chart, 1);
    m_legend = new CHtmlTextCtrl(this);
    m_legend->setObjectName(QStringLiteral("legendLine"));
    layout->addWidget(m_legend);

    // Ctrl+PageUp goes back a year and Ctrl+PageDown goes forward; the window context lets the
    // keys work whatever widget in the window has focus.
    for (auto [keys, forward] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), false},
                                 std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), true}}) {
        auto* action = new QAction(m_chart);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // The flag is copied because lambdas before C++20 cannot capture structured bindings.
        const bool f = forward;
        connect(action, &QAction::triggered, this, [this, f] { stepYear(f); });
        m_chart->addAction(action);
    }
}

void CStatistikDlg::fillChoosers()
{
    m_accounts->clear();
    for (const BookingListModel::ChooserItem& item : BookingListModel::accountChooserItems()) {
        const uint32_t id = item.data / 256;
        const int symbol = id == 0 ? -1 : GetMasterData().accounts.find(id).symbol;
        m_accounts->addEntry(fromAnsi(item.text), SymbolStrip::icon(symbol), item.data);
        if (id == LedgerSession::currentAccount() && (id != 0 || item.data == 255))
            m_accounts->setCurrentIndex(m_accounts->count() - 1);
    }
    m_persons->clear();
    m_persons->addItem(idText(AllPersonsId), 0u);
    for (const PersonEntry& person : GetMasterData().persons.entries()) {
        m_persons->addItem(fromAnsi(person.name), person.id);
        if (person.id == EvaluationSession::personFilter())
            m_persons->setCurrentIndex(m_persons->count() - 1);
    }
    m_categories->clear();
    for (const StatisticsModel::ChooserItem& item : StatisticsModel::categoryChooserItems()) {
        QString text = fromAnsi(item.text);
        // Chooser texts carry "<b>" and "<tab>" markup; both are removed, and a leading "<tab>"
        // becomes a four-space indent that sets sub-categories under their parents.
        const bool sub = text.startsWith(QStringLiteral("<tab>"));
        text.remove(QStringLiteral("<b>")).remove(QStringLiteral("<tab>"));
        m_categories->addItem(sub ? QStringLiteral("    ") + text : text, item.id);
        if (item.id == m_model.budgetCategory())
            m_categories->setCurrentIndex(m_categories->count() - 1);
    }
}

void CStatistikDlg::setTab(int tab)
{
    m_model.setTab(tab);
    rebuild();
}

void CStatistikDlg::stepYear(bool forward)
{
    // For example, stepping forward from 2100 gives 2101, which is ignored, and nothing is
    // rebuilt.
    const int year = EvaluationSession::reportYear() + (forward ? 1 : -1);
    if (year < 1989 || year > 2100)
        return;
    EvaluationSession::setReportYear(year);
    rebuild();
}

void CStatistikDlg::rebuild()
{
    m_model.build();
    m_tabs->setSelectedIndex(m_model.tab());
    fillChoosers();
    // Tab 1 is the budget tab and swaps the person chooser for the category chooser.
    const bool budget = m_model.tab() == 1;
    m_persons->setVisible(!budget);
    m_categories->setVisible(budget);
    m_header->setMarkup(m_model.headerText());
    m_legend->setMarkup(m_model.legend());

    QVector<CLineStatCtrl::Series> series;
    for (const StatisticsModel::Series& s : m_model.series()) {
        // The model's whole-number values are converted to double for the chart.
        CLineStatCtrl::Series out{fromAnsi(s.name), Theme::fromRgb(s.color), {}};
        for (long long v : s.values)
            out.values.append(static_cast<double>(v));
        series.append(out);
    }
    QStringList labels;
    // The labels are the first three characters of each month name, January through December.
    for (int m = 1; m <= 12; ++m)
        labels << fromAnsi(Period::monthName(m)).left(3);
    // Tab 0 uses chart type 0, and every other tab uses type 2.
    m_chart->setType(m_model.tab() == 0 ? 0 : 2);
    m_chart->setSeries(series);
    m_chart->setLabels(labels);
    QVector<double> extra;
    for (long long v : m_model.extra().values)
        extra.append(static_cast<double>(v));
    m_chart->setExtra(extra, Theme::fromRgb(m_model.extra().color));
    const Date today = Date::today();
    // Highlights the current month zero-based (month − 1) only when the report year is this year;
    // otherwise -1 means none.
    m_chart->setHighlight(today.year == EvaluationSession::reportYear() ? today.month - 1 : -1);

    if (CEAStatCtrl* panel = GetNavigationPanel()) {
        const StatisticsModel::Panel p = m_model.panel();
        panel->setLegend(fromAnsi(p.title), fromAnsi(p.subtitle), Theme::fromRgb(p.color1), fromAnsi(p.text1),
                         Theme::fromRgb(p.color2), fromAnsi(p.text2));
    }
}

// Back pops the last remembered tab and shows it through setTab, which pushes nothing, so repeated
// Back goes further back until the history is empty and then returns false.
bool CStatistikDlg::handleCommand(int command)
{
    if (command == BackCommand) {
        if (m_tabHistory.isEmpty())
            return false;
        setTab(m_tabHistory.takeLast());
        return true;
    }
    return false;
}

bool CStatistikDlg::fillPrintDocument(PrintDocument& document)
{
    return fillDocument(document, false);
}

bool CStatistikDlg::fillLandscapeDocument(PrintDocument& document)
{
    return fillDocument(document, true);
}

bool CStatistikDlg::fillDocument(PrintDocument& document, bool landscape)
{
    document.reset();
    document.setName("Zaldero");
    document.setLandscape(landscape);
    // The chart goes in as a picture of the area inside the margins: the preview, the
    // printer and the PDF writer all draw the document's pictures.
    const PrintMargins margins = PrintSupport::storedMargins();
    const int width = document.pageWidth() - margins.left * 10 - margins.right * 10;
    int height = document.pageHeight() - margins.top * 10 - margins.bottom * 10;
    // For example, a width of 1700 caps the upright height at 1133.
    if (!landscape)
        height = std::min(height, width * 2 / 3); // upright the chart keeps the shape it has across
    return PrintSupport::addChartPicture(document, "statistik", margins.left * 10, margins.top * 10, width, height,
                                         *m_chart, [this](QPainter& painter, const QRect& area) {
                                             // The print title is passed only for this painting;
                                             // the on-screen chart is not given it.
                                             m_chart->paintChart(painter, area, fromAnsi(m_model.printTitle()));
                                         });
}

bool CStatistikDlg::isCommandEnabled(int command) const
{
    // Back is enabled exactly while the history holds a tab, and Print is always enabled.
    return command == PrintCommand || (command == BackCommand && !m_tabHistory.isEmpty());
}
