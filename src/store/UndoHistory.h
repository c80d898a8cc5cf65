#pragma once

#include "store/ChangeJournal.h"
#include "store/RecordImages.h"
#include "store/VarBase.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// The book's history of changes, for undo and redo across restarts. It watches every
// record change of its store (RecordChangeObserver) and writes the record's state before
// and after into the journal file beside the book before the change reaches the book.
// Changes made while a named step is open (UndoStep) form that one step; a change made
// outside any step is a step of its own, named after the record and what happened to it.
//
// Undo brings every record of the newest done step back to its state before the step
// (with its id, so references hold), redo to its state after. Both first check that the
// records are still as the step left them; a record changed in another way since (by
// another program on the same book, or while the history was not kept) refuses the undo
// rather than overwrite that change.
//
// Crash safety: the journal is written ahead of the book (see ChangeJournal.h). Opening the
// history settles an operation that a crash cut short: an unfinished step, undo or redo is
// taken back, so that the book and its history agree again, and open() says so.
//
// One process keeps a book's history at a time (it holds a lock on the journal); another
// process on the same book works without one, and its changes cannot be undone.
// At least the last 100 steps and every step of the last 30 days are kept.
class UndoHistory : public RecordChangeObserver
{
public:
    static constexpr size_t KeepSteps = 100;
    static constexpr int64_t KeepSeconds = 30 * 24 * 3600;

    struct Notice
    {
        std::string text; // translated markup text (Windows-1252)
        bool warning = false;
    };
    struct StepInfo
    {
        uint64_t number = 0;
        int64_t time = 0;
        std::string name;
        bool undone = false;
        size_t records = 0;
    };
    enum class Result
    {
        Done,
        Nothing,  // no step to undo or redo
        Changed,  // records changed since: refused, nothing done
        Failed,   // a file error: the book is as before the undo or redo
        Closed    // no history is kept
    };

    explicit UndoHistory(CVarBase& base);
    ~UndoHistory() override;
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // Opens the journal at path (created when missing) and starts watching the store.
    // Settles what a crash cut short and adds the notices for the user. False when the
    // history cannot be kept (another process holds it, the file cannot be written, or a
    // cut-short step could not be taken back); the store is then not watched.
    bool open(const std::string& path, std::vector<Notice>& notices);
    // Stops watching and closes the journal (the steps stay in it for the next start).
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }

    // Empties the history: for a book replaced as a whole (restore, reset, transfer). The
    // journal file at the path is replaced by an empty one whatever it holds.
    bool clear();

    // What a question before a change that replaces the book (a restore, a reset, a
    // transfer) adds: that it cannot be undone and the history goes. Empty when no history
    // is kept.
    std::string irreversibleNote() const;

    std::vector<StepInfo> steps() const;
    bool canUndo() const;
    bool canRedo() const;
    // The names of the step an undo or a redo would take; "" when there is none.
    std::string undoName() const;
    std::string redoName() const;
    Result undo(std::string* name = nullptr);
    Result redo(std::string* name = nullptr);
    // Undoes steps, newest first, until the step with this number is undone too.
    Result undoThrough(uint64_t number, std::string* lastName = nullptr);

    // Stops and resumes watching the store (UndoPause).
    void pause(bool paused) { m_paused += paused ? 1 : -1; }

    // Called whenever the steps change (a step done, undone, redone, the history cleared),
    // so that a menu can follow; it must not change the book.
    void setStepsChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }

    // Named steps (UndoStep does this).
    void beginStep(const StepName& name);
    void endStep();

    // The clock, for tests.
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }

    static std::string displayName(const StepName& name);

    // RecordChangeObserver
    bool beforeRecordChange(int typeCode, uint32_t id, const uint8_t* before, size_t beforeLength,
                            const uint8_t* after, size_t afterLength) override;
    void recordChangeDone(bool reached) override;

    // Test seam: the process kills itself (SIGKILL) after writing this many more journal
    // frames; with half set, in the middle of the last one. Negative switches it off.
    static void setCrashAfterFrames(long frames, bool half = false);

private:
    void notifyChanged()
    {
        if (m_changed)
            m_changed();
    }
    bool appendBytes(const uint8_t* bytes, size_t length);
    bool appendFrame(const std::vector<uint8_t>& frame) { return appendBytes(frame.data(), frame.size()); }
    // Forgets the journal's bytes from offset on (they are zeroed, as if never written).
    void cutAt(uint64_t offset);
    bool writeBegin(bool single);
    bool writeFailure();
    // The state each record of a step had before it (forward = false) or after it.
    static RecordImages::States statesOf(const JournalStep& step, bool after);
    Result move(bool forward, std::string* name);
    bool openFile(const std::string& path, std::vector<Notice>& notices);
    bool recover(JournalContents& contents, std::vector<Notice>& notices);
    bool rewrite(const std::vector<JournalStep>& steps);
    void closeFile(bool keepLength);

    CVarBase& m_base;
    std::string m_path;
    int m_fd = -1;
    uint8_t* m_map = nullptr;
    size_t m_mapSize = 0;
    uint64_t m_end = 0;

    std::vector<JournalStep> m_steps; // the undone ones are a suffix
    uint64_t m_nextNumber = 1;

    int m_depth = 0;
    StepName m_scopeName;
    int64_t m_scopeTime = 0;
    bool m_stepOpen = false; // its Begin frame is written
    bool m_single = false;
    bool m_applying = false;
    int m_paused = 0;
    bool m_failureShown = false;
    JournalStep m_current;
    std::vector<uint8_t> m_frame; // reused for image frames

    std::function<void()> m_changed;
    std::function<int64_t()> m_clock;
};

// Everything its lifetime covers is one step of the book's history, named as given.
// Steps nest: an inner one joins the outer step.
class UndoStep
{
public:
    explicit UndoStep(StepName name);
    explicit UndoStep(uint32_t textId, std::string arg = {});
    ~UndoStep();
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

private:
    UndoHistory& m_history;
};

// While it lives, the global store's changes are no steps of its history; when it ends the
// history is emptied (for a book replaced as a whole: a reset, a transfer). Pauses nest.
class UndoPause
{
public:
    // clearAfter false keeps the history as it is when the pause ends.
    explicit UndoPause(bool active = true, bool clearAfter = true);
    ~UndoPause();
    UndoPause(const UndoPause&) = delete;
    UndoPause& operator=(const UndoPause&) = delete;

private:
    bool m_active;
    bool m_clearAfter;
};

// The history of the book in the global store.
UndoHistory& GetUndoHistory();

// Opens the history of the global store's book (kelvor4.jnl beside kelvor4.vdt), settling
// what a crash cut short, unless the book is read-only. Called once by the program's start
// and by every zaldero-cli run before the book is used; answers what to tell the user.
std::vector<UndoHistory::Notice> openBookHistory();
