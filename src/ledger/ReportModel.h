#pragma once

#include "ledger/EvaluationData.h"
#include "ledger/Period.h"

#include <cstdint>
#include <string>
#include <vector>

// The model behind the report view ("Berichte"): the rows of its five reports in the
// report markup (cells separated by tabs, "<h1>", "<b>", "<dotted>", "<prozent>" ...),
// their keys, what a double-click on a row opens, the header and print title and the
// figures of the navigation panel.
//
// Tabs: 0 "Jahresübersicht" (months of the report year), 1 "Einnahmen und Ausgaben"
// (categories in the report period against the same period a year earlier), 2 "Personen"
// (the same per person), 3 "Durchschnitt" (monthly averages of the average period) and
// 4 "Rubriken" (categories by month of the report year).
//
// The report year and person filter are shared with the statistics (EvaluationSession),
// the account and the report period with the other views (LedgerSession). Every build
// reads the book once (EvaluationData). Row keys: a month number, or a category or person
// id with bit 31 set when the row includes the sub-categories and bits 29-30 holding the
// kind (1 income, 2 expense); 0 for rows that cannot be chosen.
class ReportModel
{
public:
    enum Tab
    {
        YearOverview = 0,
        IncomeExpense = 1,
        Persons = 2,
        Average = 3,
        Categories = 4,
    };
    static constexpr int TabCount = 5;

    struct Line
    {
        std::string text;
        uint32_t key = 0;
    };

    // What a double-click on a row opens.
    struct Drill
    {
        enum class Kind
        {
            None,
            Month,    // the month's report period on tab 1
            Category, // the booking list searching this category (id 0: without category)
            Person,   // the booking list searching this person (id 0: without person)
        };
        Kind kind = Kind::None;
        int month = 0;
        uint32_t id = 0;
        bool withSubCategories = false;
        int bookingKind = 0; // 1 income, 2 expense
        Period period;       // the dates to search
    };

    ReportModel();

    int tab() const { return m_tab; }
    void setTab(int tab);

    // The shared values (setters change them for the other views too).
    int year() const;
    bool setYear(int year); // 1989..2100; answers whether it changed
    Period& period();
    uint32_t account() const;
    void setAccount(uint32_t accountId);
    uint32_t person() const;
    void setPerson(uint32_t personId);
    bool showBalance() const;
    void setShowBalance(bool on); // the setting "SaldoAnzeigen"

    // Spinner: the year on tabs 0 and 4, the report period on tabs 1 and 2, nothing on 3.
    bool step(bool forward);

    // Reads the book and makes the rows of the current tab.
    void build();

    const std::vector<Line>& lines() const { return m_lines; }
    const Drill& drill(int row) const;
    const EvaluationData& data() const { return m_data; }

    // Column alignments (0 left, 1 centre, 2 right), the flexible column, the font size
    // in tenths of a point and whether the report scrolls sideways.
    std::vector<int> alignments() const;
    int flexibleColumn() const;
    int fontSize() const;
    bool scrollsSideways() const { return m_tab == Categories; }

    // "<h1>%s  <link>%04d</link> %s" and the like, see the view.
    std::string headerText() const;
    // The print title: three rows, "<fill><h1><blue>%s  %04d%s\n<fill>\n<fill>" or with
    // the period text.
    std::string printTitle() const;

    // The navigation panel: title, subtitle, income and expense.
    struct Panel
    {
        std::string title;
        std::string subtitle;
        int64_t income = 0;
        int64_t expense = 0;
    };
    Panel panel() const;

    // Tab names in tab order.
    static std::vector<std::string> tabNames();

private:
    void add(std::string text, uint32_t key, Drill drill);
    void add(std::string text) { add(std::move(text), 0, Drill()); }
    void addFoot();
    void buildYearOverview();
    void buildComparison(bool persons);
    void buildAverage();
    void buildCategories();
    std::string titleName() const;
    Period comparisonPeriod() const;

    int m_tab = YearOverview;
    EvaluationData m_data;
    std::vector<Line> m_lines;
    std::vector<Drill> m_drills;
    Panel m_panel;
};
