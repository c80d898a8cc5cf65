#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The one check of a record file, run by the program and by zaldero-cli before they use a
// book: whether the file can be read and written, its length, its header and the header of
// every block. It only reads (under a shared lock on the header, so no other process is in
// the middle of a change), and answers what is wrong and how much of the book is intact:
// the complete records of each class. It also plans what a repair would change, so the
// repair (RecordFileRepair.h) and the check never disagree about what is damage.
//
// What counts as damage: a length that is not a whole number of 256-byte blocks (the end
// is missing); a header that is not a header (byte 0 not 1, bytes 1-3 or 8-255 not zero,
// next id 0); a block that is neither free (256 zero bytes) nor part of a complete record
// (every block of the run carries the same used byte, count, type and id and its own
// sequence number); a record whose id the header has not handed out yet; two records with
// one id. A run whose first block carries the moving mark of an interrupted move is no
// damage: the engine settles it.
class RecordFileCheck
{
public:
    enum class State
    {
        Missing,    // no file
        Empty,      // a file of 0 bytes
        Valid,      // nothing wrong
        Damaged,    // see the findings
        Unreadable, // the file cannot be opened for reading: readError()
    };

    // The record classes the book knows; complete runs of other codes are kept and counted
    // as other records.
    static bool isKnownType(int typeCode);

    explicit RecordFileCheck(const std::string& path);
    // Scans a file the caller holds open (and locked) for reading; access is not probed.
    RecordFileCheck(const std::string& path, int openFd);

    const std::string& path() const { return m_path; }
    State state() const { return m_state; }
    bool isDamaged() const { return m_state == State::Damaged; }

    // errno of the failed open for reading (Unreadable), 0 otherwise.
    int readError() const { return m_readError; }
    // Whether the program may write the book: the file opens for writing, or, when it is
    // missing, its folder takes a new file. writeError() is the errno why not.
    bool writable() const { return m_writeError == 0; }
    int writeError() const { return m_writeError; }

    // ---- Findings ----
    uint64_t fileLength() const { return m_length; }
    // Bytes after the last whole block (the file was cut inside a block).
    uint32_t trailingBytes() const { return uint32_t(m_length % 256); }
    bool headerDamaged() const { return m_headerDamaged; }
    // The next id the header holds (meaningless when it is damaged).
    uint32_t headerNextId() const { return m_headerNextId; }
    // Blocks that belong to no complete record, and the first of them.
    uint32_t damagedBlocks() const { return m_damagedBlocks; }
    uint32_t firstDamagedBlock() const { return m_firstDamagedBlock; }
    // Complete records dropped because their id was never handed out or is taken twice.
    uint32_t badIdRecords() const { return m_badIdRecords; }
    // Complete records kept, by type code.
    const std::map<int, uint32_t>& recordsPerClass() const { return m_perClass; }
    uint32_t recordCount() const;
    // The highest id of a record kept (0 for none).
    uint32_t highestId() const { return m_highestId; }
    // The next id a repaired file gets: one above the highest id found, and never below an
    // intact header's next id (ids of deleted records are not handed out again).
    uint32_t nextIdAfterRepair() const;

    // A short English line for logs and tests ("its header is damaged; 12 blocks ...").
    std::string problem() const;

    // ---- The repair plan ----
    // Runs of blocks a repair sets to zero, in block order.
    const std::vector<std::pair<uint32_t, uint32_t>>& blocksToClear() const { return m_clear; }
    // First blocks of runs whose moving mark a repair takes back (the only copy of a record).
    const std::vector<uint32_t>& marksToTakeBack() const { return m_unmark; }

private:
    void scan(int fd);

    std::string m_path;
    State m_state = State::Missing;
    int m_readError = 0;
    int m_writeError = 0;
    uint64_t m_length = 0;
    bool m_headerDamaged = false;
    uint32_t m_headerNextId = 0;
    uint32_t m_damagedBlocks = 0;
    uint32_t m_firstDamagedBlock = 0;
    uint32_t m_badIdRecords = 0;
    uint32_t m_highestId = 0;
    std::map<int, uint32_t> m_perClass;
    std::vector<std::pair<uint32_t, uint32_t>> m_clear;
    std::vector<uint32_t> m_unmark;
};
