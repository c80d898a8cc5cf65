/*
 * Finds and rewrites records by type code and id as raw bytes, without going through their
 * classes. locate walks the store's block index window by window, reads only the windows that hold
 * a wanted id, and checks each candidate run block by block with completeRun. read and apply both
 * build on locate inside a StoreBatch. read picks one live copy per key and returns its joined
 * payload. apply first zeroes every run of the keys meant to be absent, then writes the others
 * through RawRecord, either in place over the live run or as a new record under the old id.
 */
#include "store/RecordImages.h"

#include "store/ChangeJournal.h"
#include "store/VarBase.h"
#include "store/VarData.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t BlockSize = CVarBase::BlockSize;
constexpr uint32_t PayloadSize = CVarBase::PayloadSize;
constexpr uint32_t MaxPayloadBlocks = CVarBase::MaxRecordLength / PayloadSize;

// Little-endian 32-bit read; ids sit in bytes 4-7 of each block.
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A run of n blocks is complete when block 0 has sequence 0 and a used byte of 1 or 2 (2 is the
// moving mark locate reads). Every later block k must have used byte 1, sequence k, and the same
// count, type byte and id. The type is compared as a single byte.
bool completeRun(const uint8_t* blocks, uint32_t n, int type, uint32_t id)
{
    const uint8_t* b0 = blocks;
    if ((b0[0] != 1 && b0[0] != 2) || b0[1] != 0 || b0[2] != n || b0[3] != uint8_t(type) || le32(b0 + 4) != id)
        return false;
    for (uint32_t k = 1; k < n; ++k) {
        const uint8_t* b = blocks + size_t(k) * BlockSize;
        if (b[0] != 1 || b[1] != k || b[2] != n || b[3] != b0[3] || le32(b + 4) != id)
            return false;
    }
    return true;
}

} // namespace

// A record of any class, carried as its serialized bytes.
class RawRecord : public CVarData
{
public:
    // m_bytes is a reference, so the vector passed in must outlive the record, as states does in
    // apply.
    RawRecord(int typeCode, const std::vector<uint8_t>& bytes) : CVarData(typeCode), m_bytes(bytes) {}
    void Init() override {}
    // Only storing writes anything, and it writes the bytes unchanged; loading leaves the record
    // as it is.
    void Serialize(CVarBuffer& buffer) override
    {
        if (buffer.isStoring() && !m_bytes.empty())
            buffer.putBytes(m_bytes.data(), m_bytes.size());
    }
    // Points the record's id and position at an existing run, so that Write rewrites that run
    // instead of adding a new one.
    void place(uint32_t id, uint32_t first, uint32_t count)
    {
        m_id = id;
        m_used = 1;
        m_firstBlock = first;
        m_blockCount = count;
    }
    // Serializes into a storing buffer first, then adds the record with its id fixed, so a record
    // brought back returns under the same id.
    bool addUnderId(CVarBase& base, uint32_t id)
    {
        CVarBuffer buffer(true);
        if (!buffer.isValid())
            return false;
        Serialize(buffer);
        m_id = id;
        return addKeepingId(base, buffer);
    }

private:
    const std::vector<uint8_t>& m_bytes;
};

bool RecordImages::locate(CVarBase& base, const std::vector<Key>& keys,
                          std::unordered_map<Key, std::vector<Run>, KeyHash>& runs, bool withPayload)
{
    // The index maps each block to the id of the record it belongs to, with 0 for a free block. It
    // is loaded here only if it is not loaded yet.
    if (!base.indexLoaded() && !base.LoadIndex())
        return false;
    std::unordered_map<uint32_t, std::vector<int>> typesById;
    // One id can be wanted under several type codes. runs gets an empty entry for every key, so a
    // key with no record still appears in the result.
    for (const Key& k : keys) {
        typesById[k.id].push_back(k.typeCode);
        runs[k];
    }
    const std::vector<uint32_t>& index = base.indexEntries();
    const uint32_t whole = base.wholeBlockCount();
    // Block 0 is the header, so the scan starts at block 1. total never passes the index size, so
    // index[i] stays in range.
    const uint32_t total = std::min<uint64_t>(base.GetBlockCount(), index.size());
    const uint32_t windowBlocks = CVarBase::WindowBlocks;
    std::vector<uint8_t> window(size_t(windowBlocks) * BlockSize);
    std::vector<uint8_t> spill;
    for (uint32_t first = 1; first < total; first += windowBlocks) {
        const uint32_t count = std::min(windowBlocks, total - first);
        bool wanted = false;
        // A window with no wanted id is not read at all.
        for (uint32_t i = first; i < first + count && !wanted; ++i)
            wanted = index[i] != 0 && typesById.count(index[i]) != 0;
        if (!wanted)
            continue;
        if (!base.ReadBlocks(count, first, window.data()))
            return false;
        for (uint32_t i = first; i < first + count; ++i) {
            const uint32_t id = index[i];
            if (id == 0)
                continue;
            auto it = typesById.find(id);
            if (it == typesById.end())
                continue;
            const uint8_t* head = window.data() + size_t(i - first) * BlockSize;
            const uint32_t n = head[2];
            // Only the first block of a run is a candidate: it needs sequence 0, a count above
            // zero, the id the index claims, and a run that ends within the whole blocks. Blocks
            // inside a run whose head lay in an earlier window fail the sequence check and are
            // skipped.
            if (head[1] != 0 || n == 0 || le32(head + 4) != id || uint64_t(i) + n > whole)
                continue;
            const int type = head[3];
            if (std::find(it->second.begin(), it->second.end(), type) == it->second.end())
                continue;
            const uint8_t* run = head;
            // A run that reaches past the window is read again whole into spill, so completeRun
            // always sees all n blocks.
            if (i + n > first + count) {
                spill.resize(size_t(n) * BlockSize);
                if (!base.ReadBlocks(n, i, spill.data()))
                    return false;
                run = spill.data();
            }
            if (!completeRun(run, n, type, id))
                continue;
            Run found{i, n, run[0] == 2, {}};
            if (withPayload) {
                // The payload is the bytes after each block's 8-byte head, joined in block order
                // and capped at MaxPayloadBlocks blocks, then trimmed of trailing zeros.
                const uint32_t used = std::min(n, MaxPayloadBlocks);
                found.payload.resize(size_t(used) * PayloadSize);
                for (uint32_t k = 0; k < used; ++k)
                    std::memcpy(found.payload.data() + size_t(k) * PayloadSize, run + size_t(k) * BlockSize + 8,
                                PayloadSize);
                found.payload.resize(ChangeJournal::trimmedLength(found.payload.data(), found.payload.size()));
            }
            runs[Key{type, id}].push_back(std::move(found));
            // Jumps past the run: with n = 3 at block 10, i becomes 12 and the loop's increment
            // moves on to 13.
            i += n - 1;
        }
    }
    return true;
}

bool RecordImages::read(CVarBase& base, const std::vector<Key>& keys, States& out)
{
    StoreBatch batch(base);
    // The batch holds the store's lock for the whole read; if the lock cannot be taken, nothing is
    // read.
    if (!batch.active())
        return false;
    std::unordered_map<Key, std::vector<Run>, KeyHash> runs;
    if (!locate(base, keys, runs, true))
        return false;
    for (auto& [key, list] : runs) {
        State& state = out[key];
        state = State();
        // The live copy: the one not marked as moving, else a marked one left alone.
        Run* live = nullptr;
        // Runs are found in block order. The first run wins unless it is moving and a later one is
        // not; for example, a moving copy at block 40 and a plain one at 90 give the one at 90.
        for (Run& r : list) {
            if (!live || (live->moving && !r.moving))
                live = &r;
        }
        // With no run, the key keeps present false and empty bytes.
        if (!live)
            continue;
        state.bytes = std::move(live->payload);
        state.present = true;
    }
    return true;
}

bool RecordImages::apply(CVarBase& base, const States& states)
{
    if (base.isReadOnly())
        return base.refuseWrite();
    StoreBatch batch(base);
    if (!batch.active())
        return false;
    std::vector<Key> keys;
    keys.reserve(states.size());
    for (const auto& entry : states)
        keys.push_back(entry.first);
    std::unordered_map<Key, std::vector<Run>, KeyHash> runs;
    // No payloads are needed here, only where each run lies.
    if (!locate(base, keys, runs))
        return false;
    // Deletions first, in block order: they free the room that re-added records may take.
    std::vector<std::pair<Run, Key>> clear;
    // Every run of an absent key is cleared, moving copies included.
    for (const auto& [key, state] : states) {
        if (state.present)
            continue;
        for (const Run& r : runs[key])
            clear.emplace_back(r, key);
    }
    std::sort(clear.begin(), clear.end(),
              [](const auto& a, const auto& b) { return a.first.first < b.first.first; });
    // Neighbouring runs are freed by one write (an import's records lie side by side).
    const std::vector<uint8_t> zeros(size_t(CVarBase::WindowBlocks) * BlockSize, 0);
    for (size_t i = 0; i < clear.size();) {
        const uint32_t start = clear[i].first.first;
        uint32_t end = start + clear[i].first.count;
        // Runs that start exactly where the previous one ends are joined while the joined length
        // is below WindowBlocks. For example, runs at 5 (2 blocks) and 7 (3 blocks) become blocks
        // 5 to 9, while a run at 12 starts a new group.
        for (++i; i < clear.size() && clear[i].first.first == end && end - start < CVarBase::WindowBlocks; ++i)
            end += clear[i].first.count;
        // A joined group can pass WindowBlocks with its last run, so it is written in pieces no
        // larger than the zeros buffer. The index entries of each piece are set to 0 so those
        // blocks count as free.
        for (uint32_t at = start; at < end;) {
            const uint32_t n = std::min(end - at, CVarBase::WindowBlocks);
            if (!base.WriteBlocks(n, at, zeros.data()))
                return false;
            base.SetIndex(at, n, 0);
            at += n;
        }
    }
    for (const auto& [key, state] : states) {
        if (!state.present)
            continue;
        // record refers to state.bytes, which stays alive in states for the whole loop.
        RawRecord record(key.typeCode, state.bytes);
        const std::vector<Run>& list = runs[key];
        const Run* live = nullptr;
        for (const Run& r : list) {
            if (!live || (live->moving && !r.moving))
                live = &r;
        }
        // A key with no run on file is added anew under its old id.
        if (!live) {
            if (!record.addUnderId(base, key.id))
                return false;
            continue;
        }
        // Write settles a moving mark and frees the old run itself when the record moves.
        record.place(key.id, live->first, live->count);
        if (!record.Write(&base))
            return false;
    }
    return true;
}
