#pragma once

#include <string>

// One bank of the directory "fints_institute.csv".
struct CBankDirectoryEntry
{
    std::string bankCode;
    std::string institute;
    std::string url;
    int hbciVersion = 220;
};

// Looks the bank code up in the directory file: ";"-separated, a header naming the
// columns "BLZ", "Institut", "PIN/TAN-Zugang URL" and "VERSION" (any order, any case;
// "Institut" optional). The first line whose BLZ column equals the code wins. False for a
// missing file, a bad header or no match.
bool LookupBank(const std::string& path, const std::string& bankCode, CBankDirectoryEntry& entry);
