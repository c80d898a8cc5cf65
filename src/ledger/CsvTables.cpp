/*
 * Turns four list models into CSV tables for export. Each function fills the table's column
 * titles, a numberColumns flag per title that marks amount columns, and the rows in model order.
 * Only the booking table drops hidden columns and rewrites cells; the other three copy every
 * column's cells unchanged. numberColumns always has one entry per title, so a consumer can index
 * both by the exported column position.
 */
#include "ledger/CsvTables.h"

#include "ledger/BookingListModel.h"
#include "ledger/BudgetModel.h"
#include "ledger/ChequeListModel.h"
#include "ledger/StandingOrderListModel.h"

#include "base/StringTable.h"

namespace {

constexpr int TransferTextId = 4107; // "Umbuchung"

// A cell the booking list leaves out of its total (a transfer in the all-accounts view,
// shown grey) is written as text, "100,00 (Umbuchung)", so that a spreadsheet's sum of
// the column equals the total on the screen.
std::string leftOutOfSum(const std::string& cell)
{
    // The appended label turns the amount into text, so a spreadsheet no longer treats that cell
    // as a number.
    return std::string(csvPlainCell(cell)) + " (" + LoadText(TransferTextId) + ")";
}

} // namespace

CsvTable bookingsCsvTable(const BookingListModel& model)
{
    CsvTable table;
    const BookingColumns& columns = model.columns();
    // Holds the model's column indices in ascending order, so a row's cells are picked by the
    // model's full column numbering, not by their exported position.
    std::vector<size_t> visible;
    for (int c = 0; c < BookingColumnCount; ++c) {
        if (columns.visible[static_cast<size_t>(c)]) {
            visible.push_back(static_cast<size_t>(c));
            table.titles.push_back(BookingColumns::title(static_cast<BookingColumn>(c)));
            // Stays parallel to titles: only the Betrag column is flagged as a number.
            table.numberColumns.push_back(c == static_cast<int>(BookingColumn::Betrag));
        }
    }
    table.rows.reserve(model.rows().size());
    for (const BookingRow& row : model.rows()) {
        // emplace_back returns a reference to the new empty row, which is then filled in place.
        std::vector<std::string>& cells = table.rows.emplace_back();
        cells.reserve(visible.size());
        for (const size_t c : visible) {
            const bool amount = c == static_cast<size_t>(BookingColumn::Betrag);
            // Only the amount cell of a row outside the total is rewritten; every other cell is
            // copied as shown.
            cells.push_back(amount && !row.inSum ? leftOutOfSum(row.cells[c]) : row.cells[c]);
        }
    }
    return table;
}

CsvTable standingOrdersCsvTable(const StandingOrderListModel& model)
{
    CsvTable table;
    for (int c = 0; c < StandingOrderColumnCount; ++c)
        table.titles.push_back(StandingOrderListModel::columnTitle(c));
    // One flag per title added above; index 4 is the only numeric column, so this list must change
    // together with the column count.
    table.numberColumns = {false, false, false, false, true, false, false};
    table.rows.reserve(model.rows().size());
    for (const StandingOrderRow& row : model.rows())
        table.rows.emplace_back(row.cells.begin(), row.cells.end());
    return table;
}

CsvTable budgetCsvTable(const BudgetModel& model)
{
    CsvTable table;
    const auto titles = BudgetModel::columnTitles();
    table.titles.assign(titles.begin(), titles.end());
    // The category column is text; planned, spent and remainder are numeric.
    table.numberColumns = {false, true, true, true};
    table.rows.reserve(model.rows().size());
    for (const BudgetModel::Row& row : model.rows())
        table.rows.emplace_back(row.cells.begin(), row.cells.end());
    return table;
}

CsvTable chequesCsvTable(const ChequeListModel& model)
{
    CsvTable table;
    // Every booking column is exported, whatever is visible, with the cheque list's own titles.
    for (int c = 0; c < BookingColumnCount; ++c) {
        table.titles.push_back(ChequeListModel::columnTitle(static_cast<BookingColumn>(c)));
        table.numberColumns.push_back(c == static_cast<int>(BookingColumn::Betrag));
    }
    table.rows.reserve(model.rows().size());
    for (const BookingRow& row : model.rows())
        table.rows.emplace_back(row.cells.begin(), row.cells.end());
    return table;
}
