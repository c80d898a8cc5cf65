#pragma once

#include <ctime>
#include <functional>
#include <string>

class CVarBase;
class RecordFileCheck;
struct RecordFileRepairResult;

// Opening the book at start, the same for the program and zaldero-cli: the data folder is
// made, the record file checked (RecordFileCheck.h), and whatever stands in the way is told
// to the user once, through the message sink, with what can be done. A damaged book is
// only repaired when the user chooses so; a book that cannot be written opens read-only
// (CVarBase::setReadOnly), with the data shown and nothing changed.
namespace BookOpening {

enum class Outcome
{
    ReadWrite, // the book is fine (or was repaired, or is new): use it
    ReadOnly,  // the store is in read-only mode; the user was told why
    Quit,      // the user chose to quit
};

// The buttons of the damaged-book question, by index.
enum Choice
{
    OpenReadOnly = 0,
    Repair = 1,
    QuitProgram = 2,
    RestoreBackup = 3,
};

// Checks the book of the store (its file name set) and settles what the program does.
// now names the copy of a damaged file ("<file>.damaged-YYYYMMDD-HHMMSS").
Outcome openAtStart(CVarBase& store, std::time_t now);

// The hook for restoring a backup from the damaged-book question: the backup feature sets
// it; it answers whether a backup replaced the book (which is then checked again). While
// none is set the question does not offer it.
using RestoreHook = std::function<bool()>;
void setRestoreHook(RestoreHook hook);

// ---- The texts (translated markup) ----
// "12 categories, 340 bookings and standing orders, ..." or "no records".
std::string recordsText(const RecordFileCheck& check);
// What is wrong, one line each.
std::string findingsText(const RecordFileCheck& check);
// The damaged-book message; choices is the paragraph that says what can be done.
std::string damagedText(const RecordFileCheck& check, const std::string& choices);
// That paragraph for the program (with the copy's path) and for zaldero-cli.
std::string programChoicesText(const RecordFileCheck& check, const std::string& copyPath, bool canRestore);
std::string cliChoicesText(const std::string& copyPath);
// After a repair: what was done and where the copy is, or why it failed.
std::string repairResultText(const RecordFileRepairResult& result, const RecordFileCheck& after);
// A book that opens but cannot be written, one that cannot be read, a data folder that
// cannot be made, a missing book whose folder takes no file.
std::string readOnlyText(const std::string& path, int error);
std::string unreadableText(const std::string& path, int error);
std::string folderText(const std::string& folder, int error);
std::string cannotCreateText(const std::string& folder, int error);

} // namespace BookOpening
