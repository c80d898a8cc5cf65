/*
 * Keeps the categories as a flat vector in tree order and answers lookups and budget sums over it.
 * rebuild reads every CGruppen record into CategoryEntry values and hands them to setEntries,
 * which sorts and groups them. The other methods search m_entries linearly, so an index or
 * reference they give out holds only until the next rebuild or setEntries. Budget sums combine an
 * entry's own months with those of the kind-4 entries whose parent is that entry.
 */
#include "store/CategoryList.h"

#include "base/Cp1252.h"
#include "store/Gruppen.h"

#include <algorithm>

CategoryEntry CategoryEntry::fromRecord(const CGruppen& record)
{
    CategoryEntry entry;
    entry.id = record.m_id;
    entry.parent = record.m_parent;
    entry.kind = record.m_kind;
    entry.symbol = record.m_symbol;
    entry.name = record.GetDisplayName();
    entry.defaultNote = record.GetDisplayNote();
    entry.hasBudget = record.m_hasBudget != 0;
    entry.budgets = record.m_budgets;
    return entry;
}

void CategoryList::rebuild()
{
    std::vector<CategoryEntry> entries;
    CGruppen record;
    // One record object is reused for every read, so fromRecord copies what the entry needs before
    // the next call to Next.
    while (record.Next())
        entries.push_back(CategoryEntry::fromRecord(record));
    setEntries(std::move(entries));
}

void CategoryList::setEntries(std::vector<CategoryEntry> entries)
{
    // Sort keys folded once: the list is rebuilt after every change in the maintenance.
    for (CategoryEntry& entry : entries)
        entry.sortKey = toLowerCp1252(entry.name);
    auto byName = [](const CategoryEntry& a, const CategoryEntry& b) {
        // Compares bytes as unsigned, so letters above 127 in the folded key sort after plain
        // ASCII instead of before it; stable_sort keeps equal names in the order the records were
        // read.
        return std::lexicographical_compare(
            a.sortKey.begin(), a.sortKey.end(), b.sortKey.begin(), b.sortKey.end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    };
    std::vector<CategoryEntry> mains;
    std::vector<CategoryEntry> subs;
    for (CategoryEntry& entry : entries)
        (entry.parent == 0 ? mains : subs).push_back(std::move(entry));
    std::stable_sort(mains.begin(), mains.end(), byName);
    std::stable_sort(subs.begin(), subs.end(), byName);

    m_entries.clear();
    m_entries.reserve(mains.size() + subs.size());
    std::vector<bool> placed(subs.size(), false);
    // Subs are already in name order, so each main's children come out sorted; this pass costs
    // mains times subs comparisons. Only a main's id is matched, so an entry whose parent is
    // itself a sub is placed like one whose parent is missing.
    for (const CategoryEntry& main : mains) {
        m_entries.push_back(main);
        for (size_t i = 0; i < subs.size(); ++i) {
            if (!placed[i] && subs[i].parent == main.id) {
                m_entries.push_back(subs[i]);
                placed[i] = true;
            }
        }
    }
    for (size_t i = 0; i < subs.size(); ++i) {
        if (!placed[i])
            m_entries.push_back(subs[i]);
    }
}

int CategoryList::indexOf(uint32_t id) const
{
    if (id == 0)
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

const CategoryEntry& CategoryList::find(uint32_t id) const
{
    // A function-local static, so the returned reference stays valid, unlike one into m_entries,
    // which setEntries clears.
    static const CategoryEntry empty{};
    const int i = indexOf(id);
    return i < 0 ? empty : m_entries[static_cast<size_t>(i)];
}

uint32_t CategoryList::GetMainId(const CategoryEntry& entry) const
{
    if (entry.parent != 0 && indexOf(entry.parent) >= 0)
        return entry.parent;
    return entry.id;
}

int CategoryList::GetEffectiveKind(const CategoryEntry& entry) const
{
    if (entry.parent != 0) {
        const int i = indexOf(entry.parent);
        if (i >= 0)
            return m_entries[static_cast<size_t>(i)].kind;
    }
    return entry.kind;
}

bool CategoryList::HasSubCategories(const CategoryEntry& entry) const
{
    // Only a main entry with a real id can have children; a sub answers false even when other
    // entries name it as parent.
    if (entry.id == 0 || entry.parent != 0)
        return false;
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const CategoryEntry& other) { return other.parent == entry.id; });
}

bool CategoryList::hasBudgetSum(const CategoryEntry& entry) const
{
    const int kind = GetEffectiveKind(entry);
    // Decided by the effective kind, so a sub under an income main has no budget sum whatever its
    // own flag.
    return kind == CategoryKind::Expense || kind == CategoryKind::None;
}

bool CategoryList::addsSubBudgets(const CategoryEntry& entry) const
{
    return HasSubCategories(entry) || entry.kind == CategoryKind::Sub;
}

int64_t CategoryList::GetBudgetForMonth(const CategoryEntry& entry, int month) const
{
    if (month < 1 || month > 12 || !hasBudgetSum(entry))
        return 0;
    const size_t m = static_cast<size_t>(month - 1);
    int64_t sum = entry.hasBudget ? entry.budgets[m] : 0;
    // Example: an expense main with 100 in March and two flagged subs with 20 and 30 gives 150 for
    // month 3. For a sub entry the loop finds no children of it, so only its own budget counts.
    if (addsSubBudgets(entry)) {
        for (const CategoryEntry& sub : m_entries) {
            if (sub.kind == CategoryKind::Sub && sub.parent == entry.id && sub.hasBudget && entry.id != 0)
                sum += sub.budgets[m];
        }
    }
    return sum;
}

int64_t periodBudget(const CategoryEntry& entry, const Date& from, const Date& to)
{
    if (!entry.hasBudget || !from.isSet() || !to.isSet())
        return 0;
    int64_t sum = 0;
    Date walk = from;
    // Dates stop at 2100, so no walk is longer than this; the cap guards damaged dates.
    for (int steps = 0; compareDates(walk, to) <= 0 && steps < 12 * 400; ++steps) {
        if (walk.month >= 1 && walk.month <= 12)
            sum += entry.budgets[static_cast<size_t>(walk.month - 1)];
        walk.addMonths(1);
    }
    return sum;
}

int64_t CategoryList::GetBudgetForPeriod(const CategoryEntry& entry, const Date& from, const Date& to) const
{
    if (!hasBudgetSum(entry))
        return 0;
    int64_t sum = periodBudget(entry, from, to);
    if (addsSubBudgets(entry)) {
        for (const CategoryEntry& sub : m_entries) {
            // Unlike the month sum, subs are not filtered by their flag here; periodBudget itself
            // returns 0 for one without it.
            if (sub.kind == CategoryKind::Sub && sub.parent == entry.id && entry.id != 0)
                sum += periodBudget(sub, from, to);
        }
    }
    return sum;
}
