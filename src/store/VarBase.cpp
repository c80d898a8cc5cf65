// The record file engine: file access, locking, header and index.
//
// Layout: 256-byte blocks; block 0 holds the value 1 at byte 0 and the next id at bytes
// 4..7; every other block is free (256 zero bytes) or one block of a record:
// [used][sequence][count][type code][id: 4 bytes LE][248 payload bytes].
//
// Crash safety. A process may die at any moment, and the kernel only ever stops a
// write between pages, so a write that stays inside one 4096-byte page lands whole and
// a longer one lands as a prefix. The record operations (VarData.cpp) rely on that:
// - a run counts as a record only when every one of its blocks carries a consistent
//   header, so a run cut short by a crash is never taken for a record;
// - the header (next id) is written before the record's blocks, so an id is never
//   handed out twice;
// - a record that moves is first marked in its old block 0 (used byte 2), then written
//   to its new run, then its old run is zeroed. A run still marked 2 after a crash is
//   dropped when a complete copy with the same id exists, else it is taken back;
// - adding, moving and rewriting hold the header lock for the whole operation, so two
//   processes never pick the same free run or append at the same place.
// A batch (StoreBatch) holds the header lock over many operations. It keeps these rules:
// the next id on disk stays ahead of every id written (reserved in steps), and every
// record's blocks are written when the operation runs, not at the end of the batch.

#include "store/VarBase.h"

#include "base/FileError.h"
#include "base/MessageSink.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr auto LockRetryInterval = std::chrono::milliseconds(500);
constexpr auto LockTimeout = std::chrono::milliseconds(5000);
constexpr uint64_t PageSize = 4096;
// Ids a batch reserves on disk at a time: one header write per this many adds.
constexpr uint32_t BatchIdReserve = 4096;
constexpr uint64_t NoTailLock = UINT64_MAX;

std::atomic<long> g_crashAfterPieces{-1};

uint32_t readLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void writeLe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

} // namespace

struct CVarBase::Impl
{
    std::string fileName;
    std::vector<uint32_t> index;
    bool indexLoaded = false;
    bool typeMismatch = false;
    int openCount = 0;
    int fd = -1;
    // Highest id seen in the index: guards against a damaged header handing out ids again.
    uint32_t maxId = 0;
    // Every block in [1, freeHint) is in use, so a search for a free run may start here.
    uint32_t freeHint = 1;
    bool readOnly = false;
    bool refusalShown = false;
    // The cause of the last file error shown (0 none since the last successful transfer).
    int shownError = 0;
    // A running batch: its depth, the header as it stands (with the true next id) and the
    // next id the header on disk holds (every id below it may be used).
    int batchDepth = 0;
    uint8_t batchHeader[256] = {};
    uint32_t batchReserved = 0;
    // The file's length while a batch runs: nobody else can change it then, so it is
    // followed through our own writes instead of asked for each time.
    uint64_t batchLength = 0;
    // Where the batch's own lock begins (it runs to any length: from block 1, or from the
    // end of the file where the adds go), so that the records it covers need no lock call
    // each; NoTailLock when neither could be taken.
    uint64_t tailLockFrom = NoTailLock;
    RecordChangeObserver* observer = nullptr;
};

CVarBase::CVarBase(std::string fileName) : m_impl(new Impl)
{
    m_impl->fileName = std::move(fileName);
}

CVarBase::~CVarBase()
{
    if (m_impl->fd >= 0)
        ::close(m_impl->fd);
    delete m_impl;
}

void CVarBase::setCrashAfterWritePieces(long pieces)
{
    g_crashAfterPieces.store(pieces);
}

void CVarBase::SetFileName(const std::string& fileName)
{
    dropBatch();
    if (IsOpen()) {
        m_impl->openCount = 1;
        Close();
    }
    m_impl->fileName = fileName;
    m_impl->shownError = 0;
    m_impl->index.clear();
    m_impl->indexLoaded = false;
    m_impl->maxId = 0;
    m_impl->freeHint = 1;
}

std::string CVarBase::GetFileName() const
{
    return m_impl->fileName;
}

bool CVarBase::IsOpen() const
{
    return m_impl->openCount > 0;
}

void CVarBase::setReadOnly(bool readOnly)
{
    dropBatch();
    if (IsOpen()) {
        m_impl->openCount = 1;
        Close();
    }
    m_impl->readOnly = readOnly;
    m_impl->refusalShown = false;
    m_impl->shownError = 0;
}

bool CVarBase::isReadOnly() const
{
    return m_impl->readOnly;
}

bool CVarBase::refuseWrite()
{
    if (!m_impl->refusalShown) {
        m_impl->refusalShown = true;
        ShowMessageId(91055, MessageStyle::Ok | MessageStyle::IconInformation);
    }
    return false;
}

bool CVarBase::Open()
{
    if (m_impl->openCount > 0) {
        ++m_impl->openCount;
        return true;
    }
    const std::string name = GetFileName();
    const int fd = m_impl->readOnly ? ::open(name.c_str(), O_RDONLY | O_CLOEXEC)
                                    : ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (!m_impl->readOnly)
            showFileError(errno);
        return false;
    }
    m_impl->fd = fd;
    m_impl->openCount = 1;
    return true;
}

void CVarBase::Close()
{
    if (m_impl->openCount <= 0)
        return;
    if (--m_impl->openCount == 0) {
        ::close(m_impl->fd);
        m_impl->fd = -1;
    }
}

uint32_t CVarBase::GetBlockCount()
{
    if (m_impl->batchDepth > 0 && m_impl->openCount > 0) {
        const uint64_t blocks = (m_impl->batchLength + BlockSize - 1) / BlockSize;
        return blocks > UINT32_MAX ? UINT32_MAX : uint32_t(blocks);
    }
    struct stat st;
    if (m_impl->openCount > 0) {
        if (::fstat(m_impl->fd, &st) != 0)
            return 0;
    } else if (::stat(GetFileName().c_str(), &st) != 0) {
        return 0;
    }
    const uint64_t blocks = (uint64_t(st.st_size) + BlockSize - 1) / BlockSize;
    return blocks > UINT32_MAX ? UINT32_MAX : uint32_t(blocks);
}

uint32_t CVarBase::wholeBlockCount()
{
    if (m_impl->batchDepth > 0 && m_impl->openCount > 0) {
        const uint64_t blocks = m_impl->batchLength / BlockSize;
        return blocks > UINT32_MAX ? UINT32_MAX : uint32_t(blocks);
    }
    struct stat st;
    if (m_impl->openCount > 0 ? ::fstat(m_impl->fd, &st) != 0 : ::stat(GetFileName().c_str(), &st) != 0)
        return 0;
    const uint64_t blocks = uint64_t(st.st_size) / BlockSize;
    return blocks > UINT32_MAX ? UINT32_MAX : uint32_t(blocks);
}

bool CVarBase::DeleteFile()
{
    dropBatch();
    if (IsOpen()) {
        m_impl->openCount = 1;
        Close();
    }
    m_impl->index.clear();
    m_impl->indexLoaded = false;
    m_impl->maxId = 0;
    m_impl->freeHint = 1;
    const std::string name = GetFileName();
    if (::unlink(name.c_str()) == 0 || errno == ENOENT)
        return true;
    struct stat st;
    return ::stat(name.c_str(), &st) != 0 && errno == ENOENT;
}

uint32_t CVarBase::PeekNextId()
{
    // A lock call of our own over the header would give up the batch's lock on it.
    if (m_impl->batchDepth > 0)
        return readLe32(m_impl->batchHeader + 4);
    struct stat st;
    if (!IsOpen() && ::stat(GetFileName().c_str(), &st) != 0)
        return errno == ENOENT ? 1 : 0;
    if (!Open())
        return 0;
    uint32_t next = 0;
    if (lockRange(0, BlockSize, false) == LockResult::Ok) {
        uint8_t header[BlockSize] = {};
        size_t got = 0;
        if (readAt(0, header, BlockSize, got))
            next = got == 0 ? 1 : readLe32(header + 4);
        unlockRange(0, BlockSize);
    }
    Close();
    return next;
}

void CVarBase::showFileError(int error)
{
    if (error == m_impl->shownError)
        return;
    m_impl->shownError = error;
    ShowFileError(error, GetFileName());
}

CVarBase::LockResult CVarBase::lockRange(uint64_t offset, uint64_t length, bool exclusive)
{
    struct flock fl = {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(length);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (::fcntl(m_impl->fd, F_OFD_SETLK, &fl) == 0)
            return LockResult::Ok;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EACCES)
            return LockResult::Error;
        if (std::chrono::steady_clock::now() - start >= LockTimeout)
            return LockResult::Timeout;
        std::this_thread::sleep_for(LockRetryInterval);
    }
}

void CVarBase::unlockRange(uint64_t offset, uint64_t length)
{
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(length);
    ::fcntl(m_impl->fd, F_OFD_SETLK, &fl);
}

bool CVarBase::readAt(uint64_t offset, uint8_t* buffer, size_t length, size_t& got)
{
    got = 0;
    while (got < length) {
        const ssize_t r = ::pread(m_impl->fd, buffer + got, length - got, off_t(offset + got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            break;
        got += size_t(r);
    }
    return true;
}

bool CVarBase::writeAt(uint64_t offset, const uint8_t* buffer, size_t length)
{
    size_t done = 0;
    const bool crashSeam = g_crashAfterPieces.load(std::memory_order_relaxed) >= 0;
    while (done < length) {
        size_t piece = length - done;
        if (crashSeam) {
            const uint64_t at = offset + done;
            piece = std::min<uint64_t>(piece, PageSize - at % PageSize);
            if (g_crashAfterPieces.fetch_sub(1) == 0)
                ::kill(::getpid(), SIGKILL);
        }
        const ssize_t r = ::pwrite(m_impl->fd, buffer + done, piece, off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0) {
            errno = ENOSPC;
            return false;
        }
        done += size_t(r);
        if (m_impl->batchDepth > 0)
            m_impl->batchLength = std::max<uint64_t>(m_impl->batchLength, offset + done);
    }
    m_impl->shownError = 0;
    return true;
}

bool CVarBase::ReadHeader(uint8_t header[256])
{
    std::memset(header, 0, BlockSize);
    // The header is read to change it: under its lock, for an id or a change.
    if (m_impl->readOnly)
        return refuseWrite();
    if (!Open())
        return false;
    if (m_impl->batchDepth > 0) {
        std::memcpy(header, m_impl->batchHeader, BlockSize);
        return true;
    }
    if (lockRange(0, BlockSize, true) != LockResult::Ok) {
        Close();
        return false;
    }
    bool ok;
    int error = 0;
    if (GetBlockCount() == 0) {
        header[0] = 1;
        writeLe32(header + 4, 1);
        ok = writeAt(0, header, BlockSize);
    } else {
        size_t got = 0;
        ok = readAt(0, header, BlockSize, got);
    }
    if (!ok) {
        error = errno;
        unlockRange(0, BlockSize);
        showFileError(error);
    }
    // The open count taken here is given back by WriteHeader (or at once on failure).
    if (!ok)
        Close();
    return ok;
}

bool CVarBase::WriteHeader(const uint8_t header[256], bool write)
{
    if (m_impl->batchDepth > 0) {
        if (write)
            std::memcpy(m_impl->batchHeader, header, BlockSize);
        Close();
        return true;
    }
    bool ok = true;
    if (write && !writeAt(0, header, BlockSize)) {
        showFileError(errno);
        ok = false;
    }
    unlockRange(0, BlockSize);
    Close();
    return ok;
}

bool CVarBase::commitNextId(uint8_t header[256], uint32_t next)
{
    Impl& d = *m_impl;
    writeLe32(header + 4, next);
    if (d.batchDepth == 0) {
        if (writeAt(0, header, BlockSize))
            return true;
        showFileError(errno);
        return false;
    }
    // Every id below the reserved one may already be in use in the file.
    if (next > d.batchReserved) {
        uint8_t onDisk[BlockSize];
        std::memcpy(onDisk, header, BlockSize);
        const uint32_t reserved = next > UINT32_MAX - BatchIdReserve ? UINT32_MAX : next + BatchIdReserve;
        writeLe32(onDisk + 4, reserved);
        if (!writeAt(0, onDisk, BlockSize)) {
            showFileError(errno);
            return false;
        }
        d.batchReserved = reserved;
    }
    std::memcpy(d.batchHeader, header, BlockSize);
    return true;
}

void CVarBase::setChangeObserver(RecordChangeObserver* observer)
{
    m_impl->observer = observer;
}

RecordChangeObserver* CVarBase::changeObserver() const
{
    return m_impl->observer;
}

bool CVarBase::inBatch() const
{
    return m_impl->batchDepth > 0;
}

bool CVarBase::beginBatch()
{
    Impl& d = *m_impl;
    if (d.batchDepth > 0) {
        ++d.batchDepth;
        return true;
    }
    if (d.readOnly)
        return false;
    uint8_t header[BlockSize];
    // ReadHeader takes an open count and the lock; both stay with the batch until its end.
    if (!ReadHeader(header))
        return false;
    std::memcpy(d.batchHeader, header, BlockSize);
    d.batchReserved = readLe32(header + 4);
    struct stat st;
    d.batchLength = ::fstat(d.fd, &st) == 0 ? uint64_t(st.st_size) : 0;
    // One lock over all records, else over the end of the file where the adds go, spares
    // each record its own lock call. Each is tried once, without waiting: a reader in
    // another process only costs the batch this shortcut, and its records are then
    // locked one by one.
    auto lockFrom = [&](uint64_t from) {
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = off_t(from);
        fl.l_len = 0;
        return ::fcntl(d.fd, F_OFD_SETLK, &fl) == 0;
    };
    const uint64_t tail = (d.batchLength + BlockSize - 1) / BlockSize * BlockSize;
    d.tailLockFrom = lockFrom(BlockSize) ? BlockSize : lockFrom(tail) ? tail : NoTailLock;
    d.batchDepth = 1;
    if (!d.indexLoaded)
        LoadIndex();
    return true;
}

uint64_t CVarBase::lockableLength(uint64_t offset, uint64_t length) const
{
    const uint64_t tail = m_impl->batchDepth > 0 ? m_impl->tailLockFrom : NoTailLock;
    if (offset + length <= tail)
        return length;
    return offset >= tail ? 0 : tail - offset;
}

void CVarBase::endBatch()
{
    Impl& d = *m_impl;
    if (d.batchDepth == 0 || --d.batchDepth > 0)
        return;
    // The true next id replaces the reservation: no other process could take an id meanwhile.
    if (readLe32(d.batchHeader + 4) != d.batchReserved && d.fd >= 0 && !writeAt(0, d.batchHeader, BlockSize))
        showFileError(errno);
    if (d.fd >= 0) {
        if (d.tailLockFrom != NoTailLock)
            unlockRange(d.tailLockFrom, 0);
        unlockRange(0, BlockSize);
    }
    d.tailLockFrom = NoTailLock;
    Close();
}

void CVarBase::dropBatch()
{
    m_impl->batchDepth = 0;
    m_impl->tailLockFrom = NoTailLock;
}

bool CVarBase::ReadBlocks(uint32_t count, uint32_t first, uint8_t* buffer)
{
    if (!Open())
        return false;
    const uint32_t total = GetBlockCount();
    if (first >= total) {
        std::memset(buffer, 0, size_t(count) * BlockSize);
        Close();
        return false;
    }
    const uint32_t m = std::min(count, total - first);
    const uint64_t offset = uint64_t(first) * BlockSize;
    const size_t length = size_t(m) * BlockSize;
    // Block 0 is guarded by the header lock alone: a lock call of our own over it would
    // replace a header lock this process holds (locks of one open file merge).
    // Inside a batch no other process writes (every writer takes the header lock first), so
    // our own reads need no lock.
    const uint64_t lockOffset = first == 0 ? BlockSize : offset;
    const uint64_t lockLength = m_impl->batchDepth > 0 ? 0 : offset + length - lockOffset;
    if (lockLength > 0 && lockRange(lockOffset, lockLength, false) != LockResult::Ok) {
        Close();
        return false;
    }
    size_t got = 0;
    const bool ok = readAt(offset, buffer, length, got);
    const int error = errno;
    if (lockLength > 0)
        unlockRange(lockOffset, lockLength);
    Close();
    // Only the part the file didn't deliver needs clearing (a short last block, or
    // blocks past the end).
    const size_t wanted = size_t(count) * BlockSize;
    if (got < wanted)
        std::memset(buffer + got, 0, wanted - got);
    if (!ok)
        showFileError(error);
    return ok;
}

bool CVarBase::WriteBlocks(uint32_t count, uint32_t first, const uint8_t* buffer)
{
    return WriteBytesInBlocks(first, count, 0, buffer, size_t(count) * BlockSize);
}

bool CVarBase::WriteBytesInBlocks(uint32_t first, uint32_t count, uint32_t offsetInRange, const uint8_t* bytes,
                                  size_t length)
{
    if (m_impl->readOnly)
        return refuseWrite();
    if (!Open())
        return false;
    const uint64_t offset = uint64_t(first) * BlockSize;
    const uint64_t rangeLength = lockableLength(offset, uint64_t(count) * BlockSize);
    if (rangeLength > 0 && lockRange(offset, rangeLength, true) != LockResult::Ok) {
        Close();
        return false;
    }
    const bool ok = writeAt(offset + offsetInRange, bytes, length);
    const int error = errno;
    if (rangeLength > 0)
        unlockRange(offset, rangeLength);
    Close();
    if (!ok)
        showFileError(error);
    return ok;
}

bool CVarBase::LoadIndex()
{
    Impl& d = *m_impl;
    d.index.clear();
    d.indexLoaded = false;
    d.maxId = 0;
    d.freeHint = 1;
    if (!Open())
        return false;
    const uint32_t total = GetBlockCount();
    // A window of 1024 blocks, or less when the whole file is smaller.
    std::unique_ptr<uint8_t[]> window(new (std::nothrow) uint8_t[size_t(std::min(WindowBlocks, total)) * BlockSize]);
    if (!window) {
        Close();
        return false;
    }
    d.index.assign(total, 0);
    bool complete = total > 0;
    for (uint32_t first = 0; first < total && complete; first += WindowBlocks) {
        const uint32_t count = std::min(WindowBlocks, total - first);
        if (!ReadBlocks(count, first, window.get())) {
            complete = false;
            break;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* block = window.get() + size_t(i) * BlockSize;
            const uint32_t id = block[0] != 0 ? readLe32(block + 4) : 0;
            d.index[first + i] = id;
            if (first + i > 0 && id > d.maxId)
                d.maxId = id;
        }
    }
    if (!d.index.empty())
        d.index[0] = 0;
    Close();
    d.indexLoaded = complete;
    return complete;
}

uint32_t CVarBase::FindFreeRun(uint32_t n)
{
    Impl& d = *m_impl;
    if (!d.indexLoaded)
        LoadIndex();
    const uint32_t total = GetBlockCount();
    if (!d.indexLoaded || n == 0)
        return total;
    const uint32_t limit = std::min<uint64_t>(total, d.index.size());
    // Blocks below the hint are all in use, so no run can start there; scanning from the
    // hint finds the same first fit as scanning from block 1.
    uint32_t i = std::max<uint32_t>(d.freeHint, 1);
    while (i < limit && d.index[i] != 0)
        ++i;
    d.freeHint = i;
    uint32_t runStart = 0;
    uint32_t runLength = 0;
    bool found = false;
    for (; uint64_t(i) + n < limit; ++i) {
        if (d.index[i] == 0) {
            if (runLength == 0)
                runStart = i;
            if (++runLength == n) {
                found = true;
                break;
            }
        } else {
            runLength = 0;
        }
    }
    if (!found)
        return total;
    // Another process may have used the run since the index was read.
    std::unique_ptr<uint8_t[]> blocks(new (std::nothrow) uint8_t[size_t(n) * BlockSize]);
    bool free = blocks && ReadBlocks(n, runStart, blocks.get());
    for (uint32_t k = 0; free && k < n; ++k)
        free = blocks[size_t(k) * BlockSize] == 0;
    if (!free) {
        d.indexLoaded = false;
        return total;
    }
    return runStart;
}

void CVarBase::SetIndex(uint32_t first, uint32_t count, uint32_t id)
{
    Impl& d = *m_impl;
    const uint64_t end = uint64_t(first) + count;
    if (end > d.index.size()) {
        const uint64_t grown = (end + WindowBlocks - 1) / WindowBlocks * WindowBlocks;
        d.index.resize(size_t(grown), 0);
    }
    for (uint64_t i = first; i < end; ++i)
        d.index[size_t(i)] = id;
    if (id == 0 && first >= 1 && first < d.freeHint)
        d.freeHint = first;
    if (id > d.maxId)
        d.maxId = id;
}

bool CVarBase::indexLoaded() const
{
    return m_impl->indexLoaded;
}

void CVarBase::markIndexStale()
{
    m_impl->indexLoaded = false;
}

const std::vector<uint32_t>& CVarBase::indexEntries() const
{
    return m_impl->index;
}

std::vector<uint32_t> CVarBase::blocksOfId(uint32_t id) const
{
    std::vector<uint32_t> blocks;
    const auto& index = m_impl->index;
    if (!m_impl->indexLoaded || id == 0)
        return blocks;
    auto it = index.begin() + std::min<size_t>(1, index.size());
    while ((it = std::find(it, index.end(), id)) != index.end()) {
        blocks.push_back(uint32_t(it - index.begin()));
        ++it;
    }
    return blocks;
}

bool& CVarBase::typeMismatch()
{
    return m_impl->typeMismatch;
}

uint32_t CVarBase::idCeiling()
{
    uint8_t header[BlockSize];
    if (GetBlockCount() == 0 || !ReadBlocks(1, 0, header))
        return UINT32_MAX;
    const uint32_t next = readLe32(header + 4);
    bool intact = header[0] == 1 && header[1] == 0 && header[2] == 0 && header[3] == 0 && next != 0;
    for (uint32_t i = 8; intact && i < BlockSize; ++i)
        intact = header[i] == 0;
    return intact ? next : UINT32_MAX;
}

uint32_t CVarBase::maxIdSeen() const
{
    return m_impl->maxId;
}

uint32_t CVarBase::unusedIdFrom(uint32_t start) const
{
    std::vector<uint32_t> ids(m_impl->index.begin() + std::min<size_t>(1, m_impl->index.size()), m_impl->index.end());
    std::sort(ids.begin(), ids.end());
    uint64_t candidate = std::max<uint32_t>(start, 1);
    for (auto it = std::lower_bound(ids.begin(), ids.end(), uint32_t(candidate)); it != ids.end() && *it <= candidate;
         ++it) {
        if (*it == candidate)
            ++candidate;
    }
    return candidate > UINT32_MAX ? 0 : uint32_t(candidate);
}

StoreBatch::StoreBatch(CVarBase& base) : m_base(base), m_active(base.beginBatch()) {}

StoreBatch::StoreBatch() : StoreBatch(GetGlobalBase()) {}

StoreBatch::~StoreBatch()
{
    if (m_active)
        m_base.endBatch();
}

CVarBase& GetGlobalBase()
{
    static CVarBase base;
    return base;
}
