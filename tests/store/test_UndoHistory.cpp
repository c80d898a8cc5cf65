// The history of changes: the journal's format, undo and redo record for record, the
// history across restarts, and processes killed at every write of a step and of an undo.

#include "../support/RawBook.h"
#include "base/Cp1252.h"
#include "store/ChangeJournal.h"
#include "store/UndoHistory.h"
#include "test_StoreSupport.h"
#include "test_VarBaseFixture.h"

#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using enginetest::TestRecord;
using Book = testbook::RawBook;

Book readBook(const std::string& path)
{
    return testbook::readRawBook(path);
}

// The letter is chosen by number modulo 26, so 1 and 27 both give 'b'. Because of this, runStep
// can change a record's number by 26 and still pick a different letter through number + 1.
std::string textOf(int number, size_t length)
{
    return std::string(length, char('a' + number % 26));
}

TestRecord makeRecord(int32_t number, size_t length)
{
    TestRecord t;
    t.number = number;
    t.text = textOf(number, length);
    return t;
}

// Runs body in a forked child and returns the child's pid to the parent. The child clears its
// message sink because messages recorded in its copy would never reach the parent. It leaves
// through _exit, which skips the static destructors and stdio flushing inherited from the parent.
// A body that is killed or calls _exit itself never reaches the _exit(0).
template <class F> pid_t forkChild(F body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        setMessageSink(nullptr);
        body();
        ::_exit(0);
    }
    return pid;
}

// SetUp points the engine test helpers at the global book and then opens its history. TearDown
// closes the history before BookTest closes the book, the reverse of the opening order.
class UndoTest : public BookTest
{
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        // The helpers reach the book through this pointer; TearDown resets it to null so no later
        // test uses a closed book.
        enginetest::testBase() = &GetGlobalBase();
        open();
    }
    void TearDown() override
    {
        GetUndoHistory().close();
        enginetest::testBase() = nullptr;
        BookTest::TearDown();
    }
    void open()
    {
        // Notices from opening, such as a rolled-back step or a journal set aside, are kept so a
        // test can check them right after each open().
        m_notices = openBookHistory();
        ASSERT_TRUE(GetUndoHistory().isOpen());
    }
    // The raw state of the whole book file, so == compares every record, including the unrelated
    // one.
    Book book() const { return readBook(bookPath()); }
    // The journal lies under daten in the test folder. The kill tests copy it together with the
    // book so both restart from the same state.
    std::string journalPath() const { return path("daten/kelvor4.jnl"); }

    std::vector<UndoHistory::Notice> m_notices;
};

// A: grows and moves; B: shrinks in place; C: rewritten; D: deleted; E: crosses a page
// boundary; F, G: added (G over many blocks).
struct Change
{
    // The step replaces this number with number + 26, and its text with the letter of number + 1,
    // so each changed record differs in both fields.
    int32_t number;
    size_t before; // 0: not there before the step
    size_t after;  // 0: deleted by the step
};
// Seven entries, matching the step argument "7" used in runStep. A, B, C, D and E exist
// beforehand; F and G exist only after the step.
const std::vector<Change> kChanges = {{1, 20, 700}, {2, 600, 40}, {3, 50, 60},    {4, 30, 0},
                                      {5, 4800, 4800}, {6, 0, 100}, {7, 0, 7000}};

// Builds the starting book: one unrelated booking plus every record that has a before length,
// returning their ids by number. Clearing the history last leaves the step run by the tests as the
// only step in it, which the step counts below rely on.
std::map<int32_t, uint32_t> addInitialRecords()
{
    std::map<int32_t, uint32_t> ids;
    // Something else in the book, untouched by the step.
    CBuchung other;
    other.m_note = "Miete";
    other.m_amount = 80000;
    other.Add();
    for (const Change& c : kChanges) {
        if (c.before == 0)
            continue;
        TestRecord t = makeRecord(c.number, c.before);
        EXPECT_TRUE(t.Add());
        // Ids come from the engine. The kill tests copy this map into each child, so every run
        // uses the same ids.
        ids[c.number] = t.m_id;
    }
    // The book as the tests start from it, with an empty history.
    EXPECT_TRUE(GetUndoHistory().clear());
    return ids;
}

// The step: every kind of record change, inside one named step.
void runStep(std::map<int32_t, uint32_t>& ids)
{
    // Every write until this object is destroyed at the end of the function belongs to one history
    // step; the tests expect its name to read "7 Buchungen gelöscht".
    UndoStep step(99630, "7");
    for (const Change& c : kChanges) {
        if (c.before == 0) {
            TestRecord t = makeRecord(c.number, c.after);
            // Each failing write exits with its own code, 3, 4 or 5, so a child's exit status
            // shows which kind of write failed. _exit is used because this also runs in forked
            // children.
            if (!t.Add())
                ::_exit(3);
            ids[c.number] = t.m_id;
            continue;
        }
        TestRecord t;
        if (!t.Read(ids[c.number]))
            ::_exit(4);
        if (c.after == 0) {
            // Writing the record with m_used cleared deletes it, as the "gelöscht" step in the
            // test of single changes shows.
            t.m_used = 0;
        } else {
            t.number = c.number + 26;
            t.text = textOf(c.number + 1, c.after);
        }
        if (!t.Write())
            ::_exit(5);
    }
}

} // namespace

TEST(ChangeJournalTest, ParsesWhatItWritesAndStopsAtACutOrBadFrame)
{
    const uint8_t before[] = {1, 2, 3, 0, 0};
    const uint8_t after[] = {9, 8};
    // A header followed by frames: a begin frame, two image frames and a commit for step 1, then
    // an undo-begin with no matching end, which must show up as a pending undo.
    std::vector<uint8_t> bytes = ChangeJournal::header();
    auto add = [&](const std::vector<uint8_t>& frame) { bytes.insert(bytes.end(), frame.begin(), frame.end()); };
    add(ChangeJournal::beginFrame(1, 1000, false, StepName{99630, 0, "2"}));
    ChangeJournal::appendImageFrame(bytes, 1, 16, 5, before, sizeof before, after, sizeof after);
    // A null before image of size 0 makes an image without a before part, as hasBefore shows
    // below.
    ChangeJournal::appendImageFrame(bytes, 1, 18, 6, nullptr, 0, after, sizeof after);
    add(ChangeJournal::markFrame(ChangeJournal::FrameKind::Commit, 1));
    // The offset just past the commit, which is where the valid data ends once anything after it
    // is damaged.
    const size_t committed = bytes.size();
    add(ChangeJournal::markFrame(ChangeJournal::FrameKind::UndoBegin, 1));
    // The undo-begin frame starts exactly where the committed part ends.
    const size_t undoStart = committed;

    const JournalContents c = ChangeJournal::parseJournal(bytes.data(), bytes.size());
    ASSERT_TRUE(c.isJournal);
    ASSERT_EQ(c.steps.size(), 1u);
    const JournalStep& s = c.steps[0];
    EXPECT_EQ(s.number, 1u);
    EXPECT_EQ(s.time, 1000);
    EXPECT_EQ(s.name.arg, "2");
    ASSERT_EQ(s.images.size(), 2u);
    EXPECT_EQ(s.images[0].before, (std::vector<uint8_t>{1, 2, 3})); // trailing zeros dropped
    EXPECT_EQ(s.images[0].after, (std::vector<uint8_t>{9, 8}));
    EXPECT_FALSE(s.images[1].hasBefore);
    EXPECT_EQ(c.pending, PendingKind::Undo);
    EXPECT_EQ(c.pendingOffset, undoStart);

    // Each case damages a copy of the good journal. It states how many complete steps must survive
    // and which operation stays pending; validEnd is checked only when it is nonzero.
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        size_t steps;
        PendingKind pending;
        uint64_t validEnd;
    };
    // Zeros after the frames do not move the valid end. A cut inside the commit loses the step but
    // leaves it pending. An UndoDone for step 7 does not close the pending undo of step 1.
    const std::vector<Case> cases = {
        {"cut in the last frame", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }, 1, PendingKind::None,
         committed},
        {"bit flipped in the last frame", [](std::vector<uint8_t>& b) { b[b.size() - 6] ^= 0x40; }, 1,
         PendingKind::None, committed},
        {"zeros after the frames", [](std::vector<uint8_t>& b) { b.resize(b.size() + 4096, 0); }, 1,
         PendingKind::Undo, bytes.size()},
        {"cut in the commit", [&](std::vector<uint8_t>& b) { b.resize(committed - 2); }, 0, PendingKind::Step, 0},
        {"an undo of a step that is not the newest",
         [](std::vector<uint8_t>& b) {
             const auto f = ChangeJournal::markFrame(ChangeJournal::FrameKind::UndoDone, 7);
             b.insert(b.end(), f.begin(), f.end());
         },
         1, PendingKind::Undo, bytes.size()},
        {"another product's file", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, 0, PendingKind::None, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<uint8_t> damaged = bytes;
        k.damage(damaged);
        const JournalContents d = ChangeJournal::parseJournal(damaged.data(), damaged.size());
        EXPECT_EQ(d.steps.size(), k.steps);
        EXPECT_EQ(d.pending, k.pending);
        if (k.validEnd) {
            EXPECT_EQ(d.validEnd, k.validEnd);
        }
    }
}

TEST_F(UndoTest, UndoAndRedoBringBackTheBookRecordForRecord)
{
    std::map<int32_t, uint32_t> ids = addInitialRecords();
    const Book before = book();
    runStep(ids);
    const Book after = book();
    ASSERT_NE(before, after);
    UndoHistory& history = GetUndoHistory();
    // Names are kept in Windows-1252 and converted here so they can be compared with UTF-8
    // literals.
    EXPECT_EQ(cp1252ToUtf8(history.undoName()), "7 Buchungen gelöscht");

    std::string name;
    ASSERT_EQ(history.undo(&name), UndoHistory::Result::Done);
    EXPECT_EQ(cp1252ToUtf8(name), "7 Buchungen gelöscht");
    // Undo restores the exact book file state from before the step, and not only the records the
    // step touched.
    EXPECT_EQ(book(), before);
    // The records are back under their ids and read as any record does.
    TestRecord a;
    ASSERT_TRUE(a.Read(ids[1]));
    EXPECT_EQ(a.text, textOf(1, 20));
    // Record 6 was added by the step, so after the undo its id reads nothing.
    EXPECT_FALSE(a.Read(ids[6]));

    // Redo gives exactly the after state, and undoing again leaves the step undone for the restart
    // below.
    ASSERT_EQ(history.redo(&name), UndoHistory::Result::Done);
    EXPECT_EQ(book(), after);
    EXPECT_EQ(history.undo(), UndoHistory::Result::Done);

    // Kept across a restart, with the undone state.
    history.close();
    open();
    EXPECT_TRUE(m_notices.empty());
    // After the restart, the undone step is not the one offered for undo, but it can still be
    // redone.
    EXPECT_FALSE(history.canUndo() && cp1252ToUtf8(history.undoName()) == "7 Buchungen gelöscht");
    ASSERT_TRUE(history.canRedo());
    ASSERT_EQ(history.redo(), UndoHistory::Result::Done);
    EXPECT_EQ(book(), after);
    history.close();
    open();
    // A second restart with the step redone must still allow its undo.
    ASSERT_EQ(history.undo(), UndoHistory::Result::Done);
    EXPECT_EQ(book(), before);
}

TEST_F(UndoTest, ChangesOutsideAStepAreStepsOfTheirOwnAndANewStepEndsTheRedo)
{
    CBuchung b;
    b.m_note = "Einkauf";
    ASSERT_TRUE(b.Add());
    // Written again as it was, alone and inside a step: no step.
    ASSERT_TRUE(b.Write());
    {
        UndoStep same(99669);
        ASSERT_TRUE(b.Write());
    }
    // Changing the amount and then clearing m_used each make a step of their own, named for the
    // kind of change.
    b.m_amount = 1250;
    ASSERT_TRUE(b.Write());
    b.m_used = 0;
    ASSERT_TRUE(b.Write());
    // Three steps: the add, the change and the delete. The two writes that change nothing add
    // none.
    const auto steps = GetUndoHistory().steps();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(cp1252ToUtf8(steps[0].name), "Buchung hinzugefügt");
    EXPECT_EQ(cp1252ToUtf8(steps[1].name), "Buchung geändert");
    EXPECT_EQ(cp1252ToUtf8(steps[2].name), "Buchung gelöscht");

    UndoHistory& history = GetUndoHistory();
    // Undoing the newest step, the delete, brings the booking back with its amount of 1250.
    ASSERT_EQ(history.undo(), UndoHistory::Result::Done);
    CBuchung back;
    ASSERT_TRUE(back.Read(b.m_id));
    EXPECT_EQ(back.m_amount, 1250);
    // A new change after an undo: the undone step can no longer be redone.
    CKonto k;
    // Adding k makes a step of its own and drops the undone delete, so there are still three
    // steps: the add, the change and k's add.
    ASSERT_TRUE(k.Add());
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.steps().size(), 3u);
    // Several steps back at once.
    ASSERT_EQ(history.undoThrough(history.steps()[1].number), UndoHistory::Result::Done);
    ASSERT_TRUE(back.Read(b.m_id));
    EXPECT_EQ(back.m_amount, 0);
    EXPECT_FALSE(k.Read(k.m_id));
}

TEST_F(UndoTest, ARecordChangedOutsideTheHistoryRefusesTheUndo)
{
    CBuchung b;
    b.m_note = "Strom";
    ASSERT_TRUE(b.Add());
    {
        UndoStep step(99644);
        b.m_amount = 100;
        ASSERT_TRUE(b.Write());
    }
    // Another process (here: the store without the history) changes it again.
    GetUndoHistory().close();
    // This write happens while the history is closed, so it is not journaled and the book no
    // longer matches what the step left.
    b.m_amount = 999;
    ASSERT_TRUE(b.Write());
    open();
    const Book now = book();
    // The undo reports Changed and leaves the book exactly as it found it.
    EXPECT_EQ(GetUndoHistory().undo(), UndoHistory::Result::Changed);
    EXPECT_EQ(book(), now);
}

TEST_F(UndoTest, KeepsTheLastHundredStepsAndThirtyDays)
{
    // Times are seconds since the epoch. Starting 40 days before now puts the first 20 steps past
    // the 30-day limit.
    const int64_t now = 2000000000;
    int64_t clock = now - 40 * 24 * 3600;
    // The history takes its time from this callback, so assigning clock moves its notion of now.
    GetUndoHistory().setClock([&] { return clock; });
    for (int i = 0; i < 120; ++i) {
        if (i == 20)
            clock = now - 10 * 24 * 3600; // the first 20 are older than 30 days
        CPerson p;
        ASSERT_TRUE(p.Add());
    }
    GetUndoHistory().close();
    clock = now;
    // Reopening at now with 120 steps: the hundred limit and the 30-day limit both drop the same
    // first 20, so the numbering starts at 21.
    open();
    auto steps = GetUndoHistory().steps();
    ASSERT_EQ(steps.size(), 100u);
    EXPECT_EQ(steps.front().number, 21u);
    // Old steps within the last hundred stay.
    for (int i = 0; i < 10; ++i) {
        CPerson p;
        ASSERT_TRUE(p.Add());
    }
    GetUndoHistory().close();
    // Sixty days later all 110 steps are older than 30 days, yet the reopen still keeps the newest
    // hundred.
    clock = now + 60 * 24 * 3600;
    open();
    EXPECT_EQ(GetUndoHistory().steps().size(), 100u);
    // The callback captures the local clock by reference, so system time is restored before that
    // variable goes out of scope.
    GetUndoHistory().setClock([] { return int64_t(::time(nullptr)); });
}

// A kill at each write of the book during a step: afterwards the book is as before the
// step (it was rolled back, which the next start says) or as after it (the step is in the
// history), and the history agrees.
TEST_F(UndoTest, KillAtEveryWriteOfAStepLeavesBookAndHistoryAgreeing)
{
    std::map<int32_t, uint32_t> ids = addInitialRecords();
    const Book before = book();
    // Closing the history puts the journal on disk in full before the book and the journal are
    // copied as the starting state.
    GetUndoHistory().close();
    std::ifstream vdt(bookPath(), std::ios::binary);
    const std::string initialBook((std::istreambuf_iterator<char>(vdt)), std::istreambuf_iterator<char>());
    std::ifstream jnl(journalPath(), std::ios::binary);
    const std::string initialJournal((std::istreambuf_iterator<char>(jnl)), std::istreambuf_iterator<char>());
    // Each run restores the book and the journal from the copies, resets the base's file name, and
    // runs the step in a child killed after the given number of written pieces; -1 runs the step
    // without a kill.
    auto runChild = [&](long pieces) {
        std::ofstream(bookPath(), std::ios::binary | std::ios::trunc) << initialBook;
        std::ofstream(journalPath(), std::ios::binary | std::ios::trunc) << initialJournal;
        GetGlobalBase().SetFileName(bookPath());
        const pid_t pid = forkChild([&] {
            openBookHistory();
            CVarBase::setCrashAfterWritePieces(pieces);
            std::map<int32_t, uint32_t> mine = ids;
            runStep(mine);
            CVarBase::setCrashAfterWritePieces(-1);
        });
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        GetGlobalBase().SetFileName(bookPath());
        return status;
    };
    // The book the whole step gives (ids are handed out alike in every run).
    ASSERT_TRUE(WIFEXITED(runChild(-1)));
    const Book after = book();
    ASSERT_NE(after, before);

    bool completed = false;
    int rolledBack = 0;
    // The kill point moves up one piece at a time until a run finishes, with at most 400 tries.
    for (long pieces = 0; pieces < 400 && !completed; ++pieces) {
        SCOPED_TRACE("crash after " + std::to_string(pieces) + " pieces");
        const int status = runChild(pieces);
        completed = WIFEXITED(status);
        if (completed) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
        } else {
            // A run that did not finish must have been ended by the kill itself, not by a failed
            // write's exit code.
            ASSERT_EQ(WTERMSIG(status), SIGKILL);
        }
        // The book is read only after open(), since the next start is what reports a rolled-back
        // step.
        open();
        const Book now = book();
        const auto steps = GetUndoHistory().steps();
        if (now == after) {
            ASSERT_EQ(steps.size(), 1u);
            EXPECT_EQ(cp1252ToUtf8(steps.back().name), "7 Buchungen gelöscht");
            EXPECT_TRUE(m_notices.empty());
            ASSERT_EQ(GetUndoHistory().undo(), UndoHistory::Result::Done);
            EXPECT_EQ(book(), before);
        } else {
            ASSERT_EQ(now, before);
            ++rolledBack;
            EXPECT_TRUE(steps.empty());
            ASSERT_EQ(m_notices.size(), 1u);
            // A rollback is reported as information, not as a warning, and the notice names the
            // step.
            EXPECT_FALSE(m_notices[0].warning);
            EXPECT_NE(cp1252ToUtf8(m_notices[0].text).find("7 Buchungen gelöscht"), std::string::npos);
        }
        GetUndoHistory().close();
    }
    EXPECT_TRUE(completed);
    // More than five runs must have been killed early enough to roll back, so the rollback path is
    // really exercised.
    EXPECT_GT(rolledBack, 5);
}

// A kill at each write of an undo (and of its redo): the book is as the step left it with
// the step done, or as before it with the step undone.
TEST_F(UndoTest, KillAtEveryWriteOfAnUndoOrRedoLeavesBookAndHistoryAgreeing)
{
    std::map<int32_t, uint32_t> ids = addInitialRecords();
    const Book before = book();
    runStep(ids);
    const Book after = book();
    GetUndoHistory().close();
    std::ifstream vdt(bookPath(), std::ios::binary);
    const std::string initialBook((std::istreambuf_iterator<char>(vdt)), std::istreambuf_iterator<char>());
    std::ifstream jnl(journalPath(), std::ios::binary);
    const std::string initialJournal((std::istreambuf_iterator<char>(jnl)), std::istreambuf_iterator<char>());

    // For redo, the parent first undoes the step and closes the history, so the child's redo
    // starts from the undone state.
    for (bool redo : {false, true}) {
        bool completed = false;
        for (long pieces = 0; pieces < 400 && !completed; ++pieces) {
            SCOPED_TRACE(std::string(redo ? "redo" : "undo") + ", crash after " + std::to_string(pieces) + " pieces");
            std::ofstream(bookPath(), std::ios::binary | std::ios::trunc) << initialBook;
            std::ofstream(journalPath(), std::ios::binary | std::ios::trunc) << initialJournal;
            GetGlobalBase().SetFileName(bookPath());
            if (redo) {
                open();
                ASSERT_EQ(GetUndoHistory().undo(), UndoHistory::Result::Done);
                GetUndoHistory().close();
            }
            const pid_t pid = forkChild([&] {
                openBookHistory();
                CVarBase::setCrashAfterWritePieces(pieces);
                // The child exits 7 unless the operation reports Done, so only a clean success
                // counts as completed.
                const auto result = redo ? GetUndoHistory().redo() : GetUndoHistory().undo();
                CVarBase::setCrashAfterWritePieces(-1);
                ::_exit(result == UndoHistory::Result::Done ? 0 : 7);
            });
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            completed = WIFEXITED(status);
            if (completed) {
                ASSERT_EQ(WEXITSTATUS(status), 0);
            }
            GetGlobalBase().SetFileName(bookPath());
            open();
            const Book now = book();
            const auto steps = GetUndoHistory().steps();
            // The step survives every kill; only its undone flag has to agree with the book.
            ASSERT_EQ(steps.size(), 1u);
            if (now == after) {
                EXPECT_FALSE(steps[0].undone);
            } else {
                ASSERT_EQ(now, before);
                EXPECT_TRUE(steps[0].undone);
            }
            // Whatever the kill left, the history goes on from there.
            const auto again = steps[0].undone ? GetUndoHistory().redo() : GetUndoHistory().undo();
            EXPECT_EQ(again, UndoHistory::Result::Done);
            EXPECT_EQ(book(), steps[0].undone ? after : before);
            GetUndoHistory().close();
        }
        EXPECT_TRUE(completed);
    }
}

// A kill while the journal itself is written (also in the middle of a frame): the step
// is rolled back or complete, never half.
TEST_F(UndoTest, KillWhileWritingTheJournalLeavesBookAndHistoryAgreeing)
{
    std::map<int32_t, uint32_t> ids = addInitialRecords();
    const Book before = book();
    GetUndoHistory().close();
    std::ifstream vdt(bookPath(), std::ios::binary);
    const std::string initialBook((std::istreambuf_iterator<char>(vdt)), std::istreambuf_iterator<char>());
    std::ifstream jnl(journalPath(), std::ios::binary);
    const std::string initialJournal((std::istreambuf_iterator<char>(jnl)), std::istreambuf_iterator<char>());
    Book after;
    // half moves the kill into the middle of a frame instead of right after whole frames.
    for (bool half : {false, true}) {
        bool completed = false;
        for (long frames = 0; frames < 40 && !completed; ++frames) {
            SCOPED_TRACE(std::to_string(frames) + " frames, half " + std::to_string(half));
            std::ofstream(bookPath(), std::ios::binary | std::ios::trunc) << initialBook;
            std::ofstream(journalPath(), std::ios::binary | std::ios::trunc) << initialJournal;
            GetGlobalBase().SetFileName(bookPath());
            const pid_t pid = forkChild([&] {
                openBookHistory();
                UndoHistory::setCrashAfterFrames(frames, half);
                std::map<int32_t, uint32_t> mine = ids;
                runStep(mine);
                UndoHistory::setCrashAfterFrames(-1);
            });
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            completed = WIFEXITED(status);
            GetGlobalBase().SetFileName(bookPath());
            open();
            const Book now = book();
            const auto steps = GetUndoHistory().steps();
            // after is taken only from a run that finished; a killed run may also have left the
            // step complete.
            if (completed)
                after = now;
            // Any surviving step is undone, so every run must end with the before state. This
            // checks both that a kept step can be undone and that a dropped step left no trace.
            if (!steps.empty()) {
                ASSERT_EQ(steps.size(), 1u);
                ASSERT_EQ(GetUndoHistory().undo(), UndoHistory::Result::Done);
            }
            EXPECT_EQ(book(), before);
            GetUndoHistory().close();
        }
        EXPECT_TRUE(completed);
        // A finished run must have changed the book, or the before comparisons would prove
        // nothing.
        EXPECT_NE(after, before);
    }
}

TEST_F(UndoTest, ADamagedJournalIsSetAsideAndTheHistoryStartsAnew)
{
    CBuchung b;
    ASSERT_TRUE(b.Add());
    GetUndoHistory().close();
    // Text with no journal header replaces the journal file.
    std::ofstream(journalPath(), std::ios::binary | std::ios::trunc) << "not a journal at all";
    open();
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_TRUE(m_notices[0].warning);
    EXPECT_TRUE(GetUndoHistory().steps().empty());
    // The bad file is renamed with a .damaged suffix instead of being deleted, and a warning
    // notice is given.
    EXPECT_TRUE(std::ifstream(journalPath() + ".damaged").good());
    b.m_amount = 5;
    ASSERT_TRUE(b.Write());
    // The new, empty history records changes again at once.
    EXPECT_EQ(GetUndoHistory().steps().size(), 1u);
}

TEST_F(UndoTest, ASecondProcessWorksWithoutTheHistory)
{
    const std::string journal = journalPath();
    const pid_t pid = forkChild([&] {
        // The parent holds the history: the child is told and keeps none. (Its own object:
        // closing the inherited one would cut the parent's file.)
        UndoHistory other(GetGlobalBase());
        std::vector<UndoHistory::Notice> notices;
        // The parent holds the history, so this open fails with one informational notice, and the
        // child works without a history.
        const bool opened = other.open(journal, notices);
        ::_exit(!opened && notices.size() == 1 && !notices[0].warning ? 0 : 9);
    });
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
