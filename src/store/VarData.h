#pragma once

#include "base/Date.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class CVarBase;

// The serializer: moves a record's fields, in one fixed order, into a flat 60000-byte
// buffer (storing) or out of it (loading). A fixed-size field that would end past the
// buffer is skipped in both directions; a string that would not fit is cut.
class CVarBuffer
{
public:
    static constexpr size_t Capacity = 60000;

    explicit CVarBuffer(bool storing);
    ~CVarBuffer();
    CVarBuffer(CVarBuffer&&) noexcept = default;
    CVarBuffer& operator=(CVarBuffer&&) noexcept = default;
    bool isValid() const { return m_storing ? m_start != nullptr : m_source != nullptr; }
    bool isStoring() const { return m_storing; }

    // The serialized bytes (storing) or the bytes to load from (loading).
    const uint8_t* data() const { return m_storing ? m_start.get() : m_source; }
    uint8_t* data() { return m_start.get(); }
    size_t length() const { return m_length; }
    // Storing: whether a field did not fit (a string was cut, a field or list entry left
    // out), and how long the serialized form would have been without the limit.
    bool overflowed() const { return m_overflow; }
    size_t wantedLength() const { return m_wanted; }
    // Loading: copies bytes into the buffer (at most Capacity) and rewinds.
    void setLoadData(const uint8_t* bytes, size_t count);

    void integer(int32_t& value)
    {
        uint32_t raw;
        if (loadInPlace(raw))
            value = int32_t(raw);
        else
            integerField(value);
    }
    void integer(uint32_t& value)
    {
        if (!loadInPlace(value))
            integerField(value);
    }
    void string(std::string& value);
    void scrambledString(std::string& value);
    void stringList(std::vector<std::string>& values);
    void integerList(std::vector<int32_t>& values);
    // A flag set of k flags packed into (k + 7) / 8 bytes; each entry is non-zero = set,
    // read back as 0 or 1.
    void flags(std::initializer_list<int*> members);
    void date(Date& value)
    {
        uint32_t raw;
        if (loadInPlace(raw))
            value.fromDisk(raw);
        else
            dateField(value);
    }
    void time(Time& value);

private:
    friend class CVarData;
    friend class RawRecord;
    // Loading straight from bytes held elsewhere (an iteration window); bytes past count
    // read as zero, as if they were in a zero-filled buffer.
    CVarBuffer(const uint8_t* bytes, size_t count);
    // Whether a fixed-size field of this many bytes still fits; a field that doesn't is
    // skipped in both directions.
    bool fits(size_t size) const { return m_position + size <= Capacity; }
    // Storing: notes a field of this many bytes that did not fit.
    void lost(size_t size)
    {
        m_overflow = true;
        m_wanted += size;
    }
    void putBytes(const uint8_t* bytes, size_t size);
    void getBytes(uint8_t* bytes, size_t size);
    uint32_t getLe32();
    // A scan loads every field of every record: a 4-byte field that lies wholly within the
    // stored bytes is read in place, here in the header so that it inlines into each
    // record's Serialize. Everything else goes the careful way of the *Field functions.
    bool loadInPlace(uint32_t& raw)
    {
        if (m_storing || m_position + 4 > m_sourceLength)
            return false;
        const uint8_t* p = m_source + m_position;
        raw = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        m_position += 4;
        m_length = m_position;
        return true;
    }
    void integerField(int32_t& value);
    void integerField(uint32_t& value);
    void dateField(Date& value);
    void putLe32(uint32_t value);
    void storeString(const char* text, size_t length);
    void loadString(std::string& value);

    std::unique_ptr<uint8_t[]> m_start;
    const uint8_t* m_source = nullptr; // loading: the bytes to read
    size_t m_sourceLength = 0;         // loading: bytes available in m_source
    size_t m_position = 0;
    size_t m_length = 0;
    size_t m_wanted = 0;
    bool m_overflow = false;
    bool m_storing;
};

// The record base class. Every stored class derives from it, sets its type code in its
// constructor (then calls Init), and implements Init, Serialize and GetBase.
class CVarData
{
public:
    explicit CVarData(int typeCode);
    virtual ~CVarData();
    // noexcept, so that the records' own moves are too and a growing vector of records moves
    // them instead of copying every text of every record.
    CVarData(const CVarData& other) noexcept;
    CVarData& operator=(const CVarData& other) noexcept;

    virtual void Init() = 0;
    virtual void Serialize(CVarBuffer& buffer) = 0;
    virtual CVarBase* GetBase() const;

    bool Add(CVarBase* store = nullptr);
    bool Read(uint32_t id, CVarBase* store = nullptr);
    bool ReadAt(uint32_t block, CVarBase* store = nullptr);
    // Rewrites the stored record; with used == 0 it deletes it.
    bool Write(CVarBase* store = nullptr);
    // The next record of this class in block order; false at the end.
    bool Next();
    void StopIteration();
    // Copies all class fields (not id, blocks or used) into another object of the class.
    void CopyTo(CVarData& other);

    // Memory copies: [id: 4][length: 4][serialized bytes].
    using Array = std::vector<std::vector<uint8_t>>;
    int StoreInArray(Array& list);
    static bool LoadFromArray(const Array& list, int index, CVarData& object);
    static bool FindInArray(const Array& list, uint32_t id, CVarData& object);

    int typeCode() const { return m_typeCode; }
    uint32_t id() const { return m_id; }
    uint32_t firstBlock() const { return m_firstBlock; }
    uint32_t blockCount() const { return m_blockCount; }

    uint32_t m_id = 0;
    int m_used = 0;

protected:
    int m_typeCode;
    uint32_t m_firstBlock = 0;
    uint32_t m_blockCount = 0;

private:
    friend class CVarBase;
    friend class RawRecord;
    enum class RunState
    {
        Record, // a complete record of this class
        Skip,   // no record of this class starts here
        Failed  // a file error
    };
    bool addKeepingId(CVarBase& base, const CVarBuffer& buffer);
    RunState readRun(CVarBase& base, uint32_t block, uint32_t expectedId);
    bool resolveMoveMark(CVarBase& base, uint32_t block, uint32_t id, bool lockHeld);
    bool otherCopyExists(CVarBase& base, uint32_t block, uint32_t n, uint32_t id);
    bool clearLeftCopies(CVarBase& base);
    bool markedRunIsOnlyCopy(CVarBase& base, uint32_t block, uint32_t id);
    bool locate(CVarBase& base);
    void loadFromPayloads(const uint8_t* blocks, uint32_t n);
    void endIteration();
    bool ensureWindow(uint32_t first, uint32_t count);

    // Iteration window state (see Next).
    std::unique_ptr<uint8_t[]> m_window;
    uint32_t m_iterBlockCount = 0;
    uint32_t m_iterWholeBlocks = 0;
    uint32_t m_windowFirst = 0;
    uint32_t m_windowCount = 0;
    uint32_t m_iterPosition = 0;
    uint32_t m_iterIdCeiling = UINT32_MAX;
    CVarBase* m_iterBase = nullptr;
    std::vector<uint8_t> m_scratch; // payloads of a multi-block record, joined
};
