/*
 * Copies the list model's column titles and rows, in their current order, into a CSV table,
 * marking only the amount column as numeric.
 */
#include "banking/TurnoverCsv.h"

#include "banking/TurnoverListModel.h"

CsvTable turnoversCsvTable(const TurnoverListModel& model)
{
    CsvTable table;
    const auto titles = model.columnTitles();
    table.titles.assign(titles.begin(), titles.end());
    table.numberColumns.assign(TurnoverColumnCount, false);
    table.numberColumns[static_cast<size_t>(TurnoverColumn::Betrag)] = true;
    table.rows.reserve(model.rows().size());
    for (const TurnoverRow& row : model.rows())
        table.rows.emplace_back(row.cells.begin(), row.cells.end());
    return table;
}
