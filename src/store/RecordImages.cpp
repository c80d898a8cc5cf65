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

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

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
    RawRecord(int typeCode, const std::vector<uint8_t>& bytes) : CVarData(typeCode), m_bytes(bytes) {}
    void Init() override {}
    void Serialize(CVarBuffer& buffer) override
    {
        if (buffer.isStoring() && !m_bytes.empty())
            buffer.putBytes(m_bytes.data(), m_bytes.size());
    }
    void place(uint32_t id, uint32_t first, uint32_t count)
    {
        m_id = id;
        m_used = 1;
        m_firstBlock = first;
        m_blockCount = count;
    }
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
                          std::unordered_map<Key, std::vector<Run>, KeyHash>& runs)
{
    if (!base.indexLoaded() && !base.LoadIndex())
        return false;
    std::unordered_map<uint32_t, std::vector<int>> typesById;
    for (const Key& k : keys) {
        typesById[k.id].push_back(k.typeCode);
        runs[k];
    }
    const std::vector<uint32_t>& index = base.indexEntries();
    const uint32_t whole = base.wholeBlockCount();
    std::vector<uint8_t> blocks;
    for (size_t i = 1; i < index.size(); ++i) {
        const uint32_t id = index[i];
        if (id == 0)
            continue;
        auto it = typesById.find(id);
        if (it == typesById.end())
            continue;
        uint8_t head[BlockSize];
        if (!base.ReadBlocks(1, uint32_t(i), head))
            return false;
        const uint32_t n = head[2];
        if (head[1] != 0 || n == 0 || le32(head + 4) != id || i + n > whole)
            continue;
        const int type = head[3];
        if (std::find(it->second.begin(), it->second.end(), type) == it->second.end())
            continue;
        blocks.resize(size_t(n) * BlockSize);
        if (!base.ReadBlocks(n, uint32_t(i), blocks.data()))
            return false;
        if (!completeRun(blocks.data(), n, type, id))
            continue;
        runs[Key{type, id}].push_back(Run{uint32_t(i), n, blocks[0] == 2});
        i += n - 1;
    }
    return true;
}

bool RecordImages::read(CVarBase& base, const std::vector<Key>& keys, States& out)
{
    StoreBatch batch(base);
    if (!batch.active())
        return false;
    std::unordered_map<Key, std::vector<Run>, KeyHash> runs;
    if (!locate(base, keys, runs))
        return false;
    std::vector<uint8_t> blocks;
    for (const auto& [key, list] : runs) {
        State& state = out[key];
        state = State();
        // The live copy: the one not marked as moving, else a marked one left alone.
        const Run* live = nullptr;
        for (const Run& r : list) {
            if (!live || (live->moving && !r.moving))
                live = &r;
        }
        if (!live)
            continue;
        blocks.resize(size_t(live->count) * BlockSize);
        if (!base.ReadBlocks(live->count, live->first, blocks.data()))
            return false;
        const uint32_t used = std::min(live->count, MaxPayloadBlocks);
        state.bytes.resize(size_t(used) * PayloadSize);
        for (uint32_t k = 0; k < used; ++k)
            std::memcpy(state.bytes.data() + size_t(k) * PayloadSize, blocks.data() + size_t(k) * BlockSize + 8,
                        PayloadSize);
        state.bytes.resize(ChangeJournal::trimmedLength(state.bytes.data(), state.bytes.size()));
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
    if (!locate(base, keys, runs))
        return false;
    // Deletions first, in block order: they free the room that re-added records may take.
    std::vector<std::pair<Run, Key>> clear;
    for (const auto& [key, state] : states) {
        if (state.present)
            continue;
        for (const Run& r : runs[key])
            clear.emplace_back(r, key);
    }
    std::sort(clear.begin(), clear.end(),
              [](const auto& a, const auto& b) { return a.first.first < b.first.first; });
    std::vector<uint8_t> zeros;
    for (const auto& [run, key] : clear) {
        zeros.assign(size_t(run.count) * BlockSize, 0);
        if (!base.WriteBlocks(run.count, run.first, zeros.data()))
            return false;
        base.SetIndex(run.first, run.count, 0);
    }
    for (const auto& [key, state] : states) {
        if (!state.present)
            continue;
        RawRecord record(key.typeCode, state.bytes);
        const std::vector<Run>& list = runs[key];
        const Run* live = nullptr;
        for (const Run& r : list) {
            if (!live || (live->moving && !r.moving))
                live = &r;
        }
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
