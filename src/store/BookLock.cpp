#include "store/BookLock.h"

#include "base/StringTable.h"
#include "store/VarBase.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// One descriptor per process: flock locks belong to an open file, so a second open of the
// same file by a nested holder would wait for ourselves.
struct Holder
{
    std::mutex mutex;
    std::string path;
    int fd = -1;
    int depth = 0;
};

Holder& holder()
{
    static Holder h;
    return h;
}

constexpr auto Poll = std::chrono::milliseconds(50);

std::atomic<long long> g_waitForTests{0};

} // namespace

std::string BookLock::lockPathFor(const std::string& recordFile)
{
    const size_t slash = recordFile.rfind('/');
    return (slash == std::string::npos ? std::string() : recordFile.substr(0, slash + 1)) + "kelvor4.lock";
}

void BookLock::setWaitForTests(std::chrono::milliseconds wait)
{
    g_waitForTests.store(wait.count());
}

std::string BookLock::busyText()
{
    return LoadText(99400);
}

BookLock::BookLock(std::chrono::milliseconds wait)
{
    const std::string recordFile = GetGlobalBase().GetFileName();
    if (recordFile.empty()) {
        // No book chosen yet: nothing another process could share.
        m_held = true;
        m_counted = false;
        return;
    }
    const std::string path = lockPathFor(recordFile);
    Holder& h = holder();
    std::lock_guard<std::mutex> guard(h.mutex);
    if (h.depth > 0 && h.path == path) {
        ++h.depth;
        m_held = true;
        return;
    }
    if (h.depth > 0) {
        // Another book's lock is still held (a test switching books): it stays held.
        m_error = EBUSY;
        return;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A book in a folder that takes no file cannot be written by anyone either; the
        // writes that follow report that themselves.
        m_error = errno;
        m_held = m_error == EROFS || m_error == EACCES || m_error == ENOENT;
        m_counted = false;
        return;
    }
    if (g_waitForTests.load() > 0)
        wait = std::chrono::milliseconds(g_waitForTests.load());
    const auto until = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
            m_error = errno == EINTR ? EWOULDBLOCK : errno;
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(Poll);
    }
    h.path = path;
    h.fd = fd;
    h.depth = 1;
    m_held = true;
}

BookLock::~BookLock()
{
    if (!m_held || !m_counted)
        return;
    Holder& h = holder();
    std::lock_guard<std::mutex> guard(h.mutex);
    if (h.depth == 0 || --h.depth > 0)
        return;
    ::flock(h.fd, LOCK_UN);
    ::close(h.fd);
    h.fd = -1;
    h.path.clear();
}
