/*
 * Builds the rows of the evaluation report for the tab chosen with setTab(): year overview, income
 * and expense or persons compared with the year before, monthly averages, and categories by month.
 * Year, period, account, person and balance display are not held by the model: they are read from
 * and written to the session and the stored settings each time. build() first has m_data compute
 * the sums for a filter made of those settings, then clears and refills m_lines together with
 * m_drills, so that each row index also names the Drill describing which bookings that row stands
 * for. The category tabs walk categories in tree order through categoryGroups(), and panel(),
 * headerText() and printTitle() describe the last build.
 */
#include "ledger/ReportModel.h"

#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/Language.h"
#include "base/StringTable.h"
#include "ledger/LedgerSession.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"

#include <algorithm>
#include <cstdio>

namespace {

// String-table ids passed to LoadText for headings, sums and labels.
constexpr int AllAccountsId = 144;
constexpr int SumId = 163;
constexpr int NoEntryId = 276;
constexpr int SumIncomeId = 277;
constexpr int SumExpenseId = 278;
constexpr int ResultId = 279;
constexpr int AllInId = 280;
constexpr int MonthId = 282;
constexpr int CategoriesId = 283;
constexpr int AverageId = 284;
constexpr int NoBookingsId = 289;
constexpr int YearOverviewId = 290;
constexpr int MonthlyAverageId = 291;
constexpr int NoCategoryId = 318;
constexpr int BalanceId = 336;
constexpr int IncomeId = 418;
constexpr int ExpenseId = 419;
constexpr int IncomeExpenseTabId = 95002;
constexpr int PersonsTabId = 95003;

// The top bit of a row key marks the bold row that adds a main category's own bookings to those of
// its listed sub-categories.
constexpr uint32_t WithSubs = 0x80000000u;

// Packs the id's low 29 bits, the kind in bits 29 to 30 and the flag in bit 31. A category's
// income row, expense row and combined row therefore get different keys. Example: id 5, kind 2,
// withSubs gives 0x40000000 | 0x80000000 | 5 = 0xC0000005.
uint32_t keyOf(uint32_t id, int kind, bool withSubs)
{
    return (id & 0x1FFFFFFFu) | (static_cast<uint32_t>(kind) << 29) | (withSubs ? WithSubs : 0u);
}

// Only the first "%s" is replaced; without one the pattern comes back unchanged.
std::string fill(std::string pattern, const std::string& value)
{
    const size_t at = pattern.find("%s");
    if (at != std::string::npos)
        pattern.replace(at, 2, value);
    return pattern;
}

// The year is padded to at least four digits, so 987 becomes "0987".
std::string yearText(int year)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d", year);
    return buffer;
}

using EvaluationRules::amountText;
using EvaluationRules::percentChangeText;

// Kind 1 reads the income side; any other kind reads the expense side.
int64_t sideOf(const SideSums& sums, int kind)
{
    return kind == 1 ? sums.income : sums.expense;
}

// Uses the side's flag, not its sum, to decide whether a row is shown.
bool hasSide(const SideSums& sums, int kind)
{
    return kind == 1 ? sums.hasIncome : sums.hasExpense;
}

// A category group of the tree order: the main category's slot and its sub-categories'.
struct Group
{
    size_t main = 0;
    std::vector<size_t> subs;
};

// Relies on the category list holding each sub-category after its main category. A group starts at
// every main category (GetMainId returns its own id) and also at an entry whose main category is
// not the current group's head. The returned indices are slots both into the list and into the
// sums vectors of m_data.
std::vector<Group> categoryGroups()
{
    const CategoryList& list = GetMasterData().categories;
    const auto& entries = list.entries();
    std::vector<Group> groups;
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint32_t main = list.GetMainId(entries[i]);
        if (main == entries[i].id || groups.empty() || entries[groups.back().main].id != main)
            groups.push_back({i, {}});
        else
            groups.back().subs.push_back(i);
    }
    return groups;
}

} // namespace

ReportModel::ReportModel() = default;

std::vector<std::string> ReportModel::tabNames()
{
    return {LoadText(YearOverviewId), LoadText(IncomeExpenseTabId), LoadText(PersonsTabId), LoadText(AverageId),
            LoadText(CategoriesId)};
}

// Any number outside the tab range is moved to the nearest valid tab.
void ReportModel::setTab(int tab)
{
    m_tab = std::clamp(tab, 0, TabCount - 1);
}

int ReportModel::year() const
{
    return EvaluationSession::reportYear();
}

// Years outside 1989 to 2100, and the year already set, are refused. False therefore means nothing
// changed, and step() passes that on.
bool ReportModel::setYear(int year)
{
    if (year < 1989 || year > 2100 || year == this->year())
        return false;
    EvaluationSession::setReportYear(year);
    return true;
}

Period& ReportModel::period()
{
    return LedgerSession::reportPeriod();
}

uint32_t ReportModel::account() const
{
    return LedgerSession::currentAccount();
}

void ReportModel::setAccount(uint32_t accountId)
{
    LedgerSession::setCurrentAccount(accountId);
}

uint32_t ReportModel::person() const
{
    return EvaluationSession::personFilter();
}

void ReportModel::setPerson(uint32_t personId)
{
    EvaluationSession::setPersonFilter(personId);
}

bool ReportModel::showBalance() const
{
    return CStammdaten().GetSaldoAnzeigen();
}

void ReportModel::setShowBalance(bool on)
{
    CStammdaten().SetSaldoAnzeigen(on);
}

// The year tabs move by one year and the period tabs step the shared report period. The Average
// tab cannot step and returns false.
bool ReportModel::step(bool forward)
{
    switch (m_tab) {
    case YearOverview:
    case Categories:
        return setYear(year() + (forward ? 1 : -1));
    case IncomeExpense:
    case Persons:
        return period().step(forward);
    default:
        return false;
    }
}

// The same period one year earlier, for example March 2024 becomes March 2023. An unset start or
// end stays unset, so an open end stays open.
Period ReportModel::comparisonPeriod() const
{
    Period comparison = LedgerSession::reportPeriod();
    Date start = comparison.start();
    Date end = comparison.end();
    if (start.isSet())
        start.addYears(-1);
    if (end.isSet())
        end.addYears(-1);
    comparison.setStart(start);
    comparison.setEnd(end);
    return comparison;
}

// A row outside the table gets a shared default Drill, as do rows that were added without one
// (headings, sums).
const ReportModel::Drill& ReportModel::drill(int row) const
{
    static const Drill none;
    if (row < 0 || row >= static_cast<int>(m_drills.size()))
        return none;
    return m_drills[static_cast<size_t>(row)];
}

// m_lines and m_drills always grow together, so any row index is valid in both.
void ReportModel::add(std::string text, uint32_t key, Drill drill)
{
    m_lines.push_back({std::move(text), key});
    m_drills.push_back(std::move(drill));
}

void ReportModel::addFoot()
{
    add("");
    add("<fill>");
    add("<fill>");
    add("<fill><gray><small>" + fill(LoadText(AllInId), GetAmountFormat().symbol));
    add("<fill>");
}

// The person filter is dropped on the Persons tab, because that tab shows every person separately.
// The sums are rebuilt before the rows are cleared, and every tab's builder reads them from
// m_data.
void ReportModel::build()
{
    EvaluationFilter filter;
    filter.account = account();
    filter.person = m_tab == Persons ? 0 : person();
    filter.year = year();
    filter.period = LedgerSession::reportPeriod();
    filter.comparison = comparisonPeriod();
    // averagePeriod writes the average range into the filter's two fields.
    EvaluationData::averagePeriod(filter.averageFrom, filter.averageTo);
    filter.planned = CStammdaten().GetDauerVorab();
    m_data.build(filter);

    m_lines.clear();
    m_drills.clear();
    switch (m_tab) {
    case YearOverview:
        buildYearOverview();
        break;
    case IncomeExpense:
        buildComparison(false);
        break;
    case Persons:
        buildComparison(true);
        break;
    case Average:
        buildAverage();
        break;
    default:
        buildCategories();
        break;
    }
}

void ReportModel::buildYearOverview()
{
    const bool balance = showBalance();
    std::string heading = "<h1><blue>" + LoadText(MonthId) + "\t\t<h1><blue>" + LoadText(IncomeId) + "\t\t<h1><blue>" +
                          LoadText(ExpenseId) + "\t\t<h1><blue>" + LoadText(ResultId);
    if (balance)
        heading += "\t\t<h1><blue>" + LoadText(BalanceId);
    add(heading);
    add("<dotted>");
    add("");
    int64_t running = m_data.openingBalance();
    int64_t income = 0;
    int64_t expense = 0;
    for (int m = 0; m < 12; ++m) {
        const int64_t in = m_data.monthIncome()[static_cast<size_t>(m)];
        const int64_t out = m_data.monthExpense()[static_cast<size_t>(m)];
        const int64_t result = in - out;
        income += in;
        expense += out;
        running += result;
        std::string row =
            Period::monthName(m + 1) + "\t \t" + amountText(in) + "\t \t" + amountText(out) + "\t \t" +
            (result > 0 ? "<green>+" + FormatAmount(result)
                        : amountText(result));
        if (balance)
            row += "\t \t" + amountText(running);
        Drill drill;
        drill.kind = Drill::Kind::Month;
        drill.month = m + 1;
        drill.period = Period::month(m + 1, year());
        add(std::move(row), static_cast<uint32_t>(m + 1), drill);
        add("");
    }
    add("<dotted>");
    add("<b>" + LoadText(SumId) + "\t \t<b>" + amountText(income) + "\t \t<b>" + amountText(expense) + "\t \t<b>" +
        amountText(income - expense));
    addFoot();
    m_panel = {LoadText(YearOverviewId), yearText(year()), income, expense};
}

// A period text containing " - " is split over two heading lines, one per column. Example:
// "01.01.2024 - 31.03.2024" shows "01.01.2024 -" above "31.03.2024". A text without the dash stays
// on the first line, with the second line empty for it.
void ReportModel::buildComparison(bool persons)
{
    const Period current = LedgerSession::reportPeriod();
    const Period previous = comparisonPeriod();
    const std::string a = current.text();
    const std::string b = previous.text();
    const size_t dashA = a.find(" - ");
    const size_t dashB = b.find(" - ");
    if (dashA != std::string::npos || dashB != std::string::npos) {
        auto part = [](const std::string& text, size_t dash, bool first) {
            if (dash == std::string::npos)
                return first ? text : std::string();
            return first ? text.substr(0, dash) + " -" : text.substr(dash + 3);
        };
        add("\t<fill>" + part(a, dashA, true) + "\t\t" + part(b, dashB, true));
        add("\t<fill>" + part(a, dashA, false) + "\t\t" + part(b, dashB, false));
    } else {
        add("\t<fill>" + a + "\t\t" + b);
    }

    const std::vector<SideSums>& now = persons ? m_data.personPeriod() : m_data.categoryPeriod();
    const std::vector<SideSums>& then = persons ? m_data.personComparison() : m_data.categoryComparison();
    const MasterData& master = GetMasterData();
    // Indexed by kind (1 income, 2 expense; index 0 unused), then 0 for the current period and 1
    // for the comparison period.
    int64_t totals[3][2] = {};

    auto row = [](const std::string& name, int64_t c, int64_t p, bool bold) {
        const std::string b = bold ? "<b>" : "";
        return b + name + "\t" + b + amountText(c) + "\t \t" + b + amountText(p) + "\t" + b + percentChangeText(c, p);
    };
    // A row is shown when either period has that side, so an entry that only existed the year
    // before still appears.
    auto present = [&](size_t slot, int kind) { return hasSide(now[slot], kind) || hasSide(then[slot], kind); };
    auto addEntry = [&](const std::string& name, size_t slot, uint32_t id, int kind, bool bold, int64_t c, int64_t p,
                        bool withSubs) {
        Drill drill;
        drill.kind = persons ? Drill::Kind::Person : Drill::Kind::Category;
        drill.id = id;
        drill.withSubCategories = withSubs;
        drill.bookingKind = kind;
        // A row with nothing now but something in the comparison period drills into the comparison
        // period, so a click finds bookings.
        drill.period = (c == 0 && p != 0) ? previous : current;
        (void)slot;
        add(row(name, c, p, bold), keyOf(id, kind, withSubs), drill);
    };

    for (int kind = 1; kind <= 2; ++kind) {
        add(std::string("<h1><b><blue>") + (kind == 1 ? "1. " : "2. ") + LoadText(kind == 1 ? IncomeId : ExpenseId));
        if (persons) {
            const auto& list = master.persons.entries();
            // The loop runs one slot past the last person: that slot holds bookings without a
            // person and is labelled as such.
            for (size_t i = 0; i <= list.size(); ++i) {
                if (!present(i, kind))
                    continue;
                const bool none = i == list.size();
                addEntry(none ? LoadText(NoEntryId) : list[i].name, i, none ? 0 : list[i].id, kind, false,
                         sideOf(now[i], kind), sideOf(then[i], kind), false);
            }
        } else {
            const auto& list = master.categories.entries();
            // For each group, sub-categories are listed only when present. If any are, a bold
            // combined row (the main category plus the listed subs) comes first, then the main
            // category's own row, then the sub-category rows.
            for (const Group& group : categoryGroups()) {
                std::vector<size_t> shown;
                for (size_t sub : group.subs) {
                    if (present(sub, kind))
                        shown.push_back(sub);
                }
                const CategoryEntry& main = list[group.main];
                if (!shown.empty()) {
                    int64_t c = sideOf(now[group.main], kind);
                    int64_t p = sideOf(then[group.main], kind);
                    for (size_t sub : shown) {
                        c += sideOf(now[sub], kind);
                        p += sideOf(then[sub], kind);
                    }
                    addEntry(main.name, group.main, main.id, kind, true, c, p, true);
                }
                // A main category with no sub-category rows under it is laid out as a main
                // category (bold), not like the sub-categories of the one above.
                if (present(group.main, kind))
                    addEntry(main.name, group.main, main.id, kind, shown.empty(), sideOf(now[group.main], kind),
                             sideOf(then[group.main], kind), false);
                for (size_t sub : shown)
                    addEntry(list[sub].name, sub, list[sub].id, kind, false, sideOf(now[sub], kind),
                             sideOf(then[sub], kind), false);
            }
            // Bookings without a category have their own slot in the sums, placed after the
            // category groups' rows.
            const size_t none = m_data.noCategorySlot();
            if (present(none, kind))
                addEntry(LoadText(NoEntryId), none, 0, kind, false, sideOf(now[none], kind), sideOf(then[none], kind),
                         false);
        }
        // The totals add every slot, whether or not its row was shown, including the no-category
        // slot.
        for (size_t i = 0; i < now.size(); ++i) {
            totals[kind][0] += sideOf(now[i], kind);
            totals[kind][1] += sideOf(then[i], kind);
        }
        add("<dotted>");
        add(row(LoadText(kind == 1 ? SumIncomeId : SumExpenseId), totals[kind][0], totals[kind][1], false));
    }
    // The result section repeats both sums and subtracts expense from income for each period.
    add("<h1><b><blue>3. " + LoadText(ResultId));
    add(row(LoadText(SumIncomeId), totals[1][0], totals[1][1], false));
    add(row(LoadText(SumExpenseId), totals[2][0], totals[2][1], false));
    add("<dotted>");
    add(row(LoadText(ResultId), totals[1][0] - totals[2][0], totals[1][1] - totals[2][1], false));
    addFoot();
    // The panel shows the current period's totals, not the comparison's.
    m_panel = {LoadText(persons ? PersonsTabId : IncomeExpenseTabId), current.text(), totals[1][0], totals[2][0]};
}

// The totals are taken over all slots first, because each row's share bar is its part of its
// kind's total. Expense bars get a "-" in front of the share. When a main category has listed
// sub-categories it gets a bold heading without amounts and without a drill, unlike the combined
// sum row on the other tabs.
void ReportModel::buildAverage()
{
    add("<h1><blue>" + LoadText(CategoriesId) + "\t\t\t<h1><blue>" + LoadText(IncomeId) + "\t\t<h1><blue>" +
        LoadText(ExpenseId));
    add("<dotted>");
    const std::vector<SideSums>& avg = m_data.categoryAverage();
    const auto& list = GetMasterData().categories.entries();
    int64_t total[3] = {};
    for (const SideSums& s : avg) {
        total[1] += s.income;
        total[2] += s.expense;
    }
    Period averagePeriod(m_data.averageFrom(), m_data.averageTo());
    bool any = false;
    for (int kind = 1; kind <= 2; ++kind) {
        auto entry = [&](const std::string& name, size_t slot, uint32_t id, bool bold = false) {
            const int64_t value = sideOf(avg[slot], kind);
            const int s = EvaluationRules::share(value, total[kind]);
            char bar[32];
            if (kind == 1)
                std::snprintf(bar, sizeof bar, "<prozent>%d", s);
            else
                std::snprintf(bar, sizeof bar, "<prozent>-%d", s);
            Drill drill;
            drill.kind = Drill::Kind::Category;
            drill.id = id;
            drill.bookingKind = kind;
            drill.period = averagePeriod;
            // Expense amounts go one column further right, under the expense heading.
            const std::string gap = kind == 1 ? "\t\t" : "\t\t\t \t";
            const std::string b = bold ? "<b>" : "";
            add(b + name + "\t" + bar + gap + b + amountText(value), keyOf(id, kind, false), drill);
            any = true;
        };
        for (const Group& group : categoryGroups()) {
            std::vector<size_t> shown;
            for (size_t sub : group.subs) {
                if (hasSide(avg[sub], kind))
                    shown.push_back(sub);
            }
            if (!shown.empty())
                add("<b>" + list[group.main].name);
            if (hasSide(avg[group.main], kind))
                entry(list[group.main].name, group.main, list[group.main].id, shown.empty());
            for (size_t sub : shown)
                entry(list[sub].name, sub, list[sub].id);
        }
        const size_t none = m_data.noCategorySlot();
        if (hasSide(avg[none], kind))
            entry(LoadText(NoEntryId), none, 0);
    }
    // any covers both kinds, so this text appears only when no category row at all was added.
    if (!any)
        add(LoadText(NoBookingsId));
    add("<dotted>");
    add("<b>" + LoadText(SumId) + "\t\t\t<b>" + amountText(total[1]) + "\t \t<b>" + amountText(total[2]));
    addFoot();
    m_panel = {LoadText(MonthlyAverageId), averagePeriod.text(), total[1], total[2]};
}

// Month headings are cut to four letters when GetLanguage() returns 3 and to three letters
// otherwise. Unlike the other tabs, a row shows when any month is non-zero, judged by the sums
// rather than by side flags.
void ReportModel::buildCategories()
{
    const int letters = GetLanguage() == 3 ? 4 : 3;
    std::string heading;
    for (int m = 1; m <= 12; ++m)
        heading += "\t<fill>" + Period::monthName(m).substr(0, static_cast<size_t>(letters)) + ".";
    heading += "\t<fill>" + LoadText(SumId);
    add(heading);

    const auto& list = GetMasterData().categories.entries();
    // One array of twelve months per kind (index 0 unused).
    std::array<int64_t, 12> totals[3] = {};
    // A zero month is the fixed gray text "0,00" and is never bold.
    auto monthCell = [](int64_t v, const std::string& b) { return v == 0 ? "<ltgray>0,00" : b + amountText(v); };
    auto row = [&](const std::string& name, const std::array<int64_t, 12>& months, bool bold) {
        const std::string b = bold ? "<b>" : "";
        std::string text = b + name;
        int64_t sum = 0;
        for (int64_t v : months) {
            text += "\t" + monthCell(v, b);
            sum += v;
        }
        return text + "\t" + b + amountText(sum);
    };
    // Every row on this tab drills into the whole report year.
    const Period whole = Period::year(year());
    for (int kind = 1; kind <= 2; ++kind) {
        const auto& sums = kind == 1 ? m_data.categoryYearIncome() : m_data.categoryYearExpense();
        auto present = [&](size_t slot) {
            return std::any_of(sums[slot].begin(), sums[slot].end(), [](int64_t v) { return v != 0; });
        };
        auto entry = [&](const std::string& name, size_t slot, uint32_t id, bool bold, bool withSubs,
                         const std::array<int64_t, 12>& months) {
            Drill drill;
            drill.kind = Drill::Kind::Category;
            drill.id = id;
            drill.withSubCategories = withSubs;
            drill.bookingKind = kind;
            drill.period = whole;
            (void)slot;
            add(row(name, months, bold), keyOf(id, kind, withSubs), drill);
        };
        add(std::string("<h1><b><blue>") + (kind == 1 ? "1. " : "2. ") + LoadText(kind == 1 ? IncomeId : ExpenseId));
        for (const Group& group : categoryGroups()) {
            std::vector<size_t> shown;
            for (size_t sub : group.subs) {
                if (present(sub))
                    shown.push_back(sub);
            }
            if (!shown.empty()) {
                std::array<int64_t, 12> months = sums[group.main];
                for (size_t sub : shown) {
                    for (size_t m = 0; m < 12; ++m)
                        months[m] += sums[sub][m];
                }
                entry(list[group.main].name, group.main, list[group.main].id, true, true, months);
            }
            if (present(group.main))
                entry(list[group.main].name, group.main, list[group.main].id, shown.empty(), false, sums[group.main]);
            for (size_t sub : shown)
                entry(list[sub].name, sub, list[sub].id, false, false, sums[sub]);
        }
        const size_t none = m_data.noCategorySlot();
        if (present(none))
            entry(LoadText(NoCategoryId), none, 0, false, false, sums[none]);
        // Summed over all slots, shown or not, month by month.
        for (const auto& months : sums) {
            for (size_t m = 0; m < 12; ++m)
                totals[kind][m] += months[m];
        }
        add("<dotted>");
        add(row(LoadText(kind == 1 ? SumIncomeId : SumExpenseId), totals[kind], true));
    }
    add("<h1><b><blue>3. " + LoadText(ResultId));
    add(row(LoadText(SumIncomeId), totals[1], false));
    add(row(LoadText(SumExpenseId), totals[2], false));
    add("<dotted>");
    // The result row is computed month by month. The panel's yearly income and expense are the
    // sums of the monthly totals.
    std::array<int64_t, 12> result{};
    int64_t income = 0;
    int64_t expense = 0;
    for (size_t m = 0; m < 12; ++m) {
        result[m] = totals[1][m] - totals[2][m];
        income += totals[1][m];
        expense += totals[2][m];
    }
    add(row(LoadText(ResultId), result, true));
    addFoot();
    m_panel = {LoadText(CategoriesId), yearText(year()), income, expense};
}

// Column alignment codes matching each tab's row layout. The categories tab has 14 columns (name,
// twelve months, sum), and all of them except the name share one code.
std::vector<int> ReportModel::alignments() const
{
    switch (m_tab) {
    case YearOverview:
        return {0, 0, 2, 0, 2, 0, 2, 0, 2};
    case IncomeExpense:
    case Persons:
        return {0, 2, 0, 2, 2};
    case Average:
        return {0, 0, 0, 2, 0, 2};
    default: {
        std::vector<int> a(14, 2);
        a[0] = 0;
        return a;
    }
    }
}

// On the Average tab column 1 is the share bar; every other tab uses column 0.
int ReportModel::flexibleColumn() const
{
    return m_tab == Average ? 1 : 0;
}

// The categories tab has 14 columns and is drawn at 90 instead of 100.
int ReportModel::fontSize() const
{
    return m_tab == Categories ? 90 : 100;
}

// Account 0 means the report covers all accounts.
std::string ReportModel::titleName() const
{
    const uint32_t a = account();
    return a == 0 ? LoadText(AllAccountsId) : GetMasterData().accounts.find(a).name;
}

// The person filter's name is added in brackets except on the Persons tab and when no person is
// set (0). The Average header shows the average range only, without account or person.
std::string ReportModel::headerText() const
{
    const std::string personName =
        person() != 0 && m_tab != Persons ? GetMasterData().persons.find(person()).name : std::string();
    switch (m_tab) {
    case YearOverview:
    case Categories:
        return "<h1>" + titleName() + "  <link>" + yearText(year()) + "</link>" +
               (personName.empty() ? "" : " (" + personName + ")");
    case Average:
        return "<h1>" + LoadText(AverageId) + "  <link>" + Period(m_data.averageFrom(), m_data.averageTo()).text() +
               "</link>";
    default:
        return "<h1>" + titleName() + "  <link>" + LedgerSession::reportPeriod().text() + "</link>" +
               (personName.empty() ? "" : " (" + personName + ")");
    }
}

// Matches headerText() except that the person's name follows without a link, and two fill lines
// follow the title.
std::string ReportModel::printTitle() const
{
    const std::string personName =
        person() != 0 && m_tab != Persons ? "  (" + GetMasterData().persons.find(person()).name + ")" : "";
    std::string what;
    switch (m_tab) {
    case YearOverview:
    case Categories:
        what = yearText(year());
        break;
    case Average:
        return "<fill><h1><blue>" + LoadText(AverageId) + "  " +
               Period(m_data.averageFrom(), m_data.averageTo()).text() + "\n<fill>\n<fill>";
    default:
        what = LedgerSession::reportPeriod().text();
        break;
    }
    return "<fill><h1><blue>" + titleName() + "  " + what + personName + "\n<fill>\n<fill>";
}

// Returns the panel of the last build(), with its title, period text and income and expense
// totals.
ReportModel::Panel ReportModel::panel() const
{
    return m_panel;
}
