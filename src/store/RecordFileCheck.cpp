/*
 * Checks a block-structured record file without changing it: it sorts the file into missing,
 * empty, unreadable, valid or damaged, and prepares a repair plan. The path constructor stats the
 * file, tests whether it can be written, takes a shared lock on the header block and calls scan.
 * The descriptor constructor scans a file that is already open. scan reads 256-byte blocks through
 * BlockWindow, finds complete record runs, decides by id which ones stay, and fills m_clear with
 * block ranges to free and m_unmark with moving runs to keep. problem() puts the findings into one
 * sentence.
 */
#include "store/RecordFileCheck.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Block 0 is the header; a record is a run of consecutive blocks. Going by isCompleteRun, byte 0
// holds the used mark, byte 1 the sequence number, byte 2 the block count, byte 3 the type and
// bytes 4 to 7 the little-endian id.
constexpr uint32_t BlockSize = 256;
constexpr uint32_t WindowBlocks = 1024;
// A first block marked 2 instead of 1; such a run gives way to an unmarked copy with the same id.
constexpr uint8_t MovingMark = 2;

uint32_t le32(const uint8_t* p)
{
    // Little-endian: the bytes 01 02 00 00 give 0x0201, which is 513.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool allZero(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

// Reads blocks through a window of up to 1024 (more when a run needs it).
class BlockWindow
{
public:
    BlockWindow(int fd, uint32_t blocks) : m_fd(fd), m_blocks(blocks) {}

    // Blocks first to first + count - 1, or nullptr when they cannot be read.
    const uint8_t* get(uint32_t first, uint32_t count)
    {
        // Served from the loaded window when the whole range lies inside it; the 64-bit sums keep
        // first + count from overflowing.
        if (first >= m_first && uint64_t(first) + count <= uint64_t(m_first) + m_count)
            return m_data.data() + size_t(first - m_first) * BlockSize;
        // Loads at least count blocks, and otherwise up to 1024 blocks but not past the end. For
        // example, with m_blocks 1500 and first 1000 it loads min(1024, 500) = 500 blocks. scan
        // always passes ranges inside m_blocks.
        const uint32_t load = std::max(count, std::min(WindowBlocks, m_blocks - first));
        m_data.resize(size_t(load) * BlockSize);
        // m_count is zeroed before reading, so a failed read leaves no window that claims to hold
        // data.
        m_count = 0;
        size_t got = 0;
        const size_t wanted = m_data.size();
        while (got < wanted) {
            const ssize_t r =
                ::pread(m_fd, m_data.data() + got, wanted - got, off_t(uint64_t(first) * BlockSize + got));
            // An interrupted read is retried. End of file before the wanted bytes (r == 0), or an
            // error, answers nullptr.
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return nullptr;
            got += size_t(r);
        }
        m_first = first;
        m_count = load;
        return m_data.data();
    }

private:
    int m_fd;
    uint32_t m_blocks;
    uint32_t m_first = 0;
    uint32_t m_count = 0;
    std::vector<uint8_t> m_data;
};

// Whether n blocks are one complete record: the first starts it (used 1 or the moving
// mark, sequence 0, count n, a type, an id), every further block continues it.
bool isCompleteRun(const uint8_t* blocks, uint32_t n)
{
    const uint8_t* b0 = blocks;
    // Byte 2 is a single byte, so a run spans at most 255 blocks; a count of 0 is rejected
    // outright.
    if ((b0[0] != 1 && b0[0] != MovingMark) || b0[1] != 0 || b0[2] != n || n == 0 || b0[3] == 0 || le32(b0 + 4) == 0)
        return false;
    for (uint32_t k = 1; k < n; ++k) {
        const uint8_t* b = blocks + size_t(k) * BlockSize;
        // Continuation blocks must carry mark 1 (never the moving mark), their own sequence
        // number, and the first block's count, type and id.
        if (b[0] != 1 || b[1] != k || b[2] != n || b[3] != b0[3] || le32(b + 4) != le32(b0 + 4))
            return false;
    }
    return true;
}

// A shared lock on the header: writers hold the header lock for their whole change, so
// the scan never sees half of one. Waits as long as the engine waits for a lock.
bool lockHeaderShared(int fd)
{
    // Only the first 256 bytes, the header block, are locked. An open-file-description lock
    // belongs to the descriptor, so closing fd releases it.
    struct flock fl = {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = BlockSize;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return false;
        // Retries every 100 ms for up to 5 s, about 50 tries. The constructor scans whether or not
        // the lock was taken.
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(5000))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::string folderOf(const std::string& path)
{
    // "book.dat" gives ".", "/book.dat" gives "/" and "/a/b.dat" gives "/a".
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool RecordFileCheck::isKnownType(int typeCode)
{
    // Type codes 15 to 21 plus 101 and 102; 15, 18 and 19 are the category, account and person
    // records.
    return (typeCode >= 15 && typeCode <= 21) || typeCode == 101 || typeCode == 102;
}

RecordFileCheck::RecordFileCheck(const std::string& path) : m_path(path)
{
    struct stat st;
    // Any failure other than a missing file makes the file unreadable, and the same errno is kept
    // as both read error and write error.
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            m_state = State::Unreadable;
            m_readError = errno;
            m_writeError = errno;
            return;
        }
        // For a missing file, writability is judged by the folder, since creating a file there
        // needs write and search permission.
        m_state = State::Missing;
        const std::string folder = folderOf(path);
        if (::access(folder.c_str(), W_OK | X_OK) != 0)
            m_writeError = errno;
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        m_state = State::Unreadable;
        m_readError = m_writeError = EISDIR;
        return;
    }
    // This descriptor only tests write access and is closed at once; reading uses a separate
    // read-only descriptor.
    const int probe = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (probe < 0)
        m_writeError = errno;
    else
        ::close(probe);

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_state = State::Unreadable;
        m_readError = errno;
        return;
    }
    const bool locked = lockHeaderShared(fd);
    struct stat opened;
    // The opened descriptor is checked, so what gets scanned is the file actually opened, even if
    // the path changed after stat.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        m_state = State::Unreadable;
        m_readError = errno != 0 ? errno : EINVAL;
    } else {
        m_length = uint64_t(opened.st_size);
        if (m_length == 0)
            m_state = State::Empty;
        else
            scan(fd);
    }
    (void)locked; // closing the file releases the lock
    ::close(fd);
}

// Takes no lock and leaves openFd open for the caller; m_writeError is not tested here.
RecordFileCheck::RecordFileCheck(const std::string& path, int openFd) : m_path(path)
{
    struct stat st;
    if (::fstat(openFd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_state = State::Unreadable;
        m_readError = errno != 0 ? errno : EINVAL;
        return;
    }
    m_length = uint64_t(st.st_size);
    if (m_length == 0)
        m_state = State::Empty;
    else
        scan(openFd);
}

void RecordFileCheck::scan(int fd)
{
    // Only whole blocks are scanned; leftover bytes count as damage through trailingBytes(). The
    // count is clamped to UINT32_MAX.
    const uint64_t whole64 = m_length / BlockSize;
    const uint32_t whole = whole64 > UINT32_MAX ? UINT32_MAX : uint32_t(whole64);
    BlockWindow window(fd, whole);

    // A file shorter than one block has no header and no records: the header counts as damaged and
    // the loop does not run.
    if (whole == 0) {
        m_headerDamaged = true;
    } else {
        const uint8_t* h = window.get(0, 1);
        if (!h) {
            m_state = State::Unreadable;
            m_readError = errno != 0 ? errno : EIO;
            return;
        }
        m_headerNextId = le32(h + 4);
        // The header is sound only with mark 1, bytes 1 to 3 zero, bytes 8 to 255 zero and a
        // nonzero next id.
        m_headerDamaged =
            h[0] != 1 || h[1] != 0 || h[2] != 0 || h[3] != 0 || !allZero(h + 8, BlockSize - 8) || m_headerNextId == 0;
    }

    struct Run
    {
        uint32_t first;
        uint32_t count;
        uint32_t id;
        int type;
        bool moving;
    };
    std::vector<Run> runs;
    std::vector<uint32_t> damaged;
    for (uint32_t pos = 1; pos < whole;) {
        const uint8_t* b = window.get(pos, 1);
        if (!b) {
            m_state = State::Unreadable;
            m_readError = errno != 0 ? errno : EIO;
            return;
        }
        // All-zero blocks are free space and are skipped without comment.
        if (allZero(b, BlockSize)) {
            ++pos;
            continue;
        }
        const uint32_t n = b[2];
        // The count from byte 2 must fit before the end of the whole blocks before the run is read
        // as a unit.
        if (n > 0 && uint64_t(pos) + n <= whole) {
            const uint8_t* run = window.get(pos, n);
            if (run && isCompleteRun(run, n)) {
                runs.push_back(Run{pos, n, le32(run + 4), run[3], run[0] == MovingMark});
                pos += n;
                continue;
            }
        }
        // Anything else is passed one block at a time, so that a damaged count never hides
        // the records behind it.
        damaged.push_back(pos);
        ++pos;
    }

    // Which runs stay: ids the header never handed out are damage; of two runs with one id
    // a moving mark yields to the complete copy; two live runs with one id are damage and
    // the first in the file stays.
    std::vector<bool> keep(runs.size(), true);
    for (size_t i = 0; i < runs.size(); ++i) {
        // The last id can never lie below a next id: no header could have handed it out.
        if (runs[i].id == UINT32_MAX || (!m_headerDamaged && runs[i].id >= m_headerNextId)) {
            keep[i] = false;
            ++m_badIdRecords;
        }
    }
    std::vector<size_t> order(runs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The stable sort keeps file order within one id, so the first in a group is the first in the
    // file.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return runs[a].id < runs[b].id; });
    for (size_t g = 0; g < order.size();) {
        size_t end = g;
        while (end < order.size() && runs[order[end]].id == runs[order[g]].id)
            ++end;
        // The first pass takes the first kept run without a moving mark; the second pass runs only
        // if there is none and takes the first kept moving run.
        size_t chosen = SIZE_MAX;
        for (size_t k = g; k < end; ++k) {
            if (keep[order[k]] && !runs[order[k]].moving && chosen == SIZE_MAX)
                chosen = order[k];
        }
        const bool liveCopy = chosen != SIZE_MAX;
        for (size_t k = g; k < end && chosen == SIZE_MAX; ++k) {
            if (keep[order[k]])
                chosen = order[k];
        }
        // For example, id 7 at block 10 (moving) and at block 20 (unmarked) keeps block 20 and
        // frees block 10 without counting it as bad. Two unmarked copies at 10 and 20 keep 10 and
        // count 20 as bad.
        for (size_t k = g; k < end; ++k) {
            const size_t i = order[k];
            if (i == chosen || !keep[i])
                continue;
            keep[i] = false;
            if (!runs[i].moving || !liveCopy)
                ++m_badIdRecords;
        }
        // A moving run that survives as the only copy is listed by its first block in m_unmark.
        if (chosen != SIZE_MAX && runs[chosen].moving)
            m_unmark.push_back(runs[chosen].first);
        g = end;
    }

    // The plan: damaged blocks and dropped runs become free, in block order.
    std::vector<std::pair<uint32_t, uint32_t>> clear;
    for (uint32_t block : damaged)
        clear.emplace_back(block, 1);
    for (size_t i = 0; i < runs.size(); ++i) {
        if (keep[i]) {
            // Per-type counts and the highest id come from kept runs only.
            ++m_perClass[runs[i].type];
            m_highestId = std::max(m_highestId, runs[i].id);
        } else {
            clear.emplace_back(runs[i].first, runs[i].count);
        }
    }
    std::sort(clear.begin(), clear.end());
    // Sorted ranges that touch are merged: (5,1), (6,3), (10,1) becomes (5,4), (10,1).
    for (const auto& [first, count] : clear) {
        if (!m_clear.empty() && m_clear.back().first + m_clear.back().second == first)
            m_clear.back().second += count;
        else
            m_clear.emplace_back(first, count);
    }
    std::sort(m_unmark.begin(), m_unmark.end());
    m_damagedBlocks = uint32_t(damaged.size());
    m_firstDamagedBlock = damaged.empty() ? 0 : damaged.front();

    // Entries in m_unmark do not by themselves make the file damaged.
    const bool damage = trailingBytes() != 0 || m_headerDamaged || m_damagedBlocks > 0 || m_badIdRecords > 0;
    m_state = damage ? State::Damaged : State::Valid;
}

uint32_t RecordFileCheck::recordCount() const
{
    uint32_t total = 0;
    for (const auto& [type, count] : m_perClass)
        total += count;
    return total;
}

uint32_t RecordFileCheck::nextIdAfterRepair() const
{
    const uint32_t aboveFound = m_highestId == UINT32_MAX ? UINT32_MAX : m_highestId + 1;
    // For example, with a highest id of 41 and a header next id of 50 the answer is 50; with a
    // damaged header it is 42.
    return m_headerDamaged ? aboveFound : std::max(aboveFound, m_headerNextId);
}

std::string RecordFileCheck::problem() const
{
    switch (m_state) {
    case State::Missing:
        return "there is no file";
    case State::Empty:
        return "the file is empty (0 bytes)";
    case State::Unreadable:
        return std::string("it cannot be read: ") + std::strerror(m_readError);
    case State::Valid:
        return {};
    case State::Damaged:
        break;
    }
    // The findings are joined with "; " in a fixed order: length, header, blocks, ids.
    std::vector<std::string> parts;
    if (trailingBytes() != 0) {
        parts.push_back("its length (" + std::to_string(m_length) + " bytes) is not a whole number of 256-byte blocks");
    }
    if (m_headerDamaged)
        parts.push_back("its header is damaged");
    if (m_damagedBlocks > 0) {
        parts.push_back(std::to_string(m_damagedBlocks) + " blocks from block " + std::to_string(m_firstDamagedBlock) +
                        " on belong to no complete record");
    }
    if (m_badIdRecords > 0)
        parts.push_back(std::to_string(m_badIdRecords) +
                        " records carry an id that was never handed out or is taken twice");
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "; ") + part;
    return text;
}
