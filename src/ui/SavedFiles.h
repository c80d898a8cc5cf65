#pragma once

#include <QString>

class QWidget;

// Where the files a user saves go, and what happens after: exports start in the user's
// documents folder, and a saved PDF or CSV file is offered for opening, or its folder.
namespace SavedFiles {

// The desktop's documents folder ("~/Dokumente", "~/Documents"), or the home folder when
// the desktop names none or it does not exist.
QString documentsFolder();

// After a file was written: says so, naming the file, and offers to open it with the
// desktop's program for it or to open its folder ("Datei öffnen", "Ordner öffnen",
// "Schließen"). headingId: a string-table text that says what was made, instead of the
// general "Die Datei wurde gespeichert". Answers the index of the choice (0 file,
// 1 folder, 2 nothing).
int offerToOpen(const QString& path, QWidget* parent = nullptr, int headingId = 0);

// Test seam: instead of the desktop, this receives the address that would be opened.
void setOpenerForTests(void (*opener)(const QString& url));

} // namespace SavedFiles
