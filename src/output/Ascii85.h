#pragma once

#include <string>
#include <string_view>

// The ASCII85 encoding of the PDF filter /ASCII85Decode: every four bytes become five
// characters from "!" to "u", four zero bytes become "z", a last group of k bytes becomes
// k + 1 characters, and the data end with "~>". No start marker, no line breaks: a PDF
// stream's length is counted in bytes, and readers skip white space anyway.
std::string ascii85Encode(std::string_view data);
// Appends the encoding of data to out (the writer's streams grow in place).
void appendAscii85(std::string& out, std::string_view data);
