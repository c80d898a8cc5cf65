#pragma once

#include "ledger/CsvExport.h"

class BookingListModel;

// The tables the list views export: their visible columns' titles and their rows in list
// order, cells as the list shows them.

// The booking list: the visible columns in their fixed order, every row including the
// opening-balance row.
CsvTable bookingsCsvTable(const BookingListModel& model);

class BudgetModel;
class ChequeListModel;
class StandingOrderListModel;

// The standing orders: all seven columns (their two-line cells become one line in the
// tab layout).
CsvTable standingOrdersCsvTable(const StandingOrderListModel& model);
// The budget: category, planned, spent and remainder of every row, the sum and spacing
// rows included as the list shows them.
CsvTable budgetCsvTable(const BudgetModel& model);
// The cheque book's tab as shown: all seven columns.
CsvTable chequesCsvTable(const ChequeListModel& model);
