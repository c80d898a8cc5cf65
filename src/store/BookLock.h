#pragma once

#include <chrono>
#include <string>

// The book's write lock: whoever decides what to write from what the book holds (posting
// the standing orders that are due, importing what is new, replacing the book by a
// restore or a transfer) holds it from the first look until the last write, so that two
// processes never both see the same thing as due or new, and a restore never swaps files
// under a running import.
//
// It is an advisory lock (flock) on "kelvor4.lock" beside the record file; the record
// engine's own block locks stay as they are. Within one process it nests: an operation
// that holds it may call others that take it too. The lock goes with the process, so a
// killed holder never leaves the book locked.
class BookLock
{
public:
    // How long a second process waits for the first to finish before it gives up.
    static constexpr std::chrono::milliseconds DefaultWait{15000};

    // Locks the book of the global store (its file name set), waiting up to wait.
    explicit BookLock(std::chrono::milliseconds wait = DefaultWait);
    ~BookLock();
    BookLock(const BookLock&) = delete;
    BookLock& operator=(const BookLock&) = delete;

    bool held() const { return m_held; }
    // errno of the failure (EWOULDBLOCK when another process kept it too long).
    int error() const { return m_error; }

    // Test seam: every lock waits this long instead (0 returns to what each caller asks).
    static void setWaitForTests(std::chrono::milliseconds wait);

    // The lock file of a record file.
    static std::string lockPathFor(const std::string& recordFile);
    // The message for a book another process keeps locked (translated markup).
    static std::string busyText();

private:
    bool m_held = false;
    bool m_counted = true; // whether the process-wide holder counts this one
    int m_error = 0;
};
