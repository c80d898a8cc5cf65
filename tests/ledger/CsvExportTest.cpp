// The CSV export, read back by a standard CSV reader (Python's csv module) the way a
// spreadsheet reads it: every cell must come back as the list showed it.

#include "ledger/CsvExport.h"

#include "LedgerFixture.h"
#include "ledger/BookingListModel.h"
#include "ledger/CsvTables.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The cells Python's csv module reads from the file.
Rows readBack(const std::string& path, CsvLayout layout)
{
    const std::string command = std::string("python3 '") + ZALDERO_TEST_DATA + "/csv/read_csv.py' '" + path + "' " +
                                (layout == CsvLayout::Tab ? "tab" : "';'");
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n = 0;
    while (pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    if (pipe == nullptr || ::pclose(pipe) != 0) {
        ADD_FAILURE() << "the csv module refused " << path;
        return {};
    }
    Rows rows(1);
    std::string cell;
    for (const char c : out) {
        if (c == '\x1f' || c == '\x1e') {
            rows.back().push_back(cell);
            cell.clear();
            if (c == '\x1e') {
                rows.emplace_back();
            }
        } else {
            cell.push_back(c);
        }
    }
    rows.back().push_back(cell);
    return rows;
}

// Cells that trip naive writers and spreadsheets, with what the reader must get back.
struct Cell
{
    std::string shown;
    std::string read;
    std::string readTab = "\x01"; // when it differs in the tab layout
    const std::string& tab() const { return readTab == "\x01" ? read : readTab; }
};

const std::vector<Cell>& trickyCells()
{
    static const std::vector<Cell> cells = {
        {"<red>-1.234,56", "-1.234,56"},              // an amount stays a number, sign and all
        {"<gray>12,50 \x80", "12,50 \x80"},           // with the euro sign
        {"-5 %", "-5 %"},                             //
        {"Miete; Nebenkosten", "Miete; Nebenkosten"}, // the separator
        {"Sagte \"Hallo\"", "Sagte \"Hallo\""},       // quotes
        {"M\xFCller\nzweite Zeile", "M\xFCller\nzweite Zeile", "M\xFCller zweite Zeile"}, // a line break
        {"=HYPERLINK(\"http://x\";\"y\")", "'=HYPERLINK(\"http://x\";\"y\")"},
        {"+49 170 1234567", "'+49 170 1234567"},
        {"-R\xFC"
         "ckzahlung",
         "'-R\xFC"
         "ckzahlung"},
        {"@SUMME(A1)", "'@SUMME(A1)"},
        {"\tcmd", "'\tcmd"},
        {"<b>\rcmd", "'\rcmd", " cmd"},
        {"", ""},
        {"<Miete>", "<Miete>"}, // not a list marker: kept
    };
    return cells;
}

class CsvFiles : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = testbook::makeTempFolder("zaldero-csv"); }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string path(const std::string& name) const { return m_dir + "/" + name; }
    std::string m_dir;
};

} // namespace

TEST_F(CsvFiles, QuotedLayoutReadsBackCellForCell)
{
    CsvTable table;
    table.titles = {"Datum", "Konto", "Rubrik", "Betrag", "Notiz"};
    for (const Cell& cell : trickyCells()) {
        table.rows.push_back({"01.02.2024", "Giro", "Haushalt", "<red>-3,00", cell.shown});
    }
    int error = 0;
    ASSERT_TRUE(writeCsvFile(path("out.csv"), table, CsvLayout::Quoted, error)) << error;

    const std::string file = readFile(path("out.csv"));
    EXPECT_EQ(file.substr(0, file.find('\n') + 1), "\"Datum\";\"Konto\";\"Rubrik\";\"Betrag\";\"Notiz\"\r\n");
    EXPECT_NE(file.find("\"Sagte \"\"Hallo\"\"\""), std::string::npos) << "quotes are doubled";

    const Rows rows = readBack(path("out.csv"), CsvLayout::Quoted);
    ASSERT_EQ(rows.size(), trickyCells().size() + 1);
    EXPECT_EQ(rows[0], table.titles);
    for (size_t i = 0; i < trickyCells().size(); ++i) {
        EXPECT_EQ(rows[i + 1],
                  (std::vector<std::string>{"01.02.2024", "Giro", "Haushalt", "-3,00", trickyCells()[i].read}))
            << "row " << i;
    }
}

TEST_F(CsvFiles, TabLayoutTurnsLineBreaksIntoBlanksAndQuotesOnlyWhereNeeded)
{
    CsvTable table;
    table.titles = {"Datum", "Notiz", "Betrag"};
    for (const Cell& cell : trickyCells()) {
        table.rows.push_back({"01.02.2024", cell.shown, "<red>-3,00"});
    }
    int error = 0;
    ASSERT_TRUE(writeCsvFile(path("out.csv"), table, CsvLayout::Tab, error)) << error;
    const std::string file = readFile(path("out.csv"));
    EXPECT_EQ(file.substr(0, file.find('\n') + 1), "Datum\tNotiz\tBetrag\r\n");
    EXPECT_NE(file.find("\r\n01.02.2024\tMiete; Nebenkosten\t-3,00\r\n"), std::string::npos) << "plain cells unquoted";

    const Rows rows = readBack(path("out.csv"), CsvLayout::Tab);
    ASSERT_EQ(rows.size(), trickyCells().size() + 1);
    for (size_t i = 0; i < trickyCells().size(); ++i) {
        EXPECT_EQ(rows[i + 1], (std::vector<std::string>{"01.02.2024", trickyCells()[i].tab(), "-3,00"}))
            << "row " << i;
    }
}

TEST_F(CsvFiles, AFileThatCannotBeMadeIsReportedAndNothingIsLeft)
{
    CsvTable table;
    table.titles = {"Datum"};
    int error = 0;
    EXPECT_FALSE(writeCsvFile(path("missing/out.csv"), table, CsvLayout::Quoted, error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(std::filesystem::exists(path("missing/out.csv")));
}

TEST(CsvExport, NumbersAreTextsThatOnlyHoldAnAmountAndAUnit)
{
    for (const char* number : {"0", "-1.234,56", "+7", "12,50 EUR", "-12,50 \x80", "-5 %", "1,234.56"}) {
        EXPECT_TRUE(csvIsNumber(number)) << number;
    }
    for (const char* text : {"", "-", "- 5", "-5-3", "=1+2", "-1+2", "12 Euro bar", "-2 EUR|cmd", "1e5x"}) {
        EXPECT_FALSE(csvIsNumber(text)) << text;
    }
    EXPECT_EQ(csvWithExtension("/tmp/liste"), "/tmp/liste.csv");
    EXPECT_EQ(csvWithExtension("/tmp/liste.txt"), "/tmp/liste.txt");
}

class BookingsCsv : public LedgerBook
{
};

TEST_F(BookingsCsv, TheBookingListIsExportedAsShownWithItsOpeningBalanceRow)
{
    const uint32_t giro = addAccount("Giro", 10000);
    addBooking(Date(5, 3, 2024), 2, giro, 123456, "=cmd|' /C calc'!A0");
    addBooking(Date(7, 3, 2024), 1, giro, 5000, "Gehalt \"M\xE4rz\"");
    BookingListModel model;
    model.setAccount(giro);
    model.fill();
    const CsvTable table = bookingsCsvTable(model);
    ASSERT_EQ(table.rows.size(), 3u);
    const std::string file = csvText(table, CsvLayout::Quoted);
    // The default columns, the opening-balance row first, rows in list order.
    const std::vector<std::string> lines = [&file] {
        std::vector<std::string> out;
        for (size_t at = 0; at < file.size();) {
            const size_t end = file.find("\r\n", at);
            out.push_back(file.substr(at, end - at));
            at = end + 2;
        }
        return out;
    }();
    ASSERT_EQ(lines.size(), 4u);
    std::string titles;
    for (const std::string& title : table.titles) {
        titles += (titles.empty() ? "\"" : ";\"") + title + "\"";
    }
    EXPECT_EQ(lines[0], titles);
    EXPECT_NE(lines[1].find("\"100,00\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("\"-1.234,56\""), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("\"'=cmd|' /C calc'!A0\""), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("\"Gehalt \"\"M\xE4rz\"\"\""), std::string::npos) << lines[3];
}

// Text cells used to be defused only when they did not read as a number, so the notes
// "+1 cmd" and "-5 EUR" reached a spreadsheet as formulas or numbers; markers after a line
// break ("31.03.2027\n<green>noch 4-mal") stayed in the cell. Every cell of a text column
// that starts like a formula is defused, the numbers of a number column stay numbers, and
// every line of a cell loses its markers.
TEST_F(CsvFiles, TextCellsAreDefusedWhateverFollowsAndEveryLineLosesItsMarkers)
{
    struct Case
    {
        std::string shown;
        bool number; // the cell's column holds amounts
        std::string quoted;
        std::string tab;
    };
    const Case cases[] = {
        {"+1 cmd", false, "'+1 cmd", "'+1 cmd"},
        {"-5 EUR", false, "'-5 EUR", "'-5 EUR"},
        {"-5 %", false, "'-5 %", "'-5 %"},
        {"<red>-5,00 EUR", true, "-5,00 EUR", "-5,00 EUR"},
        {"+12,50", true, "+12,50", "+12,50"},
        {"-R\xFC"
         "ckgabe",
         true, "'-R\xFC"
               "ckgabe",
         "'-R\xFC"
         "ckgabe"},
        {"31.03.2027\n<green>noch 4-mal", false, "31.03.2027\nnoch 4-mal", "31.03.2027 noch 4-mal"},
        {"<b>Miete\r\n<gray>Januar", false, "Miete\r\nJanuar", "Miete Januar"},
        {"Miete\n<b>=Januar", false, "Miete\n=Januar", "Miete =Januar"},
    };
    for (const CsvLayout layout : {CsvLayout::Quoted, CsvLayout::Tab}) {
        CsvTable table;
        table.titles = {"Notiz", "Betrag"};
        table.numberColumns = {false, true};
        for (const Case& c : cases)
            table.rows.push_back(c.number ? std::vector<std::string>{"x", c.shown} : std::vector<std::string>{c.shown, "1,00"});
        int error = 0;
        ASSERT_TRUE(writeCsvFile(path("out.csv"), table, layout, error)) << error;
        const Rows rows = readBack(path("out.csv"), layout);
        ASSERT_EQ(rows.size(), std::size(cases) + 1);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            const std::string& expected = layout == CsvLayout::Quoted ? c.quoted : c.tab;
            EXPECT_EQ(rows[i + 1].at(c.number ? 1 : 0), expected) << "row " << i;
        }
    }
}

// The booking list of all accounts leaves transfers out of its total (their amounts are
// grey); the export used to write them as plain numbers, so the column's sum in a
// spreadsheet differed from the screen. Whatever account is chosen, the numbers of the
// Betrag column add up to the total the screen shows.
TEST_F(BookingsCsv, TheAmountColumnSumsToTheScreensTotal)
{
    const uint32_t giro = addAccount("Giro", 10000);
    const uint32_t bar = addAccount("Bar", 2000);
    addBooking(Date(5, 3, 2024), 1, giro, 250000, "Gehalt");
    addBooking(Date(6, 3, 2024), 2, bar, 1250, "Brot");
    addBooking(Date(7, 3, 2024), 3, giro, 30000, "Abheben", bar);
    addBooking(Date(8, 3, 2024), 2, giro, 70000, "Miete\r\nM\xE4rz");
    struct Case
    {
        uint32_t account;
        int64_t total; // opening balances and every effect, worked out by hand
    };
    const Case cases[] = {
        {0, 10000 + 2000 + 250000 - 1250 - 70000},
        {giro, 10000 + 250000 - 30000 - 70000},
        {bar, 2000 - 1250 + 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        BookingListModel model;
        model.setAccount(c.account);
        model.fill();
        ASSERT_EQ(model.statusValue({}), c.total);
        const CsvTable table = bookingsCsvTable(model);
        int error = 0;
        const std::string file = m_dir + "/list.csv";
        ASSERT_TRUE(writeCsvFile(file, table, CsvLayout::Quoted, error)) << error;
        const Rows rows = readBack(file, CsvLayout::Quoted);
        const auto column = static_cast<size_t>(
            std::find(table.titles.begin(), table.titles.end(), "Betrag") - table.titles.begin());
        int64_t sum = 0;
        bool noteOnOneLine = false;
        for (size_t r = 1; r < rows.size(); ++r) {
            // What a spreadsheet reads as a number ("-1.234,56"); a text cell adds nothing.
            const std::string& cell = rows[r].at(column);
            if (!csvIsNumber(cell))
                continue;
            std::string digits;
            for (const char ch : cell) {
                if ((ch >= '0' && ch <= '9') || ch == '-')
                    digits.push_back(ch);
            }
            sum += std::stoll(digits);
            for (const std::string& text : rows[r])
                noteOnOneLine = noteOnOneLine || text == "Miete M\xE4rz";
        }
        EXPECT_EQ(sum, c.total);
        if (c.account != bar) {
            EXPECT_TRUE(noteOnOneLine) << "a line break in a note becomes a blank";
        }
    }
}
