// The classes of wrong recognition found on real bank exports, each with a file of our own in
// tests/data/bankcsv written in a layout banks use, and the checks by which the import says so
// when it is not sure: lines left out with their reasons, a mapping that reads too few lines,
// balances that do not agree, texts too long for a record, an import that finds nothing.

#include "BankingFixture.h"
#include "banking/csvimport/CsvImport.h"
#include "base/Cp1252.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// Reads a file from the bankcsv test data by name and decodes it. A failed read is recorded, and
// decoding goes on with whatever bytes were read.
CsvText::Decoded decodedFile(const std::string& name)
{
    std::string bytes, error;
    EXPECT_TRUE(ReadFileBytes(std::string(ZALDERO_TEST_DATA) + "/bankcsv/" + name, bytes, error)) << name;
    return CsvText::decode(bytes);
}

// One expected reading per file: amounts and names in file order, the first booking date, the file
// lines that must be listed as left out, and whether the balances must be checked. The fault text
// only shows in failure traces.
struct Expected
{
    const char* file;
    const char* fault; // what the recognition got wrong before
    std::vector<int32_t> amounts; // every turnover's cents, in file order, worked out by hand
    std::vector<const char*> names; // every turnover's counterparty name ("" for none)
    Date firstDate;
    std::vector<int> leftOutLines; // lines listed as left out
    // True where the file states balances that ParseCsv must check against the amounts.
    bool balanceChecked;
};

// Adjacent string literals split a name where a hex escape would otherwise take the following
// letters as more hex digits.
const Expected Classes[] = {
    {"giro_payer_payee.csv",
     "\"Umsatztyp\" (Eingang/Ausgang) taken as the amount: 0 turnovers; the holder as the name",
     {285000, -8600, -480, -118000},
     {"Arbeitgeber GmbH", "Stadtwerke Nordhausen", "B\xE4"
                                                   "ckerei M\xFC"
                                                   "ller",
      "Wohnbau eG"},
     Date(30, 5, 2024),
     {6}, // the pending turnover
     false},
    {"card_umsatztyp.csv",
     "\"Umsatztyp\" taken as the amount on a card export",
     {-2395, -18000, 50000, -10845},
     {"", "", "", ""},
     Date(29, 5, 2024),
     {},
     false},
    {"soll_haben_signed.csv",
     "a \"Soll/Haben\" header over signed amounts taken as the mark column",
     {-7500, 120317, -999},
     {"Gas AG", "Finanzamt", "Drogerie"},
     Date(3, 4, 2025),
     {},
     false},
    {"point_decimals.csv",
     "decimal points read as thousands",
     {-18000, 250000, -1250, -118000},
     {"Stadtreinigung", "Employer Ltd", "Cafe Lisboa", "Landlord"},
     Date(3, 2, 2025),
     {},
     false},
    {"unsigned_eingang_ausgang.csv",
     "unsigned amounts with the direction in a column of its own",
     {-21000, 25500, -4890},
     {"Kita Sonnenschein", "Kindergeldkasse", "Baumarkt"},
     Date(2, 6, 2025),
     {},
     false},
    {"card_charges_positive.csv",
     "a card issuer's charges written as positive amounts imported as income",
     {-4580, 31200, -8990, -1235},
     {"", "", "", ""},
     Date(2, 7, 2025),
     {},
     false},
    {"noheader_timestamp.csv",
     "no column names: the value date taken as the booking date, the timestamp as the name",
     {-2310, 15000, -3990, -1245},
     {"", "", "", ""},
     Date(11, 11, 2024),
     {},
     false},
    {"balance_lines_dated.csv",
     "dated balance lines (Anfangssaldo, Endsaldo, Kontostand) imported as turnovers",
     {-12340, 140211, -2100},
     {"Gemeindekasse", "Finanzamt", "Kino am Markt"},
     Date(3, 6, 2024),
     {},
     true},
    {"pending_first.csv",
     "a pending line right under the column names taken as the names",
     {-100100, -99, 5000},
     {"", "", ""},
     Date(11, 6, 2024),
     {5},
     true},
    {"coop_de_mark.csv",
     "the account holder's column taken as the name",
     {-12340, 140211, -2100},
     {"Gemeindekasse", "Finanzamt", "Kino am Markt"},
     Date(3, 6, 2024),
     {},
     true},
};

} // namespace

TEST(CsvSelfCheck, ReadsEachClassOfBankLayoutRight)
{
    // Each file is recognised, parsed with the proposal unchanged, and compared in full with its
    // expected reading.
    for (const Expected& e : Classes) {
        // The trace carries both the file and the fault it stands for, so a failure says which
        // class of misreading came back.
        SCOPED_TRACE(std::string(e.file) + ": " + e.fault);
        const CsvText::Decoded file = decodedFile(e.file);
        const CsvRecognition recognition = RecognizeCsv(file);
        const std::string mapping = DescribeMapping(recognition.settings);
        ASSERT_TRUE(recognition.found) << recognition.messageId << " " << mapping;
        const CsvParseResult parsed = ParseCsv(file, recognition.settings, "EUR");
        std::vector<int32_t> amounts;
        std::vector<std::string> names;
        for (const CsvRow& row : parsed.rows) {
            amounts.push_back(row.item.m_amount);
            names.push_back(row.item.m_counterName);
        }
        // Comparing whole vectors checks the count and the order as well as each amount.
        EXPECT_EQ(amounts, e.amounts) << mapping;
        // front() is used only when there is a row; an empty result has already failed the amounts
        // check.
        if (!parsed.rows.empty()) {
            EXPECT_EQ(parsed.rows.front().item.m_date, e.firstDate) << mapping;
        }
        // Names are compared up to the shorter list; a count mismatch already shows in the
        // amounts.
        for (size_t i = 0; i < e.names.size() && i < names.size(); ++i) {
            // An empty expected name tests false here, so "" means the name goes unchecked, not
            // that it must be empty.
            if (*e.names[i]) {
                EXPECT_EQ(names[i], e.names[i]) << mapping;
            }
        }
        std::vector<int> leftOut;
        for (const CsvLeftOut& l : parsed.leftOut)
            leftOut.push_back(l.line);
        EXPECT_EQ(leftOut, e.leftOutLines) << mapping;
        // Every class must read nearly all its lines, so a correct mapping raises no doubt.
        EXPECT_TRUE(parsed.readsNearlyAll());
        // checked must match the table, while agrees must hold in every case, including where
        // nothing was checked.
        EXPECT_EQ(parsed.balanceCheck.checked, e.balanceChecked);
        EXPECT_TRUE(parsed.balanceCheck.agrees) << BalanceWarningText(parsed.balanceCheck);
    }
}

TEST(CsvSelfCheck, TellsHowItReadTheTrickyLayouts)
{
    // Without column names the booking date is the day of the timestamp, and neither the
    // timestamp nor the value date becomes a text.
    const CsvRecognition noHeader = RecognizeCsv(decodedFile("noheader_timestamp.csv"));
    // Without column names the header line is -1, and the booking date comes from column 2.
    EXPECT_EQ(noHeader.headerLine, -1);
    EXPECT_EQ(noHeader.settings.columnOfRole[CsvRole::Date], 2);
    // None of the three text roles may be mapped to column 0 or column 5.
    for (const int role : {CsvRole::Name, CsvRole::Purpose, CsvRole::PostingText})
        EXPECT_TRUE(noHeader.settings.columnOfRole[role] != 0 && noHeader.settings.columnOfRole[role] != 5) << role;

    // The pending line is a data line; the names are the line above it.
    const CsvRecognition pending = RecognizeCsv(decodedFile("pending_first.csv"));
    EXPECT_EQ(pending.headerLine, 3);
    EXPECT_EQ(pending.settings.firstDataLine, 4);
    ASSERT_FALSE(pending.headerNames.empty());
    // The first column name shows which line was taken as the names.
    EXPECT_EQ(pending.headerNames[0], "Buchungstag");

    // Signed amounts need no mark column; unsigned ones take it from the values.
    const CsvRecognition giro = RecognizeCsv(decodedFile("giro_payer_payee.csv"));
    // Amounts in this file are signed, so no mark column is set (-1). The payer is column 3 and
    // the name column 4, kept apart.
    EXPECT_EQ(giro.settings.columnOfRole[CsvRole::Mark], -1);
    EXPECT_EQ(giro.settings.columnOfRole[CsvRole::Amount], 8);
    EXPECT_EQ(giro.settings.columnOfRole[CsvRole::Name], 4);
    EXPECT_EQ(giro.settings.payerColumn, 3);
    const CsvRecognition unsignedOnes = RecognizeCsv(decodedFile("unsigned_eingang_ausgang.csv"));
    // Unsigned amounts take their direction from column 4, with "Ausgang" as the mark for money
    // out.
    EXPECT_EQ(unsignedOnes.settings.columnOfRole[CsvRole::Mark], 4);
    EXPECT_EQ(unsignedOnes.settings.debitMark, "Ausgang");
    const CsvRecognition signedMark = RecognizeCsv(decodedFile("soll_haben_signed.csv"));
    // The amount is column 4, and no mark column is set even though one header reads "Soll/Haben".
    EXPECT_EQ(signedMark.settings.columnOfRole[CsvRole::Amount], 4);
    EXPECT_EQ(signedMark.settings.columnOfRole[CsvRole::Mark], -1);

    // Only the card file whose charges are positive is set to invert its amounts; the other card
    // export is not.
    EXPECT_EQ(RecognizeCsv(decodedFile("card_charges_positive.csv")).settings.invertAmounts, 1);
    EXPECT_EQ(RecognizeCsv(decodedFile("card_umsatztyp.csv")).settings.invertAmounts, 0);
    // This file is expected to use decimal points, while the giro file uses decimal commas.
    EXPECT_EQ(RecognizeCsv(decodedFile("point_decimals.csv")).settings.decimalMark,
              static_cast<int>(CsvText::DecimalMark::Point));
    EXPECT_EQ(RecognizeCsv(decodedFile("giro_payer_payee.csv")).settings.decimalMark,
              static_cast<int>(CsvText::DecimalMark::Comma));
}

TEST(CsvSelfCheck, AWrongDecimalMarkLeavesLinesOutInsteadOfMultiplyingThem)
{
    // A mapping kept from a file with decimal commas, used on a file with decimal points:
    // "-180.00" is no number of such a file, not 18 000,00.
    const CsvText::Decoded file = decodedFile("point_decimals.csv");
    // Starts from the correct proposal, then forces decimal commas on a file written with decimal
    // points.
    CsvImportSettings settings = RecognizeCsv(file).settings;
    settings.decimalMark = static_cast<int>(CsvText::DecimalMark::Comma);
    const CsvParseResult parsed = ParseCsv(file, settings, "EUR");
    for (const CsvRow& row : parsed.rows)
        EXPECT_GT(row.item.m_amount, -1000000) << row.line;
    EXPECT_FALSE(parsed.readsNearlyAll());
    ASSERT_FALSE(parsed.leftOut.empty());
    EXPECT_EQ(parsed.leftOut.front().line, 2);
    EXPECT_EQ(parsed.leftOut.front().reason, CsvLeftOutReason::NoAmount);
    // With lines left out the mapping is in doubt, and MappingDoubtText must say something about
    // it.
    EXPECT_FALSE(MappingDoubtText(parsed).empty());
    const std::string list = LeftOutListText(parsed.leftOut);
    // LeftOutListText names each left-out line with its reason, in German.
    EXPECT_NE(list.find("Zeile 2: kein lesbarer Betrag"), std::string::npos) << list;

    struct Case
    {
        const char* text;
        CsvText::DecimalMark mark;
    };
    // Each is refused under the mark given, where a loose reading made wrong money of it.
    const Case refused[] = {
        {"-180.00", CsvText::DecimalMark::Comma}, {"1,234,56", CsvText::DecimalMark::Comma},
        {"12.34,5", CsvText::DecimalMark::Comma}, {"1.234,567", CsvText::DecimalMark::Comma},
        {"-180,00", CsvText::DecimalMark::Point}, {"1,23.45", CsvText::DecimalMark::Point},
    };
    // Each text has a part that fits no amount under its mark: a second decimal comma, a group of
    // two digits before the decimal mark, three decimal places, or the other mark used as the
    // decimal one.
    for (const Case& c : refused)
        EXPECT_FALSE(CsvText::readAmount(c.text, c.mark).valid) << c.text;
    // With a decimal comma, points group thousands in threes: 1.234.567,89 is 123456789 cents.
    EXPECT_EQ(CsvText::readAmount("1.234.567,89", CsvText::DecimalMark::Comma).cents, 123456789);
    // With a decimal point, the comma groups thousands and the leading minus is kept: -1,180.00 is
    // -118000 cents.
    EXPECT_EQ(CsvText::readAmount("-1,180.00", CsvText::DecimalMark::Point).cents, -118000);
}

TEST(CsvSelfCheck, RefusesToProposeWhatItCannotReadNearlyThroughout)
{
    struct Case
    {
        const char* what;
        std::string text;
        int messageId;
    };
    const std::string head = "Buchungstag;Empf\xE4nger;Verwendungszweck;Betrag\n";
    // Mixed date forms must be refused with 99221 and amounts written as words with 29109; the
    // mark case carries no fixed outcome.
    const Case cases[] = {
        {"dates in two forms", head + "01.03.2025;A;x;-1,00\n2025-03-02;B;y;-2,00\n03.03.2025;C;z;-3,00\n"
                                      "2025-03-04;D;w;-4,00\n",
         99221},
        {"a mark column with unknown marks",
         "Datum;Name;Zweck;Betrag;S/H\n01.03.2025;A;x;1,00;S\n02.03.2025;B;y;2,00;X\n03.03.2025;C;z;3,00;H\n", 0},
        {"amounts that are words", head + "01.03.2025;A;x;Eingang\n02.03.2025;B;y;Ausgang\n03.03.2025;C;z;Ausgang\n",
         29109},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CsvRecognition r = RecognizeCsv(CsvText::decode(c.text));
        // Here 0 is no message id but a marker for the case that may be proposed or not.
        if (c.messageId == 0) {
            // Proposed only with the mark column left to the user, never with marks half-read.
            if (r.found) {
                EXPECT_EQ(r.settings.columnOfRole[CsvRole::Mark], -1) << DescribeMapping(r.settings);
            }
            continue;
        }
        // For a refused case, the mapping is printed in case it was found anyway.
        EXPECT_FALSE(r.found) << DescribeMapping(r.settings);
        EXPECT_EQ(r.messageId, c.messageId);
    }
}

TEST(CsvSelfCheck, ChecksAmountsAgainstTheBalancesTheFileStates)
{
    // The balance column: each line follows from the next (the file runs newest first).
    const CsvText::Decoded ing = decodedFile("ing_de_bom.csv");
    // ParseCsv checks the stated balances as part of parsing, so its result already carries
    // balanceCheck.
    const CsvParseResult good = ParseCsv(ing, RecognizeCsv(ing).settings, "EUR");
    EXPECT_TRUE(good.balanceCheck.checked);
    EXPECT_TRUE(good.balanceCheck.agrees);
    // Closing is the balance stated on the newest line, the first in this file.
    EXPECT_EQ(good.balanceCheck.closing, 153417);
    // Opening is closing minus the sum of the three amounts, -790, +123456 and -1999 cents, which
    // sum to 120667: 153417 - 120667 = 32750.
    EXPECT_EQ(good.balanceCheck.opening, 153417 + 790 - 123456 + 1999);

    // One amount read wrong (here: written wrong) breaks the chain at its line.
    std::string text = ing.text;
    // The eight characters "1.234,56" become "1.243,56", 9,00 more, so the stated balances around
    // that line no longer follow from each other.
    text.replace(text.find("1.234,56"), 8, "1.243,56");
    // The edited text is already decoded, so it is wrapped directly instead of passing through
    // decode again.
    const CsvText::Decoded broken{text, false};
    const CsvParseResult bad = ParseCsv(broken, RecognizeCsv(broken).settings, "EUR");
    EXPECT_TRUE(bad.balanceCheck.checked);
    EXPECT_FALSE(bad.balanceCheck.agrees);
    EXPECT_EQ(bad.balanceCheck.firstWrongLine, 17);
    EXPECT_NE(BalanceWarningText(bad.balanceCheck).find("Zeile 17"), std::string::npos);

    // Opening and closing lines: the sum must lead from one to the other.
    const CsvText::Decoded dated = decodedFile("balance_lines_dated.csv");
    std::string wrong = dated.text;
    // "Endsaldo;3.257,71" is 17 characters long; its balance 3.257,71 becomes 3.275,71.
    wrong.replace(wrong.find("Endsaldo;3.257,71"), 17, "Endsaldo;3.275,71");
    const CsvText::Decoded wrongFile{wrong, false};
    // The settings come from the unedited file, so only the stated closing balance differs.
    const CsvParseResult mismatch = ParseCsv(wrongFile, RecognizeCsv(dated).settings, "EUR");
    EXPECT_TRUE(mismatch.balanceCheck.checked);
    EXPECT_FALSE(mismatch.balanceCheck.agrees);
    // Opening 2.000,00 plus the sum -12340 + 140211 - 2100 = 125771 gives 325771, the unedited
    // closing balance; the edited 327571 is 1800 cents off.
    EXPECT_EQ(mismatch.balanceCheck.opening, 200000);
    EXPECT_EQ(mismatch.balanceCheck.closing, 327571);
    EXPECT_EQ(mismatch.balanceCheck.sum, -12340 + 140211 - 2100);
    // The warning quotes the closing balance as the file states it.
    EXPECT_NE(BalanceWarningText(mismatch.balanceCheck).find("3.275,71"), std::string::npos);
}

// Fixture whose SetUp adds one CSV account and keeps its id for every test in the suite.
class CsvSelfCheckBook : public BankingBook
{
protected:
    void SetUp() override
    {
        BankingBook::SetUp();
        CBankingKonto account;
        account.m_kind = BankKind::Csv;
        account.m_name = "Hausbank";
        // A fatal failure inside SetUp ends it at once, and the test body does not run.
        ASSERT_TRUE(account.Add());
        id = account.m_id;
    }
    std::string writeFile(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Imports with the settings passed in rather than a fresh proposal, reading the account record
    // anew on each call. Options default to a value-initialised CsvImportOptions.
    FileImportResult import(const std::string& path, const CsvImportSettings& settings, CsvImportOptions options = {})
    {
        CBankingKonto account;
        EXPECT_TRUE(account.Read(id));
        return ImportCsvFile(account, path, settings, options);
    }
    // Returns only the proposed settings, without checking whether recognition found a mapping.
    static CsvImportSettings recognised(const std::string& path)
    {
        std::string bytes, error;
        EXPECT_TRUE(ReadFileBytes(path, bytes, error));
        return RecognizeCsv(CsvText::decode(bytes)).settings;
    }
    // Set by SetUp; until then it is 0.
    uint32_t id = 0;
};

TEST_F(CsvSelfCheckBook, AsksBeforeLeavingLinesOutAndBeforeABalanceThatDoesNotAgree)
{
    const std::string head = "Buchungstag;Empf\xE4nger;Verwendungszweck;Betrag\n";
    std::string body;
    for (int day = 1; day <= 12; ++day)
        body += (day < 10 ? "0" : "") + std::to_string(day) + ".03.2025;Laden;Einkauf;-" + std::to_string(day) + ",00\n";
    body += "13.03.2025;Laden;Einkauf;k. A.\n";
    const std::string path = writeFile("leftout.csv", head + body);
    const CsvImportSettings settings = recognised(path);
    // "k. A." has a full stop but is no number: the decimal commas of the rest decide.
    EXPECT_EQ(settings.decimalMark, static_cast<int>(CsvText::DecimalMark::Comma));

    // Answering No to the question about left-out lines must stop the import with message 99225
    // and store nothing.
    sink.answers = {MessageResult::No};
    FileImportResult r = import(path, settings);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messageId, 99225);
    EXPECT_TRUE(TurnoverStore::LoadTurnovers(id).empty());
    ASSERT_FALSE(sink.texts.empty());
    EXPECT_NE(sink.texts.front().find("Zeile 14: kein lesbarer Betrag"), std::string::npos) << sink.texts.front();

    sink.clear();
    sink.answers = {MessageResult::Yes};
    r = import(path, settings);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.added.size(), 12u);
    ASSERT_EQ(r.leftOut.size(), 1u);
    EXPECT_EQ(r.leftOut[0].line, 14);

    // Opening and closing balances that the turnovers do not connect: asked, and No imports nothing.
    const std::string balances = writeFile(
        "balances.csv", "Buchungstag;Empf\xE4nger;Verwendungszweck;Betrag\n01.04.2025;;Anfangssaldo;100,00\n"
                        "02.04.2025;A;x;-10,00\n03.04.2025;B;y;-20,00\n04.04.2025;;Endsaldo;80,00\n");
    sink.clear();
    sink.answers = {MessageResult::No};
    // The opening 100,00 minus 10,00 and 20,00 leads to 70,00, but the file states 80,00, so the
    // turnovers do not connect the two balances.
    r = import(balances, recognised(balances));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(sink.texts.front().find("Salden stimmen nicht"), std::string::npos) << sink.texts.front();
    // The No leaves the store as it was: the twelve turnovers of the earlier import and nothing
    // from this file.
    EXPECT_EQ(TurnoverStore::LoadTurnovers(id).size(), 12u);
}

TEST_F(CsvSelfCheckBook, NoTurnoverIsAFailure)
{
    const std::string path = writeFile("empty.csv", "Buchungstag;Empf\xE4nger;Verwendungszweck;Betrag\n");
    // A hand-made mapping of date, purpose and amount, so the failure can only come from the file
    // holding no data line.
    CsvImportSettings settings;
    settings.separator = ";";
    settings.columnOfRole[CsvRole::Date] = 0;
    settings.columnOfRole[CsvRole::Amount] = 3;
    settings.columnOfRole[CsvRole::Purpose] = 2;
    const FileImportResult r = import(path, settings);
    EXPECT_FALSE(r.ok);
    // Zero turnovers count as a failure with message 29121, which is also shown.
    EXPECT_EQ(r.messageId, 29121);
    EXPECT_TRUE(sink.shown(29121));
}

// Before, a text too long for a record stopped the import at its line, and every import of the
// file again stopped there: everything after it never came in.
TEST_F(CsvSelfCheckBook, ATextTooLongForARecordIsShortenedAndTheImportGoesOn)
{
    // 70000 characters, more than a record can take.
    const std::string longPurpose(70000, 'x');
    const std::string path = writeFile("long.csv", "Buchungstag;Empf\xE4nger;Verwendungszweck;Betrag\n"
                                                   "01.03.2025;A;kurz;-1,00\n02.03.2025;B;" +
                                                       longPurpose + ";-2,00\n03.03.2025;C;kurz;-3,00\n");
    const CsvImportSettings settings = recognised(path);
    std::string bytes, error;
    ASSERT_TRUE(ReadFileBytes(path, bytes, error));
    const CsvParseResult parsed = ParseCsv(CsvText::decode(bytes), settings, "EUR");
    // The parse shortens the long text instead of leaving its line out: all three rows remain, and
    // only the middle one is marked shortened.
    EXPECT_EQ(parsed.shortenedRows, 1);
    ASSERT_EQ(parsed.rows.size(), 3u);
    EXPECT_TRUE(parsed.rows[1].shortened);

    // The options are given explicitly here, with both consents set to Yes, instead of answers
    // queued in the sink.
    const FileImportResult r = import(path, settings, {true, CsvConsent::Yes, CsvConsent::Yes});
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.added.size(), 3u);
    const auto stored = TurnoverStore::LoadTurnovers(id);
    ASSERT_EQ(stored.size(), 3u);
    size_t longest = 0;
    for (const CBankingItem& item : stored)
        longest = std::max(longest, item.m_purpose.size());
    // The stored purpose has more than 1000 characters but fewer than the 70000 written, so it was
    // cut, not dropped.
    EXPECT_GT(longest, 1000u);
    EXPECT_LT(longest, longPurpose.size());
}

TEST_F(CsvSelfCheckBook, InversionAndPayerColumnAreKeptWithTheMapping)
{
    CBankingKonto account;
    ASSERT_TRUE(account.Read(id));
    // Both fields are set on the record and written, then read back through a second object.
    account.m_csv.invertAmounts = 1;
    account.m_csv.payerColumn = 3;
    ASSERT_TRUE(account.Write());
    CBankingKonto again;
    ASSERT_TRUE(again.Read(id));
    EXPECT_EQ(again.m_csv.invertAmounts, 1);
    EXPECT_EQ(again.m_csv.payerColumn, 3);
    EXPECT_EQ(DescribeMapping(again.m_csv), DescribeMapping(account.m_csv));
    // DescribeMapping mentions the inversion, so the described mapping shows it.
    EXPECT_NE(DescribeMapping(again.m_csv).find("invert"), std::string::npos);

    // A saved profile keeps both fields as well; the header key given here is "a|b".
    ASSERT_TRUE(SaveCsvProfile("Karte", account.m_csv, "a|b"));
    CsvImportSettings loaded;
    ASSERT_TRUE(LoadCsvProfile("Karte", loaded));
    EXPECT_EQ(loaded.invertAmounts, 1);
    EXPECT_EQ(loaded.payerColumn, 3);

    // A record written before these fields existed reads as no inversion and no payer column.
    CBankingKonto fresh;
    fresh.m_kind = BankKind::Csv;
    ASSERT_TRUE(fresh.Add());
    ASSERT_TRUE(fresh.Read(fresh.m_id));
    EXPECT_EQ(fresh.m_csv.payerColumn, -1);
    EXPECT_EQ(fresh.m_csv.invertAmounts, 0);
}
