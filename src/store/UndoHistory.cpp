/*
 * Journals every record change of the book into a memory-mapped file so that changes can be undone
 * and redone and an interrupted action can be repaired at the next start. Opening locks the file,
 * parses it, cuts off a torn tail, rolls back any pending action and drops old steps. As the
 * book's change observer, beforeRecordChange writes a Begin frame and an image frame ahead of each
 * write, and recordChangeDone or endStep then closes the step with Commit or Abort. UndoStep
 * scopes merge several writes into one step. move checks that the records still match a step, then
 * writes Begin and Done marks around applying its images.
 */
#include "store/UndoHistory.h"

#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "base/SystemErrorText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Room is made ahead in steps of this size, so that most appends are a copy into memory
// already backed by the file (a kill after the copy leaves the bytes in the file).
constexpr size_t GrowStep = size_t(1) << 20;

// Test hook set by setCrashAfterFrames: the number of further appends allowed before the process
// kills itself. -1 switches it off.
std::atomic<long> g_crashAfterFrames{-1};
// When set, the fatal append first copies half its bytes, which leaves a torn frame in the file.
std::atomic<bool> g_crashHalf{false};

constexpr uint32_t TextAdded = 99612;
constexpr uint32_t TextChanged = 99613;
constexpr uint32_t TextDeleted = 99614;
constexpr uint32_t TextRecord = 99624;
constexpr uint32_t TextWriteFailed = 99658;
constexpr uint32_t TextBusy = 99659;
constexpr uint32_t TextDamaged = 99665;
constexpr uint32_t TextRolledBack = 99654;
constexpr uint32_t TextUndoRolledBack = 99655;
constexpr uint32_t TextRedoRolledBack = 99656;
constexpr uint32_t TextRecoveryFailed = 99657;

// Maps a record type code to the text id of its noun in automatic step names. For example, type 20
// (CStandardBuchung::TypeCode) gives 99620, and unknown types get the generic record text.
uint32_t nounOf(int typeCode)
{
    switch (typeCode) {
    case 15: return 99615;
    case 16: return 99616;
    case 17: return 99617;
    case 18: return 99618;
    case 19: return 99619;
    case 20: return 99620;
    case 21: return 99621;
    case 101: return 99622;
    case 102: return 99623;
    default: return TextRecord;
    }
}

// Reads from offset 0 up to the size fstat reports. A read error or early end shrinks out to what
// arrived and still answers true; only a failed fstat answers false.
bool readWhole(int fd, std::vector<uint8_t>& out)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    out.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t r = ::pread(fd, out.data() + got, out.size() - got, off_t(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += size_t(r);
    }
    out.resize(got);
    return true;
}

// Writes from offset 0 whatever the descriptor's position is. Returns false on any error other
// than EINTR, and on a write of zero bytes.
bool writeWhole(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t r = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += size_t(r);
    }
    return true;
}

// "dir/book.dat" gives "dir", and a bare name gives ".". A path like "/book" gives an empty
// string, which makes syncFolder do nothing.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The fsync on the directory makes a rename into it survive a crash. Any failure here is ignored.
void syncFolder(const std::string& path)
{
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

// The clock gives wall-clock seconds; step times and the age test for old steps in openFile both
// use it.
UndoHistory::UndoHistory(CVarBase& base) : m_base(base), m_clock([] { return int64_t(::time(nullptr)); }) {}

UndoHistory::~UndoHistory()
{
    close();
}

// frames 0 kills the process at the next append, and -1 disables the hook.
void UndoHistory::setCrashAfterFrames(long frames, bool half)
{
    g_crashHalf.store(half);
    g_crashAfterFrames.store(frames);
}

// A name text with "%s" is filled with the argument's text when argTextId is set, and otherwise
// with the literal arg. Automatic names get the record noun this way.
std::string UndoHistory::displayName(const StepName& name)
{
    const std::string text = LoadText(int(name.textId));
    if (text.find("%s") == std::string::npos)
        return text;
    return fillText(text, {name.argTextId ? LoadText(int(name.argTextId)) : name.arg});
}

// The object registers as the change observer only after a successful open, so a failed open
// leaves the book unobserved.
bool UndoHistory::open(const std::string& path, std::vector<Notice>& notices)
{
    close();
    if (!openFile(path, notices))
        return false;
    m_base.setChangeObserver(this);
    return true;
}

// Unregisters only if the base still points here. This also forgets any open scope by resetting
// the depth.
void UndoHistory::close()
{
    if (m_base.changeObserver() == this)
        m_base.setChangeObserver(nullptr);
    closeFile(true);
    m_steps.clear();
    m_depth = 0;
    m_stepOpen = false;
    m_current = JournalStep();
}

// keepLength trims the file to m_end, dropping the zeroed room made ahead. m_end is reset in every
// case.
void UndoHistory::closeFile(bool keepLength)
{
    if (m_map) {
        ::munmap(m_map, m_mapSize);
        m_map = nullptr;
        m_mapSize = 0;
    }
    if (m_fd >= 0) {
        // The room made ahead goes; a kill before this leaves it zero, which ends the journal.
        if (keepLength && ::ftruncate(m_fd, off_t(m_end)) != 0) {
            // stays longer: zero bytes, read as the end
        }
        ::close(m_fd);
        m_fd = -1;
    }
    m_end = 0;
}

bool UndoHistory::openFile(const std::string& path, std::vector<Notice>& notices)
{
    m_path = path;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        notices.push_back({fillText(LoadText(TextWriteFailed), {systemErrorText(errno), path}), true});
        return false;
    }
    // A non-blocking exclusive lock keeps a second process off the same journal. Its busy notice
    // carries false, where the failures carry true.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        notices.push_back({LoadText(TextBusy), false});
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!readWhole(fd, bytes)) {
        notices.push_back({fillText(LoadText(TextWriteFailed), {systemErrorText(errno), path}), true});
        ::close(fd);
        return false;
    }
    JournalContents contents = ChangeJournal::parseJournal(bytes.data(), bytes.size());
    bytes.clear();
    bytes.shrink_to_fit();
    if (!contents.isJournal) {
        // Not ours, or damaged from its first bytes: kept aside, and the history starts anew.
        const std::string aside = path + ".damaged";
        ::rename(path.c_str(), aside.c_str());
        ::close(fd);
        notices.push_back({fillText(LoadText(TextDamaged), {aside}), true});
        // The retry finds the path free after the rename and starts a new journal there.
        return openFile(path, notices);
    }
    m_fd = fd;
    // What follows the last whole frame was cut short by a crash: it goes.
    const std::vector<uint8_t> head = ChangeJournal::header();
    // A journal shorter than its header, such as a newly created empty file, is reset to just the
    // header.
    if (contents.validEnd < head.size()) {
        if (::ftruncate(fd, 0) != 0 || !writeWhole(fd, head)) {
            notices.push_back({fillText(LoadText(TextWriteFailed), {systemErrorText(errno), path}), true});
            closeFile(false);
            return false;
        }
        contents.validEnd = head.size();
    } else if (::ftruncate(fd, off_t(contents.validEnd)) != 0) {
        notices.push_back({fillText(LoadText(TextWriteFailed), {systemErrorText(errno), path}), true});
        closeFile(false);
        return false;
    }
    m_end = contents.validEnd;
    // Always leaves room past the end: m_end 100 gives 1 MiB, and m_end of exactly 1 MiB gives 2
    // MiB.
    m_mapSize = (m_end + GrowStep) / GrowStep * GrowStep;
    // posix_fallocate returns its error number rather than setting errno, which is why err is
    // preferred in the notice.
    const int err = ::posix_fallocate(fd, 0, off_t(m_mapSize));
    void* map = err == 0 ? ::mmap(nullptr, m_mapSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (map == MAP_FAILED) {
        notices.push_back({fillText(LoadText(TextWriteFailed), {systemErrorText(err ? err : errno), path}), true});
        m_mapSize = 0;
        closeFile(false);
        return false;
    }
    m_map = static_cast<uint8_t*>(map);
    m_steps = std::move(contents.steps);
    // Numbering continues after the highest step seen, so numbers stay unique across runs.
    m_nextNumber = contents.highestNumber + 1;
    // Recovery runs after the mapping exists because it may append a Commit or cut the journal.
    if (!recover(contents, notices)) {
        m_steps.clear();
        closeFile(true);
        return false;
    }
    // Old steps go once there are more than enough and they are old enough.
    const int64_t now = m_clock();
    size_t drop = 0;
    // Drops from the oldest end and stops at the first young step, so the kept steps stay
    // contiguous. Nothing goes while KeepSteps or fewer remain.
    while (m_steps.size() - drop > KeepSteps && now - m_steps[drop].time > KeepSeconds)
        ++drop;
    if (drop > 0) {
        std::vector<JournalStep> kept(std::make_move_iterator(m_steps.begin() + long(drop)),
                                      std::make_move_iterator(m_steps.end()));
        // m_steps is replaced only after the new file is in place.
        if (!rewrite(kept)) {
            notices.push_back({fillText(LoadText(TextWriteFailed), {systemErrorText(errno), path}), true});
            closeFile(true);
            return false;
        }
        m_steps = std::move(kept);
    }
    return true;
}

// For a record written twice in one step (A to B, then B to C), after gives C because the last
// image wins. before walks backwards, so the first image wins and gives A.
RecordImages::States UndoHistory::statesOf(const JournalStep& step, bool after)
{
    RecordImages::States states;
    if (after) {
        for (const RecordImage& image : step.images) {
            RecordImages::State& s = states[RecordImages::Key{image.typeCode, image.id}];
            s.present = image.hasAfter;
            s.bytes = image.after;
        }
    } else {
        for (auto it = step.images.rbegin(); it != step.images.rend(); ++it) {
            RecordImages::State& s = states[RecordImages::Key{it->typeCode, it->id}];
            s.present = it->hasBefore;
            s.bytes = it->before;
        }
    }
    return states;
}

bool UndoHistory::recover(JournalContents& contents, std::vector<Notice>& notices)
{
    // Pending is a step without its Commit or Abort, or an undo or redo Begin without its Done.
    if (contents.pending == PendingKind::None)
        return true;
    m_applying = true;
    bool ok = true;
    std::string name;
    uint32_t text = TextRolledBack;
    if (contents.pending == PendingKind::Step) {
        const JournalStep& step = contents.pendingStep;
        name = displayName(step.name);
        // For a lone write, the record itself shows whether the store finished. If it matches the
        // after image, the step is committed rather than rolled back.
        if (step.single && step.images.size() == 1) {
            // One record's change: the store made it whole or not at all.
            const RecordImage& image = step.images.front();
            RecordImages::States now;
            const RecordImages::Key key{image.typeCode, image.id};
            ok = RecordImages::read(m_base, {key}, now);
            // An absent record is compared by presence only.
            if (ok && now[key].present == image.hasAfter && (!image.hasAfter || now[key].bytes == image.after)) {
                m_applying = false;
                if (!appendFrame(ChangeJournal::markFrame(ChangeJournal::FrameKind::Commit, step.number)))
                    return false;
                // As in recordChangeDone, a newly committed step drops the undone steps, so redo
                // is lost.
                while (!m_steps.empty() && m_steps.back().undone)
                    m_steps.pop_back();
                m_steps.push_back(step);
                return true;
            }
            text = 0; // the change never reached the book: nothing to tell
        }
        // When the read failed, apply is skipped and the recovery-failed notice follows.
        ok = ok && RecordImages::apply(m_base, statesOf(step, false));
    } else {
        const JournalStep& target = m_steps[contents.pendingTarget];
        name = displayName(target.name);
        const bool wasUndo = contents.pending == PendingKind::Undo;
        text = wasUndo ? TextUndoRolledBack : TextRedoRolledBack;
        // An interrupted undo restores the after images, which is the state before the undo began.
        // An interrupted redo restores the before images.
        ok = RecordImages::apply(m_base, statesOf(target, wasUndo));
    }
    m_applying = false;
    if (!ok) {
        notices.push_back({fillText(LoadText(TextRecoveryFailed), {name}), true});
        return false;
    }
    // Zeroing from the pending frame on makes the next parse see nothing pending.
    cutAt(contents.pendingOffset);
    if (text)
        notices.push_back({fillText(LoadText(int(text)), {name}), false});
    return true;
}

// Rebuilds the journal from committed steps only: Begin, images and Commit for each step. Then
// come UndoBegin/UndoDone pairs for the undone suffix, newest first, which is the order undo took
// them.
bool UndoHistory::rewrite(const std::vector<JournalStep>& steps)
{
    std::vector<uint8_t> bytes = ChangeJournal::header();
    for (const JournalStep& s : steps) {
        const std::vector<uint8_t> begin = ChangeJournal::beginFrame(s.number, s.time, s.single, s.name);
        bytes.insert(bytes.end(), begin.begin(), begin.end());
        for (const RecordImage& i : s.images)
            ChangeJournal::appendImageFrame(bytes, s.number, i.typeCode, i.id, i.hasBefore ? i.before.data() : nullptr,
                                            i.before.size(), i.hasAfter ? i.after.data() : nullptr, i.after.size());
        const std::vector<uint8_t> commit = ChangeJournal::markFrame(ChangeJournal::FrameKind::Commit, s.number);
        bytes.insert(bytes.end(), commit.begin(), commit.end());
    }
    for (auto it = steps.rbegin(); it != steps.rend() && it->undone; ++it) {
        for (auto kind : {ChangeJournal::FrameKind::UndoBegin, ChangeJournal::FrameKind::UndoDone}) {
            const std::vector<uint8_t> mark = ChangeJournal::markFrame(kind, it->number);
            bytes.insert(bytes.end(), mark.begin(), mark.end());
        }
    }
    // A new file renamed into place: a crash leaves the old journal or the new one whole.
    const std::string temp = m_path + ".new";
    // O_TRUNC overwrites a ".new" left by an earlier crash.
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The new file is locked before it takes the journal's name, so the name is never unlocked.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !writeWhole(fd, bytes) || ::fsync(fd) != 0 ||
        ::rename(temp.c_str(), m_path.c_str()) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        // errno is saved across close and unlink because the caller's notice text is built from
        // it.
        errno = err;
        return false;
    }
    syncFolder(m_path);
    // The old descriptor now refers to the replaced file, so it is closed without trimming.
    closeFile(false);
    m_fd = fd;
    m_end = bytes.size();
    m_mapSize = (m_end + GrowStep) / GrowStep * GrowStep;
    const int err = ::posix_fallocate(fd, 0, off_t(m_mapSize));
    void* map = err == 0 ? ::mmap(nullptr, m_mapSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (map == MAP_FAILED) {
        errno = err ? err : errno;
        m_mapSize = 0;
        closeFile(true);
        return false;
    }
    m_map = static_cast<uint8_t*>(map);
    return true;
}

bool UndoHistory::clear()
{
    if (!isOpen()) {
        // The same name beside the book that openBookHistory uses.
        m_path = folderOf(m_base.GetFileName()) + "/kelvor4.jnl";
        // No history kept in this run: an empty journal replaces whatever lies there.
        const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        // If another process holds the lock, nothing is truncated and the call answers false.
        const bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::ftruncate(fd, 0) == 0 &&
                        writeWhole(fd, ChangeJournal::header());
        ::close(fd);
        return ok;
    }
    // An empty step list leaves only the header.
    if (!rewrite({}))
        return false;
    m_steps.clear();
    m_current = JournalStep();
    m_stepOpen = false;
    notifyChanged();
    return true;
}

bool UndoHistory::appendBytes(const uint8_t* bytes, size_t length)
{
    if (!m_map)
        return false;
    if (m_end + length > m_mapSize) {
        // The file is extended before mremap so every mapped page is backed. m_end 1048000 plus
        // 1000 bytes grows the map to 2 MiB.
        const size_t grown = (m_end + length + GrowStep) / GrowStep * GrowStep;
        const int err = ::posix_fallocate(m_fd, 0, off_t(grown));
        if (err != 0) {
            errno = err;
            return false;
        }
        void* map = ::mremap(m_map, m_mapSize, grown, MREMAP_MAYMOVE);
        if (map == MAP_FAILED)
            return false;
        m_map = static_cast<uint8_t*>(map);
        m_mapSize = grown;
    }
    // The hook fires once: the append that finds the counter at 0 kills the process, and later
    // loads see -1.
    if (g_crashAfterFrames.load(std::memory_order_relaxed) >= 0 && g_crashAfterFrames.fetch_sub(1) == 0) {
        if (g_crashHalf.load())
            std::memcpy(m_map + m_end, bytes, length / 2);
        ::kill(::getpid(), SIGKILL);
    }
    std::memcpy(m_map + m_end, bytes, length);
    // m_end advances only after the copy, so a failed growth leaves the journal as it was.
    m_end += length;
    return true;
}

// Zeroes everything from offset to the end, and a zero reads as the journal's end. Offsets at or
// past m_end are ignored.
void UndoHistory::cutAt(uint64_t offset)
{
    if (!m_map || offset >= m_end)
        return;
    std::memset(m_map + offset, 0, m_end - offset);
    m_end = offset;
}

// The step number is used up only once its Begin frame is in the file, so a failed write reuses
// it.
bool UndoHistory::writeBegin(bool single)
{
    m_current = JournalStep();
    m_current.number = m_nextNumber;
    m_current.time = m_scopeTime;
    m_current.name = m_scopeName;
    m_current.single = single;
    m_current.beginOffset = m_end;
    if (!appendFrame(ChangeJournal::beginFrame(m_current.number, m_current.time, single, m_current.name)))
        return false;
    ++m_nextNumber;
    m_stepOpen = true;
    m_single = single;
    return true;
}

// Only the first failure of this object shows a message; every later one just returns false.
bool UndoHistory::writeFailure()
{
    if (!m_failureShown) {
        m_failureShown = true;
        ShowMessage(fillText(LoadText(TextWriteFailed), {systemErrorText(errno), m_path}),
                    MessageStyle::Ok | MessageStyle::IconWarning);
    }
    return false;
}

bool UndoHistory::beforeRecordChange(int typeCode, uint32_t id, const uint8_t* before, size_t beforeLength,
                                     const uint8_t* after, size_t afterLength)
{
    // Writes made by undo, redo or recovery (m_applying), and writes made while paused, are not
    // journaled.
    if (m_fd < 0 || m_applying || m_paused)
        return true;
    // A record written again as it was is no change (a recognition pass rewrites marks).
    if (m_depth == 0 && before && after &&
        ChangeJournal::trimmedLength(before, beforeLength) == ChangeJournal::trimmedLength(after, afterLength) &&
        std::memcmp(before, after, ChangeJournal::trimmedLength(after, afterLength)) == 0)
        return true;
    if (m_depth == 0) {
        // No before image means added, no after image means deleted, and anything else means
        // changed.
        m_scopeName = StepName{!before ? TextAdded : !after ? TextDeleted : TextChanged, nounOf(typeCode), {}};
        m_scopeTime = m_clock();
        if (!writeBegin(true))
            return writeFailure();
    } else if (!m_stepOpen && !writeBegin(false)) {
        return writeFailure();
    }
    m_frame.clear();
    ChangeJournal::appendImageFrame(m_frame, m_current.number, typeCode, id, before, beforeLength, after,
                                    afterLength);
    if (!appendFrame(m_frame)) {
        // A step of its own that cannot say what it changes is no step: its Begin goes too.
        if (m_depth == 0) {
            cutAt(m_current.beginOffset);
            m_stepOpen = false;
            m_current = JournalStep();
        }
        return writeFailure();
    }
    RecordImage image;
    image.typeCode = typeCode;
    image.id = id;
    image.hasBefore = before != nullptr;
    image.hasAfter = after != nullptr;
    if (before)
        image.before.assign(before, before + ChangeJournal::trimmedLength(before, beforeLength));
    if (after)
        image.after.assign(after, after + ChangeJournal::trimmedLength(after, afterLength));
    m_current.images.push_back(std::move(image));
    return true;
}

void UndoHistory::recordChangeDone(bool reached)
{
    if (m_fd < 0 || m_applying || m_paused || !m_stepOpen)
        return;
    // Inside a scope, a failed write marks Failed and drops its image, while the step stays open
    // for the other writes.
    if (m_depth > 0) {
        if (!reached) {
            appendFrame(ChangeJournal::markFrame(ChangeJournal::FrameKind::Failed, m_current.number));
            if (!m_current.images.empty())
                m_current.images.pop_back();
        }
        return;
    }
    m_stepOpen = false;
    // A lone write that did not reach the store is closed with Abort and never enters the history.
    if (!reached) {
        appendFrame(ChangeJournal::markFrame(ChangeJournal::FrameKind::Abort, m_current.number));
        m_current = JournalStep();
        return;
    }
    appendFrame(ChangeJournal::markFrame(ChangeJournal::FrameKind::Commit, m_current.number));
    while (!m_steps.empty() && m_steps.back().undone)
        m_steps.pop_back();
    m_steps.push_back(std::move(m_current));
    m_current = JournalStep();
    notifyChanged();
}

void UndoHistory::beginStep(const StepName& name)
{
    // Only the outermost scope sets the name and time; nested scopes just count the depth.
    if (m_depth++ > 0)
        return;
    m_scopeName = name;
    m_scopeTime = m_clock();
    m_stepOpen = false;
}

void UndoHistory::endStep()
{
    // An extra endStep at depth 0 is ignored.
    if (m_depth == 0 || --m_depth > 0)
        return;
    if (!m_stepOpen || m_fd < 0)
        return;
    m_stepOpen = false;
    // A step whose changes all failed, or that wrote every record as it was, is forgotten.
    const bool changed = std::any_of(m_current.images.begin(), m_current.images.end(), [](const RecordImage& i) {
        // An image with equal before and after, in presence and bytes, counts as no change.
        return i.hasBefore != i.hasAfter || i.before != i.after;
    });
    const auto kind = changed ? ChangeJournal::FrameKind::Commit : ChangeJournal::FrameKind::Abort;
    if (!appendFrame(ChangeJournal::markFrame(kind, m_current.number))) {
        writeFailure();
        return;
    }
    if (kind == ChangeJournal::FrameKind::Commit) {
        while (!m_steps.empty() && m_steps.back().undone)
            m_steps.pop_back();
        m_steps.push_back(std::move(m_current));
        notifyChanged();
    }
    m_current = JournalStep();
}

std::string UndoHistory::irreversibleNote() const
{
    return isOpen() ? LoadText(99662) : std::string();
}

std::vector<UndoHistory::StepInfo> UndoHistory::steps() const
{
    std::vector<StepInfo> out;
    out.reserve(m_steps.size());
    for (const JournalStep& s : m_steps)
        out.push_back(StepInfo{s.number, s.time, displayName(s.name), s.undone, s.images.size()});
    return out;
}

bool UndoHistory::canUndo() const
{
    // Undone steps always form a suffix of m_steps, so a done front means something can be undone.
    // Nothing moves inside an open scope.
    return isOpen() && m_depth == 0 && !m_steps.empty() && !m_steps.front().undone;
}

bool UndoHistory::canRedo() const
{
    return isOpen() && m_depth == 0 && !m_steps.empty() && m_steps.back().undone;
}

std::string UndoHistory::undoName() const
{
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) {
        if (!it->undone)
            return isOpen() ? displayName(it->name) : std::string();
    }
    return {};
}

std::string UndoHistory::redoName() const
{
    for (const JournalStep& s : m_steps) {
        if (s.undone)
            return isOpen() ? displayName(s.name) : std::string();
    }
    return {};
}

UndoHistory::Result UndoHistory::undo(std::string* name)
{
    return move(false, name);
}

UndoHistory::Result UndoHistory::redo(std::string* name)
{
    return move(true, name);
}

// Undoes the newest steps one by one until the numbered step is undone. For done steps 5, 6 and 7
// and number 6, it undoes 7 and then 6. It stops at the first result that is not Done.
UndoHistory::Result UndoHistory::undoThrough(uint64_t number, std::string* lastName)
{
    const auto it = std::find_if(m_steps.begin(), m_steps.end(), [&](const JournalStep& s) { return s.number == number; });
    if (it == m_steps.end() || it->undone)
        return Result::Nothing;
    Result result = Result::Nothing;
    while (!it->undone) {
        result = move(false, lastName);
        if (result != Result::Done)
            return result;
    }
    return result;
}

UndoHistory::Result UndoHistory::move(bool forward, std::string* name)
{
    if (!isOpen())
        return Result::Closed;
    if (m_depth > 0)
        return Result::Nothing;
    // Undo takes the newest done step, redo the oldest undone one.
    size_t target = m_steps.size();
    // With four steps and only the last undone, target is 3: undo takes step 2 and redo takes step
    // 3.
    for (size_t i = 0; i < m_steps.size(); ++i) {
        if (m_steps[i].undone) {
            target = i;
            break;
        }
    }
    if (!forward) {
        if (target == 0)
            return Result::Nothing;
        --target;
    } else if (target == m_steps.size()) {
        return Result::Nothing;
    }
    JournalStep& step = m_steps[target];
    if (name)
        *name = displayName(step.name);
    // from is the state the records should have now; to is the state the move leaves.
    const RecordImages::States from = statesOf(step, !forward);
    const RecordImages::States to = statesOf(step, forward);
    // The records must be as the step left them (or as its undo left them).
    std::vector<RecordImages::Key> keys;
    keys.reserve(from.size());
    for (const auto& entry : from)
        keys.push_back(entry.first);
    RecordImages::States now;
    if (!RecordImages::read(m_base, keys, now))
        return Result::Failed;
    for (const auto& [key, state] : from) {
        const RecordImages::State& current = now[key];
        // Changed is returned when a record differs from what the step expects, so its images no
        // longer apply.
        if (current.present != state.present || (state.present && current.bytes != state.bytes))
            return Result::Changed;
    }
    // Remembered so that a failed apply can erase its own Begin frame.
    const uint64_t offset = m_end;
    using Kind = ChangeJournal::FrameKind;
    if (!appendFrame(ChangeJournal::markFrame(forward ? Kind::RedoBegin : Kind::UndoBegin, step.number))) {
        writeFailure();
        return Result::Failed;
    }
    m_applying = true;
    bool ok = RecordImages::apply(m_base, to);
    if (!ok) {
        // Taken back at once when the file lets us; else the next start does it.
        const bool restored = RecordImages::apply(m_base, from);
        m_applying = false;
        if (restored)
            cutAt(offset);
        else
            close();
        return Result::Failed;
    }
    m_applying = false;
    if (!appendFrame(ChangeJournal::markFrame(forward ? Kind::RedoDone : Kind::UndoDone, step.number))) {
        writeFailure();
        // The records are already moved, but the Begin has no Done. Closing leaves it pending, and
        // the next open rolls the move back.
        close();
        return Result::Failed;
    }
    step.undone = !forward;
    notifyChanged();
    return Result::Done;
}

// Steps are bound to the shared history. Construction opens a scope and destruction ends it, so
// nested UndoStep objects merge into the outermost step.
UndoStep::UndoStep(StepName name) : m_history(GetUndoHistory())
{
    m_history.beginStep(name);
}

// The argument is taken literally, because argTextId is 0.
UndoStep::UndoStep(uint32_t textId, std::string arg) : UndoStep(StepName{textId, 0, std::move(arg)}) {}

UndoStep::~UndoStep()
{
    m_history.endStep();
}

// While active, record writes are not journaled. clearAfter empties the history on destruction, as
// steps from before the pause may no longer match the records they change.
UndoPause::UndoPause(bool active, bool clearAfter) : m_active(active), m_clearAfter(clearAfter)
{
    if (m_active)
        GetUndoHistory().pause(true);
}

UndoPause::~UndoPause()
{
    if (!m_active)
        return;
    GetUndoHistory().pause(false);
    if (m_clearAfter)
        GetUndoHistory().clear();
}

UndoHistory& GetUndoHistory()
{
    // Created on first use and bound to the global book for the rest of the run.
    static UndoHistory history(GetGlobalBase());
    return history;
}

std::vector<UndoHistory::Notice> openBookHistory()
{
    std::vector<UndoHistory::Notice> notices;
    CVarBase& base = GetGlobalBase();
    UndoHistory& history = GetUndoHistory();
    history.close();
    // A read-only book gets no journal: the history stays closed and no notice is given.
    if (base.isReadOnly())
        return notices;
    history.open(folderOf(base.GetFileName()) + "/kelvor4.jnl", notices);
    return notices;
}
