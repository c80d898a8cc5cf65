/*
 * Encodes bytes to Base64 and decodes them back, using the standard 64-character alphabet.
 * Encoding packs each three input bytes into a 24-bit value and writes four 6-bit characters,
 * filling a short final group with "=". Decoding looks each character up in a table built at
 * compile time, where bytes outside the alphabet map to -1, and collects 6 bits at a time until a
 * whole byte can be written.
 */
#include "banking/fints/Base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeDecodeTable()
{
    std::array<int8_t, 256> table{};
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr std::array<int8_t, 256> kDecode = makeDecodeTable();

} // namespace

namespace Base64 {

std::string encode(const std::string& bytes)
{
    const size_t n = bytes.size();
    // For example, 4 bytes give (4 + 2) / 3 * 4 = 8 characters. The reserve adds 2 bytes for the
    // CR LF of each full 76-character line.
    const size_t chars = (n + 2) / 3 * 4;
    std::string out;
    out.reserve(chars + chars / 76 * 2);
    size_t lineLength = 0;
    auto put = [&](char c) {
        // The break is checked before a character is written, so no CR LF follows the last line
        // even when that line is exactly 76 characters long.
        if (lineLength == 76) {
            out += "\r\n";
            lineLength = 0;
        }
        out += c;
        ++lineLength;
    };
    size_t i = 0;
    for (; i + 2 < n; i += 3) {
        const uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                           static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(kAlphabet[v & 63]);
    }
    if (i < n) {
        uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < n)
            v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        // One leftover byte gives two characters plus "=="; two leftover bytes give three
        // characters plus "=".
        put(i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=');
        put('=');
    }
    return out;
}

std::string decode(const std::string& text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    for (const char c : text) {
        const int8_t v = kDecode[static_cast<unsigned char>(c)];
        // "=" is not in the table either, so fill characters are skipped like line breaks.
        if (v < 0)
            continue;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // The shift pushes bits that were already written out of the top of acc. Only the low
            // bits + 8 bits are read, so nothing needed is lost.
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

} // namespace Base64
