/*
 * Implements the fixed-slot variable store. Names are lowered with toLowerAscii to key the index
 * map, slots are handed out in order from the front, and a miss or a full store yields the
 * sentinel. The setters go through GetOrCreate and return when they get the sentinel, so it keeps
 * Kind::NotFound.
 */
#include "banking/fints/HbciVariables.h"

#include <climits>

// Only A..Z change; every other byte stays as it is.
std::string toLowerAscii(std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Stops at the first non-digit and clamps once the size passes INT_MAX. "-3000000000" gives
// INT_MIN, "+12x" gives 12, and "-" gives 0.
int CHbciVariable::intValue() const
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

// The slots are cleared in place. The sentinel is rebuilt as Kind::NotFound, so a lookup that
// misses reports not found.
void CHbciVariables::Reset()
{
    for (auto& slot : m_slots) {
        slot.name.clear();
        slot.text.clear();
        slot.bytes.clear();
        slot.kind = CHbciVariable::Kind::Text;
    }
    m_sentinel = CHbciVariable();
    m_sentinel.kind = CHbciVariable::Kind::NotFound;
    m_used = 0;
    m_index.clear();
}

int CHbciVariables::indexOf(const std::string& name) const
{
    if (name.empty())
        return -1;
    const auto it = m_index.find(toLowerAscii(name));
    return it == m_index.end() ? -1 : it->second;
}

CHbciVariable& CHbciVariables::GetOrCreate(const std::string& name)
{
    if (name.empty())
        return m_sentinel;
    const int index = indexOf(name);
    if (index >= 0)
        return m_slots[index];
    // When the store is full the sentinel comes back, and the setters detect it by its address.
    if (m_used >= SlotCount)
        return m_sentinel;
    CHbciVariable& slot = m_slots[m_used];
    slot = CHbciVariable();
    slot.name = name;
    // The index key is lowered, while the slot keeps the name as first given.
    m_index.emplace(toLowerAscii(name), m_used);
    ++m_used;
    return slot;
}

const CHbciVariable& CHbciVariables::Find(const std::string& name) const
{
    const int index = indexOf(name);
    return index >= 0 ? m_slots[index] : m_sentinel;
}

void CHbciVariables::SetText(const std::string& name, const std::string& value)
{
    CHbciVariable& v = GetOrCreate(name);
    // A write to the sentinel would make later misses look found, hence the address check.
    if (&v == &m_sentinel)
        return;
    v.kind = CHbciVariable::Kind::Text;
    v.text = value;
    v.bytes.clear();
}

void CHbciVariables::SetInt(const std::string& name, int value)
{
    SetText(name, std::to_string(value));
}

void CHbciVariables::Add(const std::string& name, int delta)
{
    // Summing in long long and then clamping keeps int from overflowing: INT_MAX plus 1 stays
    // INT_MAX. A missing name counts from 0, so Add creates it holding delta.
    const long long sum = static_cast<long long>(Int(name)) + delta;
    SetInt(name, sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : static_cast<int>(sum)));
}

void CHbciVariables::SetBinary(const std::string& name, const std::string& bytes)
{
    CHbciVariable& v = GetOrCreate(name);
    if (&v == &m_sentinel)
        return;
    v.kind = CHbciVariable::Kind::Binary;
    v.text.clear();
    v.bytes = bytes;
}

const std::string& CHbciVariables::Bytes(const std::string& name) const
{
    const CHbciVariable& v = Find(name);
    // A missing name gives the sentinel's empty text.
    return v.kind == CHbciVariable::Kind::Binary ? v.bytes : v.text;
}
