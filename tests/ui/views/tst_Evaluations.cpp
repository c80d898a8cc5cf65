/*
 * Tests the report, statistics and distribution views on a book that init fills with the same
 * bookings in January to March 2024 and rent in the same months of 2023, with March 2024 as the
 * report period. Views are built directly and their tabs chosen with setTab. Rows are activated by
 * emitting rowActivated or calling activateRow, and the results are read from the view's model,
 * from the program-wide SearchCriteria and from signal spies on commandRequested. Printing is
 * checked on the PrintDocument each view fills, which PrintSupport turns into PDF.
 * EvaluationSession is reset in init and cleanup so its state does not pass between tests.
 */
#include "../LedgerUiFixture.h"
#include "base/Amount.h"
#include "base/Language.h"
#include "ledger/BookingListModel.h"
#include "ledger/EvaluationData.h"
#include "ledger/SearchCriteria.h"
#include "ui/PrintSupport.h"
#include "ui/controls/EAStatCtrl.h"
#include "ui/controls/LineStatCtrl.h"
#include "ui/controls/ReportCtrl.h"
#include "ui/controls/StatCtrl3D.h"
#include "ui/views/BerichtDlg.h"
#include "ui/views/StatProzentDlg.h"
#include "ui/views/StatistikDlg.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeWidget>

// The evaluation views on a small book: the report control's rows and drill-down into a
// month, the statistics chart's values and scale, the distribution's drill-down, a report
// and a list printed through Qt's PDF output, and screenshots in German and English.
// Screenshots and printed pages to look at go to the temporary folder's "shots-eval".
static QString shot(const QString& name)
{
    // Callers create this folder with shot(QString()) before writing into it.
    return QDir::tempPath() + QStringLiteral("/shots-eval/") + name;
}

class TestEvaluations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reportShowsTheModelAndDrillsIntoAMonth();
    void statisticsChartTakesTheMonths();
    void distributionDrillsIntoAMainCategory();
    void categoryAndPersonRowsOpenTheirBookings();
    void reportAndListPrintAsPdf();
    void distributionPrintsPieBesideItsList();
    void statisticsPrintAcrossAPageOfItsOwn();
    void panelsNameTheBooksCurrency();
    void evaluationsPrintUprightAndAcross();
    void pieSlicesStandOutFromTheGround();
    void screenshots();

private:
    std::unique_ptr<LedgerUiBook> m_book;
    // Ids of the records from init, compared against model entries and search criteria.
    uint32_t m_giro = 0, m_wohnen = 0, m_miete = 0, m_strom = 0, m_gehalt = 0, m_food = 0;
};

void TestEvaluations::init()
{
    m_book = std::make_unique<LedgerUiBook>();
    // Reset before the bookings are added, so nothing from an earlier test remains in the
    // evaluation state.
    EvaluationSession::reset();
    m_giro = m_book->addAccount("Girokonto", 100000, 9);
    const uint32_t cash = m_book->addAccount("Bargeld", 5000, 1);
    const uint32_t anna = m_book->addPerson("Anna");
    m_gehalt = m_book->addCategory("Gehalt", CategoryKind::Income);
    m_wohnen = m_book->addCategory("Wohnen", CategoryKind::Expense);
    m_miete = m_book->addCategory("Miete", CategoryKind::Sub, m_wohnen);
    m_strom = m_book->addCategory("Strom", CategoryKind::Sub, m_wohnen);
    m_food = m_book->addCategory("Lebensmittel", CategoryKind::Expense);
    // Per month m: salary 2500,00; rent 800,00; electricity 60,00 + m,00 (61, 62, 63); food 45,50
    // × m (45,50, 91,00, 136,50); and rent 700,00 in the same month of 2023. The Strom bookings
    // have no person.
    for (int m = 1; m <= 3; ++m) {
        m_book->addBooking(Date(1, m, 2024), BookingKind::Income, m_giro, 250000, "Gehalt", 0, m_gehalt, anna);
        m_book->addBooking(Date(3, m, 2024), BookingKind::Expense, m_giro, 80000, "Miete", 0, m_miete, anna);
        m_book->addBooking(Date(10, m, 2024), BookingKind::Expense, m_giro, 6000 + m * 100, "Strom", 0, m_strom);
        m_book->addBooking(Date(12, m, 2024), BookingKind::Expense, cash, 4550 * m, "Einkauf", 0, m_food, anna);
        m_book->addBooking(Date(8, m, 2023), BookingKind::Expense, m_giro, 70000, "Miete", 0, m_miete, anna);
    }
    // The views read this period, and March 2024 is the base for the figures below.
    LedgerSession::reportPeriod() = Period::month(3, 2024);
}

void TestEvaluations::cleanup()
{
    // Read before the session and book are reset; the check runs last so a failure skips neither
    // reset.
    const QString stuck = m_book->stuckDialog;
    EvaluationSession::reset();
    m_book.reset();
    QVERIFY2(stuck.isEmpty(), qPrintable(QStringLiteral("a dialog stayed open: ") + stuck));
}

void TestEvaluations::reportShowsTheModelAndDrillsIntoAMonth()
{
    CBerichtDlg view;
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const ReportTable& table = view.report()->table();
    // The report control shows one row per model line.
    QCOMPARE(table.rowCount(), view.model().lines().size());
    QCOMPARE(table.columns.size(), size_t(9));
    QCOMPARE(table.columns[2].align, 2);

    // February: clicking selects it, a double-click opens its income and expense report.
    int february = -1;
    for (size_t i = 0; i < table.rowCount(); ++i) {
        // rfind from position 0 matches only a text that starts with Februar.
        if (table.rows()[i].text.rfind("Februar", 0) == 0)
            february = static_cast<int>(i);
    }
    QVERIFY(february > 0);
    view.report()->setCurrentRow(february);
    // Rows of the year overview carry their month number as key: 2 for February.
    QCOMPARE(view.report()->currentKey(), 2u);
    view.report()->setCurrentRow(0); // the heading has no key
    QCOMPARE(view.report()->currentRow(), -1);
    // Activating the February row switches to the income and expense tab and narrows the report
    // period to February 2024.
    emit view.report()->rowActivated(february);
    QCOMPARE(view.model().tab(), int(ReportModel::IncomeExpense));
    QVERIFY(LedgerSession::reportPeriod() == Period::month(2, 2024));
    QVERIFY(view.handleCommand(32904)); // back to the year overview
    QCOMPARE(view.model().tab(), int(ReportModel::YearOverview));
}

void TestEvaluations::statisticsChartTakesTheMonths()
{
    CStatistikDlg view;
    view.resize(900, 500);
    // Tab 3 gives one series per year; value index 2 is March.
    view.setTab(3);
    const auto& series = view.chart()->series();
    QCOMPARE(series.size(), 2);
    // March 2024: rent 800,00 + electricity 63,00 + food 136,50 = 999,50 → 999 units;
    // March 2023: 700,00.
    QCOMPARE(series[0].values[2], 999.0);
    QCOMPARE(series[1].values[2], 700.0);
    // Largest value 999 → upper bound 1000; smallest 0 → from 0 in steps of 100.
    QCOMPARE(view.chart()->axisLower(), 0LL);
    QCOMPARE(view.chart()->axisStep(), 100LL);

    // Balance at each month end: the opening balances 1050,00 less the rents of 2023
    // (2100,00), then January's 2500,00 - 800,00 - 61,00 - 45,50: 543,50 → 543 units.
    view.setTab(0);
    QCOMPARE(view.chart()->series()[0].values[0], 543.0);
}

void TestEvaluations::distributionDrillsIntoAMainCategory()
{
    CStatProzentDlg view;
    // Tab 1 lists March expenses by main category.
    view.setTab(1);
    // March expenses: Wohnen 863,00 (rent and electricity), Lebensmittel 136,50.
    QCOMPARE(view.model().entries().size(), size_t(2));
    QCOMPARE(view.model().entries()[0].id, m_wohnen);
    QCOMPARE(view.model().entries()[0].sum, int64_t(86300));
    QCOMPARE(view.pie()->values().size(), 2);
    QCOMPARE(view.list()->topLevelItemCount(), 4); // two entries, the rule, the total
    // Activating Wohnen drills into its sub-categories, Miete 800,00 and Strom 63,00, with Miete
    // as the first entry.
    view.activateRow(0);
    QCOMPARE(view.model().drillCategory(), m_wohnen);
    QCOMPARE(view.model().entries().size(), size_t(2));
    QCOMPARE(view.model().entries()[0].id, m_miete);
    // The command leaves the drill-down, and drillCategory returns to 0.
    QVERIFY(view.handleCommand(32904));
    QCOMPARE(view.model().drillCategory(), 0u);

    // June 2024 has no bookings, so after rebuild the list is hidden.
    LedgerSession::reportPeriod() = Period::month(6, 2024);
    view.rebuild();
    QVERIFY(view.list()->isHidden());
}

void TestEvaluations::categoryAndPersonRowsOpenTheirBookings()
{
    CBerichtDlg report;
    QSignalSpy reportCommands(&report, SIGNAL(commandRequested(int)));
    report.setTab(ReportModel::IncomeExpense);
    // Finds the first line whose drill target matches kind, id and the sub-category flag, or -1.
    auto rowOf = [&](ReportModel::Drill::Kind kind, uint32_t id, bool withSubs) {
        for (size_t i = 0; i < report.model().lines().size(); ++i) {
            const ReportModel::Drill& drill = report.model().drill(static_cast<int>(i));
            if (drill.kind == kind && drill.id == id && drill.withSubCategories == withSubs)
                return static_cast<int>(i);
        }
        return -1;
    };
    const int wohnen = rowOf(ReportModel::Drill::Kind::Category, m_wohnen, true);
    QVERIFY(wohnen > 0);
    // A category row emits the command once and fills the program-wide search for its category.
    emit report.report()->rowActivated(wohnen);
    QCOMPARE(reportCommands.count(), 1);
    QCOMPARE(reportCommands.takeFirst().at(0).toInt(), 32851);
    const SearchCriteria& search = SearchCriteria::programWide();
    QCOMPARE(search.category, m_wohnen);
    QVERIFY(search.withSubcategories);
    QCOMPARE(search.kind, int(BookingKind::Expense));
    QVERIFY(search.usePeriod);
    // The search keeps the report period, March 2024.
    QVERIFY(search.period == Period::month(3, 2024));
    // The search finds what the row sums: rent and electricity of March, 863,00.
    BookingListModel list;
    // Fed into a fresh booking list to show that the search finds exactly what the row summed:
    // 80000 + 6300 = 86300.
    list.setSearch(makeSearch(search));
    list.fill();
    QCOMPARE(list.expenseTotal(), int64_t(86300));

    report.setTab(ReportModel::Persons);
    // Person 0 is the row for bookings without a person, here the Strom bookings; with no person
    // to search for, no command is emitted.
    const int withoutPerson = rowOf(ReportModel::Drill::Kind::Person, 0, false);
    QVERIFY(withoutPerson > 0);
    emit report.report()->rowActivated(withoutPerson); // nothing to search for
    QCOMPARE(reportCommands.count(), 0);

    CStatProzentDlg distribution;
    QSignalSpy distributionCommands(&distribution, SIGNAL(commandRequested(int)));
    distribution.setTab(1);
    distribution.activateRow(0); // Wohnen opens its sub-categories
    QCOMPARE(distributionCommands.count(), 0);
    distribution.activateRow(0); // Miete has none: its bookings
    QCOMPARE(distributionCommands.count(), 1);
    QCOMPARE(SearchCriteria::programWide().category, m_miete);
    // Miete is searched alone, without sub-categories.
    QVERIFY(!SearchCriteria::programWide().withSubcategories);
    QCOMPARE(SearchCriteria::programWide().kind, int(BookingKind::Expense));
    distribution.setTab(3); // persons: no search
    distribution.activateRow(0);
    QCOMPARE(distributionCommands.count(), 1);
}

void TestEvaluations::reportAndListPrintAsPdf()
{
    QDir().mkpath(shot(QString()));
    CBerichtDlg view;
    view.setTab(ReportModel::IncomeExpense);
    PrintDocument document;
    QVERIFY(view.fillPrintDocument(document));
    // Written into the book's own folder first, then copied to the shots folder for looking at.
    const QString pdf = QDir(QString::fromStdString(m_book->m_dir)).filePath(QStringLiteral("report.pdf"));
    QVERIFY(PrintSupport::printToPdf(document, pdf));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only the PDF header bytes are checked, not the pages.
    QVERIFY(file.read(5) == "%PDF-");
    QFile::copy(pdf, shot(QStringLiteral("report.pdf")));

    // A three-row, two-column item model checks that listFromModel takes the header labels as
    // headers and each row's cells as text.
    QStandardItemModel list(3, 2);
    list.setHorizontalHeaderLabels({QStringLiteral("Notiz"), QStringLiteral("Betrag")});
    for (int r = 0; r < 3; ++r) {
        list.setItem(r, 0, new QStandardItem(QStringLiteral("Zeile %1").arg(r + 1)));
        list.setItem(r, 1, new QStandardItem(QStringLiteral("1,00")));
    }
    const ListTable table = PrintSupport::listFromModel(list, QStringLiteral("Liste"));
    QCOMPARE(table.headers.size(), size_t(2));
    QCOMPARE(table.rows.size(), size_t(3));
    QCOMPARE(table.rows[2][0], std::string("Zeile 3"));
    PrintDocument listDocument;
    // The table is printed into its own document, which goes straight to the shots folder.
    printList(table, listDocument, false, PrintMargins{}, 8, "Seite %d von %d");
    QVERIFY(PrintSupport::printToPdf(listDocument, shot(QStringLiteral("list.pdf"))));
}

// The distribution prints through the preview like every view: its document holds the pie
// as a picture beside the list of its entries, and goes to PDF.
void TestEvaluations::distributionPrintsPieBesideItsList()
{
    CStatProzentDlg view;
    view.setTab(1);
    PrintDocument document;
    QVERIFY(view.fillPrintDocument(document));
    QVERIFY(!view.handleCommand(32818)); // left to the program's print command
    // The pie is the document's first item, stored as an image file that the document names.
    const PrintDocument::Item& picture = document.items().front();
    QCOMPARE(picture.kind, PrintDocument::ItemKind::Image);
    const QImage pie(QString::fromStdString(document.imagePath(picture.image)));
    QVERIFY(!pie.isNull());
    // The bottom-left pixel is white ground, outside the pie.
    QCOMPARE(pie.pixelColor(0, pie.height() - 1), QColor(Qt::white));
    bool listed = false;
    for (const PrintDocument::Item& item : document.items()) {
        if (item.kind == PrintDocument::ItemKind::Text && item.text == "Lebensmittel") {
            // The Lebensmittel label counts as beside the pie when its left edge lies right of the
            // picture's right edge.
            listed = std::min(item.x1, item.x2) > std::max(picture.x1, picture.x2);
        }
    }
    QVERIFY(listed);
    // Pie and list fit on one page.
    QCOMPARE(document.pageCount(), 1);
    const QString pdf = QDir(QString::fromStdString(m_book->m_dir)).filePath(QStringLiteral("verteilung.pdf"));
    QVERIFY(PrintSupport::printToPdf(document, pdf));
}

void TestEvaluations::statisticsPrintAcrossAPageOfItsOwn()
{
    CStatistikDlg view;
    view.setTab(0);
    PrintDocument document;
    // The statistics chart fills the landscape document as a single picture that is wider than
    // tall.
    QVERIFY(view.fillLandscapeDocument(document));
    QVERIFY(view.opensAcross());
    QVERIFY(!view.handleCommand(32818)); // left to the program's print command
    QVERIFY(document.isLandscape());
    QCOMPARE(document.items().size(), size_t(1));
    const PrintDocument::Item& chart = document.items().front();
    QCOMPARE(chart.kind, PrintDocument::ItemKind::Image);
    const QImage picture(QString::fromStdString(document.imagePath(chart.image)));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() > picture.height());
    QCOMPARE(picture.pixelColor(1, 1), QColor(Qt::white));
}

// The income/expense panel of the reports and the distribution took the book's currency
// symbol (Windows-1252) as UTF-8, so the euro sign showed as a replacement character.
void TestEvaluations::panelsNameTheBooksCurrency()
{
    CEAStatCtrl panel;
    // The panel is registered so the views write into it; the symbol is set to ? before each view,
    // so the check sees that view's own write.
    setNavigationPanel(&panel);
    // Saved and restored at the end, so later tests see the book's format again.
    const AmountFormat before = GetAmountFormat();
    struct Case
    {
        const char* symbol; // as the book stores it
        QString shown;
    };
    // Each case pairs the bytes as the book stores them with the text the panel must show.
    const Case cases[] = {{"\x80", QString(QChar(0x20AC))}, {"\xA3", QString(QChar(0xA3))}, {"EUR", QStringLiteral("EUR")}};
    for (const Case& c : cases) {
        SetAmountFormat(AmountFormat{",", c.symbol});
        panel.setCurrencySymbol(QStringLiteral("?"));
        {
            // Each view lives in a block, so it is destroyed before the next view writes the
            // symbol.
            CBerichtDlg reports;
            reports.setTab(ReportModel::IncomeExpense);
            QCOMPARE(panel.currencySymbol(), c.shown);
        }
        panel.setCurrencySymbol(QStringLiteral("?"));
        {
            CStatProzentDlg distribution;
            distribution.setTab(1);
            QCOMPARE(panel.currencySymbol(), c.shown);
            // The bar labels end with the same symbol the panel shows.
            QVERIFY(CEAStatCtrl::barLabel(123400, panel.currencySymbol()).endsWith(c.shown));
            // Only the first case saves a picture of the panel.
            if (c.symbol[0] == '\x80') {
                QDir().mkpath(shot(QString()));
                panel.resize(240, 170);
                panel.grab().save(shot(QStringLiteral("panel-euro.png")));
            }
        }
    }
    SetAmountFormat(before);
    setNavigationPanel(nullptr);
}

// Reports, statistics and the distribution printed in one orientation only, so the
// preview's "Querformat" stayed disabled, and the wide "Rubriken" report ran off its page.
// Each fills an upright and an across document, every item inside its page's margins.
void TestEvaluations::evaluationsPrintUprightAndAcross()
{
    CBerichtDlg reports;
    CStatistikDlg statistics;
    statistics.setTab(3);
    CStatProzentDlg distribution;
    distribution.setTab(1);
    struct Case
    {
        const char* what;
        PrintableView* view;
        int reportTab; // -1: not a report
        bool opensAcross;
    };
    const Case cases[] = {
        {"year overview", &reports, ReportModel::YearOverview, false},
        {"categories by month", &reports, ReportModel::Categories, true},
        {"statistics", &statistics, -1, true},
        {"distribution", &distribution, -1, false},
    };
    // The stored margins bound every item: the right and bottom margins times ten are taken off
    // the page size, with one unit of slack.
    const PrintMargins margins = PrintSupport::storedMargins();
    for (const Case& c : cases) {
        // Only the reports change tab per case; statistics and distribution keep the tabs set
        // above.
        if (c.reportTab >= 0)
            reports.setTab(c.reportTab);
        for (const bool across : {false, true}) {
            const QString what = QString::fromLatin1(c.what) + (across ? QStringLiteral(" across") : QString());
            PrintDocument document;
            // across picks fillLandscapeDocument, otherwise fillPrintDocument; each must give a
            // non-empty document in the matching orientation.
            QVERIFY2(across ? c.view->fillLandscapeDocument(document) : c.view->fillPrintDocument(document),
                     qPrintable(what));
            QCOMPARE(document.isLandscape(), across);
            QVERIFY2(!document.items().empty(), qPrintable(what));
            for (const PrintDocument::Item& item : document.items()) {
                // Page breaks are left out of the margin check.
                if (item.kind == PrintDocument::ItemKind::PageBreak)
                    continue;
                QVERIFY2(std::max(item.x1, item.x2) <= document.pageWidth() - margins.right * 10 + 1, qPrintable(what));
                QVERIFY2(std::max(item.y1, item.y2) <= document.pageHeight() - margins.bottom * 10 + 1,
                         qPrintable(what));
            }
        }
        // opensAcross must be true only for the categories report and the statistics.
        QCOMPARE(c.view->opensAcross(), c.opensAcross);
    }
}

// The seventh slice colour was white, so its slice vanished on the white ground; a slice
// below 1 % was left unfilled and labelled "0%".
void TestEvaluations::pieSlicesStandOutFromTheGround()
{
    // A slice stands out when its darkest colour channel stays below 240 on the white ground;
    // every face colour index below MaxValues is checked.
    for (int i = 0; i < C3DStatCtrl::MaxValues; ++i) {
        const QColor face = C3DStatCtrl::faceColour(i);
        const int darkest = std::min({face.red(), face.green(), face.blue()});
        QVERIFY2(darkest < 240, qPrintable(QString::number(i)));
    }
    // 17.67 / 10000 is a share of about 0.18 %, labelled <1% rather than 0%.
    QCOMPARE(C3DStatCtrl::shareText(17.67 / 10000.0), QStringLiteral("<1%"));
}

void TestEvaluations::screenshots()
{
    QDir().mkpath(shot(QString()));
    // Saves every tab of the three views for one language; the views are locals, built anew on
    // each call.
    auto shoot = [](const QString& language) {
        CBerichtDlg reports;
        reports.resize(1000, 640);
        reports.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reports));
        for (int tab = 0; tab < ReportModel::TabCount; ++tab) {
            reports.setTab(tab);
            // The names carry the tab number and the language, such as report2-de.png.
            reports.grab().save(shot(QStringLiteral("report%1-%2.png")).arg(tab).arg(language));
        }
        CStatistikDlg statistics;
        statistics.resize(1000, 560);
        statistics.show();
        QVERIFY(QTest::qWaitForWindowExposed(&statistics));
        for (int tab = 0; tab < StatisticsModel::TabCount; ++tab) {
            statistics.setTab(tab);
            statistics.grab().save(shot(QStringLiteral("statistics%1-%2.png")).arg(tab).arg(language));
        }
        CStatProzentDlg distribution;
        distribution.resize(1000, 560);
        distribution.show();
        QVERIFY(QTest::qWaitForWindowExposed(&distribution));
        for (int tab = 0; tab < DistributionModel::TabCount; ++tab) {
            distribution.setTab(tab);
            distribution.grab().save(shot(QStringLiteral("distribution%1-%2.png")).arg(tab).arg(language));
        }
        // Crisp at twice the pixels.
        QImage sharp(QSize(1600, 900), QImage::Format_ARGB32);
        // At device pixel ratio 2, the 1600 × 900 pixels are 800 × 450 logical units, the same
        // rectangle the chart is painted into.
        sharp.setDevicePixelRatio(2);
        sharp.fill(Qt::white);
        QPainter painter(&sharp);
        statistics.setTab(4);
        statistics.chart()->paintChart(painter, QRect(0, 0, 800, 450), QStringLiteral("Umsatz"));
        painter.end();
        sharp.save(shot(QStringLiteral("chart-dpr2-%1.png")).arg(language));
    };
    shoot(QStringLiteral("de"));
    // Translations are cleared before the English file is loaded, so only the English texts are
    // active for the second call.
    clearTranslations();
    QVERIFY(loadLanguageFile(findLanguageFile(languageFileName(Language::English)), Language::English));
    SetLanguage(Language::English);
    shoot(QStringLiteral("en"));
    // A dark palette: texts and grid follow it.
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(35, 35, 38));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    CStatistikDlg statistics;
    statistics.setPalette(dark);
    statistics.resize(1000, 560);
    statistics.setTab(2);
    // Only the chart is grabbed here, and only the pie below, not the whole views.
    statistics.chart()->grab().save(shot(QStringLiteral("statistics-dark.png")));
    CStatProzentDlg distribution;
    distribution.setPalette(dark);
    distribution.resize(1000, 560);
    distribution.setTab(1);
    distribution.pie()->grab().save(shot(QStringLiteral("pie-dark.png")));
    // German comes back and the English texts are dropped for the following tests.
    SetLanguage(Language::German);
    clearTranslations();
}

QTEST_MAIN(TestEvaluations)
#include "tst_Evaluations.moc"
