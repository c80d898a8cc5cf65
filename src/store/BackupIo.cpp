/*
 * Provides the backup code's low-level file helpers: an owning descriptor, full reads and writes
 * that retry after EINTR, a pread-based Source over a regular file, a file staged beside its
 * target, a slicing-by-eight CRC-32 and message filling. A StagedFile is used in order: construct,
 * write, finish (fsync and close), then commit (rename, then sync the folder). Destroying it
 * without a commit unlinks the staging file. crcOfRange reads a Source in Piece-sized chunks and
 * chains each chunk's CRC into the next.
 */
#include "store/BackupIo.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Backup::io {

Fd& Fd::operator=(Fd&& other) noexcept
{
    // The self check keeps reset() from closing the very descriptor that is about to be adopted.
    if (this != &other) {
        reset();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool Fd::reset()
{
    if (m_fd < 0)
        return true;
    const int result = ::close(m_fd);
    // Cleared even when close fails, so a second reset never closes the same number again.
    m_fd = -1;
    return result == 0;
}

ssize_t readFull(int fd, void* buffer, size_t length)
{
    size_t done = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (done < length) {
        const ssize_t n = ::read(fd, bytes + done, length - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // End of file returns a short count rather than -1: with 10 bytes left and length 96, the
        // answer is 10, so callers must compare the count.
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool writeFull(int fd, const void* buffer, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

FileSource::FileSource(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    struct stat st = {};
    // A path that is not a regular file, such as a folder, counts as not open, and size stays 0.
    if (m_fd.valid() && (::fstat(m_fd.get(), &st) != 0 || !S_ISREG(st.st_mode)))
        m_fd.reset();
    if (m_fd.valid())
        m_size = static_cast<uint64_t>(st.st_size);
}

bool FileSource::readAt(uint64_t offset, void* buffer, size_t length)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        const ssize_t n = ::pread(m_fd.get(), bytes, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 means the range runs past the end, which the Source contract answers with
        // false.
        if (n <= 0)
            return false;
        bytes += n;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<size_t>(n);
    }
    return true;
}

StagedFile::StagedFile(const std::string& target) : m_target(target), m_staging(target + ".XXXXXX")
{
    // mkstemp rewrites the six X's in m_staging's own buffer, so m_staging then holds the real
    // name.
    m_fd = Fd(::mkstemp(m_staging.data()));
    if (!m_fd.valid()) {
        m_error = errno;
        // Cleared so that the destructor does not unlink the template name.
        m_staging.clear();
        return;
    }
    // mkstemp made it readable by the owner only, and so it stays: a backup holds the whole
    // book and the password's hash.
}

StagedFile::~StagedFile()
{
    m_fd.reset();
    if (!m_committed && !m_staging.empty())
        ::unlink(m_staging.c_str());
}

bool StagedFile::write(const void* data, size_t length)
{
    if (!writeFull(m_fd.get(), data, length)) {
        m_error = errno;
        return false;
    }
    return true;
}

bool StagedFile::finish()
{
    // The fsync comes before commit's rename, so the target never names unflushed data; an error
    // from close also fails this step.
    if (::fsync(m_fd.get()) != 0 || !m_fd.reset()) {
        m_error = errno;
        return false;
    }
    return true;
}

bool StagedFile::commit()
{
    if (::rename(m_staging.c_str(), m_target.c_str()) != 0) {
        m_error = errno;
        return false;
    }
    m_committed = true;
    const size_t slash = m_target.rfind('/');
    // Syncing the folder makes the rename itself survive a crash; a target without a slash lies in
    // the current folder.
    syncFolder(slash == std::string::npos ? std::string(".") : m_target.substr(0, slash + 1));
    return true;
}

namespace {

// Eight tables for slicing by eight: table k maps a byte to its CRC after k further zero
// bytes, so eight input bytes cost eight lookups and no serial dependency per byte.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

CrcTables makeCrcTables()
{
    CrcTables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        for (size_t k = 1; k < 8; ++k)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
    }
    return tables;
}

} // namespace

uint32_t crc32(uint32_t crc, const void* data, size_t length)
{
    static const CrcTables t = makeCrcTables();
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The inversion at both ends lets calls chain: crc32(crc32(0, a), b) is the CRC of a followed
    // by b.
    crc = ~crc;
    while (length >= 8) {
        // The first four bytes are mixed into the running CRC and need the most lookahead (tables
        // 7 to 4); bytes 4 to 7 use tables 3 to 0.
        const uint32_t low =
            crc ^ (uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^ t[3][bytes[4]] ^
              t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
        bytes += 8;
        length -= 8;
    }
    // The tail is done one byte at a time: 13 bytes make one block of 8, then 5 single steps.
    for (size_t i = 0; i < length; ++i)
        crc = t[0][(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool crcOfRange(Source& source, uint64_t offset, uint64_t length, uint32_t& crc)
{
    std::vector<uint8_t> piece(Piece);
    // A length of 0 answers true with a CRC of 0.
    crc = 0;
    while (length > 0) {
        const size_t n = length < Piece ? static_cast<size_t>(length) : Piece;
        if (!source.readAt(offset, piece.data(), n))
            return false;
        crc = crc32(crc, piece.data(), n);
        offset += n;
        length -= n;
    }
    return true;
}

std::string fill(std::string text, std::initializer_list<std::string> parts)
{
    size_t from = 0;
    for (const std::string& part : parts) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos) {
            // For example, "A %s" with the parts x and y gives "A x<br>y".
            text += "<br>" + part;
            from = text.size();
            continue;
        }
        text.replace(at, 2, part);
        // The search resumes after the inserted part, so a "%s" inside a part is never filled.
        from = at + part.size();
    }
    return text;
}

void syncFolder(const std::string& folder)
{
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened, or whose fsync fails, is passed over without a report.
    if (fd.valid())
        ::fsync(fd.get());
}

} // namespace Backup::io
