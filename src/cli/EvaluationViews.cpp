// The budget, the search result and the evaluations (reports, statistics, distribution)
// for "zaldero-cli view", each printed from the model its view shows.

#include "base/Amount.h"
#include "base/StringTable.h"
#include "cli/CliView.h"
#include "ledger/BookingListModel.h"
#include "ledger/BudgetModel.h"
#include "ledger/CsvTables.h"
#include "ledger/DistributionModel.h"
#include "ledger/LedgerSession.h"
#include "ledger/ReportModel.h"
#include "ledger/SearchCriteria.h"
#include "ledger/StatisticsModel.h"
#include "output/ReportModelTable.h"
#include "store/MasterData.h"

#include <string>

namespace {

// Builds the tables behind the five evaluation views of the view command: budget, search, report,
// statistics and distribution. Each build function checks its own options, returns the code from
// cliViewUsage on a bad one, and otherwise sets up and fills the matching model. It then copies
// header, titles, alignment, rows and foot lines into the CliViewTable and returns 0. The CliView
// objects at the end register each view name with its usage text, its own options and flags, and
// its build function. Some builds write session-wide state before building: the program-wide
// search criteria, the evaluation report year and the ledger report period.
constexpr int NameColumnId = 95017;
// Both this id and the one above are string-table ids, loaded as the name and amount column titles
// of the distribution table.
constexpr int AmountColumnId = 95018;

// A lookup counts as found only when the returned record carries the requested id; any other
// record coming back means the id is unknown.
bool hasCategory(uint32_t id)
{
    return GetMasterData().categories.find(id).id == id;
}

// The same id check as hasCategory, against the persons.
bool hasPerson(uint32_t id)
{
    return GetMasterData().persons.find(id).id == id;
}

// Puts one tab between neighbouring cells and none at the ends, and an empty list gives an empty
// string. An empty first cell leaves line empty, so the next cell gets no tab: {"", "a"} gives
// "a".
std::string joinedCells(const std::vector<std::string>& cells)
{
    std::string line;
    for (const std::string& cell : cells)
        line += (line.empty() ? "" : "\t") + cell;
    return line;
}

// The request is not read; the model fills from its own state.
int buildBudget(const CliViewRequest&, CliViewTable& table)
{
    BudgetModel model;
    model.fill();
    table.header = model.headerText();
    const auto titles = BudgetModel::columnTitles();
    table.titles.assign(titles.begin(), titles.end());
    // The first column is aligned with code 0 and the other three with code 2, the same pair the
    // distribution table uses for its name and amount columns.
    table.align = {0, 2, 2, 2};
    for (const BudgetModel::Row& row : model.rows())
        table.rows.push_back({row.itemData(), {row.cells.begin(), row.cells.end()}});
    const auto status = model.statusTexts();
    // All status texts become one foot line, tab-joined.
    table.foot.push_back(joinedCells({status.begin(), status.end()}));
    // A CSV form of the same model is attached alongside the printed table, tagged with its export
    // kind.
    table.csv = budgetCsvTable(model);
    table.csvKind = CsvExportKind::Budget;
    return 0;
}

// The criteria as the search dialog collects them; the account and the period are the
// shared options.
int buildSearch(const CliViewRequest& request, CliViewTable& table)
{
    SearchCriteria criteria;
    const std::string* text = request.option("--text");
    const std::string* amount = request.option("--amount");
    // Text and amount fill the same criteria field, so giving both is refused rather than letting
    // one of them win.
    if (text && amount)
        return cliViewUsage(request, "--text and --amount share the search field: give one of them");
    if (amount) {
        int32_t cents = 0;
        // Only the success of readAmount counts. The parsed cents are discarded, and the original
        // text goes to takeText.
        if (!SearchCriteria::readAmount(*amount, cents))
            return cliViewUsage(request, "\"" + *amount + "\" is not an amount the search reads (27,20 27.2 -100)");
    }
    if (text || amount)
        criteria.takeText(text ? *text : *amount);
    if (const std::string* category = request.option("--category")) {
        // The word none selects bookings without a category instead of naming a category id.
        if (*category == "none") {
            criteria.withoutCategory = true;
        } else if (!cliReadId(*category, criteria.category) || !hasCategory(criteria.category)) {
            return cliViewUsage(request, "--category needs the id of a category, or none");
        }
    }
    // Subcategories are included only with the flag, a nonzero category and a category whose
    // parent is 0, that is a main category. In every other case the flag is ignored without a
    // message.
    criteria.withSubcategories = request.flag("--subcategories") && criteria.category != 0 &&
                                 GetMasterData().categories.find(criteria.category).parent == 0;
    if (const std::string* person = request.option("--person");
        person && (!cliReadId(*person, criteria.person) || !hasPerson(criteria.person)))
        return cliViewUsage(request, "--person needs the id of a person");
    if (const std::string* kind = request.option("--kind")) {
        uint32_t value = 0;
        // Values 0 to 2 are accepted and stored as the kind.
        if (!cliReadId(*kind, value) || value > 2)
            return cliViewUsage(request, "--kind is 1 (income) or 2 (expense)");
        criteria.kind = static_cast<int>(value);
    }
    // Account and period come from the shared options. Without a period, usePeriod is false and
    // the criteria's period stays as constructed.
    criteria.account = request.account;
    criteria.usePeriod = request.hasPeriod;
    if (request.hasPeriod)
        criteria.period = request.period;
    // The check follows the copy of account and period, so those take part in it.
    if (criteria.isEmpty())
        return cliViewUsage(request, "give at least one search criterion");
    // The criteria are stored program-wide before the list fills, so code that reads programWide
    // sees this search.
    SearchCriteria::programWide() = criteria;
    BookingListModel model;
    model.setSearch(makeSearch(criteria));
    model.fill();
    // cliBookingTable turns the filled list into the table, which makes search output match the
    // bookings view.
    cliBookingTable(model, table);
    return 0;
}

// The report year and period: --year gives the year (and the whole year as period),
// --from/--to the period (and its start's year).
void takeReportTime(const CliViewRequest& request, ReportModel& model)
{
    // When both are given, --year decides the year and the period still replaces the model's
    // period. For example, --year 2023 with --from 01.03.2024 keeps 2023 as the year and sets a
    // 2024 period.
    if (request.hasYear)
        model.setYear(request.year);
    else if (request.hasPeriod)
        model.setYear(request.period.start().year);
    if (request.hasPeriod)
        model.period() = request.period;
}

// Returns 0 when --person is absent or valid, otherwise the usage code. An id of 0 skips the
// lookup and is passed on as the everyone filter.
int takePersonFilter(const CliViewRequest& request, ReportModel& model)
{
    if (const std::string* text = request.option("--person")) {
        uint32_t person = 0;
        if (!cliReadId(*text, person) || (person != 0 && !hasPerson(person)))
            return cliViewUsage(request, "--person needs the id of a person (0: everyone)");
        model.setPerson(person);
    }
    return 0;
}

int buildReport(const CliViewRequest& request, CliViewTable& table)
{
    // Only the upper bound against the model's TabCount is checked.
    if (request.tab >= ReportModel::TabCount)
        return cliViewUsage(request, "--tab is 0 to 4 (year overview, income and expense, persons, average, "
                                     "categories)");
    ReportModel model;
    model.setTab(request.tab);
    takeReportTime(request, model);
    // A nonzero code from the person filter ends the build with that same code.
    if (const int code = takePersonFilter(request, model))
        return code;
    model.build();
    table.header = model.headerText();
    // Each line's text is tab-separated and is split into cells here. "a\tb" gives the cells a and
    // b, a text without tabs gives one cell, and a trailing tab gives an empty last cell because
    // substr at the end yields "".
    for (const ReportModel::Line& line : model.lines()) {
        CliViewTable::Row row{line.key, {}};
        size_t start = 0;
        while (true) {
            const size_t tab = line.text.find('\t', start);
            row.cells.push_back(line.text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        table.rows.push_back(std::move(row));
    }
    const ReportModel::Panel panel = model.panel();
    table.foot.push_back(panel.title + "\t" + panel.subtitle);
    // Income and expense use string-table labels. The expense is negated before formatting, so a
    // positive panel.expense prints as a negative amount.
    table.foot.push_back(LoadText(4105) + "\t" + BookingListModel::amountCell(panel.income));
    table.foot.push_back(LoadText(4106) + "\t" + BookingListModel::amountCell(-panel.expense));
    // A structured report table is attached for printing, along with the model's print title.
    table.report = reportTableOf(model);
    table.printTitle = model.printTitle();
    // Only the categories tab is printed in landscape.
    table.landscape = model.tab() == ReportModel::Categories;
    table.documentName = "Zaldero";
    return 0;
}

int buildStatistics(const CliViewRequest& request, CliViewTable& table)
{
    if (request.tab >= StatisticsModel::TabCount)
        return cliViewUsage(request, "--tab is 0 to 5 (wealth, budget, income, expense, turnover, result)");
    StatisticsModel model;
    model.setTab(request.tab);
    // The year goes to the evaluation session, not to the model, and is set before build. Without
    // --year the session's year is left unchanged.
    if (request.hasYear)
        EvaluationSession::setReportYear(request.year);
    if (const std::string* text = request.option("--category")) {
        uint32_t category = 0;
        // 0 means all categories and skips the lookup.
        if (!cliReadId(*text, category) || (category != 0 && !hasCategory(category)))
            return cliViewUsage(request, "--category needs the id of an expense category (0: all)");
        model.setBudgetCategory(category);
    }
    model.build();
    table.header = model.headerText();
    // Each series becomes one row keyed by its colour, with the name as the first cell followed by
    // each value as a decimal integer.
    auto addSeries = [&](const StatisticsModel::Series& series) {
        CliViewTable::Row row{series.color, {series.name}};
        for (long long value : series.values)
            row.cells.push_back(std::to_string(value));
        table.rows.push_back(std::move(row));
    };
    for (const StatisticsModel::Series& series : model.series())
        addSeries(series);
    // The extra series is appended after the regular ones only when it holds values.
    if (!model.extra().values.empty())
        addSeries(model.extra());
    const StatisticsModel::Panel panel = model.panel();
    // The foot gets three lines: the legend, the panel's title and subtitle, and its two texts.
    table.foot.push_back(model.legend());
    table.foot.push_back(panel.title + "\t" + panel.subtitle);
    table.foot.push_back(panel.text1 + "\t" + panel.text2);
    return 0;
}

int buildDistribution(const CliViewRequest& request, CliViewTable& table)
{
    DistributionModel model;
    // Without --tab the model keeps its own default tab, and the range check is made only when a
    // tab is given.
    if (request.hasTab) {
        if (request.tab >= DistributionModel::TabCount)
            return cliViewUsage(request, "--tab is 0 to 3 (income or expense by category, by person)");
        model.setTab(request.tab);
    }
    // The period is written into the ledger session's report period rather than into the model.
    if (request.hasPeriod)
        LedgerSession::reportPeriod() = request.period;
    if (const std::string* text = request.option("--category")) {
        uint32_t category = 0;
        // setTab has already run, so isPersons reflects the requested tab, and a category is
        // refused on the person tabs.
        if (!cliReadId(*text, category) || !hasCategory(category) || model.isPersons())
            return cliViewUsage(request, "--category needs the id of a main category (only on tabs 0 and 1)");
        model.setDrillCategory(category);
    }
    model.build();
    table.header = model.headerText();
    // Two columns, name and amount, aligned 0 and 2.
    table.titles = {LoadText(NameColumnId), LoadText(AmountColumnId)};
    table.align = {0, 2};
    for (const DistributionModel::Row& row : model.rows())
        table.rows.push_back({row.data, {row.name, row.amount}});
    table.documentName = model.printTitle();
    return 0;
}

} // namespace

// Budget has no options or flags of its own; the year and period it uses arrive as shared options.
const CliView budgetView("budget", "[--year YYYY]",
                         "the budget of the current month, the --from/--to period or the --year: every category "
                         "with its planned budget, spending and remainder, then the status bar",
                         {}, {}, buildBudget);
// Search registers five options of its own and the --subcategories flag; account and period are
// shared.
const CliView searchView("search",
                         "[--text T | --amount A] [--category ID|none [--subcategories]] [--person ID] "
                         "[--kind 1|2] [--account ID] [--from DD.MM.YYYY --to DD.MM.YYYY]",
                         "the booking list in search mode, with the criteria of the search dialog (an --amount as "
                         "the dialog reads it: 27,20 27.2 -100); the rows, status bar and totals as for bookings",
                         {"--text", "--amount", "--category", "--person", "--kind"}, {"--subcategories"}, buildSearch);
const CliView reportView("report", "--tab 0..4 (--year YYYY | --from DD.MM.YYYY --to DD.MM.YYYY) [--person ID]",
                         "a report (0 year overview, 1 income and expense, 2 persons, 3 average, 4 categories): its "
                         "rows in report markup (the row's key first), the foot, then the navigation panel",
                         {"--person"}, {}, buildReport);
// Statistics registers only --category; --tab and --year are shared.
const CliView statisticsView("statistics", "--tab 0..5 --year YYYY [--category ID]",
                             "a statistic (0 wealth, 1 budget, 2 income, 3 expense, 4 turnover, 5 result): one row "
                             "per series (its colour, name and twelve monthly values), then legend and panel",
                             {"--category"}, {}, buildStatistics);
// Distribution also registers only --category; tab and period are shared.
const CliView distributionView("distribution", "[--tab 0..3] --from DD.MM.YYYY --to DD.MM.YYYY [--category ID]",
                               "how the incomes or expenses of the period divide among categories (tabs 0, 1; "
                               "--category drills into a main category) or persons (tabs 2, 3), with the total",
                               {"--category"}, {}, buildDistribution);
