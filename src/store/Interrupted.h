#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Operations that must not be left half-done by a crash, a kill or a power cut (swapping a
// restored backup in, replacing the book by a transfer) leave a marker in the data folder
// while they run: a small file naming the operation and what is needed to finish it or
// take it back. The marker is on the disk (written, synced, renamed into place, folder
// synced) before the operation changes anything, and removed only after its last change
// is lasting. Whoever opens the book first (the program at start, every zaldero-cli run)
// calls recoverAtStart(), which finds markers, finishes or takes back what they name, and
// answers what to tell the user.
//
// Other kinds of unfinished work (a journal of a cut-short import) join the same check by
// adding a recoverer: a function run at every start that settles its own leftovers and
// answers its notices.
namespace Interrupted {

struct Marker
{
    std::string kind; // "restore", "transfer", ...: also the marker's file name
    std::vector<std::pair<std::string, std::string>> fields;

    void add(const std::string& key, const std::string& value) { fields.emplace_back(key, value); }
    // The first value of key, "" when absent; all values of key in order.
    std::string get(const std::string& key) const;
    std::vector<std::string> all(const std::string& key) const;
};

// "<data folder>/<kind>.unfinished".
std::string markerPath(const std::string& kind);
// Writes the marker durably (replacing one of the same kind); false with errno set when it
// could not be made lasting, in which case the operation must not start.
bool write(const Marker& marker);
// Removes the marker durably; false when it is still there.
bool remove(const std::string& kind);
// The marker of kind, if there is one that reads (an unreadable one counts as none found
// and stays where it is). Values hold any bytes but NUL.
bool read(const std::string& kind, Marker& marker);

// What a recovery tells the user: a translated markup text (Windows-1252).
struct Notice
{
    std::string text;
    bool warning = false; // the book could not be brought back whole: the user must act
};

using Recoverer = std::function<std::vector<Notice>()>;

// Adds a recoverer; they run in the order added, after the built-in ones (restore first,
// then the rollback of a transfer). A name already added is replaced, so registering from
// a start-up path twice changes nothing.
void addRecoverer(const std::string& name, Recoverer recoverer);

// Runs every recoverer once and answers their notices in order. The book's file name must
// be set (GetGlobalBase). Safe to call when nothing was interrupted: it then answers
// nothing and changes nothing.
std::vector<Notice> recoverAtStart();

// Test seam: the next operations that write their steps through crashPoint() die by
// SIGKILL at the n-th step (counted from 1 over the process's life); 0 switches it off.
void crashAtStep(int n);
// Called at each step where a crash is worth testing.
void crashPoint();

} // namespace Interrupted
