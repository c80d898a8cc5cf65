#pragma once

#include "ledger/Period.h"
#include "ledger/SearchCriteria.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The model behind the budget view ("Budgetauswertung"): for the current period, every
// expense category (and every category for incomes and expenses alike) with its planned
// budget, what was spent in it and the remainder; a sum row under each main category
// with subcategories, an "Ohne Angabe" row for expenses without category, and the totals
// of the status bar and the chart.
//
// Spending is counted over all accounts (the current account plays no part): plain
// expense bookings in the period, and, with the setting "DauerVorab", the dates that
// expense standing orders will post up to the period end. Incomes and transfers never
// count. The period is LedgerSession::currentPeriod(); the options are the settings
// "NurMitBudget" (only categories that have a budget) and "BudgetDblclk".
//
// Row indices are positions in rows(). Names come from the category cache; the budgets
// are written into the category records.
class BudgetModel
{
public:
    static constexpr int ColumnCount = 4; // Rubrik, Geplantes Budget, Ihre Ausgaben, Restbetrag
    static constexpr uint32_t SumRowBit = 0x80000000u;

    enum class RowKind
    {
        Category,        // one category
        Sum,             // "Summe" of a main category with its subcategories
        WithoutCategory, // "Ohne Angabe": expenses without category
        Empty,           // spacing between groups
    };

    struct Row
    {
        RowKind kind = RowKind::Empty;
        uint32_t categoryId = 0; // the category, or the main category of a sum row
        int symbol = -1;         // the category's picture, -1 none
        int64_t planned = 0;     // cents
        int64_t spent = 0;       // cents, zero or negative
        std::array<std::string, ColumnCount> cells;
        // The list's item data: the category id, with SumRowBit on a sum row.
        uint32_t itemData() const { return kind == RowKind::Sum ? (categoryId | SumRowBit) : categoryId; }
    };

    static constexpr uint32_t NoSelection = 0xFFFFFFFFu;

    // Reads the whole book once for the spending and builds the rows; the row whose
    // item data is selectItem becomes selectedRow().
    void fill(uint32_t selectItem = NoSelection);
    // Builds the rows again from the spending of the last fill (after a budget or the
    // options changed, which leave the bookings as they are).
    void rebuildRows(uint32_t selectItem = NoSelection);

    const std::vector<Row>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const Row& row(int index) const { return m_rows[static_cast<size_t>(index)]; }
    int selectedRow() const { return m_selectedRow; }
    // The row with this item data (a category id, with SumRowBit for its sum row; 0 for
    // "Ohne Angabe"), -1 when it is not shown.
    int rowOf(uint32_t itemData) const;

    // Spending per category id of the last fill (0 collects bookings without category).
    const std::unordered_map<uint32_t, int64_t>& spending() const { return m_spending; }
    // Spending over all accounts in a period, as the view counts it (see class comment).
    static std::unordered_map<uint32_t, int64_t> computeSpending(const Period& period, bool withStandingOrders);

    // Totals of all rows but the sum rows: planned (positive), spent (positive), and the
    // remainder planned - spent.
    int64_t plannedTotal() const { return m_plannedTotal; }
    int64_t spentTotal() const { return m_spentTotal; }
    int64_t remainder() const { return m_plannedTotal - m_spentTotal; }

    // "<h1>Budgetauswertung   <link>period</link>".
    std::string headerText() const;
    // The column titles "Rubrik", "Geplantes Budget", "Ihre Ausgaben", "Restbetrag".
    static std::array<std::string, ColumnCount> columnTitles();
    // The three status bar fields: planned total, spending total, remainder (markup).
    std::array<std::string, 3> statusTexts() const;
    // "Budget und Ausgaben" and the period text.
    static std::string chartTitle();
    std::string chartSubtitle() const;

    bool stepPeriod(bool forward);

    // The search that shows a row's bookings: the current period, the row's category
    // (with its subcategories on a sum row; bookings without category on the "Ohne
    // Angabe" row), kind expense. False for an empty row or an index outside the rows.
    bool bookingsOfRow(int index, SearchCriteria& criteria) const;
    // Whether the row's budget can be edited: a category row of an expense category or
    // one for both (a subcategory through its parent).
    bool canEditBudget(int index) const;

    // Writes a category's budget flag and twelve monthly amounts into its record and the
    // category cache. False when the record cannot be read or written, or when the
    // category takes no budget (an income or transfer category).
    static bool setBudget(uint32_t categoryId, bool hasBudget, const std::array<int32_t, 12>& months);

    // The column widths "ListWidth2" (defaults 30, 25, 25, 25).
    static std::array<int, ColumnCount> columnWidths();
    static void saveColumnWidths(const std::array<int, ColumnCount>& widths);

private:
    void addCategoryRow(uint32_t id, bool treeMode);
    int64_t spentIn(uint32_t categoryId) const;

    std::unordered_map<uint32_t, int64_t> m_spending;
    std::vector<Row> m_rows;
    int64_t m_plannedTotal = 0;
    int64_t m_spentTotal = 0;
    int m_selectedRow = -1;
};

// The budget dialog's logic ("Budget festlegen"): the choice between no budget and a
// budget, twelve monthly amounts, and the "Monatlich:" field with "Festlegen".
class BudgetEdit
{
public:
    BudgetEdit(bool hasBudget, const std::array<int32_t, 12>& months);

    bool hasBudget = false;
    std::array<int32_t, 12> months{};

    // The monthly field's start value: the January amount when all twelve are equal, else 0.
    int32_t monthly() const { return m_monthly; }
    // The user typed into "Monatlich:".
    void setMonthly(int32_t cents);
    // "Festlegen": the monthly amount into all twelve months.
    void applyMonthly();
    // OK: with a budget and "Monatlich:" changed since the last "Festlegen", asks
    // string 129 (Yes/No/Cancel): Yes applies the monthly amount, No keeps the months.
    // Answers false when the user cancelled (the dialog stays open).
    bool confirm();

private:
    int32_t m_monthly = 0;
    bool m_monthlyChanged = false;
};
