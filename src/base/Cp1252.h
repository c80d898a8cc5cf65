#pragma once

#include <string>
#include <string_view>

// Conversion between the program's text encoding (Windows-1252, the ANSI code page of the
// texts and files it shares with its Windows past) and UTF-8/UTF-16 as Linux and Qt use them.
//
// The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code
// points of the same value and back, so every byte string survives a round trip.

// Every byte converts; never fails.
std::string cp1252ToUtf8(std::string_view cp1252);

// Characters outside Windows-1252 become "?". Invalid UTF-8 (stray continuation bytes,
// truncated or overlong sequences, surrogates) is not dropped: each offending byte is taken
// as the Windows-1252 byte it is, which recovers the text of a mislabelled ANSI file.
std::string utf8ToCp1252(std::string_view utf8);

bool isValidUtf8(std::string_view text);

std::u16string cp1252ToUtf16(std::string_view cp1252);
// Characters outside Windows-1252 (and unpaired surrogates) become "?".
std::string utf16ToCp1252(std::u16string_view utf16);

// One character: the Unicode code point of a Windows-1252 byte, and the byte of a code point
// (-1 when it has none).
char32_t cp1252ToCodePoint(unsigned char byte);
int codePointToCp1252(char32_t codePoint);

// Case mapping of Windows-1252 letters (ASCII, the Latin-1 letters, Š/š, Œ/œ, Ž/ž, Ÿ/ÿ), used
// wherever the program compares texts without regard to case.
std::string toLowerCp1252(std::string_view text);
std::string toUpperCp1252(std::string_view text);
bool equalsIgnoreCaseCp1252(std::string_view a, std::string_view b);
