/*
 * Converts text between the bytes of the active ANSI code page (1252 or 1250, chosen process-wide
 * by setAnsiCodePage) and UTF-8 or UTF-16. Each CodePage is built once, on first use, from the
 * code points of its upper 128 bytes. From these it derives the reverse map and byte tables for
 * lower and upper case, which it gets by mapping through lowerCodePoint and upperCodePoint. Every
 * public function fetches currentPage when called, so a page switch affects only later calls.
 * Characters a page cannot hold become "?", and bytes that are no valid UTF-8 pass through
 * unchanged.
 */
#include "base/Cp1252.h"

#include "base/Language.h"
#include "base/TextCodePage.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <unordered_map>

namespace {

// Code points of the bytes 0x80..0x9F; the five undefined bytes keep their own value.
constexpr char16_t highTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]. Answers its length, or 0 when the bytes there are not
// a well-formed sequence (the caller then takes one byte as it stands).
size_t decodeUtf8(std::string_view text, size_t i, char32_t& cp)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    char32_t min;
    // Only lead bytes 0xC2 to 0xF4 can start a sequence. 0xC0 and 0xC1 could only start overlong
    // forms, and 0xF5 and above start values beyond Unicode.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is rejected before any continuation byte is read.
    if (i + len > text.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Windows-1250, the code page of Polish texts: the code points of the bytes 0x80..0xFF, the
// five undefined bytes keeping their own value as in Windows-1252.
constexpr std::array<char16_t, 128> cp1250Table = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Simple case mapping of the Latin letters either code page can hold (ASCII, Latin-1,
// Latin Extended-A).
char32_t lowerCodePoint(char32_t cp)
{
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7))
        return cp + 0x20;
    // Latin Extended-A alternates capital and small letter. The capital has an even code point in
    // 0x100-0x137 and 0x14A-0x177 and an odd one in 0x139-0x148 and 0x179-0x17E. 0x138 and 0x149
    // lie outside every block and keep their value.
    if ((cp >= 0x100 && cp <= 0x137 && cp % 2 == 0) || (cp >= 0x139 && cp <= 0x148 && cp % 2 == 1) ||
        (cp >= 0x14A && cp <= 0x177 && cp % 2 == 0) || (cp >= 0x179 && cp <= 0x17E && cp % 2 == 1))
        return cp + 1;
    // Ÿ lies outside the blocks and maps to ÿ 0xFF. ß 0xDF is in neither Latin-1 range, so it
    // stays unchanged both ways.
    return cp == 0x178 ? 0xFF : cp;
}

char32_t upperCodePoint(char32_t cp)
{
    if ((cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7))
        return cp - 0x20;
    if ((cp >= 0x101 && cp <= 0x137 && cp % 2 == 1) || (cp >= 0x13A && cp <= 0x148 && cp % 2 == 0) ||
        (cp >= 0x14B && cp <= 0x177 && cp % 2 == 1) || (cp >= 0x17A && cp <= 0x17E && cp % 2 == 0))
        return cp - 1;
    return cp == 0xFF ? 0x178 : cp;
}

// One code page: bytes to code points, back, and the case of every byte.
struct CodePage
{
    char16_t toUnicode[256] = {};
    // Reverse of toUnicode, keyed by code point; a code point missing here has no byte on this
    // page.
    std::unordered_map<char32_t, unsigned char> fromUnicode;
    // lower and upper map each byte to the byte of its other case, or to itself.
    char lower[256] = {};
    char upper[256] = {};

    explicit CodePage(const std::array<char16_t, 128>& high)
    {
        for (int b = 0; b < 256; ++b)
            toUnicode[b] = b < 0x80 ? static_cast<char16_t>(b) : high[static_cast<size_t>(b - 0x80)];
        // Filled from 255 downward, so when two bytes share a code point the lower byte is the one
        // kept.
        for (int b = 255; b >= 0; --b)
            fromUnicode[toUnicode[b]] = static_cast<unsigned char>(b);
        // Case goes through code points and back. On 1252, 0x8A is U+0160, its small form U+0161
        // is byte 0x9A, so lower[0x8A] is 0x9A. A letter whose other case has no byte on the page
        // keeps its own byte.
        for (int b = 0; b < 256; ++b) {
            lower[b] = byteOf(lowerCodePoint(toUnicode[b]), b);
            upper[b] = byteOf(upperCodePoint(toUnicode[b]), b);
        }
    }

    char byteOf(char32_t cp, int fallback) const
    {
        const auto it = fromUnicode.find(cp);
        return static_cast<char>(it == fromUnicode.end() ? fallback : it->second);
    }
};

std::array<char16_t, 128> cp1252High()
{
    std::array<char16_t, 128> high{};
    for (int b = 0x80; b < 0x100; ++b)
        high[static_cast<size_t>(b - 0x80)] = b < 0xA0 ? highTable[b - 0x80] : static_cast<char16_t>(b);
    return high;
}

const CodePage& page1252()
{
    // A function-local static is initialised once, even when first calls race, and the table is
    // then only read.
    static const CodePage page(cp1252High());
    return page;
}

const CodePage& page1250()
{
    static const CodePage page(cp1250Table);
    return page;
}

// Holds only 1250 or 1252, because setAnsiCodePage maps every other value to 1252.
std::atomic<int> g_codePage{1252};

const CodePage& currentPage()
{
    return g_codePage.load(std::memory_order_relaxed) == 1250 ? page1250() : page1252();
}

char lowerByte(unsigned char c)
{
    return currentPage().lower[c];
}

} // namespace

void setAnsiCodePage(int codePage)
{
    g_codePage.store(codePage == 1250 ? 1250 : 1252);
}

int ansiCodePage()
{
    return g_codePage.load();
}

int ansiCodePageFor(int language)
{
    // Only answers which page suits the language; the active page changes through setAnsiCodePage
    // alone.
    return language == Language::Polish ? 1250 : 1252;
}

char32_t cp1252ToCodePoint(unsigned char byte)
{
    return currentPage().toUnicode[byte];
}

int codePointToCp1252(char32_t cp)
{
    // Both pages map 0x00-0x7F to the same code points, so ASCII skips the map lookup.
    if (cp < 0x80)
        return static_cast<int>(cp);
    const auto& map = currentPage().fromUnicode;
    const auto it = map.find(cp);
    return it == map.end() ? -1 : it->second;
}

std::string cp1252ToUtf8(std::string_view cp1252)
{
    std::string out;
    // An eighth extra is a guess: each byte from 0x80 up grows to two or three UTF-8 bytes, so
    // text dense in them still reallocates.
    out.reserve(cp1252.size() + cp1252.size() / 8);
    const CodePage& page = currentPage();
    for (const char c : cp1252)
        appendUtf8(out, page.toUnicode[static_cast<unsigned char>(c)]);
    return out;
}

std::string utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        const size_t len = decodeUtf8(utf8, i, cp);
        // The stray byte is kept as it is and so reads later as the character that byte is on the
        // active page.
        if (len == 0) {
            out += utf8[i];
            ++i;
            continue;
        }
        const int byte = codePointToCp1252(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i += len;
    }
    return out;
}

bool isValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const size_t len = decodeUtf8(text, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::u16string cp1252ToUtf16(std::string_view cp1252)
{
    std::u16string out;
    out.reserve(cp1252.size());
    const CodePage& page = currentPage();
    // Every table entry is below 0x10000, so each byte becomes exactly one UTF-16 code unit.
    for (const char c : cp1252)
        out += page.toUnicode[static_cast<unsigned char>(c)];
    return out;
}

std::string utf16ToCp1252(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        // Outside the surrogate range a UTF-16 unit equals its code point and can go straight to
        // the lookup. A high surrogate followed by a low one is consumed as one "?", and a lone
        // surrogate also yields "?".
        if (u >= 0xD800 && u <= 0xDFFF) {
            // A pair stands for one character outside the code page: one "?" for both halves.
            if (u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF)
                ++i;
            out += '?';
            continue;
        }
        const int byte = codePointToCp1252(u);
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

std::string toLowerCp1252(std::string_view text)
{
    std::string out(text);
    const CodePage& page = currentPage();
    for (char& c : out)
        c = page.lower[static_cast<unsigned char>(c)];
    return out;
}

std::string toUpperCp1252(std::string_view text)
{
    std::string out(text);
    const CodePage& page = currentPage();
    for (char& c : out)
        c = page.upper[static_cast<unsigned char>(c)];
    return out;
}

bool equalsIgnoreCaseCp1252(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Lengths are equal, since each byte folds to one byte. lowerByte looks up the current
        // page per byte, so a page switch during the loop can mix tables.
        if (lowerByte(static_cast<unsigned char>(a[i])) != lowerByte(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}
