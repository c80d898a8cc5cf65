#pragma once

#include "ledger/Period.h"

#include <ctime>
#include <string>

// Names that say what a saved file holds and when: "Buchungen 2026-01.pdf",
// "Zaldero 2026-01-15 14-30.bk3". Dates are written year first, so the names sort by time
// in any file manager. Texts are Windows-1252 like every text of the program.
namespace ExportFileName {

// The period as a file name part: "2026-01" for one whole month, "2026" for a whole year,
// "2025-2026" for whole years, "ab 2026-01-05" for an open end, otherwise
// "2026-01-05 bis 2026-02-10" ("ab" and "bis" in the program's language).
std::string periodStamp(const Period& period);

// "<what> <when>.<extension>"; characters a file name cannot hold ("/", "\", ":" and the
// like) become "-". An empty when leaves the name "<what>.<extension>".
std::string make(const std::string& what, const std::string& when, const std::string& extension);

// A backup's proposed name: the stem of the program's backup name (string 326 without its
// extension), the local date and time to the minute, and ".bk3".
std::string backupName(const std::tm& local);

} // namespace ExportFileName
