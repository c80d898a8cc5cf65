/*
 * Builds the twelve monthly series of the selected statistics tab, plus the texts shown around the
 * chart. setTab and setBudgetCategory only store the choice; build() turns the choice and the
 * shared session state (year, account, person filter) into an EvaluationFilter, fills m_data, and
 * derives m_series from its monthly cent arrays, plus m_extra on tab 1. headerText, printTitle,
 * legend and panel read m_tab and m_category on every call, and panel also reads m_series, so it
 * shows the result of the last build(). In every switch, tab indexes 0 to 4 have their own case
 * and the default serves tab 5, the only other value setTab allows.
 */
#include "ledger/StatisticsModel.h"

#include "base/Amount.h"
#include "base/TextFill.h"
#include "base/StringTable.h"
#include "ledger/LedgerSession.h"
#include "store/Gruppen.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int AllAccountsId = 144;
constexpr int AllCategoriesId = 190;
constexpr int BudgetAndExpenseId = 212;
constexpr int ResultId = 279;
constexpr int AllInId = 280;
constexpr int MonthEndBalanceId = 292;
constexpr int BudgetId = 293;
constexpr int WealthTrendId = 294;
constexpr int IncomeYearsId = 296;
constexpr int ExpenseYearsId = 297;
constexpr int ResultYearsId = 298;
constexpr int TurnoverId = 354;
constexpr int IncomeId = 418;
constexpr int ExpenseId = 419;
constexpr int WealthTabId = 95012;


// Replaces only the first "%s" in the pattern; a pattern without one comes back unchanged, and a
// second "%s" stays literal. For example, "in %s" with "€" gives "in €".
std::string fillText(std::string pattern, const std::string& value)
{
    const size_t at = pattern.find("%s");
    if (at != std::string::npos)
        pattern.replace(at, 2, value);
    return pattern;
}

// Integer division truncates toward zero: 12345 cents become 123 and -12345 become -123, so any
// month between -99 and 99 cents shows as 0.
std::vector<long long> units(const std::array<int64_t, 12>& cents)
{
    std::vector<long long> v;
    for (int64_t c : cents)
        v.push_back(c / 100);
    return v;
}

// Appends a space and the year, zero-padded to at least four digits, so year 5 gives "word 0005".
// The 32-byte buffer holds the space, the digits of any int and the terminator.
std::string nameYear(const std::string& word, int year)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " %04d", year);
    return word + buffer;
}

} // namespace

void StatisticsModel::setTab(int tab)
{
    // Out-of-range tabs are clamped rather than rejected: -1 selects tab 0 and 9 selects tab 5.
    // Nothing is rebuilt here, so build() must run before series() follows the new tab.
    m_tab = std::clamp(tab, 0, TabCount - 1);
}

std::vector<std::string> StatisticsModel::tabNames()
{
    // The order must match the tab indexes used by tabWord, build, legend and panel, with index 0
    // first.
    return {LoadText(WealthTabId), LoadText(BudgetId),   LoadText(IncomeId),
            LoadText(ExpenseId),   LoadText(TurnoverId), LoadText(ResultId)};
}

std::vector<StatisticsModel::ChooserItem> StatisticsModel::categoryChooserItems()
{
    // The leading entry has id 0, which build and headerText treat as "no single category".
    std::vector<ChooserItem> items{{LoadText(AllCategoriesId), 0}};
    const CategoryList& list = GetMasterData().categories;
    for (const CategoryEntry& entry : list.entries()) {
        // Only entries whose effective kind is Expense are offered.
        if (list.GetEffectiveKind(entry) != CategoryKind::Expense)
            continue;
        // An entry whose main id equals its own id is a main category and gets "<b>"; every other
        // entry gets "<tab>". Entries keep the order of list.entries().
        const bool main = list.GetMainId(entry) == entry.id;
        items.push_back({(main ? "<b>" : "<tab>") + entry.name, entry.id});
    }
    return items;
}

std::string StatisticsModel::tabWord() const
{
    // Tab 0 uses the wealth-trend text and tab 1 the budget-and-expense text rather than their tab
    // names; tabs 2 to 4 reuse the same words as tabNames().
    switch (m_tab) {
    case 0:
        return LoadText(WealthTrendId);
    case 1:
        return LoadText(BudgetAndExpenseId);
    case 2:
        return LoadText(IncomeId);
    case 3:
        return LoadText(ExpenseId);
    case 4:
        return LoadText(TurnoverId);
    default:
        return LoadText(ResultId);
    }
}

void StatisticsModel::build()
{
    const int year = EvaluationSession::reportYear();
    EvaluationFilter filter;
    filter.account = LedgerSession::currentAccount();
    // Only the budget tab drops the session's person filter (0) and narrows the data to
    // m_category; every other tab uses the session filter and all categories.
    filter.person = m_tab == 1 ? 0 : EvaluationSession::personFilter();
    filter.year = year;
    // The averaging range is the whole report year, 1 January to 31 December.
    filter.averageTo = Date(31, 12, year);
    filter.averageFrom = Date(1, 1, year);
    filter.planned = CStammdaten().GetDauerVorab();
    filter.onlyCategory = m_tab == 1 ? m_category : 0;
    // m_data must be rebuilt before the series below, since every case reads its month arrays.
    m_data.build(filter);

    // Both outputs are reset so that a tab switch leaves no series or budget line behind; m_extra
    // is filled again only on tab 1.
    m_series.clear();
    m_extra = Series();
    const std::string income = LoadText(IncomeId);
    const std::string expense = LoadText(ExpenseId);
    switch (m_tab) {
    case 0: {
        std::array<int64_t, 12> balance{};
        // Each month adds its income minus its expense to the running balance, so balance[m] is
        // the balance at the end of month m + 1. Example: an opening balance of 1000 cents with
        // January +500 and -200 gives 1300, and February 0 and -300 then gives 1000.
        int64_t running = m_data.openingBalance();
        for (size_t m = 0; m < 12; ++m) {
            running += m_data.monthIncome()[m] - m_data.monthExpense()[m];
            balance[m] = running;
        }
        m_series.push_back({LoadText(MonthEndBalanceId), 0x2878C8, units(balance)});
        break;
    }
    case 1: {
        m_series.push_back({nameYear(expense, year), 0xC86464, units(m_data.monthExpense())});
        m_series.push_back({nameYear(expense, year - 1), 0x642832, units(m_data.previousExpense())});
        const CategoryList& list = GetMasterData().categories;
        std::array<int64_t, 12> budget{};
        for (const CategoryEntry& entry : list.entries()) {
            // With a category chosen, only that entry's budget counts; with 0, the budgets of all
            // main categories are summed and sub-categories are skipped.
            const bool chosen = m_category != 0 ? entry.id == m_category : list.GetMainId(entry) == entry.id;
            if (!chosen)
                continue;
            // GetBudgetForMonth takes the months 1 to 12, and the array index is shifted to 0 to
            // 11.
            for (int m = 1; m <= 12; ++m)
                budget[static_cast<size_t>(m - 1)] += list.GetBudgetForMonth(entry, m);
        }
        m_extra = {LoadText(BudgetId), 0x00A000, units(budget)};
        break;
    }
    case 2:
        m_series.push_back({nameYear(income, year), 0x14C864, units(m_data.monthIncome())});
        m_series.push_back({nameYear(income, year - 1), 0x0A6432, units(m_data.previousIncome())});
        break;
    case 3:
        m_series.push_back({nameYear(expense, year), 0xC86464, units(m_data.monthExpense())});
        m_series.push_back({nameYear(expense, year - 1), 0x642832, units(m_data.previousExpense())});
        break;
    case 4:
        m_series.push_back({nameYear(income, year), 0x14C864, units(m_data.monthIncome())});
        m_series.push_back({nameYear(expense, year), 0xC86464, units(m_data.monthExpense())});
        break;
    default: {
        // Per month, income minus expense for the report year and the year before; a loss stays
        // negative through units().
        std::array<int64_t, 12> now{};
        std::array<int64_t, 12> before{};
        for (size_t m = 0; m < 12; ++m) {
            now[m] = m_data.monthIncome()[m] - m_data.monthExpense()[m];
            before[m] = m_data.previousIncome()[m] - m_data.previousExpense()[m];
        }
        m_series.push_back({nameYear(LoadText(ResultId), year), 0xF0F078, units(now)});
        m_series.push_back({nameYear(LoadText(ResultId), year - 1), 0xA0A032, units(before)});
        break;
    }
    }
}

// On the budget tab with a category, the category name follows the tab word; the year sits inside
// a link marker after two spaces.
std::string StatisticsModel::headerText() const
{
    const int year = EvaluationSession::reportYear();
    std::string word = tabWord();
    if (m_tab == 1 && m_category != 0)
        word += " " + GetMasterData().categories.find(m_category).name;
    return "<h1>" + word + "  <link>" + std::to_string(year) + "</link>";
}

// Gives the same words as headerText without markup, followed by two spaces and the year.
std::string StatisticsModel::printTitle() const
{
    std::string word = tabWord();
    if (m_tab == 1 && m_category != 0)
        word += " " + GetMasterData().categories.find(m_category).name;
    return word + "  " + std::to_string(EvaluationSession::reportYear());
}

std::string StatisticsModel::legend() const
{
    const int year = EvaluationSession::reportYear();
    // The amount format's currency symbol fills the first "%s" of the AllInId text, and every
    // tab's legend begins with the result.
    const std::string allIn = fillText(LoadText(AllInId), GetAmountFormat().symbol);
    switch (m_tab) {
    case 0:
        return allIn;
    case 1:
        // The colour markers precede each entry, and the budget tab lists the expense years first
        // and the budget last.
        return allIn + "      <ired>" + LoadTextFilled(ExpenseYearsId, {year}) + "    <igreen>" +
               LoadText(BudgetId);
    case 2:
        return allIn + "      <igreen>" + LoadTextFilled(IncomeYearsId, {year});
    case 3:
        return allIn + "      <ired>" + LoadTextFilled(ExpenseYearsId, {year});
    case 4:
        return allIn + "      <igreen>" + nameYear(LoadText(IncomeId), year) + "    <ired>" +
               nameYear(LoadText(ExpenseId), year);
    default:
        return allIn + "      <iyellow>" + LoadTextFilled(ResultYearsId, {year});
    }
}

StatisticsModel::Panel StatisticsModel::panel() const
{
    const int year = EvaluationSession::reportYear();
    Panel panel;
    // Tab 0 does not use m_series: it shows the year and the balance label in the colour that
    // build() gives the balance series.
    if (m_tab == 0) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04d", year);
        panel.title = buffer;
        panel.subtitle = LoadText(WealthTrendId);
        panel.color1 = 0x2878C8;
        panel.text1 = LoadText(MonthEndBalanceId);
        return panel;
    }
    const uint32_t account = LedgerSession::currentAccount();
    // Account 0 stands for all accounts and takes the AllAccountsId text instead of a looked-up
    // name.
    panel.title = account == 0 ? LoadText(AllAccountsId) : GetMasterData().accounts.find(account).name;
    panel.subtitle = tabWord();
    // Both legend entries come from the first two series; before any build(), the colours stay at
    // the white default and the texts stay empty.
    if (m_series.size() >= 2) {
        panel.color1 = m_series[0].color;
        panel.text1 = m_series[0].name;
        panel.color2 = m_series[1].color;
        panel.text2 = m_series[1].name;
    }
    return panel;
}
