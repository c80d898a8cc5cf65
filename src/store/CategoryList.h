#pragma once

#include "base/Date.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CGruppen;

// One category as the views see it: names already resolved to the program language.
struct CategoryEntry
{
    uint32_t id = 0;
    uint32_t parent = 0;
    int kind = 0;
    int symbol = -1;
    std::string name;        // shown name
    std::string defaultNote; // shown default note
    bool hasBudget = false;
    std::array<int32_t, 12> budgets{};
    std::string sortKey; // the name folded to lower case, for the tree order

    static CategoryEntry fromRecord(const CGruppen& record);
};

// The in-memory category list in tree order: each main category (sorted by shown name,
// without regard to case) immediately followed by its sub-categories (sorted likewise);
// sub-categories whose parent is missing come last. Rebuilt from the file at start,
// after a language change or a transfer, and after every change in the maintenance.
// A lookup of an id that is not in the list yields an empty entry.
class CategoryList
{
public:
    // Reads every category of the book and puts them in tree order.
    void rebuild();
    // Replaces the list by these entries, put in tree order.
    void setEntries(std::vector<CategoryEntry> entries);

    const std::vector<CategoryEntry>& entries() const { return m_entries; }
    size_t size() const { return m_entries.size(); }
    const CategoryEntry& find(uint32_t id) const;
    // Position in tree order, -1 when missing.
    int indexOf(uint32_t id) const;

    // The parent's id for a sub-category whose parent is in the list, else the entry's id.
    uint32_t GetMainId(const CategoryEntry& entry) const;
    // A sub-category's parent kind; its stored kind (4) when the parent is missing.
    int GetEffectiveKind(const CategoryEntry& entry) const;
    bool HasSubCategories(const CategoryEntry& entry) const;
    // Budget sums in cents. Only expense categories (or uncategorised kind 0) have one:
    // the entry's own budget plus, for a main category with sub-categories (or an
    // entry of kind 4), the budgets of the kind-4 entries below it that have their flag.
    int64_t GetBudgetForMonth(const CategoryEntry& entry, int month) const;
    // Same over a period: a month counts for each step of one month from the start date
    // that does not pass the end date (15.01. to 14.03. counts January and February).
    int64_t GetBudgetForPeriod(const CategoryEntry& entry, const Date& from, const Date& to) const;

private:
    bool hasBudgetSum(const CategoryEntry& entry) const;
    bool addsSubBudgets(const CategoryEntry& entry) const;

    std::vector<CategoryEntry> m_entries;
};

// One category's budget over a period, by the month walk above (0 without the flag).
int64_t periodBudget(const CategoryEntry& entry, const Date& from, const Date& to);
