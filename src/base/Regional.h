#pragma once

#include <string>

// What the program takes from the user's regional settings at first start: the language, the
// date format, the decimal separator, and from its own table a country number and a currency
// code. On Linux the regional settings are the locale environment (LC_ALL, then the category
// variable, then LANG); as only a few locales are installed on most systems, the short-date
// pattern and decimal separator come from the table below, not from the C library.

// One row of the regional table, keyed by locale name ("de_DE") and by the Windows locale id the
// older generations stored (1031).
struct RegionalRow
{
    const char* locale;
    int windowsLocaleId;
    int country;          // the program's country number; 0 for none
    const char* currency; // nullptr: the table gives no code, "EUR" stays the default
    const char* decimalSeparator;
    const char* shortDatePattern;
};

// The row for a locale name ("de_DE", "de-DE", "de_DE.UTF-8@euro"); nullptr when unknown.
const RegionalRow* findRegionalRow(const std::string& localeName);
const RegionalRow* findRegionalRowById(int windowsLocaleId);

struct RegionalSettings
{
    std::string locale;           // normalised, like "de_DE"; empty for C/POSIX
    int language = 0;             // program language number
    std::string shortDatePattern; // like "dd.MM.yyyy"
    int dateFormat = 0;
    std::string decimalSeparator = ",";
    int country = 0;
    std::string currency = "EUR";
};

// The short-date pattern of a C library date format ("%d.%m.%Y" -> "dd.MM.yyyy",
// "%m/%d/%y" -> "MM/dd/yy"); empty when it names no day, month and year.
std::string patternFromStrftime(const std::string& format);

// The program's language number for a locale's two-letter language code: "nl" 1, "en" 2,
// "fr" 3, "es" 4, "it" 5, "pl" 6, anything else 0.
int languageFromLocale(const std::string& localeName);

// The settings a locale stands for. A locale not in the table takes its date pattern and
// separator from the C library when that locale is installed, else from the first row of its
// language; it gets no country and no currency.
RegionalSettings regionalSettingsFor(const std::string& localeName);
// The settings of this process's environment.
RegionalSettings currentRegionalSettings();
// The locale name the environment gives for a category ("LC_TIME", "LC_NUMERIC", "LC_MONETARY",
// "LC_MESSAGES"): LC_ALL, then the category, then LANG; empty when none is set.
std::string environmentLocale(const char* category);
