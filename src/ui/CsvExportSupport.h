#pragma once

#include "ledger/CsvExport.h"

class QWidget;

// A view whose list can be written as a CSV file offers its table through this interface;
// the main window's CSV export command (32823) asks the view shown for it.
class ExportableView
{
public:
    virtual ~ExportableView() = default;
    // The list as shown (visible columns, rows in their current order) and what it is;
    // answers false when the view has no list to export.
    virtual bool csvExportTable(CsvTable& table, CsvExportKind& kind) const = 0;
};

namespace CsvExportSupport {

// Asks for the file in the desktop's save dialog (the layout's filter, the kind's default
// name, ".csv" added to a name typed without an extension) and writes it. The tab layout
// says so when it is done (string 168); a file that cannot be made is told as a file error.
// Answers whether a file was written.
bool exportTable(QWidget* parent, const CsvTable& table, CsvExportKind kind);

} // namespace CsvExportSupport
