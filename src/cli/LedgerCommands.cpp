// The booking list as the view shows it, for "zaldero-cli view bookings".

#include "base/Amount.h"
#include "base/StringTable.h"
#include "cli/CliView.h"
#include "ledger/BookingListModel.h"
#include "ledger/CsvTables.h"

#include <string>

namespace {

// Turns the filled booking list model into the generic CLI view table and registers it as the
// "bookings" view. buildBookings gives a new model the optional --filter text, fills it and hands
// it to cliBookingTable. cliBookingTable copies the visible columns, the rows, the status and
// total lines of the footer and the CSV export table into the view table.
constexpr int IncomeTextId = 4105;
constexpr int ExpenseTextId = 4106;
constexpr int BalanceTitleId = 99701;

} // namespace

// Walks the booking columns in order. Each visible one adds its index, title and alignment (2 when
// right-aligned, 0 otherwise), so titles, align and visible grow together and stay the same
// length.
void cliBookingTable(const BookingListModel& model, CliViewTable& table)
{
    table.header = model.headerText();
    const BookingColumns& columns = model.columns();
    std::vector<size_t> visible;
    for (int c = 0; c < BookingColumnCount; ++c) {
        if (columns.visible[static_cast<size_t>(c)]) {
            visible.push_back(static_cast<size_t>(c));
            table.titles.push_back(BookingColumns::title(static_cast<BookingColumn>(c)));
            table.align.push_back(BookingColumns::rightAligned(static_cast<BookingColumn>(c)) ? 2 : 0);
        }
    }
    // With one account shown the running balance follows as the list's last column.
    const bool balance = model.showsBalance();
    if (balance) {
        // The balance column takes the index just past the booking columns. Each row gets its
        // balance cell appended after its own cells, which is where that index points when a row
        // holds one cell per booking column. Example: visible columns 0, 2 and 5 plus the balance
        // give shownColumns {0, 2, 5, BookingColumnCount}.
        visible.push_back(BookingColumnCount);
        table.titles.push_back(LoadText(BalanceTitleId));
        table.align.push_back(2);
    }
    table.shownColumns = visible;
    table.rows.reserve(model.rows().size());
    for (int i = 0; i < model.rowCount(); ++i) {
        const BookingRow& row = model.row(i);
        table.rows.push_back({row.id, {row.cells.begin(), row.cells.end()}});
        if (balance)
            table.rows.back().cells.push_back(model.balanceCell(i));
    }
    // Each footer line is a label and a value joined by a tab: the status bar first, then the
    // income and expense totals written as amount cells.
    table.foot.push_back(model.statusLabel({}) + "\t" + model.statusValueText({}));
    table.foot.push_back(LoadText(IncomeTextId) + "\t" + BookingListModel::amountCell(model.incomeTotal()));
    table.foot.push_back(LoadText(ExpenseTextId) + "\t" + BookingListModel::amountCell(model.expenseTotal()));
    table.csv = bookingsCsvTable(model);
    table.csvKind = CsvExportKind::Bookings;
}

namespace {

int buildBookings(const CliViewRequest& request, CliViewTable& table)
{
    BookingListModel model;
    // The filter goes to the model before fill, so fill runs with the filter already in place.
    if (const std::string* filter = request.option("--filter"))
        model.setTextFilter(*filter);
    model.fill();
    cliBookingTable(model, table);
    return 0;
}

} // namespace

const CliView bookingsView("bookings", "[--filter TEXT]",
                           "the bookings of an account (0 or none: all accounts) in a period (none: the current "
                           "month) as the booking list shows them, with the running balance of one account, the "
                           "status bar and the income and expense totals; --filter keeps the rows whose note, "
                           "category or amount contain TEXT, as the filter field does",
                           {"--filter"}, {}, buildBookings);
