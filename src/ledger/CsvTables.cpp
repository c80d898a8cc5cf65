#include "ledger/CsvTables.h"

#include "ledger/BookingListModel.h"

CsvTable bookingsCsvTable(const BookingListModel& model)
{
    CsvTable table;
    const BookingColumns& columns = model.columns();
    std::vector<size_t> visible;
    for (int c = 0; c < BookingColumnCount; ++c) {
        if (columns.visible[static_cast<size_t>(c)]) {
            visible.push_back(static_cast<size_t>(c));
            table.titles.push_back(BookingColumns::title(static_cast<BookingColumn>(c)));
        }
    }
    table.rows.reserve(model.rows().size());
    for (const BookingRow& row : model.rows()) {
        std::vector<std::string>& cells = table.rows.emplace_back();
        cells.reserve(visible.size());
        for (const size_t c : visible) {
            cells.push_back(row.cells[c]);
        }
    }
    return table;
}
