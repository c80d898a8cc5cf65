#pragma once

#include <initializer_list>
#include <string>

// The operating system's reason for a failed file access, in the program's language: the
// common reasons come from the string table, any other is the C library's text. Windows-1252.
std::string systemErrorText(int errorNumber);

// The text with each "%s" replaced, in order, by the next part; parts left over are appended
// after a "<br>". Filling by hand keeps a "%" in a part (a path, a system text) from being
// taken for a format.
std::string fillText(std::string text, std::initializer_list<std::string> parts);
