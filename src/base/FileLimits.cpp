/*
 * Reads an outside file whole under a byte limit and builds the texts for refusing it.
 * ReadWholeFile checks a regular file's size before reading and counts the bytes of any file while
 * reading. It maps each failure to a ReadResult with a Windows-1252 message and leaves bytes
 * empty. HasOverlongLine scans text that has already been read.
 */
#include "base/FileLimits.h"

#include "base/Cp1252.h"
#include "base/StringTable.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace FileLimits {

namespace {

constexpr int TooLargeId = 99505;
constexpr int OutOfMemoryId = 99506;

// Replaces the first "%s" with first, then the next one with second; a text without them comes
// back unchanged.
std::string fillIn(std::string text, const std::string& first, const std::string& second)
{
    for (const std::string* argument : {&first, &second}) {
        const size_t at = text.find("%s");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, *argument);
    }
    return text;
}

// Texts of this unit are Windows-1252 like every text of the program; paths are UTF-8.
std::string shownPath(const std::string& path)
{
    // Bytes that are not valid UTF-8 are shown as they are rather than converted.
    return isValidUtf8(path) ? utf8ToCp1252(path) : path;
}

} // namespace

std::string TooLargeText(const std::string& path, uint64_t limit)
{
    // The limit shows in whole MiB, so 16 MiB appears as "16".
    return fillIn(LoadText(TooLargeId), shownPath(path), std::to_string(limit / MiB));
}

ReadResult ReadWholeFile(const std::string& path, uint64_t limit, std::string& bytes, std::string& error)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        error = "Cannot open \"" + shownPath(path) + "\": " + std::strerror(code);
        return code == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    ReadResult result = ReadResult::Ok;
    try {
        struct stat info
        {
        };
        // A regular file over the limit is refused without reading. Other kinds report no usable
        // size and are bounded only by the loop's count.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            if (static_cast<uint64_t>(info.st_size) > limit)
                result = ReadResult::TooLarge;
            else
                bytes.reserve(static_cast<size_t>(info.st_size));
        }
        char buffer[65536];
        while (result == ReadResult::Ok) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error = "Cannot read \"" + shownPath(path) + "\": " + std::strerror(errno);
                result = ReadResult::Failed;
                break;
            }
            // A file that grows while it is read, or a device without end, stops here too.
            if (bytes.size() + static_cast<size_t>(n) > limit) {
                result = ReadResult::TooLarge;
                break;
            }
            bytes.append(buffer, static_cast<size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        // Both reserve and append can throw; catching here still reaches close.
        result = ReadResult::OutOfMemory;
    }
    ::close(fd);
    if (result == ReadResult::TooLarge)
        error = TooLargeText(path, limit);
    else if (result == ReadResult::OutOfMemory)
        error = fillIn(LoadText(OutOfMemoryId), shownPath(path), {});
    if (result != ReadResult::Ok) {
        // shrink_to_fit gives back the memory of a partial read, not just its content.
        bytes.clear();
        bytes.shrink_to_fit();
    }
    return result;
}

bool HasOverlongLine(const std::string& text, int& line)
{
    size_t start = 0;
    int number = 1;
    // The <= lets the text after the last '\n' be checked, even when it is empty. A '\r' before a
    // '\n' counts toward the length, and a line of exactly LineLength passes.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end - start > LineLength) {
            line = number;
            return true;
        }
        start = end + 1;
        ++number;
    }
    return false;
}

} // namespace FileLimits
