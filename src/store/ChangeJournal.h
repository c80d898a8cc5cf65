#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The undo journal's file (daten/kelvor4.jnl beside the book): a 16-byte header and a
// sequence of frames, each [body length: 4][body][CRC-32 of the body: 4], little-endian.
// A body starts with its kind:
//   Begin  [step: 8][time: 8][flags: 1][name text id: 4][argument text id: 4][argument: 2 + bytes]
//   Image  [step: 8][type code: 1][id: 4][before: 1 + 4 + bytes][after: 1 + 4 + bytes]
//   Failed [step: 8]   the last image's change did not reach the book
//   Commit [step: 8]   every change of the step is in the book
//   Abort  [step: 8]   the step changed nothing and is forgotten
//   UndoBegin, UndoDone, RedoBegin, RedoDone [step: 8]
// The journal is written ahead of the book: a step's Begin and each record's image reach
// the file before the record changes, Commit after the last change. A frame cut short by
// a crash fails its length or its CRC and ends the journal there; zero bytes after the
// last frame (room made ahead for appending) end it too.
//
// Reading is for outside input: whatever the bytes, parseJournal answers what it could
// read as a consistent history and where that ends; it never throws and never reads past
// the bytes given.

// A step's name as the user sees it: a string-table text, with its one %s filled by another
// text (argTextId) or by arg, so that the name follows the language chosen later.
struct StepName
{
    uint32_t textId = 0;
    uint32_t argTextId = 0;
    std::string arg;
};

// One record's state before and after a change; a missing state is "no such record".
struct RecordImage
{
    int typeCode = 0;
    uint32_t id = 0;
    bool hasBefore = false;
    bool hasAfter = false;
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
};

struct JournalStep
{
    uint64_t number = 0;
    int64_t time = 0; // seconds since 1970, UTC
    StepName name;
    std::vector<RecordImage> images; // in the order the changes were made
    bool undone = false;
    // A step of one record change made outside any named step: the change of one record is
    // all or nothing in the store, so the book alone tells whether it happened.
    bool single = false;
    uint64_t beginOffset = 0; // where its Begin frame starts
};

enum class PendingKind
{
    None,
    Step, // a step began and was not committed
    Undo,
    Redo
};

struct JournalContents
{
    bool isJournal = false; // the header was recognised (an empty input counts as an empty journal)
    std::vector<JournalStep> steps; // committed steps in order; the undone ones are a suffix
    PendingKind pending = PendingKind::None;
    JournalStep pendingStep;      // PendingKind::Step: what it did so far
    size_t pendingTarget = 0;     // Undo/Redo: index into steps
    uint64_t pendingOffset = 0;   // where the unfinished operation's first frame starts
    uint64_t validEnd = 0;        // end of the last frame that belongs to the history
    bool trailingDamage = false;  // non-zero bytes after validEnd: a frame cut short, or damage
    uint64_t highestNumber = 0;   // the largest step number seen
};

namespace ChangeJournal {

constexpr size_t HeaderSize = 16;

enum class FrameKind : uint8_t
{
    Begin = 1,
    Image = 2,
    Failed = 3,
    Commit = 4,
    Abort = 5,
    UndoBegin = 6,
    UndoDone = 7,
    RedoBegin = 8,
    RedoDone = 9
};

// The file header.
std::vector<uint8_t> header();
JournalContents parseJournal(const uint8_t* data, size_t size);

// Frames ready to append (length, body and CRC).
std::vector<uint8_t> beginFrame(uint64_t step, int64_t time, bool single, const StepName& name);
void appendImageFrame(std::vector<uint8_t>& out, uint64_t step, int typeCode, uint32_t id, const uint8_t* before,
                      size_t beforeLength, const uint8_t* after, size_t afterLength);
std::vector<uint8_t> markFrame(FrameKind kind, uint64_t step);

// A record's bytes as the journal keeps them: trailing zero bytes dropped (a read fills
// missing bytes with zeros, so the record loads the same).
size_t trimmedLength(const uint8_t* bytes, size_t length);

uint32_t crc32(const uint8_t* data, size_t length);

} // namespace ChangeJournal
