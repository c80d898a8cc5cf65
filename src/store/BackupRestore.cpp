// Restoring a backup, all or nothing, and lasting across a crash. The entries are first
// written beside the files they replace (".<name>.restore-new", in the folder the file
// really lies in, so that renames stay atomic and a symlinked book keeps its link) and
// read back; only when every entry is there and sound are the book's files moved aside
// (".<name>.restore-old") and the staged ones renamed into place. A failure in that last
// phase renames everything back, so the book is either wholly the old one or wholly the
// backup's.
//
// A marker (Interrupted.h) is on the disk from the first staged byte to the last rename:
// at the next start a marker of the staging phase means "nothing was replaced, remove the
// staged files", one of the swap phase means "every staged file is complete and synced:
// finish the swap".

#include "base/Cp1252.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "store/Backup.h"
#include "store/BackupIo.h"
#include "store/BookLock.h"
#include "store/Interrupted.h"
#include "store/RecordFileCheck.h"
#include "store/VarBase.h"
#include "store/UndoHistory.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace Backup {

namespace {

constexpr const char* MarkerKind = "restore";
constexpr const char* RecordFile = "kelvor4.vdt";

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

std::vector<std::function<std::vector<std::string>(const std::string&)>>& nameSources()
{
    static std::vector<std::function<std::vector<std::string>(const std::string&)>> sources;
    return sources;
}

void showFailure(const std::string& reason)
{
    ShowMessage(io::fill(LoadText(98001), {reason}), MessageStyle::Ok | MessageStyle::IconWarning);
}

std::string writeError(const std::string& path, int error)
{
    return io::fill(LoadText(98011), {utf8ToCp1252(path), utf8ToCp1252(std::strerror(error))});
}

bool exists(const std::string& path)
{
    struct stat st = {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The file a book path really names: a symlink (to the record file kept elsewhere) is
// followed, so that the restore replaces the file and keeps the link.
std::string realTarget(const std::string& path)
{
    struct stat st = {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        std::string resolved = real;
        std::free(real);
        return resolved;
    }
    // A link to a file that does not exist yet: the file it names.
    char link[PATH_MAX] = {};
    const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
    if (n <= 0)
        return path;
    const std::string target(link, static_cast<size_t>(n));
    return target.front() == '/' ? target : folderOf(path) + target;
}

// One file of the restore: the entry, where it goes, and its two neighbours.
struct Slot
{
    uint32_t folder = DataFolder;
    std::string name;
    std::string target;
    std::string fresh;
    std::string old;
    bool existed = false;
};

Slot slotFor(uint32_t folder, const std::string& name)
{
    Slot slot;
    slot.folder = folder;
    slot.name = name;
    slot.target = realTarget(folder == PictureFolder ? GetPicturePath(name) : GetDataPath(name));
    const size_t slash = slot.target.rfind('/');
    const std::string dir = slot.target.substr(0, slash + 1);
    const std::string base = slot.target.substr(slash + 1);
    slot.fresh = dir + "." + base + ".restore-new";
    slot.old = dir + "." + base + ".restore-old";
    return slot;
}

std::string markerEntry(const Slot& slot)
{
    return std::to_string(slot.folder) + "|" + (slot.existed ? "1" : "0") + "|" + slot.name;
}

bool parseMarkerEntry(const std::string& text, Slot& slot)
{
    if (text.size() < 5 || text[1] != '|' || text[3] != '|' || (text[0] != '0' && text[0] != '1') ||
        (text[2] != '0' && text[2] != '1'))
        return false;
    const std::string name = text.substr(4);
    // The marker lies in the user's folder: only names a backup may carry are followed.
    if (!isSafeName(name))
        return false;
    slot = slotFor(text[0] == '1' ? PictureFolder : DataFolder, name);
    slot.existed = text[2] == '1';
    return true;
}

bool writeMarker(const std::string& phase, const std::string& backup, const std::vector<Slot>& slots)
{
    Interrupted::Marker marker;
    marker.kind = MarkerKind;
    marker.add("phase", phase);
    marker.add("backup", backup);
    for (const Slot& slot : slots)
        marker.add("entry", markerEntry(slot));
    return Interrupted::write(marker);
}

void syncFolders(const std::vector<Slot>& slots)
{
    std::set<std::string> folders;
    for (const Slot& slot : slots)
        folders.insert(folderOf(slot.target));
    for (const std::string& folder : folders)
        io::syncFolder(folder);
}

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
std::string stageEntry(Source& backup, const Entry& entry, const Slot& slot)
{
    ::unlink(slot.fresh.c_str()); // a leftover of a restore cut short before its marker
    io::Fd fd(::open(slot.fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valid())
        return writeError(slot.fresh, errno);
    const size_t pieceSize = static_cast<size_t>(std::min<uint64_t>(entry.length, RestorePiece));
    std::vector<uint8_t> piece(pieceSize);
    for (uint64_t done = 0; done < entry.length;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(entry.length - done, RestorePiece));
        if (!backup.readAt(entry.offset + done, piece.data(), n))
            return problemText(Directory{{}, Problem::Unreadable});
        if (!io::writeFull(fd.get(), piece.data(), n))
            return writeError(slot.target, errno);
        startWriteback(fd.get(), done, n);
        done += n;
    }

    // Checked while the disk is still writing: what is read back is what the file holds,
    // and the fsync below makes that lasting before anything is swapped in.
    std::vector<uint8_t> expected(pieceSize);
    if (!stagedMatches(backup, entry, slot.fresh, piece, expected))
        return writeError(slot.target, EIO);
    if (stepFails() || ::fsync(fd.get()) != 0 || !fd.reset())
        return writeError(slot.target, errno);
    return {};
}

// The record file of a backup must be a book the program would open: not empty, and
// passing the same check as the book at start. "" when it does, else why not.
std::string bookProblem(const std::string& stagedRecordFile)
{
    const RecordFileCheck check(stagedRecordFile);
    switch (check.state()) {
    case RecordFileCheck::State::Valid:
        return {};
    case RecordFileCheck::State::Damaged:
        return LoadText(98012) + "<br>" + utf8ToCp1252(check.problem());
    default:
        return LoadText(99402);
    }
}

// The data-folder names a backup of this program writes: the book's own files and what the
// registered sources find in the backup's record file (the sample files of CSV accounts).
std::set<std::string> allowedDataNames(const std::string& stagedRecordFile)
{
    std::set<std::string> names;
    for (const std::string& listed : bookFiles())
        names.insert(listed.substr(listed.find('/') + 1));
    for (const auto& source : nameSources()) {
        for (const std::string& name : source(stagedRecordFile))
            names.insert(name);
    }
    return names;
}

void removeQuietly(const std::string& path)
{
    ::unlink(path.c_str());
}

// Renames every staged file in, the old ones aside first; false (reason set) when a step
// failed, after everything done was renamed back.
bool swapIn(std::vector<Slot>& slots, std::string& reason, bool& undone)
{
    struct Move
    {
        std::string from, to;
    };
    std::vector<Move> done;
    for (Slot& slot : slots) {
        if (slot.existed) {
            Interrupted::crashPoint();
            if (stepFails() || ::rename(slot.target.c_str(), slot.old.c_str()) != 0) {
                reason = writeError(slot.target, errno);
                break;
            }
            done.push_back({slot.target, slot.old});
        }
        Interrupted::crashPoint();
        if (stepFails() || ::rename(slot.fresh.c_str(), slot.target.c_str()) != 0) {
            reason = writeError(slot.target, errno);
            break;
        }
        done.push_back({slot.fresh, slot.target});
    }
    if (reason.empty())
        return true;
    undone = true;
    for (auto it = done.rbegin(); it != done.rend(); ++it)
        undone = ::rename(it->to.c_str(), it->from.c_str()) == 0 && undone;
    return false;
}

// The restore proper; "" on success, else the reason (warning set when the book could not
// be put back as it was: the text then says so itself).
std::string restoreFrom(const std::string& path, size_t* restored, bool& foreign, bool& warning)
{
    g_step = 0;
    BookLock lock;
    if (!lock.held())
        return BookLock::busyText();
    io::FileSource backup(path);
    if (!backup.isOpen())
        return problemText(Directory{{}, Problem::Unreadable});
    const Directory directory = readDirectory(backup, formatNumber());
    if (directory.problem == Problem::ForeignFormat) {
        foreign = true;
        return LoadText(328);
    }
    if (!directory.complete())
        return problemText(directory);

    // The record file first: which other names belong to the book is read from it.
    std::vector<const Entry*> order;
    for (const Entry& entry : directory.entries) {
        if (entry.folder == DataFolder && entry.name == RecordFile)
            order.insert(order.begin(), &entry);
        else
            order.push_back(&entry);
    }
    if (order.empty() || order.front()->folder != DataFolder || order.front()->name != RecordFile)
        return LoadText(99401);

    std::vector<Slot> slots;
    for (const Entry* entry : order)
        slots.push_back(slotFor(entry->folder, entry->name));
    // The marker goes first, so that a crash while staging leaves nothing unknown behind.
    if (!writeMarker("staging", path, slots))
        return writeError(Interrupted::markerPath(MarkerKind), errno);
    auto dropStaged = [&] {
        for (const Slot& slot : slots)
            removeQuietly(slot.fresh);
        Interrupted::remove(MarkerKind);
    };

    for (size_t i = 0; i < order.size(); ++i) {
        std::string reason = stageEntry(backup, *order[i], slots[i]);
        if (reason.empty() && i == 0)
            reason = bookProblem(slots[0].fresh);
        if (reason.empty() && i == 0) {
            // Only files a backup of this program writes: nothing that the program would
            // read as its configuration (a bank directory, a language file) slips in.
            const std::set<std::string> allowed = allowedDataNames(slots[0].fresh);
            for (const Entry* entry : order) {
                if (entry->folder == DataFolder && !allowed.count(entry->name)) {
                    reason = io::fill(LoadText(99403), {entry->name});
                    break;
                }
            }
        }
        Interrupted::crashPoint();
        if (!reason.empty()) {
            dropStaged();
            return reason;
        }
    }

    for (Slot& slot : slots)
        slot.existed = exists(slot.target);
    if (!writeMarker("swap", path, slots)) {
        const std::string reason = writeError(Interrupted::markerPath(MarkerKind), errno);
        dropStaged();
        return reason;
    }
    std::string reason;
    bool undone = true;
    if (!swapIn(slots, reason, undone)) {
        if (!undone) {
            // The marker stays: the next start finishes the swap with the staged files.
            warning = true;
            return io::fill(LoadText(99404), {reason});
        }
        dropStaged();
        return reason;
    }
    syncFolders(slots);
    for (const Slot& slot : slots)
        removeQuietly(slot.old);
    Interrupted::crashPoint();
    Interrupted::remove(MarkerKind);
    // The store must not go on with what it remembers of the replaced file.
    CVarBase& store = GetGlobalBase();
    store.SetFileName(store.GetFileName());
    // The history belonged to the book that was replaced.
    if (GetUndoHistory().isOpen())
        GetUndoHistory().clear();
    if (restored)
        *restored = slots.size();
    return {};
}

// Restores of older program versions staged below the base folder in ".restore-XXXXXX"
// with "new" and "old" folders. One whose "old" folder is empty replaced nothing and is
// removed; one that holds moved-aside files is left for the user, and named.
void settleOldStagingFolders(std::vector<Interrupted::Notice>& notices)
{
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(GetBaseFolder(), ec)) {
        const std::string name = item.path().filename().string();
        if (name.rfind(".restore-", 0) != 0 || !item.is_directory(ec))
            continue;
        const std::filesystem::path old = item.path() / "old";
        if (std::filesystem::is_empty(old, ec) || !std::filesystem::exists(old, ec)) {
            std::filesystem::remove_all(item.path(), ec);
            notices.push_back({LoadText(99405), false});
        } else {
            notices.push_back({io::fill(LoadText(99406), {utf8ToCp1252(item.path().string())}), true});
        }
    }
}

} // namespace

void failRestoreAtStep(int step)
{
    g_failAt = step;
}

void addRestoreNameSource(std::function<std::vector<std::string>(const std::string&)> source)
{
    nameSources().push_back(std::move(source));
}

bool RestoreBackup(const std::string& path, size_t* restored)
{
    if (restored)
        *restored = 0;
    bool foreign = false, warning = false;
    const std::string reason = restoreFrom(path, restored, foreign, warning);
    if (reason.empty())
        return true;
    if (foreign)
        ShowMessageId(328, MessageStyle::Ok | MessageStyle::IconWarning);
    else if (warning)
        ShowMessage(reason, MessageStyle::Ok | MessageStyle::IconWarning);
    else
        showFailure(reason);
    return false;
}

std::string checkBookInBackup(const std::string& path)
{
    io::FileSource backup(path);
    const Directory directory = backup.isOpen() ? readDirectory(backup, formatNumber()) : Directory{{}, Problem::Unreadable};
    if (!directory.complete())
        return problemText(directory);
    const Entry* book = nullptr;
    for (const Entry& entry : directory.entries) {
        if (entry.folder == DataFolder && entry.name == RecordFile)
            book = &entry;
    }
    if (!book)
        return LoadText(99401);
    // The check reads a file: a private copy in the temporary folder, removed at once.
    std::string copy = std::filesystem::temp_directory_path().string() + "/zaldero-check-XXXXXX";
    io::Fd fd(::mkstemp(copy.data()));
    if (!fd.valid())
        return writeError(copy, errno);
    std::string reason;
    std::vector<uint8_t> piece(RestorePiece);
    for (uint64_t done = 0; done < book->length && reason.empty();) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(book->length - done, RestorePiece));
        if (!backup.readAt(book->offset + done, piece.data(), n))
            reason = problemText(Directory{{}, Problem::Unreadable});
        else if (!io::writeFull(fd.get(), piece.data(), n))
            reason = writeError(copy, errno);
        done += n;
    }
    fd.reset();
    if (reason.empty())
        reason = bookProblem(copy);
    if (reason.empty()) {
        const std::set<std::string> allowed = allowedDataNames(copy);
        for (const Entry& entry : directory.entries) {
            if (entry.folder == DataFolder && !allowed.count(entry.name)) {
                reason = io::fill(LoadText(99403), {entry.name});
                break;
            }
        }
    }
    ::unlink(copy.c_str());
    return reason;
}

std::string restoreQuietly(const std::string& path)
{
    bool foreign = false, warning = false;
    return restoreFrom(path, nullptr, foreign, warning);
}

std::vector<Interrupted::Notice> recoverInterruptedRestore()
{
    std::vector<Interrupted::Notice> notices;
    settleOldStagingFolders(notices);
    Interrupted::Marker marker;
    if (!Interrupted::read(MarkerKind, marker))
        return notices;
    BookLock lock;
    if (!lock.held()) {
        notices.push_back({BookLock::busyText(), true});
        return notices;
    }
    std::vector<Slot> slots;
    for (const std::string& text : marker.all("entry")) {
        Slot slot;
        if (parseMarkerEntry(text, slot))
            slots.push_back(slot);
    }
    const std::string backup = utf8ToCp1252(marker.get("backup"));
    if (marker.get("phase") != "swap") {
        for (const Slot& slot : slots)
            removeQuietly(slot.fresh);
        Interrupted::remove(MarkerKind);
        notices.push_back({io::fill(LoadText(99407), {backup}), false});
        return notices;
    }

    // Every staged file was complete and synced before the first rename: finish the swap.
    bool forward = true;
    for (const Slot& slot : slots) {
        if (!exists(slot.fresh))
            continue; // already in place
        if (slot.existed && !exists(slot.old) && exists(slot.target))
            forward = ::rename(slot.target.c_str(), slot.old.c_str()) == 0 && forward;
        forward = forward && ::rename(slot.fresh.c_str(), slot.target.c_str()) == 0;
    }
    if (forward) {
        syncFolders(slots);
        for (const Slot& slot : slots)
            removeQuietly(slot.old);
        Interrupted::remove(MarkerKind);
        GetGlobalBase().SetFileName(GetGlobalBase().GetFileName());
        notices.push_back({io::fill(LoadText(99408), {backup}), false});
        return notices;
    }
    // Renaming failed: put the old files back instead.
    bool back = true;
    for (const Slot& slot : slots) {
        if (exists(slot.old))
            back = ::rename(slot.old.c_str(), slot.target.c_str()) == 0 && back;
        else if (!slot.existed && !exists(slot.fresh) && exists(slot.target))
            back = ::unlink(slot.target.c_str()) == 0 && back;
    }
    if (back) {
        for (const Slot& slot : slots)
            removeQuietly(slot.fresh);
        syncFolders(slots);
        Interrupted::remove(MarkerKind);
        notices.push_back({io::fill(LoadText(99409), {backup}), false});
        return notices;
    }
    notices.push_back({io::fill(LoadText(99410), {utf8ToCp1252(GetDataPath())}), true});
    return notices;
}

} // namespace Backup
