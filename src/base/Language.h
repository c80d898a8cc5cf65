#pragma once

#include <string>
#include <vector>

// The program's languages and its language files. German is the string table itself; any other
// language comes from a language file that pairs German texts with translations, and every text
// shown is passed through Translate (StringTable.h).
namespace Language {
constexpr int German = 0;
constexpr int Dutch = 1;
constexpr int English = 2;
constexpr int French = 3;
constexpr int Spanish = 4;
constexpr int Italian = 5;
constexpr int Polish = 6;
constexpr int Count = 7;
// String-table id of a language's name: 29852 + number.
constexpr int FirstNameId = 29852;
} // namespace Language

// "de", "nl", "com" (English), "fr", "es", "it", "pl"; "de" for numbers out of range.
std::string GetLanguageCode(int language);
// The languages the language choice offers, in order (Italian is not offered).
std::vector<int> offeredLanguages();
// Of those, the ones the user can actually get: German, and every other language whose
// file is installed (choosing one without a file would silently show German).
std::vector<int> installedLanguages();

// The current language (0 when never set). Out-of-range numbers read as 0. Thread-safe.
int GetLanguage();
void SetLanguage(int language);

// The program's default language file name and the stem its siblings are named after.
constexpr const char* DefaultLanguageFile = "lang_kelvor4_de.ini";
// The shared library's language file, loaded beside the program's own.
constexpr const char* LibraryLanguageFile = "lang_mylib_de.ini";
// "lang_kelvor4_com.ini" for English: the default name with "_de.ini" replaced.
std::string languageFileName(int language, const std::string& defaultName = DefaultLanguageFile);
// Where a language file is looked for: the bare name (the working directory), the base folder,
// the data folder, then the shipped "lang" folder of the resources. Empty when none exists.
std::string findLanguageFile(const std::string& fileName);

// Empties the translation table.
void clearTranslations();
// Adds the pairs of a language file to the table for the given language (the column the
// two-text form fills). Answers false when the file cannot be read; the table is then as before.
bool loadLanguageFile(const std::string& path, int language);
// Adds one pair (Windows-1252) to the table; for tests and the all-languages form.
void addTranslation(const std::string& german, int language, const std::string& translated);
// The translation of a German text into a language, or the text itself (case-insensitive match,
// first row with a text for that language).
std::string translateTo(const std::string& german, int language);

// Makes a language the current one without touching the user's profile: the code page, the
// string table and the language's files (German when none can be read). Answers the language
// actually in use.
int LoadLanguage(int language);

// At start and after the language choice: reads "Language" from the user's profile (derives it
// from the regional settings and stores it when missing), empties the table and loads the
// language's files (German when none can be read), reads "DateFormat" likewise. Answers true
// when the language or the date format changed.
bool InitLanguage();
