/*
 * Turns text into a string of alphabet characters and back. ScrambleTextWithOffset writes a
 * two-digit start offset, then each byte plus a running offset as two hex digits. It then replaces
 * each hex digit with an alphabet character chosen by the digit plus its position. UnscrambleText
 * undoes these steps in reverse and rejects input whose characters, digits or bytes do not fit
 * that form. ScrambleText draws the start offset at random, so the same text gives different
 * outputs.
 */
#include "store/Scrambler.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>

namespace {

// Fixed values of the program: changing any of them makes stored secrets unreadable.
constexpr int StartOffsetBound = 37;
constexpr int OffsetThreshold = 9;
constexpr char Alphabet[] = "s7uckzfet43gj62bri5nhawqd09xopylm1v8";
constexpr int AlphabetSize = 36;
static_assert(sizeof Alphabet - 1 == AlphabetSize);

// The offset grows without bound on long texts; the fold works modulo 255, so only the
// offset's remainder matters.
int effectiveOffset(long offset)
{
    // For example, an offset of 260 acts as 5.
    return int(offset % 255);
}

// Below 9 the offset always rises by one. From 9 on, the bytes a, e, A and E lower it by one and
// every other byte raises it. Because the step depends on the plain byte, decoding must advance
// with each decoded character.
long advanceOffset(long offset, unsigned char c)
{
    if (offset < OffsetThreshold)
        return offset + 1;
    if (c == 'A' || c == 'E' || c == 'a' || c == 'e')
        return offset - 1;
    return offset + 1;
}

// The generator is seeded once from the clock and shared by all callers; the mutex keeps
// concurrent callers from drawing at the same time. Results lie in 0 to 36.
int drawStartOffset()
{
    static std::mutex mutex;
    static std::mt19937 generator(uint32_t(std::chrono::system_clock::now().time_since_epoch().count() & 0xFFFFFFFFu));
    std::lock_guard<std::mutex> lock(mutex);
    return int(generator() % StartOffsetBound);
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A zero byte is excluded because strchr would otherwise find the string's terminator.
int alphabetIndex(char c)
{
    const char* p = c != 0 ? std::strchr(Alphabet, c) : nullptr;
    return p ? int(p - Alphabet) : -1;
}

} // namespace

std::string ScrambleTextWithOffset(const std::string& text, int startOffset)
{
    // An offset outside 0-36 falls back to 0, since decoding accepts a prefix of at most 36.
    if (startOffset < 0 || startOffset >= StartOffsetBound)
        startOffset = 0;
    static constexpr char Hex[] = "0123456789abcdef";
    std::string plain;
    plain += char('0' + startOffset / 10);
    plain += char('0' + startOffset % 10);
    long offset = startOffset;
    // Building a string from c_str stops at the first zero byte, so nothing after it is encoded
    // and every encoded byte lies in 1-255.
    for (const char ch : std::string(text.c_str())) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Worked example: byte 'a' (97) at offset 5 gives v = 102, hex 66. A byte 250 at offset 10
        // gives 260, which folds to 5, hex 05.
        int v = c + effectiveOffset(offset);
        if (v >= 256)
            v -= 255;
        plain += Hex[v >> 4];
        plain += Hex[v & 15];
        offset = advanceOffset(offset, c);
    }
    std::string out(plain.size(), ' ');
    // Each hex digit d at position i becomes the alphabet character at index (d + i) mod 36, so
    // equal digits differ by their place.
    for (size_t i = 0; i < plain.size(); ++i)
        out[i] = Alphabet[(digitValue(plain[i]) + i) % AlphabetSize];
    return out;
}

std::string ScrambleText(const std::string& text)
{
    return ScrambleTextWithOffset(text, drawStartOffset());
}

bool UnscrambleText(const std::string& scrambled, std::string& text)
{
    text.clear();
    if (scrambled.empty())
        return true;
    // An empty input decodes to empty text. Any other input must hold the two-digit prefix and
    // whole byte pairs.
    if (scrambled.size() < 2 || scrambled.size() % 2 != 0)
        return false;
    std::string plain(scrambled.size(), ' ');
    for (size_t i = 0; i < scrambled.size(); ++i) {
        const int index = alphabetIndex(scrambled[i]);
        if (index < 0)
            return false;
        // Undoes the position shift. A value that is not a hex digit, or not a decimal digit
        // within the prefix, is rejected.
        const int value = int((index + AlphabetSize - i % AlphabetSize) % AlphabetSize);
        if (value > 15 || (i < 2 && value > 9))
            return false;
        plain[i] = "0123456789abcdef"[value];
    }
    long offset = (plain[0] - '0') * 10 + (plain[1] - '0');
    // The prefix must be below 37, the range ScrambleText draws from.
    if (offset >= StartOffsetBound)
        return false;
    std::string out;
    out.reserve(plain.size() / 2);
    for (size_t i = 2; i < plain.size(); i += 2) {
        const int v = digitValue(plain[i]) * 16 + digitValue(plain[i + 1]);
        const int e = effectiveOffset(offset);
        // A value at or below the offset came from a fold past 255, so 255 is added back: v = 5 at
        // offset 10 gives -5, then 250.
        int c = v - e;
        if (c <= 0)
            c += 255;
        // A zero byte or a value that no character could have produced: not our text.
        if (v == 0 || c <= 0 || c > 255)
            return false;
        out += char(c);
        offset = advanceOffset(offset, static_cast<unsigned char>(c));
    }
    text = std::move(out);
    return true;
}
