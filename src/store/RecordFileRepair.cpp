/*
 * Repairs a damaged record file in place, and copies a file aside. RepairRecordFile opens the book
 * for reading and writing and takes an exclusive lock on the whole file. It scans the file with
 * RecordFileCheck through that same descriptor and copies it aside with copyAside. Only then does
 * it apply the check's plan: zeroing runs of blocks, rewriting moving marks as used, padding a cut
 * last block and writing a fresh header. It scans once more under the same lock to confirm the
 * file is valid, and the lock ends when the descriptor is closed. CopyRecordFileAside makes only
 * the copy, without a lock.
 */
#include "store/RecordFileRepair.h"

#include "store/RecordFileCheck.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t BlockSize = 256;

// Loops because pwrite may write fewer bytes than asked. An interrupted call is retried, and a
// write of zero bytes is reported as ENOSPC, so a caller always finds an errno when this returns
// false.
bool writeAll(int fd, uint64_t offset, const uint8_t* bytes, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t w = ::pwrite(fd, bytes + done, length - done, off_t(offset + done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = ENOSPC;
            return false;
        }
        done += size_t(w);
    }
    return true;
}

// Waits for the other users of the file as long as the engine waits for a lock.
bool lockWholeFile(int fd)
{
    // A zeroed flock with l_start and l_len 0 covers the whole file, however far it grows. Open
    // file description locks belong to this descriptor, so the lock holds until it is closed. A
    // busy lock is retried every 100 ms, and after 5 seconds (about 50 tries) the call fails with
    // EAGAIN.
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(5000)) {
            errno = EAGAIN;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Copies the whole file to a new file beside it and makes sure it reached the disk.
bool copyAside(int fd, uint64_t length, const std::string& wanted, RecordFileRepairResult& result)
{
    int out = -1;
    std::string name = wanted;
    // O_EXCL never overwrites an existing file. The wanted name is tried first, then wanted-2,
    // wanted-3 and so on. Once wanted-99 also exists, the open for attempt 100 fails and EEXIST is
    // reported.
    for (int attempt = 2; out < 0; ++attempt) {
        out = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && (errno != EEXIST || attempt > 99)) {
            result.error = errno;
            result.errorPath = name;
            return false;
        }
        if (out < 0)
            name = wanted + "-" + std::to_string(attempt);
    }
    std::vector<uint8_t> buffer(1 << 20);
    bool ok = true;
    // Copies in 1 MiB pieces at explicit offsets, so the descriptor's file position is not moved.
    // A read that ends before length means the file shrank, and it counts as EIO.
    for (uint64_t at = 0; ok && at < length;) {
        const ssize_t r = ::pread(fd, buffer.data(), buffer.size(), off_t(at));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            if (r == 0)
                errno = EIO;
            ok = false;
            break;
        }
        ok = writeAll(out, at, buffer.data(), size_t(r));
        at += uint64_t(r);
    }
    ok = ok && ::fsync(out) == 0;
    // errno is saved before close so that the error reported is the copy's own. A failed copy is
    // unlinked so that no partial file is left under the copy name.
    const int error = errno;
    ::close(out);
    if (!ok) {
        ::unlink(name.c_str());
        result.error = error;
        result.errorPath = name;
        return false;
    }
    result.copyPath = name;
    return true;
}

} // namespace

std::string damagedCopyPath(const std::string& path, std::time_t now)
{
    std::tm local = {};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    return path + ".damaged-" + stamp;
}

RecordFileRepairResult RepairRecordFile(const std::string& path, const std::string& copyPath)
{
    RecordFileRepairResult result;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // The lock is taken before the scan, so the check and the repair see the same bytes. An errno
    // from either the open or the lock is reported against the book.
    if (fd < 0 || !lockWholeFile(fd)) {
        result.error = errno;
        result.errorPath = path;
        if (fd >= 0)
            ::close(fd);
        return result;
    }
    const RecordFileCheck check(path, fd);
    // Only Damaged goes on. Valid is success with nothing changed. Any other state, such as an
    // empty file or one the check could not read, is a failure carrying the check's read error or
    // EINVAL.
    if (check.state() != RecordFileCheck::State::Damaged) {
        ::close(fd);
        result.ok = check.state() == RecordFileCheck::State::Valid;
        if (!result.ok) {
            result.error = check.readError() != 0 ? check.readError() : EINVAL;
            result.errorPath = path;
        }
        return result;
    }
    // The copy must be whole before any byte of the book changes; when it fails, the book is left
    // exactly as it was.
    if (!copyAside(fd, check.fileLength(), copyPath, result)) {
        ::close(fd);
        return result;
    }

    bool ok = true;
    const std::vector<uint8_t> zeros(size_t(64) * BlockSize, 0);
    for (const auto& [first, count] : check.blocksToClear()) {
        // Each run is zeroed in pieces of at most 64 blocks (16 KiB), the size of the zeros
        // buffer. For example, a run of 150 blocks takes writes of 64, 64 and 22 blocks.
        for (uint32_t done = 0; ok && done < count;) {
            const uint32_t piece = std::min<uint32_t>(count - done, 64);
            ok = writeAll(fd, uint64_t(first + done) * BlockSize, zeros.data(), size_t(piece) * BlockSize);
            done += piece;
        }
        result.blocksCleared += count;
    }
    const uint8_t used = 1;
    // Writing the used byte 1 over the first byte of a run's first block replaces its moving mark
    // and leaves the rest of the record untouched.
    for (uint32_t block : check.marksToTakeBack()) {
        if (ok)
            ok = writeAll(fd, uint64_t(block) * BlockSize, &used, 1);
    }
    // A block the file ends inside of holds the front of something that is not there
    // whole: it becomes a free block.
    const uint64_t wholeBlocks = check.fileLength() / BlockSize;
    // A full zero block written at the end of the whole blocks extends the cut block to 256 bytes.
    // A file shorter than one block is instead covered by the 256-byte header write below.
    if (ok && check.trailingBytes() != 0 && wholeBlocks > 0) {
        ok = writeAll(fd, wholeBlocks * BlockSize, zeros.data(), BlockSize);
        ++result.blocksCleared;
    }
    uint8_t header[BlockSize] = {};
    header[0] = 1;
    result.nextId = check.nextIdAfterRepair();
    // The next id goes into bytes 4-7 little-endian; for example, 300 gives 0x2C, 0x01, 0, 0.
    // Every other byte except byte 0 stays zero, as the check requires of a header.
    for (int i = 0; i < 4; ++i)
        header[4 + i] = uint8_t(result.nextId >> (8 * i));
    // The header is written after all block changes, and a single fsync then covers every write
    // made through this descriptor.
    ok = ok && writeAll(fd, 0, header, BlockSize) && ::fsync(fd) == 0;
    if (!ok) {
        result.error = errno;
        result.errorPath = path;
        ::close(fd);
        return result;
    }
    // Rescans through the same locked descriptor. A repaired file that still does not check as
    // Valid is reported as EIO.
    const RecordFileCheck after(path, fd);
    ::close(fd);
    result.ok = after.state() == RecordFileCheck::State::Valid;
    if (!result.ok) {
        result.error = EIO;
        result.errorPath = path;
    }
    return result;
}

// Takes no lock and takes the length from fstat right after the open, so it copies that many bytes
// of whatever the file holds then.
RecordFileRepairResult CopyRecordFileAside(const std::string& path, const std::string& copyPath)
{
    RecordFileRepairResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        result.error = errno;
        result.errorPath = path;
        if (fd >= 0)
            ::close(fd);
        return result;
    }
    result.ok = copyAside(fd, uint64_t(st.st_size), copyPath, result);
    ::close(fd);
    return result;
}
