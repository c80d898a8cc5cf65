#include "base/Language.h"

#include "BaseTestSupport.h"
#include "base/Cp1252.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Regional.h"
#include "base/RegistryProfile.h"
#include "base/StringTable.h"

#include <gtest/gtest.h>
#include <map>

namespace {

TEST(StringTable, EveryFileParsesAndNoIdRepeats)
{
    const auto files = stringsFiles();
    ASSERT_FALSE(files.empty());
    std::map<int, std::string> owner;
    for (const auto& file : files) {
        std::vector<std::pair<int, std::string>> entries;
        std::string error;
        EXPECT_TRUE(parseStringsFile(file, entries, error)) << error;
        for (const auto& [id, text] : entries) {
            const auto [it, inserted] = owner.emplace(id, file);
            EXPECT_TRUE(inserted) << "id " << id << " in " << file << " and " << it->second;
        }
    }
}

TEST(StringTable, ParsesEscapesAndReportsBadLines)
{
    TempDir dir;
    const std::string path = dir.file("x.txt");
    writeBytes(path, "# comment\r\n\r\n100\tZeile\\neins\\tzwei \\\\ Grüße €\r\n101\t\n");
    std::vector<std::pair<int, std::string>> entries;
    std::string error;
    ASSERT_TRUE(parseStringsFile(path, entries, error)) << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, 100);
    EXPECT_EQ(entries[0].second, "Zeile\neins\tzwei \\ Gr\xFC\xDF"
                                 "e \x80");
    EXPECT_EQ(entries[1].second, "");

    writeBytes(path, "100\tgut\nkaputt ohne Tab\n");
    EXPECT_FALSE(parseStringsFile(path, entries, error));
    EXPECT_NE(error.find(":2:"), std::string::npos);
}

TEST(StringTable, LoadsShippedTexts)
{
    SetLanguage(0);
    EXPECT_EQ(LoadText(29855), "Fran\xE7"
                               "ais");
    EXPECT_EQ(LoadText(29502), "dd/mm/yyyy");
    EXPECT_EQ(LoadGermanText(29022).rfind("<h1>Dateifehler</h1>", 0), 0u);
    EXPECT_EQ(LoadText(-5), "");
    EXPECT_EQ(LoadText(59999), "");
}

TEST(Language, CodesAndFileNames)
{
    const char* codes[] = {"de", "nl", "com", "fr", "es", "it", "pl"};
    for (int i = 0; i < Language::Count; ++i)
        EXPECT_EQ(GetLanguageCode(i), codes[i]);
    EXPECT_EQ(GetLanguageCode(7), "de");
    EXPECT_EQ(GetLanguageCode(-1), "de");
    EXPECT_EQ(languageFileName(Language::English), "lang_kelvor4_com.ini");
    EXPECT_EQ(languageFileName(Language::Polish, LibraryLanguageFile), "lang_mylib_pl.ini");
    EXPECT_EQ(offeredLanguages(), (std::vector<int>{0, 1, 2, 3, 4, 6}));
}

class LanguageFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearTranslations();
        SetBaseFolder(m_dir.path());
    }
    void TearDown() override
    {
        clearTranslations();
        SetLanguage(0);
        SetDateFormat(0);
        resetBaseFolder();
    }
    TempDir m_dir;
};

TEST_F(LanguageFileTest, AnsiFileWithHashSeparator)
{
    const std::string path = m_dir.file("lang_kelvor4_com.ini");
    writeBytes(path, "[Language]\r\nitem=Buchungen#Bookings\r\nitem=Zeile\\neins#Line\\tone\r\n"
                     "item=#Nothing\r\nitem=Ohne Trenner\r\nITEM=\xC4nderung#Change\r\n");
    ASSERT_TRUE(loadLanguageFile(path, Language::English));
    SetLanguage(Language::English);
    EXPECT_EQ(Translate("Buchungen"), "Bookings");
    EXPECT_EQ(Translate("BUCHUNGEN"), "Bookings"); // found without regard to case
    EXPECT_EQ(Translate("Zeile\neins"), "Line\tone");
    EXPECT_EQ(Translate("\xE4nderung"), "Change");
    EXPECT_EQ(Translate("Ohne Trenner"), "Ohne Trenner");
    EXPECT_EQ(Translate("Unbekannt"), "Unbekannt");
    EXPECT_EQ(Translate(""), "");
    SetLanguage(Language::German);
    EXPECT_EQ(Translate("Buchungen"), "Buchungen");
}

TEST_F(LanguageFileTest, Utf8FileWithTabSeparator)
{
    const std::string path = m_dir.file("lang_kelvor4_fr.ini");
    writeBytes(path, "item=Buchungen\tÉcritures\nutf8=1\nitem=Grüße#x\tSalutations\n");
    ASSERT_TRUE(loadLanguageFile(path, Language::French));
    SetLanguage(Language::French);
    EXPECT_EQ(Translate("Buchungen"), "\xC9"
                                      "critures"); // the key counts even after the first item
    EXPECT_EQ(Translate("Gr\xFC\xDF"
                        "e#x"),
              "Salutations");

    // With a byte-order mark the reader converts already; the text must not be converted twice.
    clearTranslations();
    writeBytes(path, "\xEF\xBB\xBFutf8=1\nitem=Buchungen\tÉcritures\n");
    ASSERT_TRUE(loadLanguageFile(path, Language::French));
    EXPECT_EQ(Translate("Buchungen"), "\xC9"
                                      "critures");
}

TEST_F(LanguageFileTest, AllLanguagesPerLineAndFirstNonEmptyMatch)
{
    const std::string path = m_dir.file("lang_all.ini");
    writeBytes(path, "item=Konto#Rekening#Account#Compte#Cuenta#Conto#Konto PL\n"
                     "item=Person#Persoon##Personne\n"
                     "item=person#x#Person EN\n");
    ASSERT_TRUE(loadLanguageFile(path, Language::Dutch));
    const std::pair<int, const char*> konto[] = {{1, "Rekening"}, {2, "Account"}, {3, "Compte"},
                                                 {4, "Cuenta"},   {5, "Conto"},   {6, "Konto PL"}};
    for (const auto& [language, text] : konto)
        EXPECT_EQ(translateTo("Konto", language), text) << language;
    EXPECT_EQ(translateTo("Person", 1), "Persoon");   // the first row wins
    EXPECT_EQ(translateTo("Person", 2), "Person EN"); // the first row has no English: the next one gives it
    EXPECT_EQ(translateTo("Person", 4), "Person");    // nobody has Spanish
}

TEST_F(LanguageFileTest, FindsFileInBaseFolderAndShippedFolder)
{
    EXPECT_EQ(findLanguageFile("lang_kelvor4_it.ini"), "");
    writeBytes(m_dir.file("lang_kelvor4_it.ini"), "item=a#b\n");
    EXPECT_EQ(findLanguageFile("lang_kelvor4_it.ini"), m_dir.path() + "/lang_kelvor4_it.ini");

    TempDir resources;
    ScopedEnv env("ZALDERO_RESOURCES", resources.path());
    std::filesystem::create_directories(resources.path() + "/lang");
    writeBytes(resources.file("lang/lang_kelvor4_es.ini"), "item=a#b\n");
    EXPECT_EQ(findLanguageFile("lang_kelvor4_es.ini"), resources.path() + "/lang/lang_kelvor4_es.ini");
    EXPECT_FALSE(loadLanguageFile(m_dir.file("missing.ini"), Language::Spanish));
}

TEST_F(LanguageFileTest, InitLanguageDerivesStoresAndLoads)
{
    TempDir config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
    ScopedEnv all("LC_ALL", std::nullopt);
    ScopedEnv messages("LC_MESSAGES", std::nullopt);
    ScopedEnv time("LC_TIME", std::nullopt);
    ScopedEnv lang("LANG", "en_US.UTF-8");
    writeBytes(m_dir.file("lang_kelvor4_com.ini"), "item=Deutsch#German\n");
    SetLanguage(0);
    SetDateFormat(0);

    EXPECT_TRUE(InitLanguage()); // first start: English and mm/dd/yyyy from the locale
    EXPECT_EQ(GetLanguage(), Language::English);
    EXPECT_EQ(GetDateFormat(), DateFormat::MonthDayYearSlash);
    EXPECT_EQ(LoadText(29852), "German");
    RegistryProfile& profile = RegistryProfile::program();
    EXPECT_EQ(profile.getInt("Language", -1), 2);
    EXPECT_EQ(profile.getInt("DateFormat", -1), 3);

    EXPECT_FALSE(InitLanguage()); // nothing changed

    // A stored choice wins over the locale; a language without a file falls back to German.
    ASSERT_TRUE(profile.writeInt("Language", Language::Italian));
    ASSERT_TRUE(profile.writeInt("DateFormat", 5));
    EXPECT_TRUE(InitLanguage());
    EXPECT_EQ(GetLanguage(), Language::German);
    EXPECT_EQ(GetDateFormat(), 5);
    EXPECT_EQ(LoadText(29852), "Deutsch");
    EXPECT_EQ(profile.getInt("Language", -1), Language::Italian); // the choice itself stays
}

TEST(Regional, LanguageAndDefaultsFromLocale)
{
    struct Case
    {
        const char* locale;
        int language;
        int dateFormat;
        const char* decimal;
        int country;
        const char* currency;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", 0, 0, ",", 0, "EUR"}, {"en_US.UTF-8", 2, 3, ".", 18, "USD"},
        {"en_GB", 2, 2, ".", 17, "GBP"},      {"fr_FR.UTF-8", 3, 2, ",", 19, "EUR"},
        {"de_CH", 0, 0, ".", 21, "CHF"},      {"nl_NL", 1, 1, ",", 0, "EUR"},
        {"sv_SE", 0, 5, ",", 0, "SEK"},       {"pl-PL", 6, 0, ",", 0, "PLN"},
        {"es_ES@euro", 4, 2, ",", 0, "EUR"},  {"it_IT", 5, 2, ",", 0, "EUR"},
        {"en_ZZ", 2, 3, ".", 0, "EUR"}, // unknown region: its language's way of writing
        {"C.UTF-8", 0, 0, ",", 0, "EUR"},     {"", 0, 0, ",", 0, "EUR"},
    };
    for (const auto& c : cases) {
        const RegionalSettings s = regionalSettingsFor(c.locale);
        EXPECT_EQ(s.language, c.language) << c.locale;
        EXPECT_EQ(s.dateFormat, c.dateFormat) << c.locale;
        EXPECT_EQ(s.decimalSeparator, c.decimal) << c.locale;
        EXPECT_EQ(s.country, c.country) << c.locale;
        EXPECT_EQ(s.currency, c.currency) << c.locale;
    }
}

TEST(Regional, PatternFromCLibraryDateFormat)
{
    const std::pair<const char*, const char*> cases[] = {
        {"%d.%m.%Y", "dd.MM.yyyy"}, {"%m/%d/%y", "MM/dd/yy"},   {"%Y-%m-%d", "yyyy-MM-dd"}, {"%F", "yyyy-MM-dd"},
        {"%D", "MM/dd/yy"},         {"%e/%m/%Y", "dd/MM/yyyy"}, {"%A %d %B", ""},           {"", ""},
    };
    for (const auto& [format, pattern] : cases)
        EXPECT_EQ(patternFromStrftime(format), pattern) << format;
}

TEST(Regional, WindowsLocaleIds)
{
    struct Case
    {
        int id;
        int country;
        const char* currency; // nullptr: none, EUR stays
    };
    const Case cases[] = {{1030, 1, "DKK"},  {1033, 18, "USD"}, {1036, 19, nullptr}, {2057, 17, "GBP"},
                          {3081, 4, "AUD"},  {3084, 6, "CAD"},  {4105, 6, "CAD"},    {2055, 21, "CHF"},
                          {2064, 21, "CHF"}, {4108, 21, "CHF"}, {5127, 23, "CHF"},   {5129, 12, "NZD"},
                          {7177, 15, "ZAR"}, {1055, 31, "TRY"}};
    for (const auto& c : cases) {
        const RegionalRow* row = findRegionalRowById(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->country, c.country) << c.id;
        if (c.currency)
            EXPECT_STREQ(row->currency, c.currency) << c.id;
        else
            EXPECT_EQ(row->currency, nullptr) << c.id;
    }
    EXPECT_EQ(findRegionalRowById(9999), nullptr);
}

TEST(Regional, EachCategoryFollowsItsVariable)
{
    ScopedEnv all("LC_ALL", std::nullopt);
    ScopedEnv lang("LANG", "en_US.UTF-8");
    ScopedEnv time("LC_TIME", "de_DE.UTF-8");
    ScopedEnv numeric("LC_NUMERIC", std::nullopt);
    ScopedEnv monetary("LC_MONETARY", "de_CH.UTF-8");
    ScopedEnv messages("LC_MESSAGES", std::nullopt);
    RegionalSettings s = currentRegionalSettings();
    EXPECT_EQ(s.language, Language::English);
    EXPECT_EQ(s.dateFormat, 0);
    EXPECT_EQ(s.decimalSeparator, ".");
    EXPECT_EQ(s.currency, "CHF");
    EXPECT_EQ(s.country, 21);

    ScopedEnv overrideAll("LC_ALL", "fr_FR.UTF-8");
    s = currentRegionalSettings();
    EXPECT_EQ(s.language, Language::French);
    EXPECT_EQ(s.dateFormat, 2);
    EXPECT_EQ(s.country, 19);
}

} // namespace
