// The language files that ship with the program: every text the program passes through
// translation has an entry in each of them, and no entry loses the markup, placeholders or
// accelerators of its German text (a lost %s shifts every later argument, a lost </red> colours
// the rest of a message).
#include "BaseTestSupport.h"
#include "base/Cp1252.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "base/RegistryProfile.h"
#include "base/StringTable.h"
#include "base/TextCodePage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

const std::string Resources = ZALDERO_SOURCE_RESOURCES;

const int Translated[] = {Language::Dutch, Language::English, Language::French, Language::Spanish, Language::Polish};

std::string shippedFile(int language)
{
    return Resources + "/lang/" + languageFileName(language);
}

bool hasLetter(const std::string& cp1252)
{
    return std::any_of(cp1252.begin(), cp1252.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0xC0;
    });
}

// Reads the C string literal at source[at] (adjacent literals joined, as the compiler does) and
// answers its text as the program sees it at run time (Windows-1252); nullopt when none starts there.
std::optional<std::string> literalAt(const std::string& source, size_t& at)
{
    const auto skipBlanks = [&] {
        while (at < source.size() && std::isspace(static_cast<unsigned char>(source[at])))
            ++at;
    };
    skipBlanks();
    if (at >= source.size() || source[at] != '"')
        return std::nullopt;
    std::string text;
    while (at < source.size() && source[at] == '"') {
        for (++at; at < source.size() && source[at] != '"'; ++at) {
            if (source[at] == '\\' && at + 1 < source.size()) {
                const char next = source[++at];
                text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
            } else {
                text += source[at];
            }
        }
        ++at;
        skipBlanks();
    }
    return utf8ToCp1252(text);
}

// The German texts a source file hands to translation: the literals of uiText(...) and
// Translate(...), and the texts (and tips) of the views' command tables {Command::X, "text"}.
std::vector<std::pair<std::string, size_t>> translatedLiterals(const std::string& source)
{
    std::vector<std::pair<std::string, size_t>> found;
    for (const char* call : {"uiText(", "Translate("}) {
        for (size_t at = source.find(call); at != std::string::npos; at = source.find(call, at + 1)) {
            size_t pos = at + std::strlen(call);
            if (at > 0 && (std::isalnum(static_cast<unsigned char>(source[at - 1])) || source[at - 1] == '_'))
                continue;
            if (auto text = literalAt(source, pos); text && pos < source.size() && source[pos] == ')')
                found.emplace_back(*text, at);
        }
    }
    const std::string table = "{Command::";
    for (size_t at = source.find(table); at != std::string::npos; at = source.find(table, at + 1)) {
        size_t pos = source.find(',', at);
        if (pos == std::string::npos)
            break;
        ++pos;
        for (int part = 0; part < 2; ++part) {
            const auto text = literalAt(source, pos);
            if (!text)
                break;
            found.emplace_back(*text, at);
            if (pos >= source.size() || source[pos] != ',')
                break;
            ++pos;
        }
    }
    return found;
}

// Every text the program shows through the translation table: the string table and the German
// texts the sources hand to translation.
std::map<std::string, std::string> shownTexts()
{
    std::map<std::string, std::string> texts; // text -> where it comes from
    for (const auto& file : stringsFiles()) {
        std::vector<std::pair<int, std::string>> entries;
        std::string error;
        EXPECT_TRUE(parseStringsFile(file, entries, error)) << error;
        for (const auto& [id, text] : entries) {
            if (hasLetter(text))
                texts.emplace(text, fs::path(file).filename().string() + ":" + std::to_string(id));
        }
    }
    const fs::path sources = fs::path(Resources).parent_path() / "src";
    for (const auto& entry : fs::recursive_directory_iterator(sources)) {
        if (entry.path().extension() != ".cpp")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const auto& [text, at] : translatedLiterals(source)) {
            const auto line = std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
            if (hasLetter(text))
                texts.emplace(text, entry.path().filename().string() + ":" + std::to_string(line));
        }
    }
    return texts;
}

struct Entry
{
    std::string german; // UTF-8, as written in the file
    std::string translated;
    int line = 0;
};

std::vector<Entry> readEntries(const std::string& path, bool& utf8)
{
    std::vector<Entry> entries;
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::string line;
    utf8 = false;
    for (int number = 1; std::getline(in, line); ++number) {
        EXPECT_TRUE(isValidUtf8(line)) << path << ":" << number;
        if (line.rfind("utf8=", 0) == 0)
            utf8 = std::atoi(line.c_str() + 5) > 0;
        if (line.rfind("item=", 0) != 0)
            continue;
        const std::string value = line.substr(5);
        const size_t tab = value.find('\t');
        EXPECT_TRUE(tab != std::string::npos && value.find('\t', tab + 1) == std::string::npos)
            << path << ":" << number << " needs exactly one tab";
        if (tab == std::string::npos)
            continue;
        entries.push_back({value.substr(0, tab), value.substr(tab + 1), number});
    }
    return entries;
}

// Placeholders, tags, escapes and the separators of multi-part texts, in order.
std::vector<std::string> markup(const std::string& text)
{
    static const std::regex token(R"(%[-0-9.]*l?[sdfuxc]|%[0-9]|<[/A-Za-z][A-Za-z0-9]*>|\\n|\\t|\||\[|\])");
    std::vector<std::string> tokens;
    for (std::sregex_iterator it(text.begin(), text.end(), token), end; it != end; ++it)
        tokens.push_back(it->str());
    return tokens;
}

class LanguageFilesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        clearTranslations();
        SetLanguage(Language::German);
        setAnsiCodePage(1252);
        reloadStringTable();
    }
};

TEST_F(LanguageFilesTest, EveryShownTextHasAnEntryInEveryLanguage)
{
    const auto texts = shownTexts();
    ASSERT_GT(texts.size(), 100u);
    for (const int language : Translated) {
        clearTranslations();
        ASSERT_TRUE(loadLanguageFile(shippedFile(language), language)) << shippedFile(language);
        for (const auto& [text, origin] : texts) {
            EXPECT_TRUE(hasTranslation(text, language))
                << GetLanguageCode(language) << ": no entry for " << origin << " \"" << cp1252ToUtf8(text) << "\"";
        }
    }
}

TEST_F(LanguageFilesTest, EntriesKeepMarkupAndMatchAcrossLanguages)
{
    std::map<int, std::set<std::string>> allKeys;
    for (const int language : Translated) {
        const std::string path = shippedFile(language);
        bool utf8 = false;
        const auto entries = readEntries(path, utf8);
        EXPECT_TRUE(utf8) << path << " must declare utf8=1";
        std::set<std::string> keys;
        for (const Entry& e : entries) {
            const std::string where = path + ":" + std::to_string(e.line);
            EXPECT_FALSE(e.german.empty()) << where;
            EXPECT_FALSE(e.translated.empty()) << where;
            EXPECT_TRUE(keys.insert(toLowerCp1252(utf8ToCp1252(e.german))).second)
                << where << " repeats its German text";
            EXPECT_EQ(markup(e.translated), markup(e.german)) << where;
            EXPECT_EQ(std::count(e.translated.begin(), e.translated.end(), '&'),
                      std::count(e.german.begin(), e.german.end(), '&'))
                << where << " changes the accelerators";
        }
        allKeys.emplace(language, keys);
    }
    const auto& english = allKeys[Language::English];
    for (const auto& [language, keys] : allKeys) {
        std::vector<std::string> missing, extra;
        std::set_difference(english.begin(), english.end(), keys.begin(), keys.end(), std::back_inserter(missing));
        std::set_difference(keys.begin(), keys.end(), english.begin(), english.end(), std::back_inserter(extra));
        for (const auto& key : missing)
            ADD_FAILURE() << shippedFile(language) << " lacks the English file's \"" << cp1252ToUtf8(key) << "\"";
        for (const auto& key : extra)
            ADD_FAILURE() << shippedFile(language) << " has \"" << cp1252ToUtf8(key) << "\" the English file lacks";
    }
}

TEST_F(LanguageFilesTest, ShippedLanguagesAreInstalledAndTranslate)
{
    ScopedEnv env("ZALDERO_RESOURCES", Resources);
    EXPECT_EQ(installedLanguages(), offeredLanguages());
    const std::pair<int, const char*> months[] = {{Language::Dutch, "maart"},
                                                  {Language::English, "March"},
                                                  {Language::French, "mars"},
                                                  {Language::Spanish, "marzo"},
                                                  {Language::Polish, "marzec"}};
    for (const auto& [language, march] : months) {
        clearTranslations();
        ASSERT_TRUE(loadLanguageFile(shippedFile(language), language));
        SetLanguage(language);
        EXPECT_EQ(Translate("M\xE4rz"), march);
    }
}

// Polish letters are not in Windows-1252: choosing Polish switches the text code page, so its
// translations and the names the user types keep them, and choosing another language switches back.
TEST_F(LanguageFilesTest, PolishKeepsItsLetters)
{
    TempDir config;
    TempDir base;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
    ScopedEnv resources("ZALDERO_RESOURCES", Resources);
    SetBaseFolder(base.path());
    RegistryProfile& profile = RegistryProfile::program();

    ASSERT_TRUE(profile.writeInt("Language", Language::Polish));
    InitLanguage();
    EXPECT_EQ(GetLanguage(), Language::Polish);
    EXPECT_EQ(ansiCodePage(), 1250);
    EXPECT_EQ(cp1252ToUtf8(Translate("Gelb")), "Żółty");
    EXPECT_EQ(cp1252ToUtf8(LoadText(29858)), "Polski");
    EXPECT_EQ(cp1252ToUtf8(Translate(utf8ToCp1252("Ausgaben (Personen)"))), "Wydatki (osoby)");
    EXPECT_EQ(cp1252ToUtf8(Translate(utf8ToCp1252("Nächste"))), "Następna");

    ASSERT_TRUE(profile.writeInt("Language", Language::French));
    InitLanguage();
    EXPECT_EQ(ansiCodePage(), 1252);
    EXPECT_EQ(cp1252ToUtf8(Translate("Gelb")), "Jaune");
    EXPECT_EQ(cp1252ToUtf8(Translate(utf8ToCp1252("Nächste"))), "Prochaine");
    EXPECT_EQ(cp1252ToUtf8(LoadText(29856)), "Español (espagnol)");
    resetBaseFolder();
}

} // namespace
