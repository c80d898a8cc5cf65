// Record operations on top of the file engine (VarBase.cpp explains the layout and the
// crash-safety rules these operations follow).

#include "store/VarData.h"

#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "base/SystemErrorText.h"
#include "store/VarBase.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t BlockSize = CVarBase::BlockSize;
constexpr uint32_t PayloadSize = CVarBase::PayloadSize;
// Payloads are joined only while they begin at or before this byte (241 blocks).
constexpr uint32_t LastPayloadStart = 59751;
// A record being moved carries this in the used byte of its old first block until the
// new copy is complete.
constexpr uint8_t MovingMark = 2;

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putLe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t blocksFor(size_t length)
{
    // An empty serialized form still needs one block to carry the record's header.
    return std::max<uint32_t>(1, uint32_t((length + PayloadSize - 1) / PayloadSize));
}

// Whether n blocks form one complete record of this type: the first block starts a
// record (used 1, or the moving mark), every block carries the same count, type and id
// and its own sequence number. A run cut short by a crash or damaged fails here.
bool isCompleteRun(const uint8_t* blocks, uint32_t n, int type)
{
    const uint8_t* b0 = blocks;
    if ((b0[0] != 1 && b0[0] != MovingMark) || b0[1] != 0 || b0[2] != n || n == 0 || b0[3] != uint8_t(type))
        return false;
    const uint32_t id = le32(b0 + 4);
    if (id == 0)
        return false;
    for (uint32_t k = 1; k < n; ++k) {
        const uint8_t* b = blocks + size_t(k) * BlockSize;
        if (b[0] != 1 || b[1] != k || b[2] != n || b[3] != b0[3] || le32(b + 4) != id)
            return false;
    }
    return true;
}

bool withinOnePage(uint32_t first, uint32_t count)
{
    const uint64_t begin = uint64_t(first) * BlockSize;
    const uint64_t end = uint64_t(first + count) * BlockSize - 1;
    return begin / 4096 == end / 4096;
}

} // namespace

CVarData::CVarData(int typeCode) : m_typeCode(typeCode) {}

CVarData::~CVarData()
{
    endIteration();
}

CVarData::CVarData(const CVarData& other) noexcept
    : m_id(other.m_id), m_used(other.m_used), m_typeCode(other.m_typeCode), m_firstBlock(other.m_firstBlock),
      m_blockCount(other.m_blockCount)
{
}

CVarData& CVarData::operator=(const CVarData& other) noexcept
{
    // The iteration state belongs to this object's own running iteration; it is never copied.
    if (this != &other) {
        m_id = other.m_id;
        m_used = other.m_used;
        m_typeCode = other.m_typeCode;
        m_firstBlock = other.m_firstBlock;
        m_blockCount = other.m_blockCount;
    }
    return *this;
}

CVarBase* CVarData::GetBase() const
{
    return &GetGlobalBase();
}

static std::vector<uint8_t> buildBlocks(const CVarBuffer& buffer, uint32_t n, uint32_t total, int type, uint32_t id)
{
    std::vector<uint8_t> blocks(size_t(total) * BlockSize, 0);
    const size_t length = buffer.length();
    for (uint32_t k = 0; k < n; ++k) {
        uint8_t* b = blocks.data() + size_t(k) * BlockSize;
        b[0] = 1;
        b[1] = uint8_t(k);
        b[2] = uint8_t(n);
        b[3] = uint8_t(type);
        putLe32(b + 4, id);
        const size_t from = size_t(k) * PayloadSize;
        if (from < length)
            std::memcpy(b + 8, buffer.data() + from, std::min<size_t>(PayloadSize, length - from));
    }
    return blocks;
}

// A record the reader would not give back whole is refused before anything is written.
static bool fitsWhole(const CVarBuffer& buffer)
{
    if (!buffer.overflowed() && buffer.length() <= CVarBase::MaxRecordLength)
        return true;
    const size_t length = buffer.overflowed() ? buffer.wantedLength() : buffer.length();
    ShowMessage(fillText(LoadText(91056), {std::to_string(length), std::to_string(CVarBase::MaxRecordLength)}),
                MessageStyle::Ok | MessageStyle::IconWarning);
    return false;
}

bool CVarData::Add(CVarBase* store)
{
    CVarBase& base = store ? *store : *GetBase();
    CVarBuffer buffer(true);
    if (!buffer.isValid())
        return false;
    Serialize(buffer);
    if (!fitsWhole(buffer))
        return false;
    if (base.isReadOnly())
        return base.refuseWrite();
    if (!base.Open())
        return false;
    uint8_t header[BlockSize];
    if (!base.ReadHeader(header)) {
        base.Close();
        return false;
    }
    // The header lock is held until the record's blocks are written: two processes then
    // never choose the same free run or the same end of file.
    if (!base.indexLoaded())
        base.LoadIndex();
    // A damaged header must not hand out an id that is in use.
    uint32_t id = le32(header + 4);
    const uint32_t maxId = base.maxIdSeen();
    if (maxId == UINT32_MAX)
        id = base.unusedIdFrom(id);
    else if (id == 0 || maxId >= id)
        id = maxId + 1;
    bool ok = id != 0 && base.commitNextId(header, id + 1);
    const uint32_t oldId = m_id;
    if (ok) {
        m_id = id;
        RecordChangeObserver* observer = base.changeObserver();
        if (observer && !observer->beforeRecordChange(m_typeCode, id, nullptr, 0, buffer.data(), buffer.length())) {
            ok = false;
        } else {
            ok = addKeepingId(base, buffer);
            if (observer)
                observer->recordChangeDone(ok);
        }
        if (!ok)
            m_id = oldId;
    }
    base.WriteHeader(header, false);
    base.Close();
    return ok;
}

// Stores the record under its current id in a new run. The caller holds the header lock.
bool CVarData::addKeepingId(CVarBase& base, const CVarBuffer& buffer)
{
    const uint32_t n = blocksFor(buffer.length());
    const uint32_t start = base.FindFreeRun(n);
    if (start == 0)
        return false;
    const std::vector<uint8_t> blocks = buildBlocks(buffer, n, n, m_typeCode, m_id);
    if (!base.WriteBlocks(n, start, blocks.data()))
        return false;
    m_firstBlock = start;
    m_blockCount = n;
    m_used = 1;
    base.SetIndex(start, n, m_id);
    return true;
}

CVarData::RunState CVarData::readRun(CVarBase& base, uint32_t block, uint32_t expectedId)
{
    if (block == 0 || block >= base.GetBlockCount()) {
        base.typeMismatch() = true;
        return RunState::Skip;
    }
    uint8_t first[BlockSize];
    if (!base.ReadBlocks(1, block, first))
        return RunState::Failed;
    if (first[3] != uint8_t(m_typeCode)) {
        base.typeMismatch() = true;
        return RunState::Skip;
    }
    const uint32_t n = first[2];
    const uint32_t id = le32(first + 4);
    if ((first[0] != 1 && first[0] != MovingMark) || first[1] != 0 || n == 0 || id == 0 ||
        (expectedId != 0 && id != expectedId) || id >= base.idCeiling()) {
        base.typeMismatch() = true;
        return RunState::Skip;
    }
    if (uint64_t(block) + n > base.wholeBlockCount()) {
        base.typeMismatch() = true;
        return RunState::Skip;
    }
    std::vector<uint8_t> blocks(size_t(n) * BlockSize);
    std::memcpy(blocks.data(), first, BlockSize);
    if (n > 1 && !base.ReadBlocks(n, block, blocks.data()))
        return RunState::Failed;
    if (!isCompleteRun(blocks.data(), n, m_typeCode)) {
        base.typeMismatch() = true;
        return RunState::Skip;
    }
    if (blocks[0] == MovingMark) {
        if (!markedRunIsOnlyCopy(base, block, id)) {
            base.typeMismatch() = true;
            return RunState::Skip;
        }
    }
    loadFromPayloads(blocks.data(), n);
    m_id = id;
    m_used = 1;
    m_firstBlock = block;
    m_blockCount = n;
    return RunState::Record;
}

// A run whose first block carries the moving mark outlived a move that was cut short.
// It is the record when no complete copy with its id exists elsewhere (the move died
// before its new run was complete): the mark is taken back. Otherwise the new copy won
// and the run is freed. Decided under the header lock, which every move holds, so a
// move still running in another process is waited for rather than undone.
bool CVarData::resolveMoveMark(CVarBase& base, uint32_t block, uint32_t id, bool lockHeld)
{
    uint8_t header[BlockSize];
    if (!lockHeld && !base.ReadHeader(header))
        return false;
    bool live = false;
    uint8_t first[BlockSize];
    if (base.ReadBlocks(1, block, first)) {
        const uint32_t n = first[2];
        std::vector<uint8_t> run(size_t(std::max<uint32_t>(n, 1)) * BlockSize);
        const bool complete = n > 0 && base.ReadBlocks(n, block, run.data()) && le32(first + 4) == id &&
                              isCompleteRun(run.data(), n, m_typeCode);
        if (complete && first[0] == MovingMark) {
            if (base.LoadIndex()) {
                if (otherCopyExists(base, block, n, id)) {
                    const std::vector<uint8_t> zeros(size_t(n) * BlockSize, 0);
                    if (base.WriteBlocks(n, block, zeros.data()))
                        base.SetIndex(block, n, 0);
                } else {
                    const uint8_t used = 1;
                    live = base.WriteBytesInBlocks(block, 1, 0, &used, 1);
                }
            }
        } else {
            live = complete && first[0] == 1;
        }
    }
    if (!lockHeld)
        base.WriteHeader(header, false);
    return live;
}

// A move cut short by a crash can leave the record's old run behind, marked as moving.
// While the live copy exists the reader drops it; once the record is deleted the reader
// would take it for the only copy and the deleted record would come back. So a delete
// clears every run of the id. The header lock is held.
bool CVarData::clearLeftCopies(CVarBase& base)
{
    if (!base.indexLoaded() && !base.LoadIndex())
        return false;
    for (uint32_t block : base.blocksOfId(m_id)) {
        uint8_t head[BlockSize];
        if (!base.ReadBlocks(1, block, head))
            return false;
        const uint32_t n = head[2];
        if (head[1] != 0 || n == 0 || le32(head + 4) != m_id)
            continue;
        std::vector<uint8_t> run(size_t(n) * BlockSize);
        if (!base.ReadBlocks(n, block, run.data()) || !isCompleteRun(run.data(), n, m_typeCode))
            continue;
        const std::vector<uint8_t> zeros(size_t(n) * BlockSize, 0);
        if (!base.WriteBlocks(n, block, zeros.data()))
            return false;
        base.SetIndex(block, n, 0);
    }
    return true;
}

// Whether a complete live run of this class with this id lies outside blocks block to
// block + n - 1. The index must be loaded.
bool CVarData::otherCopyExists(CVarBase& base, uint32_t block, uint32_t n, uint32_t id)
{
    for (uint32_t other : base.blocksOfId(id)) {
        if (other >= block && other < block + n)
            continue;
        uint8_t b[BlockSize];
        if (!base.ReadBlocks(1, other, b) || b[0] != 1 || b[1] != 0 || b[2] == 0)
            continue;
        std::vector<uint8_t> copy(size_t(b[2]) * BlockSize);
        if (base.ReadBlocks(b[2], other, copy.data()) && isCompleteRun(copy.data(), b[2], m_typeCode))
            return true;
    }
    return false;
}

// Read-only mode settles a moving mark without writing: the marked run is the record when
// no complete copy exists elsewhere.
bool CVarData::markedRunIsOnlyCopy(CVarBase& base, uint32_t block, uint32_t id)
{
    uint8_t first[BlockSize];
    if (!base.ReadBlocks(1, block, first) || first[2] == 0 || le32(first + 4) != id)
        return false;
    const uint32_t n = first[2];
    std::vector<uint8_t> run(size_t(n) * BlockSize);
    if (!base.ReadBlocks(n, block, run.data()) || !isCompleteRun(run.data(), n, m_typeCode))
        return false;
    if (run[0] != MovingMark)
        return true;
    return base.LoadIndex() && !otherCopyExists(base, block, n, id);
}

void CVarData::loadFromPayloads(const uint8_t* blocks, uint32_t n)
{
    if (n == 1) {
        CVarBuffer buffer(blocks + 8, PayloadSize);
        Serialize(buffer);
        return;
    }
    const uint32_t used = std::min<uint32_t>(n, LastPayloadStart / PayloadSize + 1);
    m_scratch.resize(size_t(used) * PayloadSize);
    for (uint32_t k = 0; k < used; ++k)
        std::memcpy(m_scratch.data() + size_t(k) * PayloadSize, blocks + size_t(k) * BlockSize + 8, PayloadSize);
    CVarBuffer buffer(m_scratch.data(), m_scratch.size());
    Serialize(buffer);
}

bool CVarData::ReadAt(uint32_t block, CVarBase* store)
{
    CVarBase& base = store ? *store : *GetBase();
    if (!base.Open())
        return false;
    const RunState state = readRun(base, block, 0);
    base.Close();
    return state == RunState::Record;
}

bool CVarData::Read(uint32_t id, CVarBase* store)
{
    CVarBase& base = store ? *store : *GetBase();
    if (id == 0 || !base.Open())
        return false;
    for (int pass = 0; pass < 2; ++pass) {
        if (!base.indexLoaded() && !base.LoadIndex())
            break;
        for (uint32_t block : base.blocksOfId(id)) {
            base.typeMismatch() = false;
            const RunState state = readRun(base, block, id);
            if (state == RunState::Record) {
                base.Close();
                return true;
            }
            if (state == RunState::Failed) {
                base.Close();
                return false;
            }
        }
        base.markIndexStale();
    }
    base.Close();
    return false;
}

// Finds where the record lives now: the blocks the object remembers when they still hold
// it, else wherever the index (reloaded once) finds it; none when it is not stored. The
// caller holds the header lock. False only on a file error.
bool CVarData::locate(CVarBase& base)
{
    if (m_blockCount > 0 && m_firstBlock > 0) {
        std::vector<uint8_t> run(size_t(m_blockCount) * BlockSize);
        if (base.ReadBlocks(m_blockCount, m_firstBlock, run.data()) && le32(run.data() + 4) == m_id &&
            isCompleteRun(run.data(), m_blockCount, m_typeCode)) {
            if (run[0] != MovingMark || resolveMoveMark(base, m_firstBlock, m_id, true))
                return true;
        }
    }
    m_firstBlock = 0;
    m_blockCount = 0;
    for (int pass = 0; pass < 2; ++pass) {
        if (!base.indexLoaded() && !base.LoadIndex())
            return true;
        for (uint32_t block : base.blocksOfId(m_id)) {
            uint8_t first[BlockSize];
            if (!base.ReadBlocks(1, block, first))
                return false;
            const uint32_t n = first[2];
            if (first[1] != 0 || n == 0 || le32(first + 4) != m_id)
                continue;
            std::vector<uint8_t> run(size_t(n) * BlockSize);
            if (!base.ReadBlocks(n, block, run.data()) || !isCompleteRun(run.data(), n, m_typeCode))
                continue;
            if (run[0] == MovingMark && !resolveMoveMark(base, block, m_id, true))
                continue;
            m_firstBlock = block;
            m_blockCount = n;
            return true;
        }
        base.markIndexStale();
    }
    return true;
}

bool CVarData::Write(CVarBase* store)
{
    CVarBase& base = store ? *store : *GetBase();
    if (m_id == 0)
        return false; // never stored: there is nothing to rewrite
    CVarBuffer buffer(true);
    if (!buffer.isValid())
        return false;
    Serialize(buffer);
    if (m_used && !fitsWhole(buffer))
        return false;
    if (base.isReadOnly())
        return base.refuseWrite();
    if (!base.Open())
        return false;
    uint8_t header[BlockSize];
    if (!base.ReadHeader(header)) {
        base.Close();
        return false;
    }
    // Holding the header lock keeps other processes' adds and moves out while this record
    // is located and rewritten.
    bool ok = locate(base);
    const uint32_t old = m_blockCount;
    const uint32_t first = m_firstBlock;
    const uint32_t need = blocksFor(buffer.length());
    RecordChangeObserver* observer = ok && (old > 0 || m_used) ? base.changeObserver() : nullptr;
    if (observer) {
        // The observer keeps what the record was: its stored payloads, as a read would join them.
        std::vector<uint8_t> before;
        if (old > 0) {
            std::vector<uint8_t> run(size_t(old) * BlockSize);
            ok = base.ReadBlocks(old, first, run.data());
            const uint32_t used = std::min<uint32_t>(old, LastPayloadStart / PayloadSize + 1);
            before.resize(size_t(used) * PayloadSize);
            for (uint32_t k = 0; k < used; ++k)
                std::memcpy(before.data() + size_t(k) * PayloadSize, run.data() + size_t(k) * BlockSize + 8,
                            PayloadSize);
        }
        ok = ok && observer->beforeRecordChange(m_typeCode, m_id, old > 0 ? before.data() : nullptr, before.size(),
                                                m_used ? buffer.data() : nullptr, m_used ? buffer.length() : 0);
        if (!ok)
            observer = nullptr;
    }
    if (!ok) {
        // file error, already shown, or a change the observer refused
    } else if (!m_used) {
        if (old > 0) {
            const std::vector<uint8_t> zeros(size_t(old) * BlockSize, 0);
            ok = base.WriteBlocks(old, first, zeros.data());
            if (ok) {
                base.SetIndex(first, old, 0);
                m_firstBlock = 0;
                m_blockCount = 0;
            }
        }
        ok = ok && clearLeftCopies(base);
    } else if (old > 0 && need <= old && withinOnePage(first, old)) {
        // Stays in place: one write inside one page lands whole even if the process dies.
        const std::vector<uint8_t> blocks = buildBlocks(buffer, need, old, m_typeCode, m_id);
        ok = base.WriteBlocks(old, first, blocks.data());
        if (ok) {
            base.SetIndex(first, need, m_id);
            base.SetIndex(first + need, old - need, 0);
            m_blockCount = need;
        }
    } else {
        // Moves: mark the old run, write the new one, then free the old one, so that a
        // crash at any point leaves exactly one complete copy to keep.
        if (old > 0) {
            const uint8_t mark = MovingMark;
            ok = base.WriteBytesInBlocks(first, 1, 0, &mark, 1);
        }
        if (ok && !addKeepingId(base, buffer)) {
            ok = false;
            if (old > 0) {
                const uint8_t used = 1;
                base.WriteBytesInBlocks(first, 1, 0, &used, 1);
                m_firstBlock = first;
                m_blockCount = old;
            }
        }
        if (ok && old > 0) {
            const std::vector<uint8_t> zeros(size_t(old) * BlockSize, 0);
            if (base.WriteBlocks(old, first, zeros.data()))
                base.SetIndex(first, old, 0);
        }
    }
    if (observer)
        observer->recordChangeDone(ok);
    base.WriteHeader(header, false);
    base.Close();
    return ok;
}

bool CVarData::ensureWindow(uint32_t first, uint32_t count)
{
    if (first >= m_windowFirst && uint64_t(first) + count <= uint64_t(m_windowFirst) + m_windowCount)
        return true;
    const uint32_t load = std::min(CVarBase::WindowBlocks, m_iterBlockCount - first);
    if (count > load)
        return false;
    m_windowCount = 0;
    if (!m_iterBase->ReadBlocks(load, first, m_window.get()))
        return false;
    m_windowFirst = first;
    m_windowCount = load;
    return true;
}

void CVarData::endIteration()
{
    if (m_iterBase)
        m_iterBase->Close();
    m_iterBase = nullptr;
    m_window.reset();
    m_iterBlockCount = 0;
    m_iterWholeBlocks = 0;
    m_windowFirst = 0;
    m_windowCount = 0;
    m_iterPosition = 0;
}

bool CVarData::Next()
{
    if (m_iterBlockCount == 0) {
        CVarBase* base = GetBase();
        if (!base->Open())
            return false;
        m_iterBase = base;
        m_iterBlockCount = base->GetBlockCount();
        m_iterWholeBlocks = base->wholeBlockCount();
        m_iterPosition = 1;
        m_windowFirst = 0;
        m_windowCount = 0;
        m_iterIdCeiling = base->idCeiling();
        // A window of 1024 blocks, or less when the whole file is smaller.
        const uint32_t windowBlocks = std::min(CVarBase::WindowBlocks, m_iterBlockCount);
        if (m_iterBlockCount == 0 ||
            !(m_window = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size_t(windowBlocks) * BlockSize]))) {
            endIteration();
            return false;
        }
    }
    // Reading never writes a damaged block: what cannot be a record is passed over here
    // and only cleared by a repair the user chose (RecordFileRepair.h).
    CVarBase& base = *m_iterBase;
    while (m_iterPosition < m_iterBlockCount) {
        const uint32_t pos = m_iterPosition;
        if (!ensureWindow(pos, 1))
            break;
        uint8_t* b = m_window.get() + size_t(pos - m_windowFirst) * BlockSize;
        const uint32_t n = b[2];
        // Only a block that starts a complete run is a record; anything else (free blocks,
        // other classes, runs cut short) is passed one block at a time, so that a damaged
        // count never hides the records behind it.
        if (b[3] == uint8_t(m_typeCode) && (b[0] == 1 || b[0] == MovingMark) && b[1] == 0 && n > 0 &&
            uint64_t(pos) + n <= m_iterWholeBlocks) {
            if (!ensureWindow(pos, n))
                break;
            const uint8_t* run = m_window.get() + size_t(pos - m_windowFirst) * BlockSize;
            // An id the header never handed out is damage, not a record.
            if (isCompleteRun(run, n, m_typeCode) && le32(run + 4) < m_iterIdCeiling) {
                const uint32_t id = le32(run + 4);
                // A run left marked by a move that was cut short is the record when it is
                // its only copy. Settling it on disk waits for the next write of the record:
                // reading never writes.
                if (run[0] == MovingMark && !markedRunIsOnlyCopy(base, pos, id)) {
                    ++m_iterPosition;
                    continue;
                }
                loadFromPayloads(run, n);
                m_id = id;
                m_used = 1;
                m_firstBlock = pos;
                m_blockCount = n;
                m_iterPosition = pos + n;
                return true;
            }
        }
        ++m_iterPosition;
    }
    endIteration();
    return false;
}

void CVarData::StopIteration()
{
    endIteration();
}

void CVarData::CopyTo(CVarData& other)
{
    CVarBuffer stored(true);
    if (!stored.isValid())
        return;
    Serialize(stored);
    CVarBuffer loading(stored.data(), stored.length());
    other.Serialize(loading);
}

int CVarData::StoreInArray(Array& list)
{
    CVarBuffer stored(true);
    if (!stored.isValid())
        return -1;
    Serialize(stored);
    std::vector<uint8_t> entry(8 + stored.length());
    putLe32(entry.data(), m_id);
    putLe32(entry.data() + 4, uint32_t(stored.length()));
    if (stored.length() > 0)
        std::memcpy(entry.data() + 8, stored.data(), stored.length());
    list.push_back(std::move(entry));
    return int(list.size() - 1);
}

bool CVarData::LoadFromArray(const Array& list, int index, CVarData& object)
{
    if (index < 0 || size_t(index) >= list.size())
        return false;
    const std::vector<uint8_t>& entry = list[size_t(index)];
    if (entry.size() < 8)
        return false;
    const size_t length = std::min<size_t>(le32(entry.data() + 4), entry.size() - 8);
    CVarBuffer loading(entry.data() + 8, length);
    object.Serialize(loading);
    object.m_id = le32(entry.data());
    return true;
}

bool CVarData::FindInArray(const Array& list, uint32_t id, CVarData& object)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].size() >= 8 && le32(list[i].data()) == id)
            return LoadFromArray(list, int(i), object);
    }
    return false;
}
