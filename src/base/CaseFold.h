#pragma once

#include <string>
#include <string_view>

// Letter case folded away from a UTF-8 text, for comparing without regard to case in any
// script the program's users write: ASCII and the Latin letters with their accented forms
// (Latin-1, Latin Extended-A and -B, Latin Extended Additional), Greek (final sigma folds
// with sigma) and Cyrillic. Characters without case, and bytes that are not valid UTF-8,
// stay as they are.
std::string foldCaseUtf8(std::string_view utf8);

// The folded form of one code point.
char32_t foldCase(char32_t c);
