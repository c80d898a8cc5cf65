/*
 * Folds the letter case of UTF-8 text one code point at a time. decode reads a well-formed
 * sequence, foldCase maps it to its small form, and appendUtf8 writes it back, so the output can
 * be shorter than the input where a fold changes the encoded size (İ and the long s become
 * one-byte letters). foldCase checks the fixed-offset ranges first and the alternating pairs last;
 * bytes that do not decode are copied one by one.
 */
#include "base/CaseFold.h"

namespace {

// Blocks where capital and small letters alternate, the capital on the even (or, from an
// odd start, on the first) code point of each pair.
struct PairRange
{
    char32_t first; // the first capital
    char32_t last;  // the last small letter
};

constexpr PairRange Pairs[] = {
    {0x0100, 0x012F}, {0x0132, 0x0137}, {0x0139, 0x0148}, {0x014A, 0x0177}, {0x0179, 0x017E}, {0x0182, 0x0185},
    {0x01A0, 0x01A5}, {0x01CD, 0x01DC}, {0x01DE, 0x01EF}, {0x01F8, 0x021F}, {0x0222, 0x0233}, {0x03D8, 0x03EF},
    {0x0460, 0x0481}, {0x048A, 0x04BF}, {0x04C1, 0x04CE}, {0x04D0, 0x052F}, {0x1E00, 0x1E95}, {0x1EA0, 0x1EFF},
};

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at i; false (and i unchanged) for bytes that are no valid UTF-8.
bool decode(std::string_view s, size_t& i, char32_t& c)
{
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    char32_t min = 0;
    if (b < 0x80) {
        c = b;
        ++i;
        return true;
    }
    if ((b & 0xE0) == 0xC0) {
        n = 1;
        c = b & 0x1F;
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 2;
        c = b & 0x0F;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 3;
        c = b & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    // A sequence of n+1 bytes needs its last continuation byte at i+n, so text cut short before it
    // answers false instead of reading past the end.
    if (i + n >= s.size())
        return false;
    for (size_t k = 1; k <= n; ++k) {
        const auto cont = static_cast<unsigned char>(s[i + k]);
        if ((cont & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (cont & 0x3F);
    }
    // Rejects overlong forms, values beyond Unicode and surrogates, so those bytes are copied raw
    // rather than folded.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    i += n + 1;
    return true;
}

} // namespace

char32_t foldCase(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 0x20;
    if (c < 0x80)
        return c;
    // Latin-1: À-Þ without the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c == 0x0178)
        return 0x00FF; // Ÿ
    if (c == 0x0130)
        return 'i'; // İ
    if (c == 0x017F)
        return 's'; // long s
    // Greek.
    if (c >= 0x0391 && c <= 0x03AB && c != 0x03A2)
        return c + 0x20;
    // Accented capitals whose small forms lie at other offsets: 0x0388 to 0x038A gain 0x25, and
    // 0x038E and 0x038F gain 0x3F.
    if (c == 0x0386)
        return 0x03AC;
    if (c >= 0x0388 && c <= 0x038A)
        return c + 0x25;
    if (c == 0x038C)
        return 0x03CC;
    if (c == 0x038E || c == 0x038F)
        return c + 0x3F;
    if (c == 0x03C2)
        return 0x03C3; // final sigma
    // Cyrillic.
    if (c >= 0x0410 && c <= 0x042F)
        return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F)
        return c + 0x50;
    if (c == 0x04C0)
        return 0x04CF;
    // In a pair block the code point at an even offset from first is the capital and folds to the
    // next one: 0x0100 gives 0x0101, and 0x0101 stays. The ranges above are tested first, so their
    // answers win.
    for (const PairRange& range : Pairs) {
        if (c >= range.first && c <= range.last)
            return ((c - range.first) % 2 == 0) ? c + 1 : c;
    }
    return c;
}

std::string foldCaseUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        if (decode(utf8, i, c)) {
            appendUtf8(out, foldCase(c));
        } else {
            // The byte is copied as it stands and decoding resumes at the next byte, so malformed
            // text keeps its bytes and the loop always advances.
            out += utf8[i];
            ++i;
        }
    }
    return out;
}
