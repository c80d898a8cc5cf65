/*
 * Writes and reads backup archives. An archive is a run of entries, each a fixed header of
 * HeaderSize bytes followed by the file's bytes. The header holds the format number at byte 0 and
 * the NUL-terminated name from byte 4, then length, entry count and folder as little-endian 32-bit
 * values at bytes 84, 88 and 92. WriteBackup writes the listed files into a staged file, reads it
 * back through readDirectory and commits only if every entry matches. Replacement markers let the
 * next start finish an interrupted transfer.
 */
#include "store/Backup.h"

#include "base/Cp1252.h"
#include "base/FileError.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "store/BackupIo.h"
#include "store/Interrupted.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace Backup {

namespace {

// A function-local static, so sources registered at any time share one list; nothing here clears
// it.
std::vector<std::function<std::vector<std::string>()>>& fileSources()
{
    static std::vector<std::function<std::vector<std::string>()>> sources;
    return sources;
}

// Bytes are assembled least significant first, so the format does not depend on the host's byte
// order.
uint32_t readLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void writeLe32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A listed file opened for the backup; its length is taken once, and exactly that many
// bytes are stored, so that the header and the contents can never disagree.
struct OpenedFile
{
    std::string name;
    uint32_t folder = DataFolder;
    std::string path;
    io::Fd fd;
    uint32_t length = 0;
    uint32_t crc = 0;
};

void showReadBack(const std::string& detail)
{
    ShowMessage(io::fill(LoadText(98020), {detail}), MessageStyle::Ok | MessageStyle::IconWarning);
}

} // namespace

bool MemorySource::readAt(uint64_t offset, void* buffer, size_t length)
{
    // Length is compared with the room left, so offset plus length cannot overflow. Example: with
    // size 100 and offset 90, 10 bytes fit and 20 do not; zero bytes at the very end succeed.
    if (offset > m_size || length > m_size - offset)
        return false;
    if (length > 0)
        std::memcpy(buffer, m_data + offset, length);
    return true;
}

uint32_t formatNumber()
{
    // The format number is a decimal number taken from text entry 101; a text that does not start
    // with digits yields 0.
    return static_cast<uint32_t>(std::strtoul(LoadGermanText(101).c_str(), nullptr, 10));
}

bool isSafeName(const std::string& name)
{
    // Rejecting "..", slashes, backslashes, colons and control characters keeps a stored name to a
    // single file name inside its folder.
    if (name.empty() || name == "." || name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

Directory readDirectory(Source& source, uint32_t format)
{
    Directory result;
    const uint64_t size = source.size();
    if (size == 0) {
        result.problem = Problem::Empty;
        return result;
    }
    // Folder and name pairs already seen, so the same name may appear once in each folder.
    std::set<std::pair<uint32_t, std::string>> seen;
    uint64_t offset = 0;
    uint32_t count = 0;
    while (offset < size) {
        const size_t number = result.entries.size() + 1;
        // problemEntry counts from 1 and names the entry being read when the problem was found.
        auto fail = [&](Problem problem) {
            result.problem = problem;
            result.problemEntry = number;
            return result;
        };
        // The first header fixes the count; once that many entries are read, any further bytes are
        // trailing data.
        if (count != 0 && result.entries.size() == count) {
            result.problem = Problem::TrailingData;
            return result;
        }
        uint8_t header[HeaderSize];
        if (!source.readAt(offset, header, HeaderSize))
            return fail(size - offset < HeaderSize ? Problem::Truncated : Problem::Unreadable);
        const uint32_t found = readLe32(header);
        if (found != format) {
            result.foundFormat = found;
            return fail(Problem::ForeignFormat);
        }
        const uint8_t* nameBytes = header + 4;
        // The name must end with a NUL inside its field.
        const void* end = std::memchr(nameBytes, 0, NameSize);
        if (!end)
            return fail(Problem::BadName);
        Entry entry;
        entry.name.assign(reinterpret_cast<const char*>(nameBytes),
                          static_cast<size_t>(static_cast<const uint8_t*>(end) - nameBytes));
        entry.length = readLe32(header + 84);
        const uint32_t entryCount = readLe32(header + 88);
        entry.folder = readLe32(header + 92);
        if (entryCount == 0 || (count != 0 && entryCount != count))
            return fail(Problem::CountMismatch);
        count = entryCount;
        if (entry.folder != DataFolder && entry.folder != PictureFolder)
            return fail(Problem::BadFolder);
        if (!isSafeName(entry.name))
            return fail(Problem::BadName);
        if (!seen.insert({entry.folder, entry.name}).second)
            return fail(Problem::DuplicateName);
        entry.offset = offset + HeaderSize;
        // entry.offset cannot exceed size here because the whole header was read; the subtraction
        // checks that the contents fit.
        if (entry.length > size - entry.offset)
            return fail(Problem::Truncated);
        offset = entry.offset + entry.length;
        result.entries.push_back(std::move(entry));
    }
    // Example: headers claiming 4 entries in a file that ends after 3 report CountMismatch at
    // entry 4.
    if (result.entries.size() != count) {
        result.problem = Problem::CountMismatch;
        result.problemEntry = result.entries.size() + 1;
    }
    return result;
}

Directory readDirectory(const std::string& path)
{
    io::FileSource source(path);
    if (!source.isOpen()) {
        Directory result;
        result.problem = Problem::Unreadable;
        return result;
    }
    return readDirectory(source, formatNumber());
}

// The entry number, or the found format, is filled into the user text for each problem.
std::string problemText(const Directory& directory)
{
    const std::string entry = std::to_string(directory.problemEntry);
    switch (directory.problem) {
    case Problem::None:
        return {};
    case Problem::Unreadable:
        return LoadText(98002);
    case Problem::Empty:
        return LoadText(98003);
    case Problem::ForeignFormat:
        return io::fill(LoadText(98010), {std::to_string(directory.foundFormat)});
    case Problem::Truncated:
        return io::fill(LoadText(98004), {entry});
    case Problem::BadName:
        return io::fill(LoadText(98005), {entry});
    case Problem::BadFolder:
        return io::fill(LoadText(98006), {entry});
    case Problem::CountMismatch:
        return io::fill(LoadText(98007), {entry});
    case Problem::TrailingData:
        return LoadText(98008);
    case Problem::DuplicateName:
        return io::fill(LoadText(98009), {entry});
    }
    return {};
}

std::vector<std::string> bookFiles()
{
    return {"daten/kelvor4.vdt", "daten/data.ini", "daten/csvprofile.ini", "daten/kelvor4.jnl"};
}

std::vector<std::string> fileList()
{
    std::vector<std::string> files = bookFiles();
    // Each registered source is asked anew on every call; its names follow the book files, in
    // registration order.
    for (const auto& source : fileSources()) {
        for (std::string& name : source())
            files.push_back(std::move(name));
    }
    return files;
}

void addFileSource(std::function<std::vector<std::string>()> source)
{
    fileSources().push_back(std::move(source));
}

bool WriteBackup(const std::vector<std::string>& files, const std::string& target)
{
    // Open every file first: the entry count in each header is the number actually stored.
    std::vector<OpenedFile> opened;
    for (const std::string& listed : files) {
        OpenedFile file;
        // Only names starting with "daten/" or "bilder/" are stored, in the data or the picture
        // folder; anything else is dropped.
        if (listed.rfind("daten/", 0) == 0) {
            file.name = listed.substr(6);
            file.path = GetDataPath(file.name);
        } else if (listed.rfind("bilder/", 0) == 0) {
            file.name = listed.substr(7);
            file.folder = PictureFolder;
            file.path = GetPicturePath(file.name);
        } else {
            continue;
        }
        // Names that fail isSafeName, or that would not fit the name field with its NUL, are
        // skipped silently.
        if (!isSafeName(file.name) || file.name.size() >= NameSize)
            continue;
        file.fd = io::Fd(::open(file.path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!file.fd.valid()) {
            // A missing file is left out; any other open error stops the backup with the file
            // error shown.
            if (errno == ENOENT)
                continue;
            return ShowFileError(errno, file.path);
        }
        struct stat st = {};
        if (::fstat(file.fd.get(), &st) != 0)
            return ShowFileError(errno, file.path);
        // Only regular files whose length fits the 32-bit length field are stored.
        if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > UINT32_MAX)
            return ShowFileError(EFBIG, file.path);
        file.length = static_cast<uint32_t>(st.st_size);
        opened.push_back(std::move(file));
    }

    // With nothing to store, the missing main data file is reported.
    if (opened.empty())
        return ShowFileError(ENOENT, GetDataPath("kelvor4.vdt"));

    io::StagedFile out(target);
    if (!out.valid())
        return ShowFileError(out.error(), target);
    const uint32_t format = formatNumber();
    std::vector<uint8_t> piece(Piece);
    for (OpenedFile& file : opened) {
        // Zeroing the header pads the name field with NULs.
        uint8_t header[HeaderSize] = {};
        writeLe32(header, format);
        std::memcpy(header + 4, file.name.data(), file.name.size());
        writeLe32(header + 84, file.length);
        writeLe32(header + 88, static_cast<uint32_t>(opened.size()));
        writeLe32(header + 92, file.folder);
        if (!out.write(header, HeaderSize))
            return ShowFileError(out.error(), target);
        uint32_t left = file.length;
        uint32_t crc = 0;
        while (left > 0) {
            const size_t want = left < Piece ? left : Piece;
            // Copies in Piece-sized chunks, up to the length taken at open, and builds the CRC of
            // exactly the bytes written.
            const ssize_t got = io::readFull(file.fd.get(), piece.data(), want);
            if (got < 0)
                return ShowFileError(errno, file.path);
            if (static_cast<size_t>(got) != want) {
                // The file shrank while we copied it: a backup of it would not restore.
                showReadBack(utf8ToCp1252(file.path));
                return false;
            }
            crc = io::crc32(crc, piece.data(), want);
            if (!out.write(piece.data(), want))
                return ShowFileError(out.error(), target);
            left -= static_cast<uint32_t>(want);
        }
        file.crc = crc;
    }
    // finish completes the staged file; the target is only replaced by commit.
    if (!out.finish())
        return ShowFileError(out.error(), target);

    // Read the written file back through the same reader a restore uses.
    io::FileSource check(out.stagingPath());
    Directory directory = check.isOpen() ? readDirectory(check, format) : Directory{{}, Problem::Unreadable};
    // Each entry must match the opened file at the same position by name, folder, length and the
    // CRC of its stored bytes.
    bool same = directory.complete() && directory.entries.size() == opened.size();
    for (size_t i = 0; same && i < opened.size(); ++i) {
        const Entry& entry = directory.entries[i];
        uint32_t crc = 0;
        same = entry.name == opened[i].name && entry.folder == opened[i].folder && entry.length == opened[i].length &&
               io::crcOfRange(check, entry.offset, entry.length, crc) && crc == opened[i].crc;
    }
    if (!same) {
        showReadBack(utf8ToCp1252(target));
        return false;
    }
    if (!out.commit())
        return ShowFileError(out.error(), target);
    return true;
}

std::string WriteAutoBackup()
{
    // "AutoBackup1.bk3" is the first name; later ones count up.
    const std::string first = GetAutoBackupPath();
    // The last '1' in the standard path is replaced by counting numbers, and the first name that
    // lstat reports as missing is used; with 1 and 2 taken, 3 is written.
    const size_t number = first.rfind('1');
    std::string path = first;
    for (int n = 1; n < 100000; ++n) {
        path = first.substr(0, number) + std::to_string(n) + first.substr(number + 1);
        struct stat st = {};
        if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
            break;
    }
    // An empty string answers a failed backup.
    return WriteBackup(fileList(), path) ? path : std::string();
}

namespace {
constexpr const char* ReplacementKind = "transfer";
}

bool markReplacementStarted(const std::string& safetyBackup)
{
    // The marker records the safety backup's path before the book is replaced;
    // markReplacementEnded removes it once the replacement is done.
    Interrupted::Marker marker;
    marker.kind = ReplacementKind;
    marker.add("backup", safetyBackup);
    return Interrupted::write(marker);
}

void markReplacementEnded()
{
    Interrupted::remove(ReplacementKind);
}

// At start, a leftover marker means a transfer stopped midway. The safety backup is restored
// through restoreQuietly, where an empty reason counts as success, and only then are the marker
// and the backup removed.
std::vector<Interrupted::Notice> recoverInterruptedTransfer()
{
    std::vector<Interrupted::Notice> notices;
    Interrupted::Marker marker;
    if (!Interrupted::read(ReplacementKind, marker))
        return notices;
    const std::string backup = marker.get("backup");
    const std::string shown = utf8ToCp1252(backup);
    struct stat st = {};
    if (backup.empty() || ::stat(backup.c_str(), &st) != 0) {
        // Nothing to go back to: say what the book holds, once.
        notices.push_back({io::fill(LoadText(99411), {shown}), true});
        markReplacementEnded();
        return notices;
    }
    const std::string reason = restoreQuietly(backup);
    if (!reason.empty()) {
        // The mark stays, so the next start tries again.
        notices.push_back({io::fill(LoadText(99412), {reason, shown}), true});
        return notices;
    }
    markReplacementEnded();
    ::unlink(backup.c_str());
    notices.push_back({LoadText(99413), false});
    return notices;
}

} // namespace Backup
