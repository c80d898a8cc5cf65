#pragma once

#include "ledger/EvaluationData.h"

#include <cstdint>
#include <string>
#include <vector>

// The model behind the distribution view ("Verteilung"): how the incomes or expenses of
// the report period divide among categories (tabs 0 and 1) or persons (tabs 2 and 3).
//
// Entries with a sum of 0 are dropped, the rest ordered by sum, largest first (equal sums
// keep the list order). The first 14 are listed, the others summed into "Sonstige"; the
// pie gets the same values. On the category tabs a booking of a sub-category counts for its
// main category, until a drill-down into one main category lists its sub-categories.
// The person filter applies on the category tabs only.
class DistributionModel
{
public:
    static constexpr int TabCount = 4;
    static constexpr int MaxEntries = 14;

    struct Entry
    {
        std::string name;
        int64_t sum = 0; // cents, positive
        uint32_t id = 0; // category or person; 0 for "Ohne Angabe" and "Sonstige"
        int symbol = -1; // the category's symbol
        bool others = false;
    };

    // Rows of the list: text cells and item data (id × 256 + colour index; 255 for the
    // rule and the total).
    struct Row
    {
        std::string name;
        std::string amount;
        uint32_t data = 0;
        int symbol = -1;
    };

    int tab() const { return m_tab; }
    void setTab(int tab);
    bool isIncome() const { return m_tab == 0 || m_tab == 2; }
    bool isPersons() const { return m_tab >= 2; }

    // Drill-down into a main category (0 = top level). Only on the category tabs.
    uint32_t drillCategory() const { return m_drill; }
    void setDrillCategory(uint32_t mainId) { m_drill = mainId; }
    // Whether a double-click on the entry with this id opens its sub-categories.
    bool canDrillInto(uint32_t id) const;

    void build();

    const std::vector<Entry>& entries() const { return m_entries; }
    int64_t total() const { return m_total; }
    std::vector<double> pieValues() const;
    std::vector<Row> rows() const;

    // "<h1>%s   <link>%s</link>": the account name and the report period.
    std::string headerText() const;
    // The print title: the tab's word (or the drilled main category) and the period.
    std::string printTitle() const;

    static std::vector<std::string> tabNames();

private:
    int m_tab = 1;
    uint32_t m_drill = 0;
    std::vector<Entry> m_entries;
    int64_t m_total = 0;
};
