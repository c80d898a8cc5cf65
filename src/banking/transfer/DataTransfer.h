#pragma once

#include <atomic>
#include <string>
#include <vector>

class CVarBase;

// The transfer of an earlier generation's data into this book. It replaces the book: the
// safety backup is written first, the record file is deleted, the old records and lists
// are converted and added, and the old settings copied. When anything fails the safety
// backup is restored, so the book is exactly as it was; a stop request ends the transfer
// early and rolls back too unless the caller keeps what was carried over (the offer at
// start does).
//
// Generation 1 kept its data in files of fixed-size records whose layouts and byte
// substitution are not known to this program: such data are recognised, and the transfer
// says clearly that it cannot read them, without touching the book.
//
// Everything runs on the calling thread; a dialog runs it on a worker and watches the
// Control. While it runs, nothing else may use the record store or the settings file.
namespace DataTransfer {

constexpr int Generation1 = 1;
constexpr int Generation23 = 2;

// Where the old data lie below an old program folder.
std::string oldDataFile(int generation); // "daten/kelvor.vdt" or "daten/buchung.dat"
bool hasOldData(const std::string& folder, int generation);
// A folder with a trailing "/" (a "\" stays as typed, and gets a "/" after it).
std::string withSlash(const std::string& folder);

// What the search for old data looks at. On this system the old programs lived in Wine:
// each prefix's registry ("user.reg", the old generation's "Path"), its program folders
// under drive C (German and English names, 32-bit folder included, the maker's own folder)
// and each user's VirtualStore copy of them.
struct Environment
{
    std::string home;                      // $HOME
    std::vector<std::string> winePrefixes; // $WINEPREFIX first, then ~/.wine
};
Environment currentEnvironment();
// Candidate old program folders for a generation, most likely first (may not exist).
std::vector<std::string> candidateFolders(int generation, const Environment& environment);
// The first candidate that holds the generation's old data file; "" when none does.
std::string findOldFolder(int generation, const Environment& environment);
// 2 when generation 2/3 data are found, 1 for generation 1, else 0.
int DetectEarlierGeneration(const Environment& environment);
// What the start offers to carry over: 2 when generation 2/3 data are found, else 0
// (generation 1 cannot be read, so it is not offered).
int transferableGeneration(const Environment& environment);
// Why the old record file of a generation 2/3 folder cannot be carried over (the book
// check's findings, translated markup), or "" when it passes the check.
std::string oldBookProblem(const std::string& oldFolder);

struct Control
{
    std::atomic<bool> stop{false};
    std::atomic<int> position{0};
    std::atomic<int> range{1};
    int pauseMs = 0;            // between groups of records, so a person can follow
    bool rollbackOnStop = true; // false: a stopped transfer keeps what was carried over
    bool takeBackup = true;     // false only where the caller made its own (tests)
};

struct Counts
{
    int categories = 0;
    int persons = 0;
    int accounts = 0;
    int bankAccounts = 0;
    int turnovers = 0;
    int rules = 0;
    int bookings = 0;
    int standingOrders = 0;
};

struct Result
{
    enum class Outcome
    {
        Completed,
        Stopped,    // the stop request ended it
        Failed,     // rolled back (the book is as it was) unless rolledBack is false
        NotStarted, // nothing changed: no old data, unreadable generation, no backup
    };
    Outcome outcome = Outcome::NotStarted;
    int rulesLeftOut = 0;
    bool rolledBack = false;
    Counts counts;
    std::string message;      // why it failed or did not start (Windows-1252)
    std::string safetyBackup; // the safety backup kept, when one is (its path)
};

// Carries the data of the old program folder over into the book's store (the global one
// unless given) and its settings file. Messages: none; the caller shows the result.
Result run(const std::string& oldFolder, int generation, Control& control, CVarBase* store = nullptr,
           const std::string& settingsFile = {});

// Test seam: the n-th record added by the next transfers fails as a full disk would
// (0 switches it off).
void failAtRecord(int n);

} // namespace DataTransfer
