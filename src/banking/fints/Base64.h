#pragma once

#include <string>

// Base64 as the FinTS PIN/TAN transport uses it: the RFC 2045 form with "=" fill and a
// CR LF after every 76 characters (none after the last line). Decoding is lenient the
// way that transport requires: every byte outside the alphabet (line breaks, blanks,
// stray markup) is skipped, and bits of an incomplete last group are dropped.
namespace Base64 {

std::string encode(const std::string& bytes);
std::string decode(const std::string& text);

} // namespace Base64
