#pragma once

#include <string>
#include <utility>
#include <vector>

// The program's own texts: the German string table, by id, in Windows-1252 with the
// inline markup. The table is read from the resources folder on first use (every file
// "resources/strings/*.txt"; see that folder's README for the format), and every text
// goes through the current language's translation table.

// The German text with this id passed through Translate; an unknown id gives "".
std::string LoadText(int id);
// The untranslated German text with this id; an unknown id gives "".
std::string LoadGermanText(int id);
// The translation of a German text in the current language, or the text itself.
std::string Translate(const std::string& german);

// Where the program's shipped data lives: $ZALDERO_RESOURCES when set, else the
// "share/zaldero" folder beside the installed program, else the source tree's resources.
std::string GetResourcePath();

// One strings file in the format of resources/strings/README.md, as (id, text) pairs in file
// order with the texts in Windows-1252. Answers false at the first malformed line, with the file
// and line in error; the program itself skips such lines and keeps the rest.
bool parseStringsFile(const std::string& path, std::vector<std::pair<int, std::string>>& entries, std::string& error);
// The strings files of the resources folder, sorted by name.
std::vector<std::string> stringsFiles();
