#pragma once

#include "base/Cp1252.h"

#include <array>
#include <string>
#include <unordered_map>

// One named value of a FinTS fetch.
struct CHbciVariable
{
    enum class Kind
    {
        Text = 0,
        Binary = 1,
        NotFound = 2,
    };

    std::string name; // empty: a free slot
    Kind kind = Kind::Text;
    std::string text;  // Kind::Text
    std::string bytes; // Kind::Binary (any bytes)

    bool isFound() const { return kind != Kind::NotFound; }
    // The leading decimal number of the text (an optional sign, then digits); 0 when none.
    int intValue() const;
};

// The named variable store that carries all state of one FinTS fetch: what goes into the
// messages and what the replies bring back. Names compare case-insensitively. The store
// has a fixed number of slots; a name that finds no free slot yields the "not found"
// sentinel, and writes to the sentinel are ignored, so a full store never makes a
// missing variable look present.
class CHbciVariables
{
public:
    static constexpr int SlotCount = 500;

    CHbciVariables() { Reset(); }

    // The slot of this name, created when missing; the sentinel for an empty name or a
    // full store.
    CHbciVariable& GetOrCreate(const std::string& name);
    // The slot of this name, or the sentinel; never creates.
    const CHbciVariable& Find(const std::string& name) const;
    void Reset();

    void SetText(const std::string& name, const std::string& value);
    void SetInt(const std::string& name, int value);
    void Add(const std::string& name, int delta);
    void SetBinary(const std::string& name, const std::string& bytes);

    // Convenience reads: the text ("" when missing) and the integer value (0 when missing).
    const std::string& Text(const std::string& name) const { return Find(name).text; }
    int Int(const std::string& name) const { return Find(name).intValue(); }
    // The bytes of a binary variable, the text of a text variable.
    const std::string& Bytes(const std::string& name) const;
    bool Has(const std::string& name) const { return Find(name).isFound(); }

private:
    int indexOf(const std::string& name) const;

    std::array<CHbciVariable, SlotCount> m_slots;
    CHbciVariable m_sentinel;
    // Slots are only ever freed all at once, so the used ones are the first m_used; the
    // index maps the lowered name to its slot.
    int m_used = 0;
    std::unordered_map<std::string, int> m_index;
};

// Lowering of codes and names used across the client; comparing without regard to case
// is equalsIgnoreCaseCp1252 of the code page layer.
std::string toLowerAscii(std::string text);
