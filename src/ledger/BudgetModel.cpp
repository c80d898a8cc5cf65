/*
 * Builds the budget view's rows and totals, and holds the budget dialog's monthly-amount logic.
 * fill() scans every booking once into a per-category spending map, and rebuildRows() turns that
 * map and the category cache into rows, so a budget or option change can redo the rows without
 * reading the book again. Each main category that takes a budget is followed by its subcategories
 * and, when it has any, a sum row; in tree mode an empty row ends each group. setBudget() writes
 * the record and rebuilds the category cache, after which the caller must call rebuildRows() to
 * see the change.
 */
#include "ledger/BudgetModel.h"

#include "base/Amount.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "ledger/DueDates.h"
#include "ledger/LedgerSession.h"
#include "store/Buchung.h"
#include "store/Gruppen.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"
#include "store/UndoHistory.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int MonthlyQuestionId = 129;
constexpr int HeadingId = 210;
constexpr int SumLabelId = 211;
constexpr int ChartTitleId = 212;
constexpr int WithoutCategoryId = 276;
constexpr int ColumnTitleFirstId = 4216;
constexpr const char* WidthsKey = "ListWidth2";
constexpr std::array<int, BudgetModel::ColumnCount> DefaultWidths = {30, 25, 25, 25};


// Expense categories and categories for both kinds take a budget.
bool takesBudget(int kind)
{
    return kind == CategoryKind::Expense || kind == CategoryKind::None;
}

std::string plannedCell(int64_t planned, bool bold)
{
    if (planned == 0)
        return {};
    return (bold ? "<b>" : "") + FormatAmountWithSymbol(planned);
}

std::string spentCell(int64_t spent, bool bold)
{
    if (spent == 0)
        return {};
    const std::string text = FormatAmount(spent);
    // The std::string wrap is needed because two string literals cannot be joined with +; spent is
    // zero or negative, so a nonzero value normally shows in red.
    return std::string(bold ? "<b>" : "") + (spent < 0 ? "<red>" : "") + text;
}

std::string remainderCell(int64_t remainder, bool bold)
{
    if (remainder == 0)
        return {};
    const std::string b = bold ? "<b>" : "";
    if (remainder < 0)
        return b + "<red>" + FormatAmount(remainder);
    // Remainder is planned + spent: 500.00 planned with -300.00 spent gives +200.00 in green, and
    // 300.00 planned with -500.00 spent gives -200.00 in red.
    return b + "<green>+" + FormatAmount(remainder);
}

} // namespace

std::unordered_map<uint32_t, int64_t> BudgetModel::computeSpending(const Period& period, bool withStandingOrders)
{
    std::unordered_map<uint32_t, int64_t> spending;
    // A period without an end still needs a last date for the standing-order expansion, so today
    // plus ten years stands in for it.
    Date horizon = period.end();
    if (!horizon.isSet()) {
        horizon = Date::today();
        horizon.addYears(10);
    }
    CBuchung booking;
    // Spending is stored negative, as amount subtracted per category; category 0 collects expenses
    // without a category.
    while (booking.Next()) {
        if (booking.m_kind != BookingKind::Expense)
            continue;
        if (!booking.m_standingOrder) {
            if (period.contains(booking.m_date))
                spending[booking.m_category] -= booking.m_amount;
            // A plain booking must not reach the standing-order branch, or its amount would be
            // counted twice.
            continue;
        }
        if (!withStandingOrders)
            continue;
        DueDates dates(booking, horizon);
        Date due;
        // Every due date of the standing order inside the period subtracts its amount once, so a
        // monthly order over a quarter counts three times.
        while (dates.next(due)) {
            if (period.contains(due))
                spending[booking.m_category] -= booking.m_amount;
        }
    }
    return spending;
}

void BudgetModel::fill(uint32_t selectItem)
{
    m_spending = computeSpending(LedgerSession::currentPeriod(), CStammdaten().GetDauerVorab());
    rebuildRows(selectItem);
}

int64_t BudgetModel::spentIn(uint32_t categoryId) const
{
    const auto it = m_spending.find(categoryId);
    return it == m_spending.end() ? 0 : it->second;
}

void BudgetModel::addCategoryRow(uint32_t id, bool treeMode)
{
    const CategoryList& categories = GetMasterData().categories;
    const CategoryEntry& entry = categories.find(id);
    const Period& p = LedgerSession::currentPeriod();
    Row row;
    row.kind = RowKind::Category;
    row.categoryId = id;
    row.symbol = entry.symbol;
    row.planned = periodBudget(entry, p.start(), p.end());
    row.spent = spentIn(id);
    if (entry.parent != 0)
        row.cells[0] = "<tab>" + entry.name;
    else
        row.cells[0] = (treeMode ? "<b>" : "") + entry.name;
    m_rows.push_back(std::move(row));
}

void BudgetModel::rebuildRows(uint32_t selectItem)
{
    const CategoryList& categories = GetMasterData().categories;
    const Period& p = LedgerSession::currentPeriod();
    const bool onlyWithBudget = CStammdaten().GetNurMitBudget();
    // Tree mode (bold main names, empty spacer rows) applies as soon as any category has a parent.
    const bool treeMode = std::any_of(categories.entries().begin(), categories.entries().end(),
                                      [](const CategoryEntry& e) { return e.parent != 0; });
    m_rows.clear();
    m_selectedRow = -1;

    // The "Ohne Angabe" row appears only when uncategorised spending is nonzero and the list isn't
    // limited to budgeted categories.
    if (!onlyWithBudget && spentIn(0) != 0) {
        Row row;
        row.kind = RowKind::WithoutCategory;
        row.spent = spentIn(0);
        row.cells[0] = LoadText(WithoutCategoryId);
        m_rows.push_back(std::move(row));
        if (treeMode)
            m_rows.push_back(Row());
    }

    const std::vector<CategoryEntry>& entries = categories.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const CategoryEntry& main = entries[i];
        if (main.parent != 0 || !takesBudget(main.kind))
            continue;
        std::vector<uint32_t> subs;
        bool anyBudget = main.hasBudget;
        // Subcategories are found only as the entries directly following their main one, so the
        // cache must list each main category's children right after it.
        for (size_t j = i + 1; j < entries.size() && entries[j].parent == main.id; ++j) {
            subs.push_back(entries[j].id);
            anyBudget = anyBudget || entries[j].hasBudget;
        }
        // With "NurMitBudget" a whole group is dropped only when neither the main category nor any
        // subcategory has a budget.
        if (onlyWithBudget && !anyBudget)
            continue;
        addCategoryRow(main.id, treeMode);
        int64_t spentTogether = spentIn(main.id);
        for (uint32_t sub : subs) {
            addCategoryRow(sub, treeMode);
            spentTogether += spentIn(sub);
        }
        if (!subs.empty()) {
            Row sum;
            sum.kind = RowKind::Sum;
            sum.categoryId = main.id;
            // The sum row's budget comes from the main category alone through GetBudgetForPeriod,
            // while its spending adds up the main and all subcategory rows.
            sum.planned = categories.GetBudgetForPeriod(main, p.start(), p.end());
            sum.spent = spentTogether;
            sum.cells[0] = "<b>" + LoadText(SumLabelId);
            m_rows.push_back(std::move(sum));
        }
        if (treeMode)
            m_rows.push_back(Row());
    }

    m_plannedTotal = 0;
    m_spentTotal = 0;
    // Cell texts are filled in a second pass so category and sum rows share one formatting; Empty
    // rows keep blank cells.
    for (Row& row : m_rows) {
        if (row.kind == RowKind::Empty)
            continue;
        const bool bold = row.kind == RowKind::Sum;
        row.cells[1] = plannedCell(row.planned, bold);
        row.cells[2] = spentCell(row.spent, bold);
        row.cells[3] = remainderCell(row.planned + row.spent, bold);
        // Sum rows repeat amounts already counted in their category rows, so leaving them out
        // keeps the totals from counting them twice; subtracting spent makes the spending total
        // positive.
        if (row.kind != RowKind::Sum) {
            m_plannedTotal += row.planned;
            m_spentTotal -= row.spent;
        }
    }
    if (selectItem != NoSelection)
        m_selectedRow = rowOf(selectItem);
}

int BudgetModel::rowOf(uint32_t itemData) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // Empty rows have categoryId 0 like the "Ohne Angabe" row, so they are skipped to keep
        // item data 0 pointing at that row.
        if (m_rows[i].kind != RowKind::Empty && m_rows[i].itemData() == itemData)
            return static_cast<int>(i);
    }
    return -1;
}

std::string BudgetModel::headerText() const
{
    return "<h1>" + LoadText(HeadingId) + "   <link>" + LedgerSession::currentPeriod().text() + "</link>";
}

std::array<std::string, BudgetModel::ColumnCount> BudgetModel::columnTitles()
{
    std::array<std::string, ColumnCount> titles;
    for (int i = 0; i < ColumnCount; ++i)
        titles[static_cast<size_t>(i)] = LoadText(ColumnTitleFirstId + i);
    return titles;
}

std::array<std::string, 3> BudgetModel::statusTexts() const
{
    const int64_t rest = remainder();
    return {
        "<b>" + FormatAmountWithSymbol(m_plannedTotal),
        std::string("<b>") + (m_spentTotal > 0 ? "<red>" : "") + FormatAmountWithSymbol(-m_spentTotal),
        rest < 0 ? "<b><red>" + FormatAmountWithSymbol(rest)
                 : "<b><green>+" + FormatAmountWithSymbol(rest),
    };
}

std::string BudgetModel::chartTitle()
{
    return LoadText(ChartTitleId);
}

std::string BudgetModel::chartSubtitle() const
{
    return LedgerSession::currentPeriod().text();
}

bool BudgetModel::stepPeriod(bool forward)
{
    return LedgerSession::currentPeriod().step(forward);
}

bool BudgetModel::bookingsOfRow(int index, SearchCriteria& criteria) const
{
    if (index < 0 || index >= rowCount())
        return false;
    const Row& row = m_rows[static_cast<size_t>(index)];
    if (row.kind == RowKind::Empty)
        return false;
    // The criteria are reset first so that fields from an earlier search do not carry over.
    criteria = SearchCriteria();
    criteria.usePeriod = true;
    criteria.period = LedgerSession::currentPeriod();
    criteria.kind = BookingKind::Expense;
    if (row.kind == RowKind::WithoutCategory) {
        criteria.withoutCategory = true;
    } else {
        criteria.category = row.categoryId;
        // Only a sum row widens the search to subcategories; a main category's own row finds just
        // its direct bookings.
        criteria.withSubcategories = row.kind == RowKind::Sum;
    }
    return true;
}

bool BudgetModel::canEditBudget(int index) const
{
    if (index < 0 || index >= rowCount())
        return false;
    const Row& row = m_rows[static_cast<size_t>(index)];
    if (row.kind != RowKind::Category)
        return false;
    const CategoryList& categories = GetMasterData().categories;
    // The effective kind lets a subcategory inherit its parent's kind, matching the check in
    // setBudget.
    return takesBudget(categories.GetEffectiveKind(categories.find(row.categoryId)));
}

bool BudgetModel::setBudget(uint32_t categoryId, bool hasBudget, const std::array<int32_t, 12>& months)
{
    CGruppen record;
    // Id 0 is the "Ohne Angabe" row, which has no record and so no budget.
    if (categoryId == 0 || !record.Read(categoryId))
        return false;
    CategoryList& categories = GetMasterData().categories;
    int kind = record.m_kind;
    if (record.m_kind == CategoryKind::Sub)
        kind = categories.find(record.m_parent).kind;
    if (!takesBudget(kind))
        return false;
    record.m_hasBudget = hasBudget ? 1 : 0;
    record.m_budgets = months;
    // The step is created before Write so that it exists for the whole write.
    UndoStep step(99634);
    if (!record.Write())
        return false;
    // The cache is rebuilt so the next rebuildRows() reads the new flag and amounts.
    categories.rebuild();
    return true;
}

std::array<int, BudgetModel::ColumnCount> BudgetModel::columnWidths()
{
    std::array<int, ColumnCount> widths = DefaultWidths;
    const std::vector<int> stored = CStammdaten().GetIntList(WidthsKey);
    // A stored list shorter than the column count is ignored entirely; within a full list, zero or
    // negative widths fall back to the default of that column.
    if (stored.size() >= static_cast<size_t>(ColumnCount)) {
        for (size_t i = 0; i < widths.size(); ++i)
            widths[i] = stored[i] > 0 ? stored[i] : widths[i];
    }
    return widths;
}

void BudgetModel::saveColumnWidths(const std::array<int, ColumnCount>& widths)
{
    CStammdaten().WriteIntList(WidthsKey, std::vector<int>(widths.begin(), widths.end()));
}

BudgetEdit::BudgetEdit(bool hasBudgetFlag, const std::array<int32_t, 12>& values)
    : hasBudget(hasBudgetFlag), months(values)
{
    const bool allEqual = std::all_of(months.begin(), months.end(), [&](int32_t m) { return m == months[0]; });
    // With differing months the field starts at 0, so pressing "Festlegen" without typing would
    // set every month to zero.
    m_monthly = allEqual ? months[0] : 0;
}

void BudgetEdit::setMonthly(int32_t cents)
{
    // Only a different value marks the field as changed; typing the same amount again does not
    // trigger the question on OK.
    if (cents != m_monthly)
        m_monthlyChanged = true;
    m_monthly = cents;
}

void BudgetEdit::applyMonthly()
{
    months.fill(m_monthly);
    m_monthlyChanged = false;
}

bool BudgetEdit::confirm()
{
    if (!hasBudget || !m_monthlyChanged)
        return true;
    const int answer = ShowMessageId(MonthlyQuestionId, MessageStyle::YesNoCancel | MessageStyle::IconQuestion |
                                                            MessageStyle::DefaultButton3);
    if (answer == MessageResult::Yes) {
        applyMonthly();
        return true;
    }
    // Cancel, and any other answer besides Yes or No, keeps the dialog open; No closes it with the
    // months as they are.
    return answer == MessageResult::No;
}
