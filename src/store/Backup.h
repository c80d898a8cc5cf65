#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Interrupted {
struct Notice;
}

// Backup files (".bk3"): the book's files one after the other, each behind a 96-byte
// header (little-endian): format number (4), file name without folder, zero-terminated
// in 80 bytes, contents length (4), number of entries in the whole backup (4), folder
// (4: 0 the data folder, 1 the pictures folder). Nothing precedes the first entry or
// follows the last.
//
// Writing never leaves a half-written backup under the chosen name: the file is written
// beside it, read back and checked, and only then renamed into place. Restoring is all
// or nothing: every entry is written into a staging folder below the base folder and
// checked, and only then are the book's files replaced by renaming; when any step fails
// the files renamed so far are put back, so the book stays exactly as it was. Failures
// are shown through the message sink; nothing throws.

namespace Backup {

constexpr size_t HeaderSize = 96;
constexpr size_t NameSize = 80;
constexpr size_t Piece = 30000;
constexpr uint32_t DataFolder = 0;
constexpr uint32_t PictureFolder = 1;

struct Entry
{
    std::string name; // as stored: file system bytes, no folder
    uint32_t folder = DataFolder;
    uint32_t length = 0;
    uint64_t offset = 0; // of the contents within the backup
};

enum class Problem
{
    None,
    Unreadable,    // the file cannot be opened or read
    Empty,         // no entry at all
    ForeignFormat, // a format number other than ours: another product or version
    Truncated,     // ends inside a header or inside an entry's contents
    BadName,       // empty, not terminated, or able to reach outside its folder
    BadFolder,     // a folder other than 0 or 1
    CountMismatch, // headers disagree on the number of entries, or fewer entries than they say
    TrailingData,  // bytes after the last entry
    DuplicateName, // the same file twice
};

// What a backup holds, as far as it could be read. entries lists the entries whose
// headers were sound, in file order; problemEntry is the 1-based entry the problem was
// found in (0 for problems of the whole file).
struct Directory
{
    std::vector<Entry> entries;
    Problem problem = Problem::None;
    size_t problemEntry = 0;
    uint32_t foundFormat = 0; // the format number of a foreign backup
    bool complete() const { return problem == Problem::None; }
};

// Random access to a backup's bytes, so that the reader works on files and on memory.
class Source
{
public:
    virtual ~Source() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly length bytes at offset; false when they are not all there.
    virtual bool readAt(uint64_t offset, void* buffer, size_t length) = 0;
};

class MemorySource : public Source
{
public:
    MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t size() const override { return m_size; }
    bool readAt(uint64_t offset, void* buffer, size_t length) override;

private:
    const uint8_t* m_data;
    size_t m_size;
};

// The format number this program writes and accepts: the number in string 101.
uint32_t formatNumber();

// Whether a stored name may be used as a file name in its folder: not empty, no "/",
// "\" or ":", no "..", no control characters.
bool isSafeName(const std::string& name);

// Reads the headers of a backup and checks its shape: every header, the entry count,
// the lengths against the file size, the names. Reads no contents and changes nothing.
Directory readDirectory(Source& source, uint32_t format);
Directory readDirectory(const std::string& path);

// The reason a backup is not complete, as a translated Windows-1252 text for a message.
std::string problemText(const Directory& directory);

// The book's own files, named relative to the base folder: the record file, the settings,
// the CSV import profiles and the undo history.
std::vector<std::string> bookFiles();
// The files of a backup: bookFiles(), then what registered sources add.
std::vector<std::string> fileList();
// Areas above the store (the CSV import's sample files of bank accounts) add their files
// to every backup through a source; it answers "daten/"-relative names as above.
void addFileSource(std::function<std::vector<std::string>()> source);
// A restore writes into the data folder only the names bookFiles() lists and those a
// source finds in the backup's record file (given as the path of its staged copy): the
// same names the backup's own program would have written.
void addRestoreNameSource(std::function<std::vector<std::string>(const std::string& recordFile)> source);

// Writes the listed files that exist into target (replacing it only on success), reads
// the result back and checks it. A listed file that exists but cannot be read, a write
// error or a backup that does not read back as written is reported and answers false;
// target is then left as it was.
bool WriteBackup(const std::vector<std::string>& files, const std::string& target);

// Restores every entry of the backup at path, all or nothing (see above). Answers false
// after telling the user why; the book's files are then unchanged. restored receives the
// number of files put in place. The backup's record file must pass the book check, and
// the data folder takes only the names a backup of this program holds. The book's write
// lock (BookLock.h) is held throughout; a book another process keeps locked is refused.
// The swap of the files is lasting across a crash: see recoverInterruptedRestore().
bool RestoreBackup(const std::string& path, size_t* restored = nullptr);
// The same without telling the user: "" on success, else why not (translated markup).
std::string restoreQuietly(const std::string& path);
// Whether the backup holds a record file that passes the book check: "" when it does,
// else why not (translated markup). Reads the backup and changes nothing.
std::string checkBookInBackup(const std::string& path);

// The safety backup of the whole book, "backup/AutoBackupN.bk3" below the base folder with
// the first N from 1 on that is free, so that no safety backup ever replaces an earlier
// one: its path on success, else "".
std::string WriteAutoBackup();

// An operation that replaces the book after writing a safety backup (the transfer) marks
// itself as under way with this before it changes anything, and clears the mark when it
// is done or rolled back. false: the mark could not be made lasting, so do not start.
bool markReplacementStarted(const std::string& safetyBackup);
void markReplacementEnded();

// The start-up recoveries (Interrupted::recoverAtStart runs them): a restore cut short is
// finished or its staged files removed; a replacement cut short is rolled back by
// restoring its safety backup.
std::vector<Interrupted::Notice> recoverInterruptedRestore();
std::vector<Interrupted::Notice> recoverInterruptedTransfer();

// Test seam: the n-th file step of the next restores (writing a staged file, moving a
// book file aside, moving a staged file in; counted from 1) fails as a full disk would.
// 0 switches it off.
void failRestoreAtStep(int step);

} // namespace Backup
