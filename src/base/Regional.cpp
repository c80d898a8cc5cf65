/*
 * Derives language, country, currency, decimal separator and short date pattern from locale names.
 * regionalSettingsFor normalises a name and looks it up in a fixed table; on a miss it asks the
 * installed C library locale, and failing that borrows the first table row of the same language.
 * currentRegionalSettings applies this to each locale category of the environment separately and
 * combines the parts, so language, dates, numbers and money can each follow a different setting.
 */
#include "base/Regional.h"

#include "base/DateFormat.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>

namespace {

// Locale name, Windows locale id, country number, currency code, decimal separator, short date.
// The country numbers are the program's own; rows it gives none for carry 0. A currency of
// nullptr leaves the default "EUR" (France keeps it that way since the cheque book's time).
constexpr RegionalRow g_rows[] = {
    {"de_DE", 1031, 0, "EUR", ",", "dd.MM.yyyy"},
    {"da_DK", 1030, 1, "DKK", ",", "dd-MM-yyyy"},
    {"en_US", 1033, 18, "USD", ".", "M/d/yyyy"},
    {"fr_FR", 1036, 19, nullptr, ",", "dd/MM/yyyy"},
    {"en_GB", 2057, 17, "GBP", ".", "dd/MM/yyyy"},
    {"en_AU", 3081, 4, "AUD", ".", "d/MM/yyyy"},
    {"fr_CA", 3084, 6, "CAD", ",", "yyyy-MM-dd"},
    {"en_CA", 4105, 6, "CAD", ".", "dd/MM/yyyy"},
    {"de_CH", 2055, 21, "CHF", ".", "dd.MM.yyyy"},
    {"it_CH", 2064, 21, "CHF", ".", "dd.MM.yyyy"},
    {"fr_CH", 4108, 21, "CHF", ".", "dd.MM.yyyy"},
    {"de_LI", 5127, 23, "CHF", ".", "dd.MM.yyyy"},
    {"en_NZ", 5129, 12, "NZD", ".", "d/MM/yyyy"},
    {"en_ZA", 7177, 15, "ZAR", ",", "yyyy/MM/dd"},
    {"tr_TR", 1055, 31, "TRY", ",", "dd.MM.yyyy"},
    // Rows of this program's own, for the regions its users come from most.
    {"de_AT", 3079, 0, "EUR", ",", "dd.MM.yyyy"},
    {"de_LU", 4103, 0, "EUR", ",", "dd.MM.yyyy"},
    {"nl_NL", 1043, 0, "EUR", ",", "d-M-yyyy"},
    {"nl_BE", 2067, 0, "EUR", ",", "d/MM/yyyy"},
    {"fr_BE", 2060, 0, "EUR", ",", "dd-MM-yy"},
    {"fr_LU", 5132, 0, "EUR", ",", "dd/MM/yyyy"},
    {"en_IE", 6153, 0, "EUR", ".", "dd/MM/yyyy"},
    {"es_ES", 3082, 0, "EUR", ",", "dd/MM/yyyy"},
    {"es_MX", 2058, 0, "MXN", ".", "dd/MM/yyyy"},
    {"es_AR", 11274, 0, "ARS", ",", "dd/MM/yyyy"},
    {"it_IT", 1040, 0, "EUR", ",", "dd/MM/yyyy"},
    {"pl_PL", 1045, 0, "PLN", ",", "dd.MM.yyyy"},
    {"pt_PT", 2070, 0, "EUR", ",", "dd/MM/yyyy"},
    {"pt_BR", 1046, 0, "BRL", ",", "dd/MM/yyyy"},
    {"sv_SE", 1053, 0, "SEK", ",", "yyyy-MM-dd"},
    {"nb_NO", 1044, 0, "NOK", ",", "dd.MM.yyyy"},
    {"fi_FI", 1035, 0, "EUR", ",", "d.M.yyyy"},
    {"el_GR", 1032, 0, "EUR", ",", "d/M/yyyy"},
    {"cs_CZ", 1029, 0, "CZK", ",", "dd.MM.yyyy"},
    {"sk_SK", 1051, 0, "EUR", ",", "d.M.yyyy"},
    {"hu_HU", 1038, 0, "HUF", ",", "yyyy.MM.dd"},
    {"ru_RU", 1049, 0, "RUB", ",", "dd.MM.yyyy"},
    {"ja_JP", 1041, 0, "JPY", ".", "yyyy/MM/dd"},
    {"en_IN", 16393, 0, "INR", ".", "dd-MM-yyyy"},
};

// "de_DE.UTF-8@euro" and "de-DE" both become "de_DE"; "de" stays "de"; C and POSIX are empty.
std::string normalise(const std::string& name)
{
    // The codeset after '.' and the modifier after '@' are cut off, and '-' becomes '_'.
    std::string out;
    for (const char c : name) {
        if (c == '.' || c == '@')
            break;
        out += c == '-' ? '_' : c;
    }
    if (out == "C" || out == "POSIX")
        return {};
    const size_t us = out.find('_');
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        // The language part is lower-cased and the region upper-cased: "EN-us.UTF-8" gives
        // "en_US".
        out[i] = static_cast<char>(us != std::string::npos && i > us ? std::toupper(c) : std::tolower(c));
    }
    return out;
}

std::string languagePart(const std::string& normalised)
{
    // "de_CH" gives "de"; a name without '_' is returned whole.
    return normalised.substr(0, normalised.find('_'));
}

// Date pattern and decimal separator of an installed C library locale not in the table.
bool fromInstalledLocale(const std::string& localeName, RegionalSettings& settings)
{
    // The name is used as given, not normalised, so the codeset suffix still selects the installed
    // locale; a locale that is not installed fails here.
    locale_t loc = ::newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, localeName.c_str(), static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return false;
    const std::string pattern = patternFromStrftime(::nl_langinfo_l(D_FMT, loc));
    // Both answers are copied into strings before freelocale, which would invalidate the returned
    // pointers.
    const std::string radix = ::nl_langinfo_l(RADIXCHAR, loc);
    ::freelocale(loc);
    // Only a comma or a point is taken as separator, and the pattern must name day, month and
    // year.
    if (pattern.empty() || (radix != "," && radix != "."))
        return false;
    settings.shortDatePattern = pattern;
    settings.decimalSeparator = radix;
    return true;
}

} // namespace

std::string patternFromStrftime(const std::string& format)
{
    std::string pattern;
    bool day = false, month = false, year = false;
    for (size_t i = 0; i < format.size(); ++i) {
        // Plain characters are kept, as is a '%' at the very end; "%%" yields nothing, since its
        // second '%' falls to the default case.
        if (format[i] != '%' || i + 1 >= format.size()) {
            pattern += format[i];
            continue;
        }
        switch (format[++i]) {
        case 'd':
        // %e pads with a blank, but the pattern uses the zero-padded "dd".
        case 'e':
            pattern += "dd";
            day = true;
            break;
        case 'm':
            pattern += "MM";
            month = true;
            break;
        case 'Y':
            pattern += "yyyy";
            year = true;
            break;
        case 'y':
            pattern += "yy";
            year = true;
            break;
        case 'F':
            pattern += "yyyy-MM-dd";
            day = month = year = true;
            break;
        case 'D':
            pattern += "MM/dd/yy";
            day = month = year = true;
            break;
        default:
            break; // names, weekdays and the like have no place in a short date
        }
    }
    // "%d.%m.%Y" gives "dd.MM.yyyy"; "%a %d" lacks month and year and gives an empty pattern.
    return day && month && year ? pattern : std::string();
}

const RegionalRow* findRegionalRow(const std::string& localeName)
{
    const std::string key = normalise(localeName);
    for (const auto& row : g_rows) {
        // Exact match against the normalised name, so a bare "de" finds no row.
        if (key == row.locale)
            return &row;
    }
    return nullptr;
}

const RegionalRow* findRegionalRowById(int windowsLocaleId)
{
    for (const auto& row : g_rows) {
        if (row.windowsLocaleId == windowsLocaleId)
            return &row;
    }
    return nullptr;
}

int languageFromLocale(const std::string& localeName)
{
    const std::string lang = languagePart(normalise(localeName));
    // Position i stands for language number i + 1; German and every language not listed give 0.
    static constexpr const char* codes[] = {"nl", "en", "fr", "es", "it", "pl"};
    for (int i = 0; i < 6; ++i) {
        if (lang == codes[i])
            return i + 1;
    }
    return 0;
}

RegionalSettings regionalSettingsFor(const std::string& localeName)
{
    RegionalSettings settings;
    settings.locale = normalise(localeName);
    settings.language = languageFromLocale(settings.locale);
    // Kept when neither a row nor an installed locale supplies a pattern, as for an empty or "C"
    // locale.
    settings.shortDatePattern = "dd.MM.yyyy";
    const RegionalRow* row = findRegionalRow(settings.locale);
    if (row) {
        settings.country = row->country;
        if (row->currency)
            settings.currency = row->currency;
    } else if (!settings.locale.empty() && fromInstalledLocale(localeName, settings)) {
        settings.dateFormat = dateFormatFromPattern(settings.shortDatePattern);
        return settings;
    } else if (!settings.locale.empty()) {
        // An unknown region of a known language writes dates and numbers like its first row.
        const std::string lang = languagePart(settings.locale);
        // A region missing from both table and system takes separator and date from the first row
        // of its language, but not its country or currency: a "de_BE" not installed would write
        // dates like "de_DE".
        for (const auto& candidate : g_rows) {
            if (languagePart(candidate.locale) == lang) {
                row = &candidate;
                break;
            }
        }
    }
    if (row) {
        settings.decimalSeparator = row->decimalSeparator;
        settings.shortDatePattern = row->shortDatePattern;
    }
    settings.dateFormat = dateFormatFromPattern(settings.shortDatePattern);
    return settings;
}

std::string environmentLocale(const char* category)
{
    // LC_ALL outranks the category and LANG comes last; unset or empty variables are skipped, as
    // is a null category.
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        if (!name)
            continue;
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

RegionalSettings currentRegionalSettings()
{
    // The language follows the messages category.
    RegionalSettings settings = regionalSettingsFor(environmentLocale("LC_MESSAGES"));
    // Each part follows its own category, as a user with LANG=en_US and LC_TIME=de_DE expects.
    const RegionalSettings time = regionalSettingsFor(environmentLocale("LC_TIME"));
    settings.shortDatePattern = time.shortDatePattern;
    settings.dateFormat = time.dateFormat;
    // Each category is resolved on its own, so a single call can open up to four locales.
    settings.decimalSeparator = regionalSettingsFor(environmentLocale("LC_NUMERIC")).decimalSeparator;
    const RegionalSettings money = regionalSettingsFor(environmentLocale("LC_MONETARY"));
    settings.country = money.country;
    settings.currency = money.currency;
    return settings;
}
