#pragma once

#include "store/Backup.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <sys/types.h>

// File helpers of the backup code: descriptors that close themselves, a file written
// under a temporary name and renamed into place only when complete, checksums.
namespace Backup::io {

class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    bool valid() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    // Closes the descriptor; false (errno set) when closing reported an error.
    bool reset();

private:
    int m_fd = -1;
};

// Reads until length bytes or the end of the file; answers the bytes read, -1 on error.
ssize_t readFull(int fd, void* buffer, size_t length);
bool writeFull(int fd, const void* buffer, size_t length);

// The backup at path, read with pread.
class FileSource : public Source
{
public:
    explicit FileSource(const std::string& path);
    bool isOpen() const { return m_fd.valid(); }
    uint64_t size() const override { return m_size; }
    bool readAt(uint64_t offset, void* buffer, size_t length) override;

private:
    Fd m_fd;
    uint64_t m_size = 0;
};

// A new file for target, written as "<target>.XXXXXX" beside it; commit() renames it
// over target, and without commit() the destructor removes it, so target is never seen
// half-written. error() is the errno of the failed step.
class StagedFile
{
public:
    explicit StagedFile(const std::string& target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    bool valid() const { return m_fd.valid(); }
    bool write(const void* data, size_t length);
    // Flushes the contents to the disk and closes the file.
    bool finish();
    bool commit();
    const std::string& stagingPath() const { return m_staging; }
    int error() const { return m_error; }

private:
    std::string m_target;
    std::string m_staging;
    Fd m_fd;
    bool m_committed = false;
    int m_error = 0;
};

uint32_t crc32(uint32_t crc, const void* data, size_t length);
// The CRC-32 of length bytes at offset; false when they cannot be read.
bool crcOfRange(Source& source, uint64_t offset, uint64_t length, uint32_t& crc);

// Fills the "%s" places of a string-table text one after the other; a part that finds
// no place is appended on a line of its own. Filling by hand keeps a "%" in a path from
// being taken for a format.
std::string fill(std::string text, std::initializer_list<std::string> parts);

// Flushes a folder's entries (renames) to the disk.
void syncFolder(const std::string& folder);

} // namespace Backup::io
