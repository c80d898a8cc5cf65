/*
 * Tests the settings store: where its file lives, the defaults it gives with no file, how the
 * LC_ALL locale picks regional defaults, which INI section each value goes to and in what text
 * form, how it reads malformed values written by others, and how dates and the per-computer
 * section name are parsed. Each BookTest runs in its own temporary folder, so files made with
 * path() never meet another test's. Each test sets LC_ALL before it builds the settings object it
 * checks, and it writes with one object and reads back with a fresh one.
 */
#include "base/Cp1252.h"
#include "store/Stammdaten.h"
#include "test_StoreSupport.h"

namespace {

// Replaces the whole file with the given bytes. trunc drops whatever an earlier case left, and
// binary mode keeps the "\n" line ends as written. The stream closes when the function returns, so
// the file is complete before any settings object reads it.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace

// Built without a path, the store must resolve to data.ini in the data folder and to the section
// the static helper computes for this computer.
TEST_F(BookTest, SettingsLiveInDataIniOfTheDataFolder)
{
    CStammdaten settings;
    EXPECT_EQ(settings.fileName(), GetDataPath("data.ini"));
    EXPECT_EQ(settings.computerSection(), CUniStammdaten::thisComputerSection());
}

TEST_F(BookTest, SettingsDefaultsWithoutAFile)
{
    // EUR and "," below come from the German locale and not from a file, because none.ini is never
    // created in this folder.
    ScopedEnvLang lang("de_DE.UTF-8");
    CStammdaten s(path("none.ini"));
    EXPECT_EQ(s.GetWaehrung(), "EUR");
    EXPECT_EQ(s.GetKomma(), ",");
    EXPECT_FALSE(s.GetScheckbuch());
    EXPECT_EQ(s.GetScheckKontoId(), 0u);
    EXPECT_EQ(s.GetDruckenRand(), (std::array<int, 4>{10, 10, 10, 10}));
    EXPECT_TRUE(s.GetAutoSchnitt());
    // Both ends default to an unset Date, not to today or to a zero date.
    EXPECT_FALSE(s.GetSchnittVon().isSet());
    EXPECT_FALSE(s.GetSchnittBis().isSet());
    EXPECT_TRUE(s.GetSaldoAnzeigen());
    EXPECT_TRUE(s.GetPassword().empty());
    EXPECT_EQ(s.GetFontSize(), 100);
    EXPECT_EQ(s.GetMinFontsize(), 8);
    EXPECT_EQ(s.GetLastChild(), 0);
    EXPECT_TRUE(s.GetShowHelp());
    EXPECT_TRUE(s.GetDauerVorab());
    EXPECT_TRUE(s.GetStornoHinweis());
    EXPECT_FALSE(s.GetNurMitBudget());
    EXPECT_FALSE(s.GetBudgetDblclk());
    EXPECT_EQ(s.GetTyp(), 1);
    // The four getters are unsigned, so this one sum checks that all four ids read as zero.
    EXPECT_EQ(s.GetKontoId() + s.GetKonto2Id() + s.GetPersonId() + s.GetGebGruppeId(), 0u);
    for (int kind = 1; kind <= 3; ++kind)
        EXPECT_EQ(s.GetGruppeId(kind), 0u);
    // A list key that was never written reads as an empty vector, not as an error.
    EXPECT_TRUE(s.GetIntList("ListWidth1").empty());
}

TEST_F(BookTest, RegionalSettingsGiveCurrencySeparatorAndChequeBook)
{
    {
        // The French locale keeps EUR but, unlike de_DE above, turns Scheckbuch on by default.
        ScopedEnvLang lang("fr_FR.UTF-8");
        CStammdaten s(path("none.ini"));
        EXPECT_EQ(s.GetWaehrung(), "EUR"); // France has no code of its own in the table
        EXPECT_TRUE(s.GetScheckbuch());
    }
    {
        // en_US changes both the currency code and the separator, so each default follows the
        // locale.
        ScopedEnvLang lang("en_US.UTF-8");
        CStammdaten s(path("none.ini"));
        EXPECT_EQ(s.GetWaehrung(), "USD");
        EXPECT_EQ(s.GetKomma(), ".");
        EXPECT_FALSE(s.GetScheckbuch());
    }
}

TEST_F(BookTest, SettingsGoToTheirSectionsInTheirForms)
{
    const std::string file = path("data.ini");
    {
        // This object writes and is destroyed at the closing brace, so the object below sees only
        // what reached the file.
        CStammdaten s(file);
        s.SetWaehrung("CHF");
        s.SetDruckenRand({5, 6, 7, 8});
        // 2024 is a leap year, so 31 February becomes 29.02.2024, both in the object read back and
        // in the raw file text.
        s.SetSchnittVon(Date(31, 2, 2024)); // a stored 31 in February is written as its last day
        // An unset Date leaves the key in the file with an empty value instead of removing it, as
        // the "unset" fallback check below shows.
        s.SetSchnittBis(Date());
        s.SetKontoId(7);
        // 4000000000 lies beyond the signed 32-bit range, so this checks that group ids stay
        // unsigned on write and on read.
        s.SetGruppeId(2, 4000000000u);
        // The negative width is kept as written; the raw line is "120,80,-1".
        s.WriteIntList("ListWidth3", {120, 80, -1});
        s.SetFontSize(90);
        s.SetPassword("x1y2");
    }
    CStammdaten s(file);
    EXPECT_EQ(s.GetWaehrung(), "CHF");
    EXPECT_EQ(s.GetDruckenRand(), (std::array<int, 4>{5, 6, 7, 8}));
    EXPECT_EQ(s.GetSchnittVon(), Date(29, 2, 2024));
    EXPECT_FALSE(s.GetSchnittBis().isSet());
    EXPECT_EQ(s.GetKontoId(), 7u);
    EXPECT_EQ(s.GetGruppeId(2), 4000000000u);
    EXPECT_EQ(s.GetIntList("ListWidth3"), (std::vector<int>{120, 80, -1}));
    EXPECT_EQ(s.GetFontSize(), 90);
    EXPECT_EQ(s.GetPassword(), "x1y2");

    // Reads the raw file through IniFile instead of CStammdaten, so key names, sections and text
    // forms are checked directly.
    IniFile ini(file);
    const std::string local = s.computerSection();
    EXPECT_EQ(ini.GetProfileString("GLOBAL", "DruckenRand"), "5,6,7,8");
    EXPECT_EQ(ini.GetProfileString("GLOBAL", "SchnittVon"), "29.02.2024");
    // A missing key would return the fallback "unset". Getting "" proves the key is present with
    // an empty value.
    EXPECT_EQ(ini.GetProfileString("GLOBAL", "SchnittBis", "unset"), "");
    EXPECT_EQ(ini.GetProfileString("GLOBAL", "Eingabe"), "x1y2");
    EXPECT_EQ(ini.GetProfileString(local, "KontoID"), "7");
    EXPECT_EQ(ini.GetProfileString(local, "GruppeID2"), "4000000000");
    EXPECT_EQ(ini.GetProfileString(local, "ListWidth3"), "120,80,-1");
    // Ids are written only to this computer's section; GLOBAL must not hold a copy.
    EXPECT_FALSE(ini.hasKey("GLOBAL", "KontoID"));
    // A host name with no usable characters makes the computer section GLOBAL itself, and this
    // check would then contradict the one above.
    if (local != "GLOBAL") {
        EXPECT_FALSE(ini.hasKey(local, "Waehrung"));
    }
}

TEST_F(BookTest, SettingsReadWhatOthersWrote)
{
    const std::string file = path("data.ini");
    const std::string local = CUniStammdaten::thisComputerSection();
    // The file holds only three margins, text where a number belongs, an empty value, a date
    // without a year, month 13, a number with trailing letters, an out-of-range font size, an
    // empty id and a negative id.
    writeFile(file, "[GLOBAL]\nDruckenRand=5,5,5\nScheckbuch=abc\nAutoSchnitt=\nSchnittVon=7.3\n"
                    "SchnittBis=1.13.2024\nScheckKontoID=12x\n[" +
                        local + "]\nFontSize=130\nMinFontsize=11\nKontoID=\nPersonID=-1\nLastChild=25\n");
    CStammdaten s(file);
    EXPECT_EQ(s.GetDruckenRand(), (std::array<int, 4>{10, 10, 10, 10})); // three numbers are not enough
    EXPECT_FALSE(s.GetScheckbuch());                                     // not a number reads as 0
    EXPECT_TRUE(s.GetAutoSchnitt());                                     // empty gives the default
    EXPECT_EQ(s.GetSchnittVon(), Date(7, 3, 2024));                      // the year from today
    EXPECT_FALSE(s.GetSchnittBis().isSet());
    // Only the leading digits count, so "12x" reads as 12.
    EXPECT_EQ(s.GetScheckKontoId(), 12u);
    // Font sizes are clamped into 90 to 110: 130 reads as 110, and the file written below checks
    // the low end, where 50 reads as 90.
    EXPECT_EQ(s.GetFontSize(), 110);
    EXPECT_EQ(s.GetMinFontsize(), 11);
    // The empty KontoID value reads as 0, the same as a missing key.
    EXPECT_EQ(s.GetKontoId(), 0u);
    EXPECT_EQ(s.GetLastChild(), 25); // the start-up maps 11 and more to 10
    writeFile(file, "[" + local + "]\nFontSize=50\n");
    EXPECT_EQ(CStammdaten(file).GetFontSize(), 90);
}

TEST(Settings, DatesInTheSettingsFile)
{
    // Dates given without a month or year take them from this fixed today, 15.06.2024.
    ScopedToday today(Date(15, 6, 2024));
    // Per the cases below, "99" reads as 1999. The years 1799 and 2101, a day or month of 0, and
    // day 32 all give an unset date, while day 31 in a 30-day month moves to that month's last
    // day.
    struct Case
    {
        const char* text;
        Date expected;
    } cases[] = {
        {"01.02.2023", Date(1, 2, 2023)},
        {"31.04.2023", Date(30, 4, 2023)}, // beyond the month: its last day
        {"5", Date(5, 6, 2024)},           // month and year from today
        {"5.1.99", Date(5, 1, 1999)},
        {"5.1.1799", Date()},
        {"5.1.2101", Date()},
        {"0.1.2024", Date()},
        {"32.1.2024", Date()},
        {"1.0.2024", Date()},
        {"", Date()},
        {"abc", Date()},
    };
    for (const Case& c : cases) {
        const Date read = CUniStammdaten::parseDate(c.text);
        // Fields are compared only when a date is expected, so any unset result matches an unset
        // expectation.
        EXPECT_EQ(read.isSet(), c.expected.isSet()) << c.text;
        if (c.expected.isSet()) {
            EXPECT_EQ(read.day, c.expected.day) << c.text;
            EXPECT_EQ(read.month, c.expected.month) << c.text;
            EXPECT_EQ(read.year, c.expected.year) << c.text;
        }
    }
    // Day and month are padded to two digits. An unset Date formats as "", the form SetSchnittBis
    // leaves in the file.
    EXPECT_EQ(CUniStammdaten::formatDate(Date(3, 4, 2025)), "03.04.2025");
    EXPECT_EQ(CUniStammdaten::formatDate(Date()), "");
}

TEST(Settings, ComputerSectionName)
{
    // Only letters and digits are kept, and only from the first 15 characters of the host name:
    // "workstation-num" loses its hyphen and gives "workstationnum". A non-ASCII letter is dropped
    // in both encodings, and a name with nothing left falls back to GLOBAL.
    struct Case
    {
        const char* host;
        const char* section;
    } cases[] = {
        {"PC-K\xC3\xBC"
         "che 1",
         "PCKche1"}, // UTF-8 host name
        {"PC-K\xFC"
         "che 1",
         "PCKche1"}, // Windows-1252 host name
        {"---", "GLOBAL"},
        {"", "GLOBAL"},
        {"workstation-number-17", "workstationnum"}, // only the first 15 characters count
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUniStammdaten::computerSectionFor(c.host), c.section) << c.host;
}

// "Komma" was taken as it stood: "ab" made a closing figure "9ab38" and an empty value
// "1,00000". Only "," and "." are decimal separators; anything else gives the default.
TEST_F(BookTest, KommaTakesOnlyCommaOrPoint)
{
    const std::string file = path("data.ini");
    // The value must be exactly one character. " ," with its leading blank fails, just as ";" and
    // "ab" do. An explicit "," is still taken under en_US, whose own default is ".".
    const struct
    {
        const char* lang;
        const char* stored;
        const char* read;
    } cases[] = {
        {"de_DE.UTF-8", "Komma=.", "."},  {"de_DE.UTF-8", "Komma=ab", ","}, {"de_DE.UTF-8", "Komma=", ","},
        {"de_DE.UTF-8", "Komma= ,", ","}, {"de_DE.UTF-8", "Komma=;", ","},  {"en_US.UTF-8", "Komma=ab", "."},
        {"en_US.UTF-8", "Komma=,", ","},
    };
    for (const auto& c : cases) {
        // LC_ALL is set for each case and restored at the end of each pass, so every case reads
        // its default from its own locale.
        ScopedEnvLang lang(c.lang);
        // Each case rewrites the whole file, so only its one Komma line is present.
        writeFile(file, std::string("[GLOBAL]\n") + c.stored + "\n");
        EXPECT_EQ(CStammdaten(file).GetKomma(), c.read) << c.lang << " " << c.stored;
    }
}
