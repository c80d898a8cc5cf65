/*
 * Tests printList, which lays a ListTable onto a PrintDocument page by page, and ExportPdf, which
 * writes that document as a PDF. The checks cover four things: every page repeats the title, page
 * line and headers, with all items between y 100 and 2870; row markers become bands, bars, rules
 * and bold indents; a list too wide at 12 points shrinks to the minimum font and is cut to the
 * page; and a PDF of a fitting list, read back by pdftotext, contains every cell word whole. The
 * tests build their lists inline or through bookings.
 */
#include "PdfToolSupport.h"
#include "output/ListPrinter.h"
#include "output/PdfExport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>
#include <string>

// At 12 points a text is (12 + 2) × 35.4 / 10 = 49 high, a row 49 + 12 = 61; the title line
// takes 56 + 24 = 80 and the header band 61 + 12 = 73, so the rows start at
// 100 + 80 + 73 + 12 = 265 and 42 of them fit above 2870.

namespace {

using Kind = PrintDocument::ItemKind;

// Odd rows carry a red "-1,00", even rows "2,00"; align 2 puts the amount column on the right.
ListTable bookings(int rows)
{
    ListTable list;
    list.title = "Buchungen";
    list.headers = {"Datum", "Notiz", "Betrag"};
    list.align = {0, 0, 2};
    for (int i = 1; i <= rows; ++i)
        list.rows.push_back({"01.03.2024", "Row " + std::to_string(i), i % 2 ? "<red>-1,00" : "2,00"});
    return list;
}

TEST(ListPrinter, EveryPageRepeatsTitlePageLineAndHeaders)
{
    PrintDocument doc;
    // 100 rows at 12 points fit 42 to a page, as worked out above, so there are 42 + 42 + 16 rows
    // on three pages; 8 is the smallest font size allowed.
    const ListPrintResult result = printList(bookings(100), doc, false, PrintMargins{}, 8, "Seite %d von %d");
    EXPECT_EQ(result.fontSize, 12);
    EXPECT_FALSE(result.adjusted);
    EXPECT_EQ(result.pages, 3);
    EXPECT_EQ(doc.pageCount(), 3);
    EXPECT_TRUE(doc.textClipping());

    const auto spans = doc.pageSpans();
    const size_t rowsPerPage[] = {42, 42, 16};
    for (size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        std::vector<std::string> texts;
        size_t rows = 0;
        // Each span is the half-open range of items drawn on one page.
        for (size_t i = spans[p].first; i < spans[p].last; ++i) {
            const auto& item = doc.items()[i];
            EXPECT_GE(item.y1, 100);
            EXPECT_LE(item.y2, 2870);
            if (item.kind != Kind::Text)
                continue;
            texts.push_back(item.text);
            if (item.text.rfind("Row ", 0) == 0)
                ++rows;
        }
        // texts[3], the "Notiz" header, is not checked.
        ASSERT_GE(texts.size(), 5u);
        EXPECT_EQ(texts[0], "Buchungen");
        EXPECT_EQ(texts[1], "Seite " + std::to_string(p + 1) + " von 3");
        EXPECT_EQ(texts[2], "Datum");
        EXPECT_EQ(texts[4], "Betrag");
        EXPECT_EQ(rows, rowsPerPage[p]);
    }
    // The last page ends with the last row, in red, right-aligned.
    const auto& last = doc.items().back();
    // 100 is even, so the last row shows "2,00"; the odd row before it carries the red marker
    // checked four items back.
    EXPECT_EQ(last.text, "2,00");
    EXPECT_EQ(last.format & PrintDocument::AlignMask, PrintDocument::AlignRight);
    EXPECT_EQ(doc.items()[doc.items().size() - 4].color, 0xC00000u);
}

TEST(ListPrinter, MarkersAndShrinking)
{
    ListTable list;
    list.title = "Budget";
    list.headers = {"Rubrik", "Anteil"};
    // The markers are a group band whose text is padded with spaces, bold with a tab indent past
    // the 100 margin, percentage bars (negative red, 150 full), and a grey rule.
    list.rows = {{"<group>Wohnen", ""}, {"<b><tab>Miete", "<proz>-40"}, {"<line>", ""}, {"Strom", "<proz>150"}};
    PrintDocument doc;
    printList(list, doc, false, PrintMargins{}, 8, "Seite %d von %d");
    bool groupBand = false, boldIndented = false, redBar = false, fullBar = false, rule = false;
    for (const auto& item : doc.items()) {
        if (item.kind == Kind::Text && item.text == " Wohnen ")
            groupBand = item.bold;
        if (item.kind == Kind::Text && item.text == "Miete")
            boldIndented = item.bold && item.x1 > 100 + 40;
        if (item.kind == Kind::FilledRect && item.color == 0xE05050)
            redBar = true;
        if (item.kind == Kind::FilledRect && item.color == 0x32E064)
            fullBar = true;
        if (item.kind == Kind::Line && item.color == 0x808080)
            rule = true;
    }
    EXPECT_TRUE(groupBand);
    EXPECT_TRUE(boldIndented);
    EXPECT_TRUE(redBar);
    EXPECT_TRUE(fullBar);
    EXPECT_TRUE(rule);

    // Too wide for 12 points: it shrinks to the minimum and then cuts to the page.
    ListTable wide = bookings(3);
    // 300 wide characters in the note column cannot fit at any size, so the font drops to the
    // minimum of 8 and items are cut at x 2000.
    wide.rows[0][1] = std::string(300, 'W');
    doc.reset();
    const ListPrintResult result = printList(wide, doc, false, PrintMargins{}, 8, "Seite %d von %d");
    EXPECT_TRUE(result.adjusted);
    EXPECT_EQ(result.fontSize, 8);
    for (const auto& item : doc.items())
        EXPECT_LE(item.x2, 2000);
}

// The widest cell of every column used to lose its last character in the PDF ("05.01.202",
// "-12.345,6"): the column was measured narrower than the box the text is drawn in, and
// the PDF cuts a text to its box. Every cell of a list that fits is read back whole.
TEST(ListPrinter, EveryCellOfAFittingListIsPrintedWhole)
{
    struct Case
    {
        bool landscape;
        int minFontSize;
        std::vector<std::vector<std::string>> rows;
    };
    // The cases are portrait and landscape with a minimum of 8, and a minimum of 12 that leaves no
    // room to shrink.
    const Case cases[] = {
        {false, 8, {{"05.01.2026", "<red>-12.345,67", "Miete"}, {"28.12.2026", "12.345,67", "Strom und Gas Januar"}}},
        {true, 8, {{"31.10.2026", "999.999,99", "Versicherung"}, {"01.01.2026", "<red>-1,00", "WWW"}}},
        {false, 12, {{"11.11.2011", "<b>12.345,67", "<green>Gehalt"}, {"2026-05-01", "-0,50", "Zinsen"}}},
    };
    pdftools::TempDir dir;
    for (const Case& c : cases) {
        ListTable list;
        list.title = "Buchungen";
        list.headers = {"Datum", "Betrag", "Notiz"};
        list.align = {0, 2, 0};
        list.flexibleColumn = 2;
        list.rows = c.rows;
        PrintDocument doc;
        const ListPrintResult result = printList(list, doc, c.landscape, PrintMargins{}, c.minFontSize, "Seite %d von %d");
        // The list must fit without shrinking, so nothing may be cut and any shortened word counts
        // as a loss.
        ASSERT_FALSE(result.adjusted);
        const std::string path = dir.file("list.pdf");
        std::string error;
        ASSERT_TRUE(ExportPdf(doc, path, error)) << error;

        // Layout mode keeps the columns apart, so whitespace splits the output into the printed
        // cell words.
        std::istringstream words(pdftools::pdfText(path, true));
        std::vector<std::string> printed;
        for (std::string word; words >> word;)
            printed.push_back(word);
        for (const auto& row : c.rows) {
            for (std::string cell : row) {
                // Markers are not printed, so they are stripped before comparing.
                for (const char* marker : {"<red>", "<b>", "<green>"}) {
                    if (cell.rfind(marker, 0) == 0)
                        cell.erase(0, std::string(marker).size());
                }
                std::istringstream cellWords(cell);
                // A cell clipped by its box would read back as a shorter word, such as
                // "05.01.202", and would not be found.
                for (std::string word; cellWords >> word;) {
                    EXPECT_NE(std::find(printed.begin(), printed.end(), word), printed.end())
                        << word << " of \"" << cell << "\" is not printed whole";
                }
            }
        }
    }
}

} // namespace
