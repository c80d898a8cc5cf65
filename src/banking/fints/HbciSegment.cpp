/*
 * Scans received FinTS messages into segments. ParseSegment reads one header (code, number,
 * version and an optional reference), then the data elements up to the closing "'", moving the
 * shared CHbciStream on as it goes. CHbciSegmentList::Parse calls it again and again until it
 * fails. Each element records its position, which each "+" raises from 2, so the components of one
 * group share a position and stand next to each other in the vector. Element relies on that order
 * to find component k.
 */
#include "banking/fints/HbciSegment.h"

#include "banking/fints/HbciVariables.h"

#include <array>
#include <cstring>

namespace {

// Reads digits up to the first non-digit: "12ab" gives 12, "" gives 0. It stops once the value
// passes 1000000000.
int leadingInt(const std::string& text)
{
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > 1000000000)
            break;
    }
    return static_cast<int>(value);
}

// A compile-time table of the five delimiter bytes, so the run scan in ParseSegment tests each
// byte with one index.
constexpr std::array<bool, 256> makeSpecial()
{
    std::array<bool, 256> t{};
    for (const char c : {'\'', '+', ':', '?', '@'})
        t[static_cast<unsigned char>(c)] = true;
    return t;
}

constexpr std::array<bool, 256> kSpecial = makeSpecial();

// Reads header bytes up to ":" or "'" (and "+" when plus ends the field); answers the stop
// byte, or 0 at the end of the data.
char readHeaderField(CHbciStream& s, bool plusEnds, std::string& out)
{
    // When the data ends with no stop byte, out stays empty and 0 comes back; every caller treats
    // that as a failure.
    out.clear();
    const size_t begin = s.pos;
    while (s.pos < s.size) {
        const char c = s.data[s.pos++];
        if (c == ':' || c == '\'' || (plusEnds && c == '+')) {
            // The stop byte is left out of the field, because pos has already moved past it.
            out.assign(s.data + begin, s.pos - 1 - begin);
            return c;
        }
    }
    return 0;
}

// The rest of a reference after a ":" inside it, up to "+" or "'".
char readHeaderUntilPlus(CHbciStream& s, std::string& out)
{
    while (s.pos < s.size) {
        const char c = s.data[s.pos++];
        if (c == '+' || c == '\'')
            return c;
    }
    (void)out;
    return 0;
}

const std::string kEmpty;

} // namespace

void CHbciSegment::clear()
{
    code.clear();
    number = version = reference = 0;
    elements.clear();
}

// Elements stand in rising position order, so the scan stops at the first larger position.
// Component k is k-1 slots after the first element of position n, and it counts only if it still
// has position n. With positions 2,3,3,4, Element(3,2) is index 2, while Element(3,3) lands on
// position 4 and gives null.
const CHbciElement* CHbciSegment::Element(int n, int k) const
{
    if (k < 1)
        return nullptr;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].position == n) {
            const size_t index = i + static_cast<size_t>(k - 1);
            if (index < elements.size() && elements[index].position == n)
                return &elements[index];
            return nullptr;
        }
        if (elements[i].position > n)
            return nullptr;
    }
    return nullptr;
}

bool CHbciSegment::Exists(int n, int k) const
{
    return Element(n, k) != nullptr;
}

const std::string& CHbciSegment::Get(int n, int k) const
{
    const CHbciElement* e = Element(n, k);
    // A missing element gives a reference to a static empty string, so the result stays valid
    // after the call.
    return e ? e->value : kEmpty;
}

int CHbciSegment::GetInt(int n, int k) const
{
    return leadingInt(Get(n, k));
}

bool ParseSegment(CHbciStream& s, CHbciSegment& seg)
{
    seg.clear();
    std::string field;
    // Header: code, number, version and the optional reference. A "'" inside the header
    // ends a segment without data elements.
    char stop = readHeaderField(s, false, field);
    if (stop != ':' || field.empty())
        return false;
    seg.code = field;
    stop = readHeaderField(s, false, field);
    if (stop != ':' || field.empty())
        return false;
    seg.number = leadingInt(field);
    // Here "+" also ends the field, because data elements follow the version after "+". A "'" stop
    // means the segment has a header only.
    stop = readHeaderField(s, true, field);
    if (stop == 0 || field.empty())
        return false;
    seg.version = leadingInt(field);
    // A ":" after the version means a reference follows.
    if (stop == ':') {
        stop = readHeaderField(s, true, field);
        if (stop == ':') // a reference runs up to "+" only
            stop = readHeaderUntilPlus(s, field);
        if (stop == 0)
            return false;
        // When the reference had an inner ":", field still holds the part before it, and only that
        // part becomes the reference.
        seg.reference = leadingInt(field);
    }
    if (stop == '\'')
        return true;

    // Position 2 is the first data element. Each "+" moves on to the next one, while ":" only
    // starts another component at the same position.
    int position = 2;
    std::string buffer; // a value that went through an escape
    const char* const end = s.data + s.size;
    // Past MaxElements the value is thrown away, escape buffer included, but the scan goes on so
    // the stream still ends after the segment. A value that held an escape is finished from
    // buffer, which already holds the text before the escapes.
    auto push = [&](bool binary, const char* from, const char* to) {
        if (seg.elements.size() >= CHbciSegment::MaxElements) {
            buffer.clear();
            return;
        }
        CHbciElement& e = seg.elements.emplace_back();
        e.position = position;
        e.binary = binary;
        if (buffer.empty()) {
            e.value.assign(from, to);
        } else {
            buffer.append(from, to);
            e.value.swap(buffer);
            buffer.clear();
        }
    };
    while (s.pos < s.size) {
        // A run of ordinary bytes: the common case by far.
        const char* start = s.data + s.pos;
        const char* p = start;
        while (p < end && !kSpecial[static_cast<unsigned char>(*p)])
            ++p;
        // Ordinary bytes that reach the end with no delimiter are not pushed.
        if (p >= end)
            break;
        s.pos = static_cast<size_t>(p - s.data) + 1;
        switch (*p) {
        case '\'':
            push(false, start, p);
            return true;
        case '+':
            push(false, start, p);
            ++position;
            break;
        case ':':
            push(false, start, p);
            break;
        // The byte after "?" is taken literally and the text before it goes into buffer; the run
        // then starts again after the escaped byte. "a?+b+" gives the single value "a+b". A "?" as
        // the last byte is an error.
        case '?':
            if (s.pos >= s.size)
                return false;
            buffer.append(start, p);
            buffer += s.data[s.pos++];
            break;
        default: { // '@'
            // The digits between the two "@" give the byte count. Checking the count against the
            // data size after each digit keeps it from overflowing. In "@3@xyz" the bytes "xyz"
            // become one binary element.
            size_t length = 0;
            bool digits = false;
            while (true) {
                if (s.pos >= s.size)
                    return false;
                const char d = s.data[s.pos++];
                if (d == '@')
                    break;
                if (d < '0' || d > '9')
                    return false;
                digits = true;
                length = length * 10 + static_cast<size_t>(d - '0');
                if (length > s.size)
                    return false;
            }
            if (!digits || length == 0 || length > s.size - s.pos)
                return false;
            // Escaped text scanned before the "@" is dropped, so a binary element holds only its
            // announced bytes.
            buffer.clear();
            push(true, s.data + s.pos, s.data + s.pos + length);
            s.pos += length;
            // Whatever follows the announced bytes up to the next delimiter is not data.
            while (s.pos < s.size) {
                const char d = s.data[s.pos++];
                if (d == '\'')
                    return true;
                if (d == '+') {
                    ++position;
                    break;
                }
                if (d == ':')
                    break;
            }
            break;
        }
        }
    }
    // End of data: the segment is complete, a pending value is dropped.
    return true;
}

// Each segment slot is added before the scan and removed again when the scan fails, so only
// complete segments remain. The normal end of the data also fails, so a syntax error partway
// through ends the list at that point without an error.
size_t CHbciSegmentList::Parse(const std::string& bytes)
{
    m_segments.clear();
    CHbciStream stream(bytes);
    while (true) {
        CHbciSegment& segment = m_segments.emplace_back();
        if (!ParseSegment(stream, segment)) {
            m_segments.pop_back();
            break;
        }
    }
    return m_segments.size();
}

// Answers the first match only, comparing codes without regard to case through the code page
// layer.
const CHbciSegment* CHbciSegmentList::ByCode(const std::string& code) const
{
    for (const auto& seg : m_segments)
        if (equalsIgnoreCaseCp1252(seg.code, code))
            return &seg;
    return nullptr;
}

// A reference of 0 matches segments whose header named none.
const CHbciSegment* CHbciSegmentList::ByCodeAndReference(const std::string& code, int reference) const
{
    for (const auto& seg : m_segments)
        if (seg.reference == reference && equalsIgnoreCaseCp1252(seg.code, code))
            return &seg;
    return nullptr;
}
