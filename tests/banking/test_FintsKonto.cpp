// Access parameters of a FinTS account: stored entries, PIN scrambling, checks, the bank
// directory and the choice of job versions.

#include "FintsTestSupport.h"
#include "banking/fints/BankDirectory.h"
#include "banking/fints/HbciApi.h"
#include "banking/fints/HbciMessage.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

CHbciKonto validKonto()
{
    CHbciKonto k;
    k.bankCode = "12030000";
    k.accountNumber = "1234567";
    k.userId = "tester";
    k.typedPin = "12345";
    return k;
}

} // namespace

TEST(FintsKonto, EntriesRoundTripAndDefaults)
{
    // With the clock pinned to 15.12.2026, a fresh account's default fetch start is the first of
    // that month, 1.12.2026.
    Clock::setToday(Date(15, 12, 2026));
    CHbciKonto fresh;
    EXPECT_EQ(fresh.fetchFrom, Date(1, 12, 2026));
    // Save writes every field as text at a fixed index, so the index checks below pin the layout
    // down. Index 10 holds the protocol version and 11 the security function, as the load further
    // down shows, and 16 holds the fetch date as day.month.year.
    const std::vector<std::string> saved = fresh.Save();
    // Entries 20 and on (the bank's HKTAN version, its camt offer, its approval limits)
    // were added later; older books have 20 or 21 entries.
    ASSERT_EQ(saved.size(), 26u);
    EXPECT_EQ(saved[20], "0");
    EXPECT_EQ(saved[21], "0");
    EXPECT_EQ(saved[22], "");
    EXPECT_EQ(saved[10], "220");
    EXPECT_EQ(saved[11], "999");
    EXPECT_EQ(saved[12], "5");
    EXPECT_EQ(saved[16], "01.12.2026");
    EXPECT_EQ(saved[19], "0");

    // Entry 5 carries the PIN in scrambled form, entry 16 the fetch date in compact year-month-day
    // form, and entry 17 the balance. Nothing past entry 17 is given.
    std::vector<std::string> e = {"12030000",
                                  "1234567",
                                  "",
                                  "tester",
                                  "SYS1",
                                  CHbciKonto::ScramblePin("geheim1"),
                                  "https://bank.example/fints",
                                  "Giro",
                                  "DE02120300000001234567",
                                  "BYLADEM1001",
                                  "300",
                                  "942",
                                  "6",
                                  "7",
                                  "17",
                                  "3",
                                  "20261101",
                                  "-5000"};
    CHbciKonto k;
    ASSERT_TRUE(k.Load(e)); // 18 entries suffice
    EXPECT_EQ(k.pin(), "geheim1");
    EXPECT_EQ(k.hbciVersion, 300);
    EXPECT_EQ(k.securityFunction, 942);
    EXPECT_EQ(k.fetchFrom, Date(1, 11, 2026));
    EXPECT_EQ(k.balance, -5000);
    // Neither value is among the 18 entries given, so both keep their empty and zero defaults.
    EXPECT_EQ(k.currency, "");
    EXPECT_EQ(k.balanceOff, 0);
    const auto again = k.Save();
    EXPECT_EQ(again[4], "SYS1");
    // Load reads the date as 20261101, and Save writes it back as 01.11.2026. The stored form
    // therefore differs from the loaded one.
    EXPECT_EQ(again[16], "01.11.2026");
    // Seventeen entries are one fewer than Load needs, so it refuses the list.
    e.resize(17);
    EXPECT_FALSE(k.Load(e));
    // Hands the clock a default-constructed Date so that later tests do not inherit the pinned
    // day.
    Clock::setToday(Date());
}

TEST(FintsKonto, PinScramblingIsReversibleAndHidesThePin)
{
    // The cases are digits, one repeated letter, punctuation, a byte above ASCII and a
    // 100-character PIN. Each must come back exactly and keep its length, so scrambling is a
    // per-character mapping.
    for (const std::string& pin :
         std::vector<std::string>{"12345", "aaaaa", "Zz09!x?", "p\xE4ss+w:rd", std::string(100, 'A')}) {
        const std::string scrambled = CHbciKonto::ScramblePin(pin);
        EXPECT_EQ(CHbciKonto::UnscramblePin(scrambled), pin);
        EXPECT_EQ(scrambled.size(), pin.size());
    }
    EXPECT_NE(CHbciKonto::ScramblePin("12345"), "12345");
    // Position-dependent: equal characters scramble differently.
    const std::string s = CHbciKonto::ScramblePin("aaaa");
    EXPECT_NE(s[0], s[1]);
    // Characters outside letters and digits pass unchanged.
    EXPECT_EQ(CHbciKonto::ScramblePin("!?+")[1], '?');
}

TEST(FintsKonto, Validation)
{
    EXPECT_TRUE(ValidateAccount(validKonto()));
    // Each breaker spoils exactly one field. The breakers are a seven-digit or non-digit bank
    // code, an eleven-digit or dashed account number, three 33-character identifiers, a
    // four-character PIN and protocol version 210.
    const std::vector<void (*)(CHbciKonto&)> breakers = {
        [](CHbciKonto& k) { k.bankCode = "1203000"; },
        [](CHbciKonto& k) { k.bankCode = "1203000A"; },
        [](CHbciKonto& k) { k.accountNumber = "12345678901"; },
        [](CHbciKonto& k) { k.accountNumber = "12-34"; },
        [](CHbciKonto& k) { k.userId = std::string(33, 'u'); },
        [](CHbciKonto& k) { k.customerId = std::string(33, 'c'); },
        [](CHbciKonto& k) { k.systemId = std::string(33, 's'); },
        [](CHbciKonto& k) { k.typedPin = "1234"; },
        [](CHbciKonto& k) { k.hbciVersion = 210; },
    };
    for (size_t i = 0; i < breakers.size(); ++i) {
        CHbciKonto k = validKonto();
        breakers[i](k);
        // Streaming the index makes a failure name the breaker that slipped through.
        EXPECT_FALSE(ValidateAccount(k)) << "case " << i;
    }
    CHbciKonto stored = validKonto();
    // With no typed PIN, a stored PIN is accepted in its place, so validation still succeeds.
    stored.typedPin.clear();
    stored.setStoredPin("98765");
    EXPECT_TRUE(ValidateAccount(stored));
}

TEST(FintsKonto, BankDirectory)
{
    const std::string path = std::string(ZALDERO_TEST_DATA) + "/fints/fints_institute.csv";
    CBankDirectoryEntry e;
    ASSERT_TRUE(LookupBank(path, "12030000", e));
    EXPECT_EQ(e.institute, "Testbank Berlin"); // not the longer number, and the first match
    EXPECT_EQ(e.url, "https://127.0.0.1/fints");
    EXPECT_EQ(e.hbciVersion, 300);
    ASSERT_TRUE(LookupBank(path, "76050000", e));
    EXPECT_EQ(e.hbciVersion, 220);
    // An unknown code, an empty code and a missing file all end in false rather than a partly
    // filled entry being trusted.
    EXPECT_FALSE(LookupBank(path, "99999999", e));
    EXPECT_FALSE(LookupBank(path, "", e));
    EXPECT_FALSE(LookupBank(path + ".missing", "12030000", e));

    TempDir dir;
    // Each call overwrites the same file in binary mode, so CR LF line ends reach the parser
    // unchanged.
    const auto write = [&](const std::string& text) {
        std::ofstream(dir.file("d.csv"), std::ios::binary) << text;
        return dir.file("d.csv");
    };
    // Columns by name in any order, CR LF lines, no "Institut" column.
    ASSERT_TRUE(LookupBank(write("version;pin/tan-zugang url;blz\r\nFinTS V3.0;https://x.example/;10010010\r\n"),
                           "10010010", e));
    EXPECT_EQ(e.url, "https://x.example/");
    EXPECT_EQ(e.institute, "");
    // The first of these has no version column, and the second names its URL column differently
    // and writes its version as 3.0. Lookup fails for both, and an empty file fails too.
    EXPECT_FALSE(LookupBank(write("BLZ;PIN/TAN-Zugang URL\n10010010;https://x/\n"), "10010010", e));
    EXPECT_FALSE(LookupBank(write("BLZ;Institut;URL;VERSION\n10010010;x;https://x/;3.0\n"), "10010010", e));
    EXPECT_FALSE(LookupBank(write(""), "10010010", e));
}

TEST(FintsKonto, ShippedDirectoryIsWellFormed)
{
    // This reads the resource file shipped with the program, not the test data used above.
    const std::string path = std::string(ZALDERO_SOURCE_RESOURCES) + "/fints_institute.csv";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        // Skips the header row.
        if (++lines == 1)
            continue;
        // The code is the second column, the text between the first and second semicolons.
        const size_t first = line.find(';') + 1;
        const std::string code = line.substr(first, line.find(';', first) - first); // the "BLZ" column
        CBankDirectoryEntry e;
        ASSERT_TRUE(LookupBank(path, code, e)) << line;
        EXPECT_EQ(e.url.rfind("https://", 0), 0u) << line;
    }
}

TEST(FintsKonto, JobVersionChoice)
{
    // A case holds the offered versions as digits, the version in use, whether IBAN and BIC are
    // set, and the version both jobs must end on. For example, offering 5 and 6 with 6 in use
    // keeps 6, offering only 5 drops to 5, and an empty offer yields 5.
    const struct
    {
        const char* offered; // versions the bank offers
        int inUse;
        bool ibanAndBic;
        int chosen;
    } cases[] = {
        {"56", 6, false, 6}, {"5", 6, false, 5}, {"567", 6, true, 7}, {"67", 7, true, 7},   {"46", 5, false, 4},
        {"6", 5, false, 6},  {"", 6, false, 5},  {"7", 5, false, 7},  {"567", 5, false, 5}, {"56", 6, true, 5},
    };
    for (const auto& c : cases) {
        CHbciKonto k;
        k.balanceVersion = c.inUse;
        k.statementVersion = c.inUse;
        if (c.ibanAndBic) {
            k.iban = "DE02120300000001234567";
            k.bic = "BYLADEM1001";
        }
        CHbciVariables v;
        // Each offered digit N is marked by setting hisalsN and hikazsN to 1.
        for (const char* p = c.offered; *p; ++p) {
            v.SetInt(std::string("hisals") + *p, 1);
            v.SetInt(std::string("hikazs") + *p, 1);
        }
        CHbciApi::ChooseJobVersions(k, v);
        EXPECT_EQ(k.balanceVersion, c.chosen) << c.offered << " " << c.inUse;
        EXPECT_EQ(k.statementVersion, c.chosen);
        // ChooseJobVersions writes the choice back into the variables as well as into the account.
        EXPECT_EQ(v.Int("hisals"), c.chosen);
        EXPECT_EQ(v.Int("hikazs"), c.chosen);
    }
}

TEST(FintsKonto, FillingTheVariables)
{
    Clock::setToday(Date(15, 12, 2026));
    FintsConfig config;
    // The account URL below contains the configured domain in a different letter case.
    // FillVariables then puts a code other than the account's into bankleitzahl, while localblz
    // keeps the account's own code.
    config.hypoVereinsbankDomain = "hvb.example";
    config.productName = "Registered+Id";
    config.productVersion = 42;
    CHbciApi api(config);
    CHbciKonto k = validKonto();
    k.url = "https://fints.HVB.example/x";
    k.securityFunction = 12;
    CHbciVariables v;
    // A leftover variable shows that FillVariables clears the store before filling it.
    v.SetText("stale", "x");
    api.FillVariables(k, v);
    EXPECT_FALSE(v.Has("stale"));
    EXPECT_EQ(v.Text("bankleitzahl"), "70020270");
    EXPECT_EQ(v.Text("localblz"), "12030000");
    EXPECT_EQ(v.Text("kundenid"), "tester");
    EXPECT_EQ(v.Text("kundensystemid"), "0");
    // Security function 12 gives itan 999 and sicherheitsverfahren 1, and it creates a variable
    // named after the itan value. After switching to 942 further down, sicherheitsverfahren
    // becomes 2.
    EXPECT_EQ(v.Int("itan"), 999);
    EXPECT_TRUE(v.Has("999"));
    EXPECT_EQ(v.Int("sicherheitsverfahren"), 1);
    EXPECT_EQ(v.Text("datum"), "20261215");
    // validKonto sets no protocol version, so the default 220 is passed on.
    EXPECT_EQ(v.Int("hbciversion"), 220);
    EXPECT_FALSE(v.Has("iban"));
    std::string out;
    // The product name contains a plus sign, which the expansion escapes as ?+. The product
    // version 42 follows it.
    ASSERT_TRUE(ExpandTemplate(HbciTemplates::Preparation300, v, out));
    EXPECT_EQ(out, "HKVVB:4:3+0+0+0+Registered?+Id+42'");

    k.iban = "DE02120300000001234567";
    k.bic = "BYLADEM1001";
    k.securityFunction = 942;
    // IBAN and BIC variables only appear once both fields are filled in.
    api.FillVariables(k, v);
    EXPECT_EQ(v.Text("iban"), "DE02120300000001234567");
    EXPECT_EQ(v.Text("bic"), "BYLADEM1001");
    EXPECT_EQ(v.Int("sicherheitsverfahren"), 2);
    Clock::setToday(Date());
}
