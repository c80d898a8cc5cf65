#pragma once

#include "ledger/CsvExport.h"

class BookingListModel;

// The tables the list views export: their visible columns' titles and their rows in list
// order, cells as the list shows them.

// The booking list: the visible columns in their fixed order, every row including the
// opening-balance row.
CsvTable bookingsCsvTable(const BookingListModel& model);
