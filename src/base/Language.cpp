/*
 * Keeps the current language number and one process-wide table that maps German texts, compared
 * without regard to case, to up to six translations. LoadLanguage empties the table, switches the
 * code page (reloading the string table) when the language needs another one, then fills the table
 * from the program's language file and, when that worked, from the library's; an unreadable
 * program file falls back to German. InitLanguage takes the language and the date format from the
 * profile, or from the regional settings when a key is missing. Loading and clearing hold the
 * table's mutex exclusively, lookups hold it shared.
 */
#include "base/Language.h"

#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Regional.h"
#include "base/RegistryProfile.h"
#include "base/StringTable.h"
#include "base/TextCodePage.h"
#include "base/UniStdioFile.h"

#include <array>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <sys/stat.h>
#include <unordered_map>

namespace {

// Indexed by language number, so the order must follow the Language constants.
constexpr const char* g_codes[Language::Count] = {"de", "nl", "com", "fr", "es", "it", "pl"};

// Only normalised values are stored, and GetLanguage normalises once more on reading.
std::atomic<int> g_language{0};

// Seven parallel text columns, one row per German text; the index finds the rows of a German
// text without regard to case.
struct TranslationTable
{
    std::shared_mutex mutex;
    // Column 0 is the German text, column n the text for language n; an empty column means no
    // translation in that row.
    std::vector<std::array<std::string, Language::Count>> rows;
    // Keyed by the lower-cased German text; each list holds row numbers in load order, so
    // duplicate German texts keep every row.
    std::unordered_map<std::string, std::vector<size_t>> index;

    void addLocked(std::array<std::string, Language::Count> row)
    {
        // rows.size() before the push is the new row's number; the caller must already hold the
        // mutex exclusively.
        index[toLowerCp1252(row[0])].push_back(rows.size());
        rows.push_back(std::move(row));
    }
};

TranslationTable& table()
{
    // Built on first use, so the table exists before any static initialiser of another file can
    // reach it.
    static TranslationTable t;
    return t;
}

int normalised(int language)
{
    // Anything outside 0..Count-1 becomes German: 7 and -1 both give 0.
    return language >= 0 && language < Language::Count ? language : 0;
}

bool fileExists(const std::string& path)
{
    struct stat st
    {
    };
    // Only a regular file counts; a folder of that name is passed over.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Only "\n" and "\t" become a line break and a tab; any other backslash, including one at the very
// end, is kept as it is.
std::string unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 't')) {
            out += text[i + 1] == 'n' ? '\n' : '\t';
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Splits at the first '=', so a value may hold further '=' signs; only the key is trimmed, and the
// value keeps its leading blanks.
bool splitEntry(const std::string& line, std::string_view& key, std::string_view& value)
{
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = trimBlanks(std::string_view(line).substr(0, eq));
    value = std::string_view(line).substr(eq + 1);
    return true;
}

} // namespace

std::string GetLanguageCode(int language)
{
    return language >= 0 && language < Language::Count ? g_codes[language] : "de";
}

std::vector<int> offeredLanguages()
{
    return {Language::German, Language::Dutch,   Language::English,
            Language::French, Language::Spanish, Language::Polish};
}

std::vector<int> installedLanguages()
{
    std::vector<int> installed;
    for (int language : offeredLanguages()) {
        // German needs no file, so it is listed even when nothing is installed.
        if (language == Language::German || !findLanguageFile(languageFileName(language)).empty())
            installed.push_back(language);
    }
    return installed;
}

int GetLanguage()
{
    return normalised(g_language.load());
}

void SetLanguage(int language)
{
    g_language.store(normalised(language));
}

std::string languageFileName(int language, const std::string& defaultName)
{
    const std::string ending = "_de.ini";
    std::string stem = defaultName;
    // "lang_mylib_de.ini" for English becomes "lang_mylib_com.ini"; a name without the "_de.ini"
    // ending keeps it whole, so "x.ini" gives "x.ini_com.ini".
    if (stem.size() >= ending.size() && stem.compare(stem.size() - ending.size(), ending.size(), ending) == 0)
        stem.resize(stem.size() - ending.size());
    return stem + "_" + GetLanguageCode(language) + ".ini";
}

std::string findLanguageFile(const std::string& fileName)
{
    const std::string base = GetBaseFolder();
    // Candidates are tried in this order and the first existing one wins.
    for (const std::string& candidate :
         {fileName, base + fileName, base + "daten/" + fileName, GetResourcePath() + "/lang/" + fileName}) {
        if (fileExists(candidate))
            return candidate;
    }
    return {};
}

void clearTranslations()
{
    auto& t = table();
    std::unique_lock lock(t.mutex);
    t.rows.clear();
    t.index.clear();
}

void addTranslation(const std::string& german, int language, const std::string& translated)
{
    if (german.empty())
        return;
    std::array<std::string, Language::Count> row;
    row[0] = german;
    row[static_cast<size_t>(normalised(language))] = translated;
    auto& t = table();
    std::unique_lock lock(t.mutex);
    t.addLocked(std::move(row));
}

bool loadLanguageFile(const std::string& path, int language)
{
    std::vector<std::string> lines;
    CUniStdioFile::Encoding encoding = CUniStdioFile::Encoding::Ansi;
    // A failed read returns before the lock is taken, so the table stays as it was.
    if (!CUniStdioFile::readAllLines(path, lines, nullptr, &encoding))
        return false;

    // The "utf8" key may stand anywhere; it decides the separator of every item.
    bool utf8 = false;
    // The loop does not stop at a match, so of several "utf8" keys the last one decides.
    for (const auto& line : lines) {
        std::string_view key, value;
        if (splitEntry(line, key, value) && equalsIgnoreCaseCp1252(key, "utf8"))
            utf8 = std::atoi(std::string(trimBlanks(value)).c_str()) > 0;
    }
    // A file with a byte-order mark has been converted by the reader already.
    const bool convert = utf8 && encoding == CUniStdioFile::Encoding::Ansi;
    const char separator = utf8 ? '\t' : '#';
    const int column = normalised(language);

    std::vector<std::array<std::string, Language::Count>> rows;
    for (const auto& line : lines) {
        std::string_view key, rawValue;
        if (!splitEntry(line, key, rawValue) || !equalsIgnoreCaseCp1252(key, "item"))
            continue;
        const std::string value = convert ? utf8ToCp1252(rawValue) : std::string(rawValue);
        // The last piece runs to the end of the text because substr with npos as its end takes the
        // rest; empty pieces are kept, so "a##b" gives three parts.
        std::vector<std::string> parts;
        size_t start = 0;
        while (true) {
            const size_t at = value.find(separator, start);
            parts.push_back(unescape(std::string_view(value).substr(start, at - start)));
            if (at == std::string::npos)
                break;
            start = at + 1;
        }
        // parts always holds at least one piece, so parts[0] can be read; an item without a German
        // text or without a separator is skipped.
        if (parts[0].empty() || parts.size() < 2)
            continue;
        std::array<std::string, Language::Count> row;
        row[0] = parts[0];
        // With exactly two parts the translation goes into the requested column; with more,
        // columns follow position whatever the language, and pieces beyond the seventh are
        // dropped.
        if (parts.size() == 2) {
            row[static_cast<size_t>(column)] = parts[1];
        } else {
            // All languages in one line: German, then languages 1 to 6 in order.
            for (size_t i = 1; i < parts.size() && i < row.size(); ++i)
                row[i] = parts[i];
        }
        rows.push_back(std::move(row));
    }

    // The lines are parsed before the lock is taken, so readers wait only for the appends; the new
    // rows come after the existing ones.
    auto& t = table();
    std::unique_lock lock(t.mutex);
    for (auto& row : rows)
        t.addLocked(std::move(row));
    return true;
}

std::string translateTo(const std::string& german, int language)
{
    language = normalised(language);
    if (language == Language::German || german.empty())
        return german;
    auto& t = table();
    std::shared_lock lock(t.mutex);
    if (t.rows.empty())
        return german;
    const auto it = t.index.find(toLowerCp1252(german));
    if (it == t.index.end())
        return german;
    // The first row with a text in this column wins, so a file loaded earlier outranks one loaded
    // later.
    for (const size_t row : it->second) {
        const std::string& text = t.rows[row][static_cast<size_t>(language)];
        if (!text.empty())
            return text;
    }
    return german;
}

// No check for German here: for German it only answers whether the text is in the table.
bool hasTranslation(const std::string& german, int language)
{
    language = normalised(language);
    auto& t = table();
    std::shared_lock lock(t.mutex);
    const auto it = t.index.find(toLowerCp1252(german));
    if (it == t.index.end())
        return false;
    for (const size_t row : it->second) {
        if (!t.rows[row][static_cast<size_t>(language)].empty())
            return true;
    }
    return false;
}

int LoadLanguage(int language)
{
    language = normalised(language);
    // Emptied first, so the rows of the previous language never mix with those of the new one.
    clearTranslations();
    // The German texts are bytes of the code page as well: read them again in the new one.
    const auto useCodePage = [](int forLanguage) {
        // The string table is reloaded only when the code page really changes.
        if (ansiCodePage() != ansiCodePageFor(forLanguage)) {
            setAnsiCodePage(ansiCodePageFor(forLanguage));
            reloadStringTable();
        }
    };
    useCodePage(language);
    if (language != Language::German) {
        const std::string path = findLanguageFile(languageFileName(language));
        // The library file is looked for only when the program's own file loaded; its result is
        // not checked.
        if (path.empty() || !loadLanguageFile(path, language)) {
            clearTranslations();
            language = Language::German;
            useCodePage(language);
        } else if (const std::string library = findLanguageFile(languageFileName(language, LibraryLanguageFile));
                   !library.empty()) {
            loadLanguageFile(library, language);
        }
    }
    SetLanguage(language);
    return language;
}

bool InitLanguage()
{
    RegistryProfile& profile = RegistryProfile::program();
    const int oldLanguage = GetLanguage();
    const int oldFormat = GetDateFormat();
    RegionalSettings regional;
    bool haveRegional = false;
    // Reading the regional settings is deferred and done at most once, and only when one of the
    // two profile keys is missing.
    const auto regionalSettings = [&]() -> const RegionalSettings& {
        if (!haveRegional) {
            regional = currentRegionalSettings();
            haveRegional = true;
        }
        return regional;
    };

    int language;
    if (profile.has(RegistryProfile::KeyLanguage)) {
        language = normalised(profile.getInt(RegistryProfile::KeyLanguage, 0));
    } else {
        language = regionalSettings().language;
        profile.writeInt(RegistryProfile::KeyLanguage, language);
    }

    language = LoadLanguage(language);

    int format;
    if (profile.has(RegistryProfile::KeyDateFormat)) {
        format = profile.getInt(RegistryProfile::KeyDateFormat, 0);
        // A stored format outside 0..Count-1 falls back to the first format.
        if (format < 0 || format >= DateFormat::Count)
            format = 0;
    } else {
        format = regionalSettings().dateFormat;
        profile.writeInt(RegistryProfile::KeyDateFormat, format);
    }
    SetDateFormat(format);

    // Compared with the values read on entry, so a call that reloads the same language and format
    // answers false.
    return language != oldLanguage || format != oldFormat;
}
