/*
 * Reads the old text lists: each line is trimmed, split at semicolons, and its fields picked by
 * position, with fallbacks for missing or empty ones. Every line yields one entry, even when the
 * name is empty, so an entry's index stays the line number old records use. translateSymbol maps
 * old symbol numbers through a fixed table.
 */
#include "banking/transfer/OldTextLists.h"

#include "base/TextNumber.h"
#include "base/UniStdioFile.h"

#include <array>
#include <filesystem>
#include <system_error>

namespace {

// Indexed by old symbol number 0 to 63; the value is this program's symbol.
constexpr std::array<int, 64> kSymbols = {
    0,  3,  2,  1,  42, 1,  4,  36, 7,  8,  6,  5,  43, 15, 11, 35, 18, 10, 16, 31, 17, 23,
    39, 22, 24, 51, 50, 53, 40, 44, 50, 20, 25, 41, 60, 27, 37, 32, 5,  55, 49, 63, 13, 21,
    9,  12, 62, 26, 54, 47, 48, 56, 42, 29, 59, 61, 46, 49, 52, 33, 11, 38, 0,  54,
};

std::string trim(const std::string& text)
{
    // Strips spaces, tabs and carriage returns at both ends; an all-blank line gives "".
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Always yields one part more than there are semicolons. "0;Gehalt;0;-1;0;" gives six parts, the
// last one empty. "a;;b" keeps its empty middle, so field positions never shift.
std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t semicolon = line.find(';', start);
        parts.push_back(
            trim(line.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start)));
        if (semicolon == std::string::npos)
            return parts;
        start = semicolon + 1;
    }
}

int number(const std::vector<std::string>& parts, size_t index, int fallback)
{
    if (index >= parts.size() || parts[index].empty())
        return fallback;
    // The bound 2000000000 lies inside int range, ahead of the narrowing cast.
    return static_cast<int>(LeadingNumber(parts[index], 2000000000LL));
}

std::string part(const std::vector<std::string>& parts, size_t index)
{
    return index < parts.size() ? parts[index] : std::string();
}

bool readLines(const std::string& path, size_t limit, std::vector<std::string>& lines)
{
    if (!CUniStdioFile::readAllLines(path, lines))
        return false;
    // Lines past the limit are dropped and never become entries.
    if (lines.size() > limit)
        lines.resize(limit);
    return true;
}

std::vector<OldTextLists::Entry> readEntries(const std::string& path, size_t limit)
{
    std::vector<OldTextLists::Entry> entries;
    std::vector<std::string> lines;
    if (!readLines(path, limit, lines))
        return entries;
    for (const std::string& line : lines) {
        const std::vector<std::string> parts = split(trim(line));
        OldTextLists::Entry entry;
        entry.name = part(parts, 1);
        // An empty name marks a gap, but the entry is still pushed so later positions keep their
        // numbers.
        entry.present = !entry.name.empty();
        entry.symbol = number(parts, 0, -1);
        entry.openingBalance = number(parts, 2, 0);
        entries.push_back(entry);
    }
    return entries;
}

} // namespace

namespace OldTextLists {

int translateSymbol(int oldSymbol)
{
    // Numbers outside 0..63 give -1, so the table is never indexed out of range.
    if (oldSymbol < 0 || oldSymbol >= static_cast<int>(kSymbols.size()))
        return -1;
    return kSymbols[static_cast<size_t>(oldSymbol)];
}

std::vector<Category> readCategories(const std::string& dataFolder)
{
    std::vector<std::string> lines;
    // When the file cannot be read, the built-in list stands in and goes through the same parsing.
    if (!readLines(dataFolder + "gruppen.txt", MaxCategories, lines)) {
        // The old generation's own start list, as a new installation of it had it.
        lines = {"0;Gehalt;0;-1;0;",         "1;Kindergeld/F\xF6rderung;0;-1;0;",
                 "2;EC-Automat;2;-1;0;",     "3;Sparen;2;-1;0;",
                 "4;Lebensmittel;1;-1;0;",   "5;Auto und Tanken;1;-1;0;",
                 "6;Kleidung;1;-1;0;",       "7;Wohnen (Miete und Nebenk.);1;-1;0;",
                 "8;Versicherungen;1;-1;0;", "9;Freizeit;1;-1;0;",
                 "10;Sonstiges;1;-1;0;"};
    }
    std::vector<Category> categories;
    for (const std::string& line : lines) {
        const std::vector<std::string> parts = split(trim(line));
        Category category;
        category.symbol = number(parts, 0, -1);
        category.name = part(parts, 1);
        category.present = !category.name.empty();
        // A missing kind counts as 1 (expense). Parent is read only for kind 3, so "8;...;3;2;0;"
        // gets parent 2, while any other kind gets -1 whatever field 3 holds.
        category.kind = number(parts, 2, 1);
        category.parent = category.kind == 3 ? number(parts, 3, -1) : -1;
        category.budget = number(parts, 4, 0);
        category.note = part(parts, 5);
        categories.push_back(category);
    }
    return categories;
}

std::vector<Entry> readPersons(const std::string& dataFolder)
{
    return readEntries(dataFolder + "personen.txt", MaxPersons);
}

std::vector<Entry> readAccounts(const std::string& dataFolder)
{
    std::vector<Entry> accounts = readEntries(dataFolder + "konten.txt", MaxAccounts);
    std::error_code error;
    // The four built-in accounts (symbol -1, balance 0) are added only when exists answers false,
    // which includes an error from it. A file that exists but cannot be read leaves the list
    // empty.
    if (!std::filesystem::exists(dataFolder + "konten.txt", error)) {
        for (const char* name : {"Bargeld", "Girokonto", "Kreditkarte", "Sparbuch"})
            accounts.push_back(Entry{true, -1, name, 0});
    }
    return accounts;
}

} // namespace OldTextLists
