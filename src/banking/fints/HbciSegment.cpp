#include "banking/fints/HbciSegment.h"

#include "banking/fints/HbciVariables.h"

#include <cstring>

namespace {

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

// Reads header bytes up to one of the stop bytes; answers the stop byte, or 0 at the end.
char readHeaderField(CHbciStream& s, const char* stops, std::string& out)
{
    out.clear();
    while (s.pos < s.size) {
        const char c = s.data[s.pos++];
        if (std::strchr(stops, c) != nullptr && c != '\0')
            return c;
        out += c;
    }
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

bool CHbciSegment::Exists(int n, int k) const { return Element(n, k) != nullptr; }

const std::string& CHbciSegment::Get(int n, int k) const
{
    const CHbciElement* e = Element(n, k);
    return e ? e->value : kEmpty;
}

int CHbciSegment::GetInt(int n, int k) const { return leadingInt(Get(n, k)); }

bool ParseSegment(CHbciStream& s, CHbciSegment& seg)
{
    seg.clear();
    std::string field;
    // Header: code, number, version and the optional reference. A "'" inside the header
    // ends a segment without data elements.
    char stop = readHeaderField(s, ":'", field);
    if (stop != ':' || field.empty())
        return false;
    seg.code = field;
    stop = readHeaderField(s, ":'", field);
    if (stop != ':' || field.empty())
        return false;
    seg.number = leadingInt(field);
    stop = readHeaderField(s, "+:'", field);
    if (stop == 0 || field.empty())
        return false;
    seg.version = leadingInt(field);
    if (stop == ':') {
        stop = readHeaderField(s, "+'", field);
        if (stop == 0)
            return false;
        seg.reference = leadingInt(field);
    }
    if (stop == '\'')
        return true;

    int position = 2;
    std::string buffer;
    auto push = [&](bool binary, std::string&& value) {
        if (seg.elements.size() < CHbciSegment::MaxElements)
            seg.elements.push_back(CHbciElement{position, binary, std::move(value)});
    };
    while (s.pos < s.size) {
        // Copy a run of ordinary bytes at once: the common case by far.
        const char* start = s.data + s.pos;
        const char* end = s.data + s.size;
        const char* p = start;
        while (p < end && *p != '\'' && *p != '+' && *p != ':' && *p != '?' && *p != '@')
            ++p;
        buffer.append(start, static_cast<size_t>(p - start));
        s.pos += static_cast<size_t>(p - start);
        if (s.pos >= s.size)
            break;
        const char c = s.data[s.pos++];
        switch (c) {
        case '\'':
            push(false, std::move(buffer));
            return true;
        case '+':
            push(false, std::move(buffer));
            buffer.clear();
            ++position;
            break;
        case ':':
            push(false, std::move(buffer));
            buffer.clear();
            break;
        case '?':
            if (s.pos >= s.size)
                return false;
            buffer += s.data[s.pos++];
            break;
        case '@': {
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
            buffer.clear();
            push(true, std::string(s.data + s.pos, length));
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
        default:
            break;
        }
    }
    // End of data: the segment is complete, a pending value is dropped.
    return true;
}

size_t CHbciSegmentList::Parse(const std::string& bytes)
{
    m_segments.clear();
    CHbciStream stream(bytes);
    CHbciSegment segment;
    while (ParseSegment(stream, segment))
        m_segments.push_back(std::move(segment));
    return m_segments.size();
}

const CHbciSegment* CHbciSegmentList::ByCode(const std::string& code) const
{
    for (const auto& seg : m_segments)
        if (equalsNoCase(seg.code, code))
            return &seg;
    return nullptr;
}

const CHbciSegment* CHbciSegmentList::ByCodeAndReference(const std::string& code, int reference) const
{
    for (const auto& seg : m_segments)
        if (seg.reference == reference && equalsNoCase(seg.code, code))
            return &seg;
    return nullptr;
}
