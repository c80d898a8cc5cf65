// Restoring a backup, all or nothing. The entries are first written into a staging
// folder below the base folder (on the same file system as the book, so that renames
// stay atomic) and read back; only when every entry is there and sound are the book's
// files moved aside and the staged ones renamed into place. A failure in that last phase
// renames everything back, so the book is either wholly the old one or wholly the
// backup's.

#include "base/Cp1252.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "store/Backup.h"
#include "store/BackupIo.h"
#include "store/RecordFileCheck.h"
#include "store/VarBase.h"
#include "store/UndoHistory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace Backup {

namespace {

int g_failAt = 0;
int g_step = 0;

// Counts a file step; the test seam makes the chosen one fail as a full disk would.
bool stepFails()
{
    if (g_failAt > 0 && ++g_step == g_failAt) {
        errno = ENOSPC;
        return true;
    }
    return false;
}

void showFailure(const std::string& reason)
{
    ShowMessage(io::fill(LoadText(98001), {reason}), MessageStyle::Ok | MessageStyle::IconWarning);
}

std::string writeError(const std::string& path, int error)
{
    return io::fill(LoadText(98011), {utf8ToCp1252(path), utf8ToCp1252(std::strerror(error))});
}

std::string targetPath(const Entry& entry)
{
    return entry.folder == PictureFolder ? GetPicturePath(entry.name) : GetDataPath(entry.name);
}

// The staging folder; removed with everything in it unless keep() was called.
class Staging
{
public:
    Staging()
    {
        std::string pattern = GetBaseFolder() + ".restore-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            m_folder = pattern + "/";
            std::error_code ec;
            if (!std::filesystem::create_directory(m_folder + "new", ec) ||
                !std::filesystem::create_directory(m_folder + "old", ec))
                m_folder.clear();
        }
        m_error = errno;
    }
    ~Staging()
    {
        if (!m_folder.empty() && !m_keep) {
            std::error_code ec;
            std::filesystem::remove_all(m_folder, ec);
        }
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    bool valid() const { return !m_folder.empty(); }
    int error() const { return m_error; }
    const std::string& folder() const { return m_folder; }
    std::string fresh(size_t i) const { return m_folder + "new/" + std::to_string(i); }
    std::string old(size_t i) const { return m_folder + "old/" + std::to_string(i); }
    void keep() { m_keep = true; }

private:
    std::string m_folder;
    int m_error = 0;
    bool m_keep = false;
};

// Pieces of the restore's copy and check: large, so that a book of many megabytes takes
// few system calls.
constexpr size_t RestorePiece = size_t(1) << 20;

// Asks the kernel to start writing a piece just copied to the disk, so that the disk works
// while the rest is copied and checked and the final fsync waits only for what is left.
// Only a hint: the fsync is what the restore relies on.
void startWriteback(int fd, uint64_t offset, size_t length)
{
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
    (void)offset;
    (void)length;
#endif
}

// Whether the staged file holds exactly the entry's bytes, compared piece by piece with the
// backup.
bool stagedMatches(Source& backup, const Entry& entry, const std::string& staged, std::vector<uint8_t>& piece,
                   std::vector<uint8_t>& expected)
{
    io::FileSource check(staged);
    if (!check.isOpen() || check.size() != entry.length)
        return false;
    for (uint64_t done = 0; done < entry.length;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(entry.length - done, RestorePiece));
        if (!check.readAt(done, piece.data(), n) || !backup.readAt(entry.offset + done, expected.data(), n) ||
            std::memcmp(piece.data(), expected.data(), n) != 0)
            return false;
        done += n;
    }
    return true;
}

// Copies one entry into the staging file, checks it and syncs it; "" on success, else the
// reason.
std::string stageEntry(Source& backup, const Entry& entry, const std::string& staged)
{
    io::Fd fd(::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd.valid())
        return writeError(staged, errno);
    const size_t pieceSize = static_cast<size_t>(std::min<uint64_t>(entry.length, RestorePiece));
    std::vector<uint8_t> piece(pieceSize);
    for (uint64_t done = 0; done < entry.length;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(entry.length - done, RestorePiece));
        if (!backup.readAt(entry.offset + done, piece.data(), n))
            return problemText(Directory{{}, Problem::Unreadable});
        if (!io::writeFull(fd.get(), piece.data(), n))
            return writeError(targetPath(entry), errno);
        startWriteback(fd.get(), done, n);
        done += n;
    }

    // Checked while the disk is still writing: what is read back is what the file holds,
    // and the fsync below makes that lasting before anything is swapped in.
    std::vector<uint8_t> expected(pieceSize);
    if (!stagedMatches(backup, entry, staged, piece, expected))
        return writeError(targetPath(entry), EIO);
    if (entry.folder == DataFolder && entry.name == "kelvor4.vdt" &&
        RecordFileCheck(staged).state() == RecordFileCheck::State::Damaged)
        return LoadText(98012);
    if (stepFails() || ::fsync(fd.get()) != 0 || !fd.reset())
        return writeError(targetPath(entry), errno);
    return {};
}

} // namespace

void failRestoreAtStep(int step)
{
    g_failAt = step;
}

bool RestoreBackup(const std::string& path, size_t* restored)
{
    g_step = 0;
    if (restored)
        *restored = 0;
    io::FileSource backup(path);
    if (!backup.isOpen()) {
        showFailure(problemText(Directory{{}, Problem::Unreadable}));
        return false;
    }
    const Directory directory = readDirectory(backup, formatNumber());
    if (directory.problem == Problem::ForeignFormat) {
        ShowMessageId(328, MessageStyle::Ok | MessageStyle::IconWarning);
        return false;
    }
    if (!directory.complete()) {
        showFailure(problemText(directory));
        return false;
    }

    Staging staging;
    if (!staging.valid()) {
        showFailure(writeError(GetBaseFolder(), staging.error()));
        return false;
    }
    for (size_t i = 0; i < directory.entries.size(); ++i) {
        const std::string reason = stageEntry(backup, directory.entries[i], staging.fresh(i));
        if (!reason.empty()) {
            showFailure(reason);
            return false;
        }
    }

    // Every entry is staged and sound: swap the files, remembering each rename so that a
    // failure can undo them in reverse.
    struct Move
    {
        std::string from, to;
    };
    std::vector<Move> done;
    std::string reason;
    for (size_t i = 0; i < directory.entries.size() && reason.empty(); ++i) {
        const std::string target = targetPath(directory.entries[i]);
        struct stat st = {};
        if (::lstat(target.c_str(), &st) == 0) {
            if (stepFails() || ::rename(target.c_str(), staging.old(i).c_str()) != 0) {
                reason = writeError(target, errno);
                break;
            }
            done.push_back({target, staging.old(i)});
        }
        if (stepFails() || ::rename(staging.fresh(i).c_str(), target.c_str()) != 0) {
            reason = writeError(target, errno);
            break;
        }
        done.push_back({staging.fresh(i), target});
    }
    if (!reason.empty()) {
        bool undone = true;
        for (auto it = done.rbegin(); it != done.rend(); ++it)
            undone = ::rename(it->to.c_str(), it->from.c_str()) == 0 && undone;
        if (!undone) {
            // Whatever could not go back stays in the staging folder; the user must know where.
            staging.keep();
            ShowMessage(io::fill(LoadText(98013), {reason, utf8ToCp1252(staging.folder())}),
                        MessageStyle::Ok | MessageStyle::IconWarning);
            return false;
        }
        showFailure(reason);
        return false;
    }
    // Each folder that took a file makes its renames lasting.
    bool dataFolder = false, pictureFolder = false;
    for (const Entry& entry : directory.entries)
        (entry.folder == PictureFolder ? pictureFolder : dataFolder) = true;
    if (dataFolder)
        io::syncFolder(GetDataPath());
    if (pictureFolder)
        io::syncFolder(GetPicturePath());
    // The store must not go on with what it remembers of the replaced file.
    CVarBase& store = GetGlobalBase();
    store.SetFileName(store.GetFileName());
    // The history belonged to the book that was replaced.
    GetUndoHistory().clear();
    if (restored)
        *restored = directory.entries.size();
    return true;
}

} // namespace Backup
