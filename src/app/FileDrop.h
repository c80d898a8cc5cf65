#pragma once

#include <QString>

class QMimeData;
class QWidget;

// A file dropped on the main window: a bank's CSV or text file goes to the import of a CSV
// bank account (the one there is, or the one the user picks).

// The local CSV or text file among the dropped data, or empty.
QString DroppedBankFile(const QMimeData* data);
// Opens the import dialog of a CSV account with the file; says so when there is no CSV account.
void ImportDroppedBankFile(const QString& path, QWidget* parent);
