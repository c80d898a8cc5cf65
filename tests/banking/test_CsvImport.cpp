// The CSV import: the mapping proposed for the exports of German, Austrian and Dutch banks
// and card issuers (each file in tests/data/bankcsv is our own, written in one bank's
// layout), the traps of recognition, and importing into the book without duplicates.

#include "BankingFixture.h"
#include "banking/BankingText.h"
#include "banking/csvimport/CsvImport.h"
#include "base/Cp1252.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// Builds the path of a file in the bankcsv folder under the directory that the ZALDERO_TEST_DATA
// macro holds.
std::string dataFile(const std::string& name)
{
    return std::string(ZALDERO_TEST_DATA) + "/bankcsv/" + name;
}

// Reads the file's raw bytes and hands them to CsvText::decode. A failed read is recorded as a
// failure naming the file, but decoding goes on regardless, so the caller's own checks fail right
// after it.
CsvText::Decoded decodedFile(const std::string& name)
{
    std::string bytes, error;
    EXPECT_TRUE(ReadFileBytes(dataFile(name), bytes, error)) << name;
    return CsvText::decode(bytes);
}

// One expected result per bank file: how many turnovers it holds, the first and last amounts in
// cents in file order, and a text that must turn up in the first turnover.
struct Layout
{
    const char* file;
    size_t count;
    // Amounts are cents, so -100100 is -1.001,00 and 5000 is 50,00.
    int32_t firstAmount;
    int32_t lastAmount;
    const char* firstText; // found in the first turnover's name or purpose
};

// Counts and amounts worked out by hand from the files.
const Layout Layouts[] = {
    {"giro_de_quoted.csv", 4, -100100, -85000, "Stadtwerke Nordhausen"},
    {"savings_de_camt.csv", 3, -3600, -6431, "TSV Eiche"},
    {"ing_de_bom.csv", 3, -790, -1999, "Caf\xE9 Zuckerhut"},
    {"broker_de_footer.csv", 3, -100100, 5000, "Autohaus Kurz"},
    {"coop_de_mark.csv", 3, -12340, -2100, "Grundsteuer 2. Quartal"},
    {"nl_afbij.csv", 3, -2345, -84510, "Albert Heijn 1403"},
    {"nl_signed.csv", 3, 1200, -110000, "Chlo\xEB Jansen"},
    {"nl_tab_noheader.txt", 3, -1250, -9999, "Bakkerij de Zon"},
    {"at_partner.csv", 3, -36500, -123456, "Wiener Linien"},
    {"at_noheader.csv", 3, -2310, -3990, "SPAR DANKT"},
    // The issuer writes charges as positive amounts: they come in as money out.
    {"card_us.csv", 3, -123456, 142356, "AIRLINE TICKET, FRANKFURT"},
    {"card_cents.csv", 3, -2599, -1199, "Buchhandlung am Dom"},
    {"debit_credit.csv", 3, -4500, -320, "Stromanbieter"},
    {"debit_credit_mark.tsv", 3, 120000, -1299, "ACME Ltd"},
};

} // namespace

// For each layout, RecognizeCsv must find a proposal. That proposal, used unchanged by ParseCsv
// with "EUR" passed as the currency, must give the expected count, first and last amounts, and
// first text.
TEST(CsvRecognition, ReadsEveryBankLayoutWithTheProposedMapping)
{
    for (const Layout& layout : Layouts) {
        // SCOPED_TRACE tags every failure inside the loop with the file name, since one test
        // covers all layouts.
        SCOPED_TRACE(layout.file);
        const CsvText::Decoded file = decodedFile(layout.file);
        const CsvRecognition recognition = RecognizeCsv(file);
        // An ASSERT inside the loop ends the whole test at the first layout that is not
        // recognised. Printing the message id and the described mapping shows why it failed.
        ASSERT_TRUE(recognition.found) << recognition.messageId << " " << DescribeMapping(recognition.settings);
        const CsvParseResult parsed = ParseCsv(file, recognition.settings, "EUR");
        // The count is asserted before front() and back() are used, so an empty result never
        // reaches them.
        ASSERT_EQ(parsed.rows.size(), layout.count) << DescribeMapping(recognition.settings);
        EXPECT_EQ(parsed.rows.front().item.m_amount, layout.firstAmount) << DescribeMapping(recognition.settings);
        EXPECT_EQ(parsed.rows.back().item.m_amount, layout.lastAmount) << DescribeMapping(recognition.settings);
        const CBankingItem& first = parsed.rows.front().item;
        // The text is searched in both name and purpose, because layouts differ in which column
        // carries the counterparty.
        EXPECT_TRUE(first.m_counterName.find(layout.firstText) != std::string::npos ||
                    first.m_purpose.find(layout.firstText) != std::string::npos)
            << first.m_counterName << " | " << first.m_purpose << " | " << DescribeMapping(recognition.settings);
        // None of these files holds an amount too large for the book, so no line may be reported
        // as too large.
        EXPECT_TRUE(parsed.tooLargeLines.empty());
    }
}

TEST(CsvRecognition, TellsLayoutDetails)
{
    // Account details above the names: the names' line and the first data line are found.
    CsvRecognition giro = RecognizeCsv(decodedFile("giro_de_quoted.csv"));
    EXPECT_EQ(giro.settings.separator, ";");
    EXPECT_EQ(giro.headerLine, 6);
    EXPECT_EQ(giro.settings.firstDataLine, 7);
    EXPECT_EQ(giro.settings.columnOfRole[CsvRole::Date], 0);
    EXPECT_EQ(giro.settings.columnOfRole[CsvRole::Amount], 7);
    EXPECT_EQ(giro.settings.encoding, 0);

    const CsvRecognition ing = RecognizeCsv(decodedFile("ing_de_bom.csv"));
    EXPECT_EQ(ing.settings.encoding, 1);
    EXPECT_EQ(ing.settings.columnOfRole[CsvRole::Balance], 5);

    // "Af Bij" with a blank, "S"/"H" and "D"/"C" columns give their marks.
    const CsvRecognition nl = RecognizeCsv(decodedFile("nl_afbij.csv"));
    EXPECT_EQ(nl.settings.separator, ",");
    EXPECT_EQ(nl.settings.columnOfRole[CsvRole::Mark], 5);
    EXPECT_EQ(nl.settings.debitMark, "Af");
    EXPECT_EQ(nl.settings.creditMark, "Bij");
    // The Dutch file's dates are expected to be read year first, alongside its comma separator and
    // its Af/Bij mark column.
    EXPECT_EQ(nl.settings.dateFormat, static_cast<int>(CsvText::DateOrder::YearFirst));
    EXPECT_EQ(RecognizeCsv(decodedFile("coop_de_mark.csv")).settings.debitMark, "S");
    const CsvRecognition dc = RecognizeCsv(decodedFile("debit_credit_mark.tsv"));
    EXPECT_EQ(dc.settings.separator, "\t");
    EXPECT_EQ(dc.settings.debitMark, "D");

    EXPECT_EQ(RecognizeCsv(decodedFile("card_us.csv")).settings.dateFormat,
              static_cast<int>(CsvText::DateOrder::MonthFirst));
    EXPECT_EQ(RecognizeCsv(decodedFile("card_cents.csv")).settings.decimalMark,
              static_cast<int>(CsvText::DecimalMark::Cents));
    EXPECT_EQ(RecognizeCsv(decodedFile("broker_de_footer.csv")).settings.decimalMark,
              static_cast<int>(CsvText::DecimalMark::Comma));
    // A header line of -1 means no line of column names was found, so the file is read from its
    // data lines alone.
    EXPECT_EQ(RecognizeCsv(decodedFile("nl_tab_noheader.txt")).headerLine, -1);
}

TEST(CsvRecognition, KeepsWhatIsNotATurnoverOut)
{
    // A multi-line purpose stays one turnover; the balance lines at the end are balances.
    const CsvText::Decoded coop = decodedFile("coop_de_mark.csv");
    const CsvParseResult parsed = ParseCsv(coop, RecognizeCsv(coop).settings, "EUR");
    ASSERT_EQ(parsed.rows.size(), 3u);
    // The purpose keeps the CR LF breaks of its quoted field, so three physical lines make up one
    // turnover's purpose.
    EXPECT_EQ(parsed.rows[0].item.m_purpose, "\xDC"
                                             "berweisung\r\nGrundsteuer 2. Quartal\r\nKassenzeichen 12-345");
    EXPECT_EQ(parsed.rows[1].line, 15);
    // The balance lines are reported by their file lines and are counted neither among the rows
    // nor as left out.
    EXPECT_EQ(parsed.balanceLines, (std::vector<int>{18, 19}));
    EXPECT_TRUE(parsed.leftOut.empty());
}

TEST(CsvRecognition, RefusesWhatItCannotRead)
{
    struct Case
    {
        const char* text;
        int messageId;
    };
    // Each text must be refused with the message id given, the empty text included.
    const Case cases[] = {
        {"", 29104},
        {"Datum;Betrag\n01.02.2024;12,00\n02.02.2024;13,00\n", 29104}, // two columns only
        {"a;b;c;d\ne;f;g;h\n", 29109},                                 // no dates
        {"\x01\x02\xFF\xFE;\"\n\"\";;\x80\n", 29109},
    };
    for (const Case& c : cases) {
        const CsvRecognition r = RecognizeCsv(CsvText::decode(c.text));
        EXPECT_FALSE(r.found) << c.text;
        EXPECT_EQ(r.messageId, c.messageId) << c.text;
    }
}

// Fixture built on BankingBook, from which m_dir (the folder for written files) and sink (the
// recorded messages and queued answers) come.
class CsvImportBook : public BankingBook
{
protected:
    // Adds a CSV account under the given name and returns the id that Add assigned. A failed Add
    // is recorded, but the id is still returned.
    uint32_t addCsvAccount(const std::string& name = "Hausbank")
    {
        CBankingKonto account;
        account.m_kind = BankKind::Csv;
        account.m_name = name;
        EXPECT_TRUE(account.Add());
        return account.m_id;
    }
    std::string writeFile(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir + "/" + name;
        // Binary mode keeps each "\n" as written on every platform. The temporary stream closes at
        // the end of this statement, so the file is complete before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Reads the account afresh by id, recognises the file anew and imports it with the proposed
    // mapping. Each call therefore starts from the stored record and the file's own proposal.
    FileImportResult import(uint32_t id, const std::string& path)
    {
        CBankingKonto account;
        EXPECT_TRUE(account.Read(id));
        std::string bytes, error;
        EXPECT_TRUE(ReadFileBytes(path, bytes, error));
        const CsvRecognition r = RecognizeCsv(CsvText::decode(bytes));
        EXPECT_TRUE(r.found);
        return ImportCsvFile(account, path, r.settings);
    }
};

TEST_F(CsvImportBook, ReimportAndOverlapAddNoDuplicates)
{
    const uint32_t id = addCsvAccount();
    const std::string head = "Buchungstag;Empf\xE4nger;Verwendungszweck;Betrag\n";
    // Two equal turnovers on one day are two turnovers, not a duplicate.
    const std::string march = "01.03.2025;Kiosk;Zeitung;-2,50\n01.03.2025;Kiosk;Zeitung;-2,50\n"
                              "03.03.2025;Firma;Lohn;1.800,00\n";
    const std::string path = writeFile("march.csv", head + march);
    FileImportResult first = import(id, path);
    ASSERT_TRUE(first.ok);
    // All three lines come in, both identical kiosk lines included.
    EXPECT_EQ(first.added.size(), 3u);
    // The last message shown must be text 29124 filled with the count "3".
    EXPECT_EQ(sink.texts.back(), FillText(29124, {"3"}));

    // The sink is cleared so the next checks see only the second import's messages.
    sink.clear();
    const FileImportResult again = import(id, path);
    // The same file a second time adds nothing and ends with message 29122, which is also shown.
    EXPECT_TRUE(again.added.empty());
    EXPECT_EQ(again.messageId, 29122);
    EXPECT_TRUE(sink.shown(29122));

    // An overlapping file: one of the two kiosk lines and the wage are known; the rest is new.
    const std::string overlap =
        writeFile("overlap.csv", head + "01.03.2025;Kiosk;Zeitung;-2,50\n03.03.2025;Firma;Lohn;1.800,00\n"
                                        "05.03.2025;Kiosk;Zeitung;-2,50\n");
    // Of the three lines, only the 05.03 kiosk line is new; the 01.03 kiosk line and the wage
    // match stored turnovers.
    const FileImportResult third = import(id, overlap);
    ASSERT_EQ(third.added.size(), 1u);
    EXPECT_EQ(third.added[0].m_date, Date(5, 3, 2025));

    const auto stored = TurnoverStore::LoadTurnovers(id);
    // Three from the first import plus one from the overlap; the repeated import added none.
    ASSERT_EQ(stored.size(), 4u);
    int newOnes = 0;
    for (const CBankingItem& item : stored)
        newOnes += item.m_new;
    EXPECT_EQ(newOnes, 1); // only the last import's turnover is new
    CBankingKonto account;
    ASSERT_TRUE(account.Read(id));
    // The fetch date is expected to equal the date of the newest imported turnover, 05.03.2025.
    EXPECT_EQ(account.m_fetchFrom, Date(5, 3, 2025));
    // No line names a currency, yet the account ends up with EUR as its only currency.
    EXPECT_EQ(account.m_currencies, (std::vector<std::string>{"EUR"}));
}

TEST_F(CsvImportBook, RefusesAmountsBeyondTheBookNamingTheLine)
{
    const uint32_t id = addCsvAccount();
    std::string text = "Datum;Name;Zweck;Betrag\n01.03.2025;A;x;-2,50\n02.03.2025;B;y;21.474.836,48\n";
    for (int day = 3; day <= 12; ++day)
        text += (day < 10 ? "0" : "") + std::to_string(day) + ".03.2025;C;z;1,00\n";
    const std::string path = writeFile("big.csv", text);
    // The queued answer is the one given to the question the import asks about the too-large line.
    sink.answers = {MessageResult::Yes}; // leave the line out
    const FileImportResult result = import(id, path);
    EXPECT_EQ(result.added.size(), 11u);
    EXPECT_EQ(result.tooLargeLines, (std::vector<int>{3}));
    ASSERT_FALSE(sink.texts.empty());
    EXPECT_NE(sink.texts.front().find("Zeile 3: Betrag zu gro\xDF"), std::string::npos) << sink.texts.front();
    // TooLargeLinesText builds the same kind of line list from the line numbers alone.
    EXPECT_NE(TooLargeLinesText({3}).find("Zeile 3"), std::string::npos);
}

TEST_F(CsvImportBook, BalanceFromFirstOrLastLine)
{
    const uint32_t id = addCsvAccount();
    const std::string path = writeFile("saldo.csv", "Datum;Name;Zweck;Betrag;Saldo\n01.03.2025;A;x;-2,50;97,50\n"
                                                    "02.03.2025;B;y;10,00;107,50\n");
    CBankingKonto account;
    ASSERT_TRUE(account.Read(id));
    std::string bytes, error;
    ASSERT_TRUE(ReadFileBytes(path, bytes, error));
    CsvImportSettings settings = RecognizeCsv(CsvText::decode(bytes)).settings;
    // Position 1 takes the balance from the file's last line: 107,50 gives 10750 cents.
    settings.balancePosition = 1;
    ASSERT_TRUE(ImportCsvFile(account, path, settings, true).ok);
    ASSERT_TRUE(account.Read(id));
    EXPECT_EQ(account.m_balances, (std::vector<int32_t>{10750}));
    // Position 0 takes it from the first line: 97,50 gives 9750. The second import of the same
    // file adds no turnover, yet it still succeeds and rewrites the balance.
    settings.balancePosition = 0;
    ASSERT_TRUE(ImportCsvFile(account, path, settings, true).ok);
    ASSERT_TRUE(account.Read(id));
    EXPECT_EQ(account.m_balances, (std::vector<int32_t>{9750}));
}

TEST_F(CsvImportBook, MissingFileAndIncompleteMappingChangeNothing)
{
    const uint32_t id = addCsvAccount();
    CBankingKonto account;
    ASSERT_TRUE(account.Read(id));
    // A mapping with only the separator set, so no column has a role.
    CsvImportSettings settings;
    settings.separator = ";";
    // The file does not exist, so the import fails with message 29120.
    FileImportResult r = ImportCsvFile(account, m_dir + "/none.csv", settings);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messageId, 29120);
    // The file exists, but the bare mapping cannot read it, and message 29109 is shown.
    r = ImportCsvFile(account, writeFile("x.csv", "01.01.2025;a;b;1\n"), settings);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(sink.shown(29109));
    // Neither failure stores a turnover.
    EXPECT_TRUE(TurnoverStore::LoadTurnovers(id).empty());
}

TEST_F(CsvImportBook, ProfileServesTheNextFileWithTheSameNames)
{
    const CsvText::Decoded file = decodedFile("coop_de_mark.csv");
    CsvRecognition recognition = RecognizeCsv(file);
    // The user corrects the name column: the counterparty, not the own name.
    recognition.settings.columnOfRole[CsvRole::Name] = 3;
    // The profile is saved with a key made from the column names found, which is what lets a later
    // file with the same names find it.
    ASSERT_TRUE(SaveCsvProfile("Volksbank", recognition.settings, HeaderKey(recognition.headerNames)));

    CsvImportSettings loaded;
    ASSERT_TRUE(LoadCsvProfile("Volksbank", loaded));
    EXPECT_EQ(DescribeMapping(loaded), DescribeMapping(recognition.settings));

    std::string used;
    // ProposeCsvMapping must pick the saved profile for a file with the same column names, report
    // its name through used, and keep the corrected name column.
    const CsvRecognition next = ProposeCsvMapping(file, &used);
    EXPECT_EQ(used, "Volksbank");
    EXPECT_EQ(next.settings.columnOfRole[CsvRole::Name], 3);
    EXPECT_EQ(ParseCsv(file, next.settings, "EUR").rows[0].item.m_counterName, "Gemeindekasse");
    // A name with no saved profile loads nothing and returns false.
    EXPECT_FALSE(LoadCsvProfile("Sparkasse", loaded));
}

TEST_F(CsvImportBook, MappingSurvivesTheAccountRecord)
{
    const uint32_t id = addCsvAccount();
    CBankingKonto account;
    ASSERT_TRUE(account.Read(id));
    // The broker file's proposal is stored in the account record and then read back through a
    // second object.
    account.m_csv = RecognizeCsv(decodedFile("broker_de_footer.csv")).settings;
    ASSERT_TRUE(account.Write());
    CBankingKonto again;
    ASSERT_TRUE(again.Read(id));
    EXPECT_EQ(DescribeMapping(again.m_csv), DescribeMapping(account.m_csv));
    // The decimal mark is also checked on its own, not only through the described mapping.
    EXPECT_EQ(again.m_csv.decimalMark, static_cast<int>(CsvText::DecimalMark::Comma));
}
