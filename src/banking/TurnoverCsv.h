#pragma once

#include "ledger/CsvExport.h"

class TurnoverListModel;

// The turnover list as it shows: its five column titles and its rows in their current
// order, for the CSV export (tab layout).
CsvTable turnoversCsvTable(const TurnoverListModel& model);
