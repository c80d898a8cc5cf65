#pragma once

#include "ledger/CsvExport.h"

#include <QString>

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

// Asks for the file in the desktop's save dialog (the layout's filter; proposedName, or
// else the kind's default name, in the user's documents folder; ".csv" added to a name
// typed without an extension) and writes it. Says when it is done (string 168) and offers
// to open the file or its folder; a file that cannot be made is told as a file error.
// Answers whether a file was written.
bool exportTable(QWidget* parent, const CsvTable& table, CsvExportKind kind, const QString& proposedName = {});

} // namespace CsvExportSupport
