/*
 * Reads and writes a settings file of [section] and key=value lines, matching names
 * case-insensitively in Windows-1252. Readers take the object's mutex and use a cached copy of the
 * lines, which linesLocked reloads when the file's size, modification time or inode change.
 * Writers go through modify. It holds a flock on a sidecar file, re-reads the file itself rather
 * than the cache and edits the lines. It then writes a temporary file, renames it over the
 * original and clears the stamp so the next read loads the result. A UTF-8 mark and the file's
 * line ending survive every write.
 */
#include "base/IniFile.h"

#include "base/Cp1252.h"
#include "base/FileLimits.h"
#include "base/TextNumber.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The section a line opens ("[name]" with blanks allowed around the name), if it opens one.
bool sectionOf(std::string_view line, std::string_view& name)
{
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return false;
    line.remove_prefix(1);
    const size_t close = line.find(']');
    // A missing ']' still opens a section named by the rest of the line, and text after ']' is
    // ignored, so "[ Main ] x" opens "Main".
    name = trim(close == std::string_view::npos ? line : line.substr(0, close));
    return true;
}

// The key and raw value of a "key=value" line; comments and lines without "=" hold none.
bool entryOf(std::string_view line, std::string_view& key, std::string_view& value)
{
    const std::string_view t = trim(line);
    // Lines starting with ';' are comments. A value may hold '=' since only the first one splits,
    // and "=x" holds no entry.
    if (t.empty() || t.front() == ';')
        return false;
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return !key.empty();
}

std::string unquote(std::string_view value)
{
    // A matching pair of quotes is removed, so `name = " a "` keeps the inner blanks that trimming
    // would drop. The result is cut to MaxValueLength bytes.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (value.size() > IniFile::MaxValueLength)
        value = value.substr(0, IniFile::MaxValueLength);
    return std::string(value);
}

// Index range [begin, end) of the lines of a section's body; false when the section is missing.
bool findSection(const std::vector<std::string>& lines, const std::string& section, size_t& begin, size_t& end)
{
    // Only the first section of a name counts; its body runs to the next section line or the end,
    // blank lines included.
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (!sectionOf(lines[i], name) || !equalsIgnoreCaseCp1252(name, section))
            continue;
        begin = i + 1;
        end = begin;
        std::string_view other;
        while (end < lines.size() && !sectionOf(lines[end], other))
            ++end;
        return true;
    }
    return false;
}

// Index of the first line holding the key inside [begin, end), or end.
size_t findKey(const std::vector<std::string>& lines, size_t begin, size_t end, const std::string& key)
{
    for (size_t i = begin; i < end; ++i) {
        std::string_view k, v;
        if (entryOf(lines[i], k, v) && equalsIgnoreCaseCp1252(k, key))
            return i;
    }
    return end;
}

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

// A file some editor saved as UTF-8 with a mark is read in Windows-1252 like any other and
// written back as UTF-8 with its mark, so neither the sections nor the umlauts get lost.
bool takeUtf8Mark(std::string& data)
{
    // compare answers non-zero for data shorter than the mark, so tiny files are read as they are.
    if (data.compare(0, Utf8Mark.size(), Utf8Mark) != 0)
        return false;
    data = utf8ToCp1252(std::string_view(data).substr(Utf8Mark.size()));
    return true;
}

std::vector<std::string> splitLines(const std::string& data, bool& crlf)
{
    std::vector<std::string> lines;
    // One "\r\n" anywhere makes every written line CRLF; an empty or missing file gets CRLF too.
    crlf = data.find("\r\n") != std::string::npos || data.empty();
    size_t pos = 0;
    // A final line without '\n' is kept, and a trailing '\n' adds no empty last line, so
    // "a\r\nb\r\n" gives "a" and "b".
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        if (end == std::string::npos)
            end = data.size();
        size_t len = end - pos;
        if (len > 0 && data[pos + len - 1] == '\r')
            --len;
        lines.emplace_back(data, pos, len);
        pos = end + 1;
    }
    return lines;
}

bool readWhole(const std::string& path, std::string& data, std::string& error)
{
    data.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return true; // a missing file is an empty profile
        error = std::string("Cannot open \"") + path + "\": " + std::strerror(errno);
        return false;
    }
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) != 0) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = std::string("Cannot read \"") + path + "\": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        // A profile of this size is damage, not settings; refusing it keeps it unchanged too
        // (every write re-reads the file first).
        if (data.size() + static_cast<size_t>(n) > FileLimits::SettingsFile) {
            error = FileLimits::TooLargeText(path, FileLimits::SettingsFile);
            ::close(fd);
            data.clear();
            return false;
        }
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        // write may store fewer bytes than asked, so the loop resumes at done until all are out.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "book.ini" lies in "." and "/book.ini" in "/"; the result names the folder to fsync after a
    // rename.
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Holds an exclusive lock on "<path>.lock" for the lifetime of the object.
class SidecarLock
{
public:
    explicit SidecarLock(const std::string& path)
    {
        const std::string lockPath = path + ".lock";
        // The destructor unlocks and closes but leaves the lock file in place for the next writer.
        m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = "Cannot create \"" + lockPath + "\": " + std::strerror(errno);
            return;
        }
        // Blocks until every other flock on this lock file is released, so writers in other
        // processes and other objects on the same path take turns. Only code that asks for the
        // lock is held back.
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = "Cannot lock \"" + lockPath + "\": " + std::strerror(errno);
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~SidecarLock()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    // Not copyable, since one object owns the descriptor that the destructor closes.
    SidecarLock(const SidecarLock&) = delete;
    SidecarLock& operator=(const SidecarLock&) = delete;

    bool locked() const { return m_fd >= 0; }
    const std::string& error() const { return m_error; }

private:
    int m_fd = -1;
    std::string m_error;
};

} // namespace

IniFile::IniFile(std::string path) : m_path(std::move(path)) {}

// Shares readWhole and the mark handling with modify; reading needs no line ending, so crlf is
// discarded.
bool IniFile::loadLocked(std::vector<std::string>& lines, std::string& error) const
{
    std::string data;
    if (!readWhole(m_path, data, error))
        return false;
    takeUtf8Mark(data);
    bool crlf = true;
    lines = splitLines(data, crlf);
    return true;
}

// Must run with m_mutex held: it refreshes m_lines and m_stamp from a const method, and callers
// use the returned reference only while the lock lasts.
const std::vector<std::string>& IniFile::linesLocked() const
{
    Stamp stamp;
    struct stat st
    {
    };
    if (::stat(m_path.c_str(), &st) == 0) {
        stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        stamp.size = static_cast<long long>(st.st_size);
        stamp.inode = static_cast<unsigned long long>(st.st_ino);
    }
    // On a failed load the lines are emptied, so every lookup gives its default, and the error is
    // kept for errorString.
    if (!(stamp == m_stamp) || stamp.size < 0) {
        std::string error;
        if (loadLocked(m_lines, error)) {
            m_stamp = stamp;
        } else {
            m_lines.clear();
            m_stamp = Stamp{};
            m_error = error;
        }
    }
    return m_lines;
}

std::string IniFile::GetProfileString(const std::string& section, const std::string& key,
                                      const std::string& defaultValue) const
{
    std::lock_guard lock(m_mutex);
    const auto& lines = linesLocked();
    size_t begin, end;
    // Unknown sections and keys give defaultValue, but an existing key with an empty value gives
    // "".
    if (!findSection(lines, section, begin, end))
        return defaultValue;
    const size_t at = findKey(lines, begin, end, key);
    if (at == end)
        return defaultValue;
    std::string_view k, v;
    entryOf(lines[at], k, v);
    return unquote(v);
}

int IniFile::GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const
{
    const std::string text = GetProfileString(section, key, {});
    std::string_view s = trim(text);
    // A blank value, like a missing key, gives defaultValue.
    if (s.empty())
        return defaultValue;
    const long long value = LeadingNumber(s, static_cast<long long>(INT_MAX) + 1);
    // Results above INT_MAX or below INT_MIN are pinned to those limits.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool IniFile::hasKey(const std::string& section, const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    const auto& lines = linesLocked();
    size_t begin, end;
    return findSection(lines, section, begin, end) && findKey(lines, begin, end, key) != end;
}

std::vector<std::string> IniFile::sections() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    // Every section line, in file order and with duplicates.
    for (const auto& line : linesLocked()) {
        std::string_view name;
        if (sectionOf(line, name))
            out.emplace_back(name);
    }
    return out;
}

std::vector<std::string> IniFile::keys(const std::string& section) const
{
    std::lock_guard lock(m_mutex);
    const auto& lines = linesLocked();
    std::vector<std::string> out;
    size_t begin, end;
    if (!findSection(lines, section, begin, end))
        return out;
    // The keys of the first section of that name only, in file order and with duplicates.
    for (size_t i = begin; i < end; ++i) {
        std::string_view k, v;
        if (entryOf(lines[i], k, v))
            out.emplace_back(k);
    }
    return out;
}

bool IniFile::WriteProfileString(const std::string& section, const std::string& key, const std::string& value)
{
    return modify(section, &key, &value);
}

bool IniFile::WriteProfileInt(const std::string& section, const std::string& key, int value)
{
    return WriteProfileString(section, key, std::to_string(value));
}

bool IniFile::deleteKey(const std::string& section, const std::string& key)
{
    return modify(section, &key, nullptr);
}

bool IniFile::deleteSection(const std::string& section)
{
    return modify(section, nullptr, nullptr);
}

std::string IniFile::errorString() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

bool IniFile::modify(const std::string& section, const std::string* key, const std::string* value)
{
    std::lock_guard lock(m_mutex);
    m_error.clear();

    // A line break or a separator in a name would write a different file than asked for.
    const auto bad = [](const std::string& s, const char* chars) {
        return s.find_first_of(chars) != std::string::npos;
    };
    // Blank names are refused too. The value is not trimmed here, but readers trim it, so
    // surrounding blanks survive only inside quotes.
    if (trim(section).empty() || bad(section, "]\r\n") || (key && (trim(*key).empty() || bad(*key, "=\r\n"))) ||
        (value && bad(*value, "\r\n"))) {
        m_error = "Invalid section, key or value for \"" + m_path + "\"";
        return false;
    }

    // Taken before reading, so no other writer can change the file between this read and the
    // rename.
    SidecarLock fileLock(m_path);
    if (!fileLock.locked()) {
        m_error = fileLock.error();
        return false;
    }

    std::string data;
    // The file itself is read, not the cache, so changes another process made since the last load
    // are kept. A missing file reads as empty and is then created.
    if (!readWhole(m_path, data, m_error))
        return false;
    const bool utf8 = takeUtf8Mark(data);
    bool crlf = true;
    std::vector<std::string> lines = splitLines(data, crlf);

    size_t begin = 0, end = 0;
    const bool haveSection = findSection(lines, section, begin, end);
    if (!key) {
        // Nothing to delete answers true without writing; the lock is released on return.
        if (!haveSection)
            return true;
        // Removes the header (begin - 1) through the body, including blank lines before the next
        // section; a later section of the same name stays.
        lines.erase(lines.begin() + static_cast<long>(begin - 1), lines.begin() + static_cast<long>(end));
    } else if (!value) {
        if (!haveSection)
            return true;
        const size_t at = findKey(lines, begin, end, *key);
        if (at == end)
            return true;
        // Only the first line of the key goes, and later duplicates stay.
        lines.erase(lines.begin() + static_cast<long>(at));
    } else {
        const std::string entry = std::string(trim(*key)) + "=" + *value;
        if (!haveSection) {
            // A new section is appended at the end under the trimmed name.
            lines.push_back("[" + std::string(trim(section)) + "]");
            lines.push_back(entry);
        } else {
            const size_t at = findKey(lines, begin, end, *key);
            if (at != end) {
                // The whole line is replaced, so the key takes the spelling given here.
                lines[at] = entry;
            } else {
                // After the section's last non-blank line, so blank separator lines stay between sections.
                size_t insertAt = end;
                // For "[A]", "x=1", "", "[B]", begin is 1 and end is 3. insertAt steps back to 2,
                // so "y=2" lands after "x=1" and the blank line stays before "[B]".
                while (insertAt > begin && trim(lines[insertAt - 1]).empty())
                    --insertAt;
                lines.insert(lines.begin() + static_cast<long>(insertAt), entry);
            }
        }
    }

    std::string out;
    for (const auto& line : lines) {
        out += line;
        // Every line, the last one too, ends in the file's own line ending.
        out += crlf ? "\r\n" : "\n";
    }
    // A file that had the mark is converted back to UTF-8 and gets the mark again.
    if (utf8)
        out = std::string(Utf8Mark) + cp1252ToUtf8(out);

    struct stat old
    {
    };
    const bool hadFile = ::stat(m_path.c_str(), &old) == 0;
    // The temporary file sits next to the target, so rename replaces it in one step on the same
    // file system; the pid keeps two processes' names apart.
    const std::string tmpPath = m_path + ".tmp" + std::to_string(::getpid());
    // A new file is the owner's alone (it may hold the password's hash); one that exists
    // keeps the mode its owner gave it.
    const int fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = "Cannot create \"" + tmpPath + "\": " + std::strerror(errno);
        return false;
    }
    if (hadFile)
        (void)::fchmod(fd, old.st_mode & 07777);
    // fsync comes before rename so the new content is on disk before it replaces the old. On any
    // failure the temporary file is removed and the original stays as it was.
    if (!writeAll(fd, out) || ::fsync(fd) != 0) {
        m_error = "Cannot write \"" + tmpPath + "\": " + std::strerror(errno);
        ::close(fd);
        ::unlink(tmpPath.c_str());
        return false;
    }
    ::close(fd);
    if (::rename(tmpPath.c_str(), m_path.c_str()) != 0) {
        m_error = "Cannot replace \"" + m_path + "\": " + std::strerror(errno);
        ::unlink(tmpPath.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable; its failure is ignored because the file
    // has already been replaced.
    const int dirFd = ::open(folderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    m_stamp = Stamp{}; // read again next time
    return true;
}
