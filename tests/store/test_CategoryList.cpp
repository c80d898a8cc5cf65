/*
 * Checks CategoryList, which keeps categories either rebuilt from the book or set directly. It
 * orders them as a tree: main categories by name without regard to case, each followed by its
 * sub-categories, with entries whose parent is missing placed last. Lookups by id return an empty
 * entry for unknown ids. The list resolves main ids and effective kinds, sums monthly and period
 * budgets, and takes the language in force at rebuild. The helper entry builds entries with the
 * same budget in all twelve months, and names turns the stored Windows-1252 names into UTF-8 so
 * the expected lists can be written plainly.
 */
#include "base/Cp1252.h"
#include "store/CategoryList.h"
#include "store/FirstRun.h"
#include "store/Gruppen.h"
#include "test_StoreSupport.h"

#include <algorithm>

namespace {

CategoryEntry entry(uint32_t id, uint32_t parent, int kind, const std::string& name, bool budget = false,
                    int32_t monthly = 0)
{
    CategoryEntry e;
    e.id = id;
    e.parent = parent;
    e.kind = kind;
    e.name = name;
    e.hasBudget = budget;
    // The same amount goes into every month; the period test sets months one by one when it needs
    // them to differ.
    e.budgets.fill(monthly);
    return e;
}

std::vector<std::string> names(const CategoryList& list)
{
    std::vector<std::string> result;
    for (const CategoryEntry& e : list.entries())
        result.push_back(cp1252ToUtf8(e.name));
    return result;
}

} // namespace

TEST_F(BookTest, FreshBookListsCategoriesInTreeOrder)
{
    ASSERT_TRUE(CreateFirstRunRecords(Language::German));
    CategoryList list;
    // rebuild fills the list from the category records that CreateFirstRunRecords wrote to the
    // book.
    list.rebuild();
    const std::vector<std::string> expected = {
        "Auto",     "Leasing",        "Reparatur",        "Tanken",       "Einnahmen",
        "Gehalt",   "Kindergeld",     "Freizeit",         "Ausgehen",     "Hobby",
        "Urlaub",   "Kleidung",       "Kredite und Bank", "Bankgebühren", "GEZ",
        "Kredite",  "Versicherungen", "Lebensmittel",     "Möbel",        "Steuern",
        "Umbuchen", "EC-Automat",     "Sparen",           "Wohnen",       "Heizung/Wasser",
        "Miete",    "Strom",          "Telefon"};
    EXPECT_EQ(names(list), expected);
    // Default categories propose their own name as note.
    EXPECT_EQ(list.find(list.entries()[1].id).defaultNote, "Leasing");
}

TEST_F(BookTest, TreeOrderIgnoresCaseAndPutsOrphansLast)
{
    CategoryList list;
    // Entries 3 and 7 name parents 99 and 98, which are not in the list. The expected order shows
    // the orphans sorted by name after every main category and its sub-categories.
    list.setEntries({entry(1, 0, 2, "wohnen"), entry(2, 1, 4, "Strom"), entry(3, 99, 4, "Waise"),
                     entry(4, 0, 2, "Auto"), entry(5, 1, 4, "miete"), entry(6, 0, 1, utf8ToCp1252("Ärger")),
                     entry(7, 98, 4, "Alt")});
    // Windows-1252 letters sort by their byte after folding: Ä (0xE4) after the ASCII letters.
    EXPECT_EQ(names(list), (std::vector<std::string>{"Auto", "wohnen", "miete", "Strom", "Ärger", "Alt", "Waise"}));

    const CategoryEntry& orphan = list.find(3);
    // An orphan is its own main category and keeps its own kind, Sub.
    EXPECT_EQ(list.GetMainId(orphan), 3u);
    EXPECT_EQ(list.GetEffectiveKind(orphan), CategoryKind::Sub);
    // A sub-category with a parent takes its main category's id and kind, so entry 5 resolves to
    // entry 1.
    EXPECT_EQ(list.GetMainId(list.find(5)), 1u);
    EXPECT_EQ(list.GetEffectiveKind(list.find(5)), CategoryKind::Expense);
    EXPECT_TRUE(list.HasSubCategories(list.find(1)));
    EXPECT_FALSE(list.HasSubCategories(list.find(4)));
    EXPECT_FALSE(list.HasSubCategories(list.find(5)));

    // An unknown id returns an empty entry, with id 0 and symbol -1, instead of failing.
    const CategoryEntry& missing = list.find(42);
    EXPECT_EQ(missing.id, 0u);
    EXPECT_EQ(missing.symbol, -1);
    EXPECT_TRUE(missing.name.empty());
    EXPECT_FALSE(list.HasSubCategories(missing));
    EXPECT_EQ(list.indexOf(0), -1);
}

TEST_F(BookTest, MonthlyBudgetAddsFlaggedSubCategories)
{
    CategoryList list;
    list.setEntries({entry(1, 0, 2, "Wohnen", true, 50000), entry(2, 1, 4, "Miete", true, 30000),
                     entry(3, 1, 4, "Strom", false, 9000), entry(4, 0, 1, "Einnahmen", true, 70000),
                     entry(5, 4, 4, "Gehalt", true, 10000), entry(6, 0, 2, "Auto", false, 40000),
                     entry(7, 6, 4, "Tanken", true, 12000)});
    // Wohnen's own 50000 plus its flagged sub-category Miete's 30000 gives 80000; the unflagged
    // Strom adds nothing.
    EXPECT_EQ(list.GetBudgetForMonth(list.find(1), 3), 80000);
    EXPECT_EQ(list.GetBudgetForMonth(list.find(2), 3), 30000);
    EXPECT_EQ(list.GetBudgetForMonth(list.find(3), 3), 0);
    // Income has no budget, whatever is stored, and neither do its sub-categories.
    EXPECT_EQ(list.GetBudgetForMonth(list.find(4), 3), 0);
    EXPECT_EQ(list.GetBudgetForMonth(list.find(5), 3), 0);
    // A main category without its own flag still sums its flagged sub-categories.
    EXPECT_EQ(list.GetBudgetForMonth(list.find(6), 3), 12000);
    // Months run from 1 to 12, and month 13 gives no budget.
    EXPECT_EQ(list.GetBudgetForMonth(list.find(1), 13), 0);

    // When the only sub-category is not flagged, the main category's budget is its own amount
    // alone.
    list.setEntries({entry(1, 0, 2, "Wohnen", true, 50000), entry(2, 1, 4, "Miete", false, 30000)});
    EXPECT_EQ(list.GetBudgetForMonth(list.find(1), 3), 50000);
}

TEST_F(BookTest, PeriodBudgetCountsMonthStepsFromTheStart)
{
    CategoryEntry wohnen = entry(1, 0, 2, "Wohnen", true);
    // A different amount for each month shows in the sum which months were counted, and Miete's 1
    // per month counts them.
    for (int m = 0; m < 12; ++m)
        wohnen.budgets[static_cast<size_t>(m)] = (m + 1) * 100; // January 100, February 200 ...
    CategoryList list;
    list.setEntries({wohnen, entry(2, 1, 4, "Miete", true, 1)});
    struct Case
    {
        Date from, to;
        int64_t expected;
    } cases[] = {
        {Date(15, 1, 2024), Date(14, 3, 2024), 100 + 200 + 2},
        {Date(1, 1, 2024), Date(31, 3, 2024), 100 + 200 + 300 + 3},
        {Date(31, 1, 2024), Date(29, 2, 2024), 100 + 200 + 2}, // the 31st counts February by its last day
        {Date(1, 12, 2023), Date(31, 1, 2024), 1200 + 100 + 2},
        {Date(1, 3, 2024), Date(28, 2, 2024), 0},
        {Date(), Date(31, 3, 2024), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.GetBudgetForPeriod(list.find(1), c.from, c.to), c.expected)
            << c.from.day << "." << c.from.month << ". to " << c.to.day << "." << c.to.month << ".";
    // Income (kind 1) has no budget for any period, even with its flag set.
    EXPECT_EQ(list.GetBudgetForPeriod(entry(3, 0, 1, "Einnahmen", true, 500), Date(1, 1, 2024), Date(31, 12, 2024)), 0);
}

TEST_F(BookTest, RebuiltListFollowsTheLanguage)
{
    ASSERT_TRUE(CreateFirstRunRecords(Language::German));
    addTranslation("Wohnen", Language::English, "Housing");
    addTranslation("Miete", Language::English, "Rent");
    // The list is rebuilt while English is in force, then the language and translations are
    // restored before the names are checked. The names it keeps are those from the time of the
    // rebuild.
    SetLanguage(Language::English);
    CategoryList list;
    list.rebuild();
    SetLanguage(Language::German);
    clearTranslations();
    const std::vector<std::string> shown = names(list);
    // "Housing" now sorts after "Freizeit" (and its sub-categories), "Rent" before "Strom".
    const auto housing = std::find(shown.begin(), shown.end(), "Housing");
    ASSERT_NE(housing, shown.end());
    // Sorted as "Housing", the main category now follows the Freizeit group, whose last
    // sub-category is Urlaub, and "Rent" sorts between Heizung/Wasser and Strom.
    EXPECT_EQ(*(housing - 1), "Urlaub");
    EXPECT_EQ(*(housing + 1), "Heizung/Wasser");
    EXPECT_EQ(*(housing + 2), "Rent");
    EXPECT_EQ(*(housing + 3), "Strom");
    // The note proposed for a default category follows its translated name.
    EXPECT_EQ(list.find(5).defaultNote, "Rent");
}
