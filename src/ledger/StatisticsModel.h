#pragma once

#include "ledger/EvaluationData.h"

#include <cstdint>
#include <string>
#include <vector>

// The model behind the statistics view ("Statistiken"): twelve monthly values of the
// report year per series, for six tabs: 0 "Vermögen" (balance at each month end),
// 1 "Budget" (expenses of the year and the year before against the monthly budget),
// 2 "Einnahmen", 3 "Ausgaben" (each against the year before), 4 "Umsatz" (incomes and
// expenses of the year) and 5 "Ergebnis" (income - expense, against the year before).
// Values are whole currency units (cents / 100, truncated toward zero). The year and person
// filter are shared with the reports, the account with every view.
class StatisticsModel
{
public:
    static constexpr int TabCount = 6;

    struct Series
    {
        std::string name;
        uint32_t color = 0;            // 0xRRGGBB
        std::vector<long long> values; // twelve months
    };

    struct Panel
    {
        std::string title;
        std::string subtitle;
        uint32_t color1 = 0xFFFFFF;
        std::string text1;
        uint32_t color2 = 0xFFFFFF;
        std::string text2;
    };

    int tab() const { return m_tab; }
    void setTab(int tab);
    // The expense category of the "Budget" tab (0 = all).
    uint32_t budgetCategory() const { return m_category; }
    void setBudgetCategory(uint32_t id) { m_category = id; }

    void build();

    const std::vector<Series>& series() const { return m_series; }
    // The budget of the "Budget" tab, drawn as a step line; empty on the other tabs.
    const Series& extra() const { return m_extra; }
    const EvaluationData& data() const { return m_data; }

    // "<h1>%s  <link>%d</link>" (tab word and year; on "Budget" with a category its name).
    std::string headerText() const;
    // The print title "%s  %d" or "%s %s  %d".
    std::string printTitle() const;
    // The legend line under the chart.
    std::string legend() const;
    Panel panel() const;

    // Tab names in tab order ("Vermögen|Budget|Einnahmen|Ausgaben|Umsatz|Ergebnis").
    static std::vector<std::string> tabNames();
    // Chooser of the "Budget" tab: "Alle Rubriken" (0), then the expense categories, main
    // categories as "<b>%s", sub-categories as "<tab>%s".
    struct ChooserItem
    {
        std::string text;
        uint32_t id = 0;
    };
    static std::vector<ChooserItem> categoryChooserItems();

private:
    std::string tabWord() const;

    int m_tab = 0;
    uint32_t m_category = 0;
    EvaluationData m_data;
    std::vector<Series> m_series;
    Series m_extra;
};
