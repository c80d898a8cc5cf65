#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CVarBase;

// Reads and sets records of a store by type code and id as raw serialized bytes, whatever
// their class: what undo and redo need to bring records back exactly, with their ids.
// Works inside one store batch (it takes one), so that no other process changes the file
// meanwhile and the header lock is held for re-adding records under their old ids.
class RecordImages
{
public:
    struct Key
    {
        int typeCode = 0;
        uint32_t id = 0;
        bool operator==(const Key& o) const { return typeCode == o.typeCode && id == o.id; }
    };
    struct KeyHash
    {
        size_t operator()(const Key& k) const { return (size_t(k.id) << 8) ^ size_t(k.typeCode); }
    };
    struct State
    {
        bool present = false;
        std::vector<uint8_t> bytes; // trailing zero bytes dropped
    };
    using States = std::unordered_map<Key, State, KeyHash>;

    // The current state of each key (absent when the store has no such record). False when
    // the file could not be read or the store is busy (its lock not taken in time).
    static bool read(CVarBase& base, const std::vector<Key>& keys, States& out);
    // Brings every key to its state: deletes the records that should be absent, rewrites or
    // re-adds (under their ids) the others. False at the first failure; what was set
    // before stays set (the caller's journal knows how to finish or take it back).
    static bool apply(CVarBase& base, const States& states);

private:
    struct Run
    {
        uint32_t first = 0;
        uint32_t count = 0;
        bool moving = false;
        std::vector<uint8_t> payload; // with withPayload: the joined payloads, trailing zeros dropped
    };
    // The complete runs of every key, found through the index in one pass over the file's
    // windows (a few large reads rather than one per record).
    static bool locate(CVarBase& base, const std::vector<Key>& keys,
                       std::unordered_map<Key, std::vector<Run>, KeyHash>& runs, bool withPayload = false);
    friend class RawRecord;
};
