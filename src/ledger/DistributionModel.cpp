/*
 * Builds the distribution view's entries for one tab from a single EvaluationData pass, using a
 * filter taken from LedgerSession and EvaluationSession. build picks the income or expense side,
 * groups the sums by main category, sub-category or person, drops zeros, sorts the rest and caps
 * the list. rows, pieValues, headerText and printTitle only read m_entries, m_total and m_drill,
 * so build must run after every setTab or setDrillCategory before those results are current.
 */
#include "ledger/DistributionModel.h"

#include "base/StringTable.h"
#include "ledger/LedgerSession.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"

#include <algorithm>

namespace {

constexpr int AllAccountsId = 144;
constexpr int NoEntryId = 276;
constexpr int OthersId = 299;
constexpr int TotalId = 300;
constexpr int IncomeId = 418;
constexpr int ExpenseId = 419;
constexpr int IncomePersonsId = 95013;
constexpr int ExpensePersonsId = 95014;

} // namespace

void DistributionModel::setTab(int tab)
{
    // Out-of-range tabs are clamped, e.g. 7 becomes 3 and -1 becomes 0.
    m_tab = std::clamp(tab, 0, TabCount - 1);
    // Person tabs have no drill-down, so switching to one leaves the drilled state.
    if (isPersons())
        m_drill = 0;
}

std::vector<std::string> DistributionModel::tabNames()
{
    return {LoadText(IncomeId), LoadText(ExpenseId), LoadText(IncomePersonsId), LoadText(ExpensePersonsId)};
}

bool DistributionModel::canDrillInto(uint32_t id) const
{
    // Only one level deep: not on person tabs, not once drilled, and not for id 0, which the "no
    // entry" and "others" entries carry.
    if (isPersons() || m_drill != 0 || id == 0)
        return false;
    const CategoryList& list = GetMasterData().categories;
    const CategoryEntry& entry = list.find(id);
    // The id comparison makes an unknown id give false instead of acting on whatever entry find
    // returned.
    return entry.id == id && list.HasSubCategories(entry);
}

void DistributionModel::build()
{
    EvaluationFilter filter;
    filter.account = LedgerSession::currentAccount();
    filter.person = isPersons() ? 0 : EvaluationSession::personFilter();
    filter.year = EvaluationSession::reportYear();
    filter.period = LedgerSession::reportPeriod();
    // Standing orders count up to the end of the report period, even when that lies after the
    // report year.
    filter.plannedUntil = filter.period.end();
    filter.planned = CStammdaten().GetDauerVorab();
    // While drilled, only bookings of that main category and its sub-categories are summed.
    filter.onlyCategory = isPersons() ? 0 : m_drill;
    EvaluationData data;
    data.build(filter);

    const int kind = isIncome() ? 1 : 2;
    auto side = [kind](const SideSums& s) { return kind == 1 ? s.income : s.expense; };
    std::vector<Entry> all;
    if (isPersons()) {
        const auto& persons = GetMasterData().persons.entries();
        const auto& sums = data.personPeriod();
        // sums has one slot per person plus a last one for bookings without a person; that slot (i
        // == persons.size()) gets the "no entry" text, id 0 and no symbol.
        for (size_t i = 0; i < sums.size(); ++i) {
            const bool none = i == persons.size();
            all.push_back({none ? LoadText(NoEntryId) : persons[i].name, side(sums[i]), none ? 0 : persons[i].id,
                           none ? -1 : persons[i].symbol, false});
        }
    } else {
        const CategoryList& list = GetMasterData().categories;
        const auto& cats = list.entries();
        const auto& sums = data.categoryPeriod();
        std::vector<int64_t> byEntry(cats.size(), 0);
        for (size_t i = 0; i < cats.size(); ++i) {
            // On the top level a sub-category counts for its main category.
            const uint32_t target = m_drill != 0 ? cats[i].id : list.GetMainId(cats[i]);
            const int index = list.indexOf(target);
            // A main id missing from the list drops that sum.
            if (index >= 0)
                byEntry[static_cast<size_t>(index)] += side(sums[i]);
        }
        for (size_t i = 0; i < cats.size(); ++i)
            all.push_back({cats[i].name, byEntry[i], cats[i].id, cats[i].symbol, false});
        // The last slot holds bookings without an existing category.
        all.push_back({LoadText(NoEntryId), side(sums.back()), 0, -1, false});
    }
    std::erase_if(all, [](const Entry& e) { return e.sum == 0; });
    // stable_sort keeps the list order among equal sums.
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.sum > b.sum; });

    // The total is taken before capping, so it equals the sum of the listed entries including
    // "others".
    m_total = 0;
    for (const Entry& e : all)
        m_total += e.sum;
    m_entries.clear();
    for (size_t i = 0; i < all.size(); ++i) {
        // Entries 0..13 are listed as they are; from index 14 on, all go into one "others" entry.
        // With 16 entries there are 15 rows, and the last sums entries 14 and 15.
        if (i < MaxEntries) {
            m_entries.push_back(all[i]);
            continue;
        }
        if (i == MaxEntries)
            m_entries.push_back({LoadText(OthersId), 0, 0, -1, true});
        m_entries.back().sum += all[i].sum;
    }
}

std::vector<double> DistributionModel::pieValues() const
{
    std::vector<double> values;
    for (const Entry& e : m_entries)
        values.push_back(static_cast<double>(e.sum) / 100.0);
    return values;
}

std::vector<DistributionModel::Row> DistributionModel::rows() const
{
    std::vector<Row> rows;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        // Data is id × 256 plus the row position as colour index; positions stay below 15, so they
        // never reach the 255 of the rule and the total.
        rows.push_back({e.name, EvaluationRules::amountText(e.sum), e.id * 256u + static_cast<uint32_t>(i), e.symbol});
    }
    rows.push_back({"<line>", "", 255u, -1});
    // The total row carries the drilled main id (0 on the top level) in the upper part.
    rows.push_back({LoadText(TotalId), EvaluationRules::amountText(m_total), m_drill * 256u + 255u, -1});
    return rows;
}

std::string DistributionModel::headerText() const
{
    const uint32_t account = LedgerSession::currentAccount();
    // Account 0 is the all-accounts view.
    const std::string name = account == 0 ? LoadText(AllAccountsId) : GetMasterData().accounts.find(account).name;
    return "<h1>" + name + "   <link>" + LedgerSession::reportPeriod().text() + "</link>";
}

std::string DistributionModel::printTitle() const
{
    const std::string word =
        m_drill != 0 ? GetMasterData().categories.find(m_drill).name : LoadText(isIncome() ? IncomeId : ExpenseId);
    return word + " " + LedgerSession::reportPeriod().text();
}
