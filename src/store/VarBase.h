#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CVarData;

// Sees every change of a store's records just before it reaches the file, so that a
// history can keep what each record was (the undo journal). Called with the store's
// header lock held, which keeps other processes' changes out meanwhile.
class RecordChangeObserver
{
public:
    virtual ~RecordChangeObserver() = default;
    // before / after: the record's serialized bytes before and after the change; null when
    // the record does not exist then (an add has no before, a delete no after). Answering
    // false refuses the change: the file stays as it is and the operation fails.
    virtual bool beforeRecordChange(int typeCode, uint32_t id, const uint8_t* before, size_t beforeLength,
                                    const uint8_t* after, size_t afterLength) = 0;
    // The change announced last is over: reached tells whether it is in the file (false
    // after a write error, the record then being as it was).
    virtual void recordChangeDone(bool reached) = 0;
};

// One record file: 256-byte blocks, block 0 the header with the next id, every other
// block free or part of a record (see the engine's implementation notes in VarBase.cpp).
// The file is opened on demand and closed when the last pending operation ends; every
// block transfer holds a byte-range lock on exactly its blocks, so several processes
// can share the file. Failures show string 29022 through the message sink and answer
// false; nothing throws.
class CVarBase
{
public:
    static constexpr uint32_t BlockSize = 256;
    static constexpr uint32_t PayloadSize = 248;
    static constexpr uint32_t WindowBlocks = 1024;

    explicit CVarBase(std::string fileName = "daten.vdt");
    virtual ~CVarBase();
    CVarBase(const CVarBase&) = delete;
    CVarBase& operator=(const CVarBase&) = delete;

    virtual bool Open();
    virtual bool IsOpen() const;
    virtual void Close();
    virtual std::string GetFileName() const;
    virtual uint32_t GetBlockCount();

    void SetFileName(const std::string& fileName);
    bool DeleteFile();

    // The id the next added record receives (reads the header; 0 when it can't).
    uint32_t PeekNextId();

    // Read-only mode, for a book that cannot or must not be written (no permission, a
    // read-only medium, damage the user chose not to repair). The file is opened for
    // reading only and never created; every operation that would write fails, and the
    // first such refusal in a run says why (string 91055). Opening a file that is not
    // there or not readable fails without a message: the program told the user at start.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // The longest serialized form a record may have: what a read gives back whole.
    static constexpr uint32_t MaxRecordLength = 241 * PayloadSize;

    // Whether a batch (StoreBatch) holds the file open and its header lock.
    bool inBatch() const;

    // The observer told of every record change (none by default); not owned.
    void setChangeObserver(RecordChangeObserver* observer);
    RecordChangeObserver* changeObserver() const;

    // Test seam: after this many more page-sized pieces of block writes, the process
    // kills itself (SIGKILL), leaving the file as a crash at that moment would. The
    // kernel writes a regular file page by page and a fatal signal can only stop a
    // write between pages, so the seam cuts writes at 4096-byte file offsets. A
    // negative value switches it off.
    static void setCrashAfterWritePieces(long pieces);

private:
    friend class CVarData;
    friend class StoreBatch;
    friend class RecordImages;
    struct Impl;
    Impl* m_impl;

    enum class LockResult
    {
        Ok,
        Timeout,
        Error
    };
    LockResult lockRange(uint64_t offset, uint64_t length, bool exclusive);
    void unlockRange(uint64_t offset, uint64_t length);
    bool readAt(uint64_t offset, uint8_t* buffer, size_t length, size_t& got);
    bool writeAt(uint64_t offset, const uint8_t* buffer, size_t length);
    // Shows the file error message unless the same cause was shown last and no transfer
    // has succeeded since: one cause, one message.
    void showFileError(int error);
    // Refuses a write in read-only mode (false), with its one message.
    bool refuseWrite();

    // The header lock stays held from ReadHeader to WriteHeader. Inside a batch both work
    // on the batch's copy of the header and leave the lock alone.
    bool ReadHeader(uint8_t header[256]);
    bool WriteHeader(const uint8_t header[256], bool write);
    // Puts a new next id into the header; the caller holds the header lock. Outside a
    // batch it is written at once; inside one, ids are reserved on disk ahead in steps, so
    // that the file never holds a record whose id the header has not handed out.
    bool commitNextId(uint8_t header[256], uint32_t next);
    bool beginBatch();
    void endBatch();
    // Forgets a batch whose file was closed under it (the lock went with the handle).
    void dropBatch();
    // How much of a range, from its start, still needs a lock call: inside a batch the
    // batch's own lock covers the end of the file, and a lock call of ours over part of it
    // would replace that lock there (locks of one open file merge).
    uint64_t lockableLength(uint64_t offset, uint64_t length) const;
    bool ReadBlocks(uint32_t count, uint32_t first, uint8_t* buffer);
    bool WriteBlocks(uint32_t count, uint32_t first, const uint8_t* buffer);
    // Writes bytes inside one block range (locked as whole blocks).
    bool WriteBytesInBlocks(uint32_t first, uint32_t count, uint32_t offsetInRange, const uint8_t* bytes,
                            size_t length);
    bool LoadIndex();
    uint32_t FindFreeRun(uint32_t n);
    void SetIndex(uint32_t first, uint32_t count, uint32_t id);
    bool indexLoaded() const;
    void markIndexStale();
    // The index itself: entry i is the id owning block i, 0 for a free block.
    const std::vector<uint32_t>& indexEntries() const;
    // Blocks whose index entry is this id, in block order (empty when the index isn't loaded).
    std::vector<uint32_t> blocksOfId(uint32_t id) const;
    bool& typeMismatch();
    // Records carry ids below the header's next id: an intact header's next id, or
    // UINT32_MAX when the header is damaged or cannot be read (then any id goes).
    uint32_t idCeiling();
    uint32_t maxIdSeen() const;
    // The first id from start on that no block of the index carries (0 when none is left).
    uint32_t unusedIdFrom(uint32_t start) const;
    // Blocks that lie wholly in the file. The engine only writes whole blocks, so a
    // shorter last block means the file was cut, and a record reaching into it is not
    // complete.
    uint32_t wholeBlockCount();
};

// Keeps one store's file open and its header lock held over a run of record operations
// (an import, a recognition pass), so that each Add and Write no longer opens the file,
// takes the lock and reads and writes the header of its own. Other processes wait for
// the end of the batch before they change the file. When no other process was reading
// as it began, the batch locks all records, and other processes wait to read too (as
// long as the engine waits for a lock; a batch is meant for seconds, not minutes).
//
// What a crash in the middle of a batch leaves: every record whose Add or Write returned
// before the crash, exactly as if there had been no batch. Ids are reserved in the header
// ahead of the records that use them, and every record is written to the file when it is
// added, so the file never holds a record the header has not handed out; a crash only
// leaves ids unused, which are never handed out again. A batch is no transaction: whoever
// needs all or nothing (the QIF import) still undoes what it added.
//
// Batches nest (the inner one does nothing). When the batch cannot begin (the file can't
// be opened or the lock not taken within its time), active() is false and the operations
// inside work one by one as usual.
class StoreBatch
{
public:
    explicit StoreBatch(CVarBase& base);
    StoreBatch();
    ~StoreBatch();
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;
    bool active() const { return m_active; }

private:
    CVarBase& m_base;
    bool m_active;
};

// The book's shared store; its file name is set at start-up to daten/kelvor4.vdt below
// the base folder.
CVarBase& GetGlobalBase();
