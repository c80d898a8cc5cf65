#pragma once

#include <string>

// The program's own reversible scrambling of stored secrets (bank access data, PayPal
// credentials, the older form of the program password). It keeps them from being read
// at a glance in the record file; it is not encryption.
//
// The scrambled form is lower-case letters and digits: two digits of a random start
// offset, then two hexadecimal digits per character, each result character shifted by
// its position through a fixed alphabet.

// Scrambles text (Windows-1252 bytes up to the first zero byte) with a random start
// offset from a generator seeded once per run from the clock.
std::string ScrambleText(const std::string& text);
// The same with a given start offset (0 to 36); for tests and reproducible output.
std::string ScrambleTextWithOffset(const std::string& text, int startOffset);

// Restores a scrambled text. Answers false and an empty text for anything that is not
// a well-formed scrambled text; an empty input gives an empty text and true.
bool UnscrambleText(const std::string& scrambled, std::string& text);
