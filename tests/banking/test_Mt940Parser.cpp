// MT940 statement data: separators, continuation lines, dates across the year end,
// marks, amounts, structured and unstructured purposes and running balances.

#include "FintsTestSupport.h"
#include "banking/fints/Mt940Parser.h"

#include <gtest/gtest.h>

namespace {

std::string withSeparator(std::string text, const std::string& separator)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += separator;
        else
            out += c;
    }
    return out;
}

const char* kStatement =
    "\n:20:STARTUMS\n:25:12030000/0001234567\n:28C:00042/001\n:60F:C261130EUR1000,00\n"
    ":61:2612011201DR45,50NDDTNONREF\n"
    ":86:005?00LASTSCHRIFT?20Miete Dez\nember?21Wohnung 3?30100200\n30?31998877?32HAUSVERWALTUN"
    "G?33GMBH\n"
    ":61:2612021202CR1200,NTRFNONREF\n"
    ":86:166?00GUTSCHRIFT?20Gehalt?60Zusatz?99ignoriert?30\n20040000?31111222333?32ARBEITGEBER AG\n"
    ":62F:C261202EUR2154,50\n-\n";

} // namespace

TEST(Mt940Parser, BothSeparatorsGiveTheSameEntries)
{
    for (const std::string separator : {"\r\n", "@@", "\n"}) {
        SCOPED_TRACE(separator);
        std::string data = withSeparator(kStatement, separator);
        if (separator == "@@")
            data = data.substr(0); // starts with "@" already
        CMt940Parser parser;
        ASSERT_EQ(parser.Parse(data), 4u);
        const auto& e = parser.entries();
        EXPECT_EQ(e[0].kind, CMt940Eintrag::Balance);
        EXPECT_EQ(e[0].balance, 100000);
        EXPECT_EQ(e[0].currency, "EUR");
        EXPECT_EQ(e[0].date, Date(30, 11, 2026));
        EXPECT_EQ(e[0].statementNumber, 42);
        EXPECT_EQ(e[0].ownBankCode, "12030000");
        EXPECT_EQ(e[0].ownAccount, "1234567");

        EXPECT_EQ(e[1].kind, CMt940Eintrag::Turnover);
        EXPECT_EQ(e[1].amount, -4550);
        EXPECT_EQ(e[1].credit, 0);
        EXPECT_EQ(e[1].balance, 95450);
        EXPECT_EQ(e[1].date, Date(1, 12, 2026));
        EXPECT_EQ(e[1].transactionCode, 5);
        EXPECT_EQ(e[1].postingText, "LASTSCHRIFT");
        EXPECT_EQ(e[1].purpose, "Miete Dezember\nWohnung 3");
        EXPECT_EQ(e[1].counterBankCode, "10020030");
        EXPECT_EQ(e[1].counterAccount, "998877");
        EXPECT_EQ(e[1].counterName, "HAUSVERWALTUNG GMBH");

        EXPECT_EQ(e[2].amount, 120000);
        EXPECT_EQ(e[2].purpose, "Gehalt\nZusatz");
        EXPECT_EQ(e[2].counterBankCode, "20040000");
        EXPECT_EQ(e[2].counterName, "ARBEITGEBER AG");
        // The closing balance equals the running balance after the last turnover.
        EXPECT_EQ(e[3].kind, CMt940Eintrag::Balance);
        EXPECT_EQ(e[3].balance, e[2].balance);
        EXPECT_EQ(e[3].balance, 215450);
    }
}

TEST(Mt940Parser, TurnoverLines)
{
    const struct
    {
        const char* line;
        bool ok;
        Date date;
        int amount;
    } cases[] = {
        {"2612310102CR10,00NTRF", true, Date(2, 1, 2027), 1000},    // entry date in the next year
        {"2701021231DR10,00NTRF", true, Date(31, 12, 2026), -1000}, // entry date in the year before
        {"261215D5,5NMSC", true, Date(15, 12, 2026), -550},         // no entry date
        {"261215RC1,NMSC", true, Date(15, 12, 2026), -100},         // reversal of a credit
        {"261215RD7NMSC", true, Date(15, 12, 2026), 700},           // reversal of a debit
        {"2612151215C1,230NMSC", true, Date(15, 12, 2026), 123},    // a third decimal of 0 is no cent
        {"2612151215C12,00", true, Date(15, 12, 2026), 1200},       // no transaction type: still an amount
        {"26121512", false, Date(), 0},                             // too short
        {"2612151215DNTRF", false, Date(), 0},                      // no amount
        // The amount ends where its digits and decimal mark end. It used to run to the
        // first "N": an "S" or "F" type lost the turnover or leaked its code into the cents.
        {"2612151215D4,5S202NONREF", true, Date(15, 12, 2026), -450},
        {"2612151215C20000,00FMSCNONREF", true, Date(15, 12, 2026), 2000000},
        {"2612151215D1000.00NTRF", true, Date(15, 12, 2026), -100000}, // "." as decimal mark
        {"261215    DD212,39NMSC", true, Date(15, 12, 2026), -21239},  // blank entry date, funds code
    };
    for (const auto& c : cases) {
        CMt940Eintrag e;
        EXPECT_EQ(CMt940Parser::ParseTurnoverLine(c.line, e), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(e.date, c.date) << c.line;
            EXPECT_EQ(e.amount, c.amount) << c.line;
        }
    }
}

// Lines whose amount or dates cannot be read as they stand used to become turnovers with a
// guessed value: "12,3x4" read as 12,30, 31.02. as 28.02., an impossible entry date fell back
// to the value date, a third decimal was cut off, 184467440737095517,00 wrapped around. They
// are kept as entries marked unreadable (or too large), with no amount, so that the import
// refuses them and names them.
TEST(Mt940Parser, DoubtfulTurnoverLinesAreMarkedNotGuessed)
{
    const struct
    {
        const char* line;
        bool unreadable;
        bool tooLarge;
    } cases[] = {
        {"2612151215D12,3x4NTRF", true, false},  // a stray letter inside the amount
        {"2612151215D12,3 NTRF", true, false},   // a blank before the transaction type
        {"260231C5,00NTRF", true, false},        // value date 31 February
        {"2612150231C5,00NTRF", true, false},    // entry date 31 February
        {"261315C5,00NTRF", true, false},        // month 13
        {"2612151215C1,234NTRF", true, false},   // a fraction of a cent
        {"2612151215C1,2,3NTRF", true, false},   // the decimal mark twice
        {"2612151215C1.23,00NTRF", true, false}, // a thousands group of two digits
        {"2612151215C184467440737095517,00NTRF", false, true},
        {"2612151215C21474836,48NTRF", false, true},
        {"2612151215C21474836,47NTRF", false, false}, // the largest amount a booking holds
        {"2602291215C5,00NTRF", true, false},         // 2026 has no 29 February
        {"2402290229C5,00NTRF", false, false},        // 2024 has one
    };
    for (const auto& c : cases) {
        CMt940Eintrag e;
        ASSERT_TRUE(CMt940Parser::ParseTurnoverLine(c.line, e)) << c.line;
        EXPECT_EQ(e.unreadable, c.unreadable) << c.line;
        EXPECT_EQ(e.amountTooLarge, c.tooLarge) << c.line;
        if (c.unreadable || c.tooLarge) {
            EXPECT_EQ(e.amount, 0) << c.line;
        }
    }
}

// The entries carry the line of their field, and a :61: that cannot be read at all is an
// unreadable entry even without a :86: (it used to vanish without a word).
TEST(Mt940Parser, EntriesCarryTheirLineAndBrokenTurnoversStay)
{
    const std::string data = ":20:X\r\n:60F:C261201EUR10,\r\n:61:261202C1,NTRF\r\n:86:005?20Eins\r\n"
                             ":61:kaputt\r\n:61:261203D12,3x4NTRF\r\n:86:005?20Zwei\r\n?21Fortsetzung\r\n"
                             ":61:261204C3,NTRF\r\n:62F:C261204EUR14,\r\n";
    for (const std::string separator : {"\r\n", "@@"}) {
        std::string text = data;
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + separator.size()))
            text.replace(at, 2, separator);
        CMt940Parser parser;
        ASSERT_EQ(parser.Parse(text), 6u) << separator;
        const auto& e = parser.entries();
        EXPECT_EQ(e[1].line, 3);
        EXPECT_FALSE(e[1].unreadable);
        EXPECT_EQ(e[2].line, 5);
        EXPECT_TRUE(e[2].unreadable);
        EXPECT_FALSE(e[2].date.isSet());
        EXPECT_EQ(e[3].line, 6);
        EXPECT_TRUE(e[3].unreadable);
        EXPECT_EQ(e[3].amount, 0);
        EXPECT_EQ(e[4].line, 9); // after the :86: continued on a second line
        EXPECT_EQ(e[4].amount, 300);
    }
}

// A :61: without :86: used to be dropped (a second :61: replaced it): a turnover went
// missing and the balances no longer added up. It is kept with an empty purpose.
TEST(Mt940Parser, TurnoverWithoutPurposeIsKept)
{
    const std::string data = ":20:X\r\n:60F:D261201EUR10,\r\n:61:261202C1,NTRF\r\n:61:261203C2,NTRF\r\n"
                             ":86:05\r\n:61:261204C3,NTRF\r\n:61:broken\r\n:86:166Freitext\rmit CR\r\n"
                             ":61:261205C4,NTRF\r\n:62F:D261205EUR0,\r\n";
    CMt940Parser parser;
    ASSERT_EQ(parser.Parse(data), 7u);
    const auto& e = parser.entries();
    EXPECT_EQ(e[0].balance, -1000);
    EXPECT_EQ(e[1].amount, 100);
    EXPECT_EQ(e[1].date, Date(2, 12, 2026));
    EXPECT_EQ(e[1].purpose, "");
    EXPECT_EQ(e[2].amount, 200);
    EXPECT_EQ(e[2].purpose, ""); // a purpose of fewer than 3 characters keeps no data
    EXPECT_EQ(e[3].amount, 300);
    EXPECT_EQ(e[3].balance, -400);
    // A broken :61: leaves an entry without date, which the fetch skips.
    EXPECT_EQ(e[4].kind, CMt940Eintrag::Turnover);
    EXPECT_FALSE(e[4].date.isSet());
    EXPECT_EQ(e[4].amount, 0);
    EXPECT_EQ(e[4].purpose, "Freitextmit CR");
    EXPECT_EQ(e[4].transactionCode, 166);
    EXPECT_EQ(e[5].amount, 400); // the last one, at the closing balance
    EXPECT_EQ(e[6].kind, CMt940Eintrag::Balance);
    EXPECT_EQ(e[6].balance, e[5].balance);
    EXPECT_EQ(e[6].balance, 0);
}

// Statement files as banks write them: SWIFT block headers around each message, a byte
// order mark, SOH/ETX framing, "." decimals, LF lines, "@@" between lines without one in
// front, "S" and "F" transaction types, a code after a blank, a purpose in several :86:
// fields, a blank entry date. Each used to read as nothing, or shifted, or wrong.
TEST(Mt940Parser, StatementFileVariants)
{
    const struct
    {
        const char* file;
        std::vector<int> amounts; // the turnovers, in order
        size_t balances;
        const char* firstPurpose;
    } cases[] = {
        {"swift_blocks.sta", {-450, 25000, -1000, -3550}, 4, "Kiosk am Markt"},
        {"dots_bom_framing.sta", {-9995, 50}, 2, "Versicherung"},
        {"atsign_multi86.sta", {12000, -2000}, 2, "Gutschrift Freund\nGeburtstag Tante"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string data = ReadFile(std::string(ZALDERO_TEST_DATA) + "/fints/variants/" + c.file);
        ASSERT_FALSE(data.empty());
        CMt940Parser parser;
        parser.Parse(data);
        std::vector<int> amounts;
        size_t balances = 0;
        long long running = 0;
        std::string firstPurpose;
        for (const auto& e : parser.entries()) {
            if (e.kind == CMt940Eintrag::Turnover) {
                EXPECT_TRUE(e.date.isSet());
                if (amounts.empty())
                    firstPurpose = e.purpose;
                amounts.push_back(e.amount);
                running += e.amount;
                EXPECT_EQ(e.balance, running);
            } else {
                ASSERT_EQ(e.kind, CMt940Eintrag::Balance);
                if (balances % 2 == 1) { // a closing balance: what its turnovers add up to
                    EXPECT_EQ(e.balance, running);
                }
                running = e.balance;
                ++balances;
            }
        }
        EXPECT_EQ(amounts, c.amounts);
        EXPECT_EQ(balances, c.balances);
        EXPECT_EQ(firstPurpose, c.firstPurpose);
    }

    CMt940Parser parser;
    const std::string blocks = ReadFile(std::string(ZALDERO_TEST_DATA) + "/fints/variants/swift_blocks.sta");
    parser.Parse(blocks);
    const CMt940Eintrag& kiosk = parser.entries()[1];
    EXPECT_EQ(kiosk.transactionCode, 106); // not shifted by the blank before it
    EXPECT_EQ(kiosk.postingText, "KARTENZAHLUNG");
    EXPECT_EQ(kiosk.counterName, "KIOSK");
    EXPECT_EQ(kiosk.ownAccount, "DE12500105170648489890");
    EXPECT_EQ(parser.entries()[3].purpose, ""); // the :61: without :86:
    EXPECT_EQ(parser.entries().back().statementNumber, 18);
}

TEST(Mt940Parser, ReadingStopsAtTextThatIsNoField)
{
    CMt940Parser parser;
    EXPECT_EQ(parser.Parse(""), 0u);
    EXPECT_EQ(parser.Parse("garbage\r\n:60F:C261201EUR1,\r\n"), 0u);
    EXPECT_EQ(parser.Parse(":60F:C261201EUR1,\r\n-\r\n\r\n:62F:C261201EUR2,\r\n"), 2u);
    EXPECT_EQ(parser.Parse(":60F:C261201EUR1,\r\n}\r\n:62F:C261201EUR2,"), 2u); // "}" continues the field
    EXPECT_EQ(parser.Parse("{1:F01X}{2:O940X}{4::60F:C261201EUR1,\r\n-}"), 1u); // text on the header line
    EXPECT_EQ(parser.Parse("\xEF\xBB\xBF\x01\r\n\x03"), 0u);
    EXPECT_EQ(parser.Parse("::\r\n"), 0u);
    EXPECT_EQ(parser.Parse(":60F:"), 0u); // too short a balance
    EXPECT_EQ(parser.Parse(":60F:C2612EUR5,"), 1u);
    EXPECT_FALSE(parser.entries()[0].date.isSet());
    EXPECT_EQ(parser.entries()[0].balance, 500);
}

TEST(Mt940Parser, AmountsAndSubfieldEdges)
{
    int cents = 0;
    ASSERT_TRUE(CMt940Parser::ParseAmount("12,3", cents));
    EXPECT_EQ(cents, 1230);
    ASSERT_TRUE(CMt940Parser::ParseAmount("12", cents));
    EXPECT_EQ(cents, 1200);
    ASSERT_TRUE(CMt940Parser::ParseAmount(",07", cents));
    EXPECT_EQ(cents, 7);
    // A "." decimal mark made amounts a hundred times too large.
    ASSERT_TRUE(CMt940Parser::ParseAmount("1000.00", cents));
    EXPECT_EQ(cents, 100000);
    ASSERT_TRUE(CMt940Parser::ParseAmount("1.234,5", cents));
    EXPECT_EQ(cents, 123450);
    EXPECT_FALSE(CMt940Parser::ParseAmount("99999999999,00", cents));
    // Nothing but an amount: each of these used to give some number of cents.
    for (const char* bad : {"", ",", "1,2,3", "1.23,5", "12,3x4", "1,234", "x", "1 000,00"})
        EXPECT_FALSE(CMt940Parser::ParseAmount(bad, cents)) << bad;
    bool tooLarge = false;
    EXPECT_FALSE(CMt940Parser::ParseAmount("184467440737095517,00", cents, &tooLarge));
    EXPECT_TRUE(tooLarge);
    ASSERT_TRUE(CMt940Parser::ParseAmount("1.234.567,89", cents));
    EXPECT_EQ(cents, 123456789);

    CMt940Eintrag e;
    CMt940Parser::ParsePurpose("020?20eins?2?21zwei?3", e);
    EXPECT_EQ(e.purpose, "eins\nzwei");
    CMt940Eintrag f;
    CMt940Parser::ParsePurpose("020?32NUR NAME", f);
    EXPECT_EQ(f.counterName, "NUR NAME");
}

TEST(Mt940Parser, RealisticStatementFile)
{
    CMt940Parser parser;
    const std::string data = ReadFile(std::string(ZALDERO_TEST_DATA) + "/fints/statement.sta");
    ASSERT_FALSE(data.empty());
    parser.Parse(data);
    int turnovers = 0;
    int lastBalance = 0;
    for (const auto& e : parser.entries()) {
        if (e.kind == CMt940Eintrag::Turnover) {
            ++turnovers;
            EXPECT_TRUE(e.date.isSet());
            lastBalance = e.balance;
        } else if (e.kind == CMt940Eintrag::Balance && turnovers > 0) {
            EXPECT_EQ(e.balance, lastBalance) << "statement " << e.statementNumber;
        }
    }
    EXPECT_EQ(turnovers, 7);
}
