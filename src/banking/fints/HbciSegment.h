#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A read position in a byte buffer: the scanner's input stream.
struct CHbciStream
{
    const char* data = nullptr;
    size_t size = 0;
    size_t pos = 0;

    CHbciStream() = default;
    explicit CHbciStream(const std::string& bytes) : data(bytes.data()), size(bytes.size()) {}
    CHbciStream(const char* d, size_t n) : data(d), size(n) {}
    bool atEnd() const { return pos >= size; }
};

// One data element (or one component of a data-element group) of a received segment.
struct CHbciElement
{
    int position = 0; // 2 for the first data element after the header, 3 for the next ...
    bool binary = false;
    std::string value; // unescaped text, or the bytes of a binary element
};

// One received segment: header and up to MaxElements elements.
class CHbciSegment
{
public:
    static constexpr size_t MaxElements = 500;

    std::string code;
    int number = 0;
    int version = 0;
    int reference = 0; // 0 when the header names none
    std::vector<CHbciElement> elements;

    void clear();
    // Component k (from 1) of data element n: the k-th element of position n.
    bool Exists(int n, int k) const;
    const std::string& Get(int n, int k) const; // "" when missing
    const CHbciElement* Element(int n, int k) const;
    // Component k of data element n read as a number (leading digits; 0 when none).
    int GetInt(int n, int k) const;
};

// Scans one segment from the stream. False at the end of the data or on a syntax error
// (broken header, "?" or "@" at the end, a binary length of 0 or past the end); the stream
// position is then undefined. Escapes are undone, binary elements are taken unscanned,
// and elements beyond MaxElements are scanned over but not kept.
bool ParseSegment(CHbciStream& stream, CHbciSegment& segment);

// The segments of one message in order.
class CHbciSegmentList
{
public:
    // Scans segments until one fails; those before it are kept. Answers the count.
    size_t Parse(const std::string& bytes);

    const CHbciSegment* ByCode(const std::string& code) const;
    const CHbciSegment* ByCodeAndReference(const std::string& code, int reference) const;
    const std::vector<CHbciSegment>& segments() const { return m_segments; }
    size_t size() const { return m_segments.size(); }

private:
    std::vector<CHbciSegment> m_segments;
};
