#pragma once

#include <string>
#include <vector>

// The text lists of generations 2 and 3 in the old "daten" folder: one entry per line,
// the line's position (from 0) being the number the old records refer to. A line whose
// name is empty is no entry but keeps its number; lines beyond the limit are ignored.
namespace OldTextLists {

constexpr int MaxCategories = 300;
constexpr int MaxPersons = 100;
constexpr int MaxAccounts = 100;

struct Category
{
    bool present = false;
    int symbol = -1;
    std::string name;
    int kind = 0;    // 0 income, 1 expense, 2 transfer, 3 sub-category
    int parent = -1; // line number of the main category (kind 3)
    int budget = 0;  // cents a month; 0 = none
    std::string note;
};

struct Entry
{
    bool present = false;
    int symbol = -1;
    std::string name;
    int openingBalance = 0; // accounts only, cents
};

// "gruppen.txt"; the old built-in list when the file is missing.
std::vector<Category> readCategories(const std::string& dataFolder);
// "personen.txt"; no entries when missing.
std::vector<Entry> readPersons(const std::string& dataFolder);
// "konten.txt"; the old built-in accounts when missing.
std::vector<Entry> readAccounts(const std::string& dataFolder);

// An old symbol number in this program's symbol strip; -1 for none.
int translateSymbol(int oldSymbol);

} // namespace OldTextLists
