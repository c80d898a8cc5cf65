#pragma once

#include <QString>

class QWidget;

// The desktop's file dialogs, with a seam for tests: setNextFileName() queues the answer of
// the next dialog (an empty name answers Cancel) so that no window opens.
namespace FileDialog {

// Asks where to save. filter in Qt's form ("PDF-Datei (*.pdf)"); defaultSuffix is added to a
// name typed without one; the dialog asks before replacing a file. Answers an empty string
// on Cancel.
QString getSaveFileName(QWidget* parent, const QString& title, const QString& proposedPath, const QString& filter,
                        const QString& defaultSuffix);

// Asks for an existing file to open; an empty string on Cancel. With details the files are
// listed with their size and date (backups are told apart by their date).
QString getOpenFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter,
                        bool details = false);

void setNextFileName(const QString& path);
void clearNextFileNames();
// Whether a queued answer is still waiting.
bool hasNextFileName();
// The folder or file the last dialog proposed (tests check where a dialog opens).
QString lastProposal();

} // namespace FileDialog
