#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CVarData;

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

    // Test seam: after this many more page-sized pieces of block writes, the process
    // kills itself (SIGKILL), leaving the file as a crash at that moment would. The
    // kernel writes a regular file page by page and a fatal signal can only stop a
    // write between pages, so the seam cuts writes at 4096-byte file offsets. A
    // negative value switches it off.
    static void setCrashAfterWritePieces(long pieces);

private:
    friend class CVarData;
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

    // The header lock stays held from ReadHeader to WriteHeader.
    bool ReadHeader(uint8_t header[256]);
    bool WriteHeader(const uint8_t header[256], bool write);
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

// The book's shared store; its file name is set at start-up to daten/kelvor4.vdt below
// the base folder.
CVarBase& GetGlobalBase();
