// The booking list as the view shows it, for "zaldero-cli view bookings".

#include "base/Amount.h"
#include "base/StringTable.h"
#include "cli/CliView.h"
#include "ledger/BookingListModel.h"

#include <string>

namespace {

constexpr int IncomeTextId = 4105;
constexpr int ExpenseTextId = 4106;

int printBookings(const CliViewRequest&)
{
    BookingListModel model;
    model.fill();
    cliPrintLine(model.headerText());
    for (const BookingRow& row : model.rows())
        cliPrintRow(row.id, row.cells);
    cliPrintLine(model.statusLabel({}) + "\t" + model.statusValueText({}));
    cliPrintLine(LoadText(IncomeTextId) + "\t" + BookingListModel::amountCell(model.incomeTotal()));
    cliPrintLine(LoadText(ExpenseTextId) + "\t" + BookingListModel::amountCell(model.expenseTotal()));
    return 0;
}

} // namespace

const CliView bookingsView("bookings", "",
                           "the bookings of an account (0 or none: all accounts) in a period (none: the current "
                           "month) as the booking list shows them, with the status bar and the income and expense "
                           "totals",
                           {}, {}, printBookings);
