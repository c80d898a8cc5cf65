#pragma once

#include "banking/StatementFile.h"

#include <QString>

class QTableWidget;

// The preview of a statement file (camt, MT940) in the file import dialog: its turnovers in
// the preview table (pending ones grey, marked "vorgemerkt") and the status line.
void FillStatementPreview(QTableWidget* table, const StatementFile& file);
QString StatementPreviewStatus(const StatementFile& file);
// After the import: the result message, and the refused entries when there were any,
// through the message sink.
void ShowStatementImportResult(const StatementImportResult& result);
