#include "output/ReportPrinter.h"

#include <gtest/gtest.h>
#include <string>

// Print figures at 10 points, from the Helvetica-Bold widths: the character unit c is 23
// tenths of a millimetre, a text 42 high, the large text 49, so the spacer d = 49 / 3 = 16,
// a normal row 42 + 16 = 58 and a heading row 16 + 8 + 49 = 73. With margins of 10 mm the
// printable area of a portrait page runs from 100 to 2000 across and 100 to 2870 down.

namespace {

using Kind = PrintDocument::ItemKind;

std::vector<const PrintDocument::Item*> textsOf(const PrintDocument& doc)
{
    std::vector<const PrintDocument::Item*> texts;
    for (const auto& item : doc.items()) {
        if (item.kind == Kind::Text)
            texts.push_back(&item);
    }
    return texts;
}

TEST(ReportLayout, CellMarkers)
{
    struct Case
    {
        const char* cell;
        const char* text;
        uint32_t color;
        bool bold, heading, small, span;
        ReportCell::Kind kind;
        int value;
    };
    const Case cases[] = {
        {"plain", "plain", ReportColors::Text, false, false, false, false, ReportCell::Kind::Text, 0},
        {"<b><green>+1,00", "+1,00", ReportColors::Green, true, false, false, false, ReportCell::Kind::Text, 0},
        // Only the first colour in the order red, blue, green, gray, ltgray counts; a second stays.
        {"<blue><red>word", "<blue>word", ReportColors::Red, false, false, false, false, ReportCell::Kind::Text, 0},
        {"<ltgray>0,00", "0,00", ReportColors::LightGray, false, false, false, false, ReportCell::Kind::Text, 0},
        {"<h1><small>Big", "Big", ReportColors::Text, false, true, false, false, ReportCell::Kind::Text, 0},
        {"<fill><gray><small>x", "x", ReportColors::Gray, false, false, true, false, ReportCell::Kind::Text, 0},
        {"<2><b>a<b>b", "ab", ReportColors::Text, true, false, false, true, ReportCell::Kind::Text, 0},
        {"<dotted>", "", ReportColors::Text, false, false, false, false, ReportCell::Kind::Dotted, 0},
        {"<line>", "", ReportColors::Text, false, false, false, false, ReportCell::Kind::Line, 0},
        {"<prozent>-120", "", ReportColors::Text, false, false, false, false, ReportCell::Kind::Percent, -120},
        {"<prozent>abc", "", ReportColors::Text, false, false, false, false, ReportCell::Kind::Percent, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        const ReportCell cell = ReportLayout::parseCell(c.cell);
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.color, c.color);
        EXPECT_EQ(cell.bold, c.bold);
        EXPECT_EQ(cell.heading, c.heading);
        EXPECT_EQ(cell.small, c.small);
        EXPECT_EQ(cell.span, c.span);
        EXPECT_EQ(cell.kind, c.kind);
        EXPECT_EQ(cell.value, c.value);
    }
}

TEST(ReportLayout, ColumnsFollowTheirLongestCountedCell)
{
    ReportTable table;
    table.columns = {{0, 0, ReportColors::Background}, {2, 0, ReportColors::Background}};
    // A title followed by empty cells runs over them and does not widen its column.
    table.addRow("<b>A very long bold title of the report\t\t");
    table.addRow("Miete\t1.234,56", 1);
    table.addRow("<b>Strom\t<red>-12,00", 2);
    table.addRow("<dotted>");
    table.addRow("");

    const ReportGeometry print =
        ReportLayout::compute(table, ReportLayout::printMetrics(10), 1900, ReportLayout::Target::Print);
    ASSERT_EQ(print.columnWidths.size(), 3u);
    EXPECT_EQ(print.columnWidths[0], (5 + 2) * 23);     // "Strom", bold marker removed
    EXPECT_EQ(print.columnWidths[1], (8 + 2 + 2) * 23); // "1.234,56", right-aligned + 2
    EXPECT_EQ(print.columnWidths[2], (0 + 2) * 23);
    EXPECT_EQ(print.rowHeights, (std::vector<int>{58, 58, 58, 16, 16}));

    // The screen adds 6 characters and lets the flexible column fill 75 % of the width.
    ReportMetrics screen{7, 13, 16, 12};
    const ReportGeometry shown = ReportLayout::compute(table, screen, 1000, ReportLayout::Target::Screen);
    EXPECT_EQ(shown.columnWidths[1], (8 + 2 + 6) * 7);
    EXPECT_EQ(shown.columnWidths[2], 6 * 7);
    EXPECT_EQ(shown.totalWidth, 750);
    EXPECT_EQ(shown.spacer, 4);
    EXPECT_EQ(shown.normalHeight, 17);
    EXPECT_EQ(shown.headingHeight, 4 + 2 + 16);
}

TEST(ReportLayout, TooWideColumnsNarrowToTheirFloors)
{
    ReportTable table;
    std::string row;
    for (int i = 0; i < 3; ++i)
        row += std::string(i ? "\t" : "") + std::string(30, 'X');
    table.addRow(row);
    // (30 + 2) × 23 = 736 each, 2208 in all, 508 too wide for 1700: one character off each
    // (69), then the flexible column down to 10 characters (736 - 23 - 230 = 483 more).
    const ReportGeometry g =
        ReportLayout::compute(table, ReportLayout::printMetrics(10), 1700, ReportLayout::Target::Print);
    EXPECT_EQ(g.columnWidths, (std::vector<int>{736 - 23 - (508 - 69), 713, 713}));
    EXPECT_EQ(g.totalWidth, 1700);
}

TEST(ReportPrinter, CellsBecomeItemsInTheirColumnBoxes)
{
    ReportTable table;
    table.columns = {{0, 0, ReportColors::Background}, {2, 0, ReportColors::Background}};
    table.addRow("Miete\t1.234,56");
    table.addRow("<2><b>Centred\t");
    table.addRow("<dotted>");
    table.addRow("Name\t<prozent>-120");

    PrintDocument doc;
    const ReportPrintResult result = printReport("", table, doc, false, PrintMargins{});
    EXPECT_EQ(result.fontSize, 10);
    EXPECT_EQ(result.pages, 1);
    // Columns: "Miete" 5 → 7 × 23 = 161; "<prozent>-120" counts 13 + 2 (right) → 17 × 23 = 391.
    const auto texts = textsOf(doc);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0]->text, "Miete");
    EXPECT_EQ(texts[0]->x1, 100);
    EXPECT_EQ(texts[0]->y1, 100);
    EXPECT_EQ(texts[0]->y2, 158);
    EXPECT_EQ(texts[0]->format, PrintDocument::AlignLeft | PrintDocument::VCenter | PrintDocument::SingleLine);
    EXPECT_EQ(texts[0]->color, ReportColors::Text);
    EXPECT_EQ(texts[0]->face, "Arial");
    // Right-aligned, one character before the box's right edge.
    EXPECT_EQ(texts[1]->text, "1.234,56");
    EXPECT_EQ(texts[1]->x1, 261);
    EXPECT_EQ(texts[1]->x2, 261 + 391 - 23);
    EXPECT_EQ(texts[1]->format & PrintDocument::AlignMask, PrintDocument::AlignRight);
    // "<2>" covers both columns, centred, bold.
    EXPECT_EQ(texts[2]->x1, 100);
    EXPECT_EQ(texts[2]->x2, 100 + 161 + 391);
    EXPECT_EQ(texts[2]->format & PrintDocument::AlignMask, PrintDocument::AlignCenter);
    EXPECT_TRUE(texts[2]->bold);
    EXPECT_EQ(texts[3]->text, "Name");

    // The dotted rule: a solid line through the middle of the 16-high row, half a
    // character in, width 3, grey; the row's right end is the table's right end.
    const PrintDocument::Item* line = nullptr;
    const PrintDocument::Item* bar = nullptr;
    for (const auto& item : doc.items()) {
        if (item.kind == Kind::Line)
            line = &item;
        if (item.kind == Kind::FramedRect)
            bar = &item;
    }
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->y1, 100 + 58 + 58 + 8);
    EXPECT_EQ(line->x1, 100 + 11);
    EXPECT_EQ(line->x2, 100 + 161 + 391 - 11);
    EXPECT_EQ(line->lineWidth, 3);
    EXPECT_EQ(line->color, ReportColors::PrintRule);
    // -120 %: a red bar 1.2 × (391 - 10) = 457 wide from one character into the cell,
    // reaching beyond it; an eighth of the text height (42 / 8 = 5) in at top and bottom.
    ASSERT_NE(bar, nullptr);
    const int top = 100 + 58 + 58 + 16;
    EXPECT_EQ(bar->x1, 261 + 23);
    EXPECT_EQ(bar->x2, 261 + 23 + 457);
    EXPECT_EQ(bar->y1, top + 5);
    EXPECT_EQ(bar->y2, top + 58 - 5);
    EXPECT_EQ(bar->color, ReportColors::BarRed);
}

// 100 rows of 58 behind a header of a heading row (73), a "<fill>" row (16) and the empty
// row the printer adds (16): 2770 - 105 leaves room for 45 rows on the first page, 47 on
// the next, 8 on the last.
TEST(ReportPrinter, RowsNeverSplitAcrossPages)
{
    ReportTable table;
    for (int i = 1; i <= 100; ++i)
        table.addRow("Row " + std::to_string(i) + "\t1,00", static_cast<uint32_t>(i));

    PrintDocument doc;
    const ReportPrintResult result = printReport("<fill><h1><blue>Title\n<fill>", table, doc, false, PrintMargins{});
    EXPECT_EQ(result.pages, 3);
    EXPECT_EQ(doc.pageCount(), 3);
    EXPECT_TRUE(doc.isMultiPage());
    EXPECT_NE(doc.items().front().kind, Kind::PageBreak);

    const auto spans = doc.pageSpans();
    const size_t expectedRows[] = {45, 47, 8};
    const char* firstRow[] = {"Title", "Row 46", "Row 93"};
    for (size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        std::vector<const PrintDocument::Item*> rows;
        for (size_t i = spans[p].first; i < spans[p].last; ++i) {
            const auto& item = doc.items()[i];
            ASSERT_GE(item.y1, 100);
            ASSERT_LE(item.y2, 2870);
            if (item.kind == Kind::Text && item.text.rfind("Row ", 0) == 0)
                rows.push_back(&item);
        }
        EXPECT_EQ(rows.size(), expectedRows[p]);
        EXPECT_EQ(doc.items()[spans[p].first].text, firstRow[p]);
        EXPECT_EQ(doc.items()[spans[p].first].y1, 100);
    }
    // The header is set in front of the rows for the print only.
    EXPECT_EQ(table.rowCount(), 100u);
    EXPECT_EQ(textsOf(doc)[0]->size, 12);
    EXPECT_EQ(textsOf(doc)[0]->color, ReportColors::Blue);
}

// A section heading could be the last row of a page, its rows on the next. Whatever
// number of rows comes before it, no page ends with a heading.
TEST(ReportPrinter, AHeadingNeverEndsAPage)
{
    int headingsAtPageEnds = 0;
    int pageBreaksSeen = 0;
    for (int before = 30; before <= 60; ++before) {
        SCOPED_TRACE(before);
        ReportTable table;
        for (int i = 1; i <= before; ++i)
            table.addRow("Row " + std::to_string(i) + "\t1,00", static_cast<uint32_t>(i));
        table.addRow("<h1><b><blue>2. Ausgaben");
        for (int i = 1; i <= 5; ++i)
            table.addRow("Miete " + std::to_string(i) + "\t2,00", static_cast<uint32_t>(100 + i));
        PrintDocument doc;
        printReport("", table, doc, false, PrintMargins{});
        const auto spans = doc.pageSpans();
        pageBreaksSeen += static_cast<int>(spans.size()) - 1;
        for (size_t p = 0; p < spans.size(); ++p) {
            const PrintDocument::Item* last = nullptr;
            for (size_t i = spans[p].first; i < spans[p].last; ++i) {
                if (doc.items()[i].kind == Kind::Text)
                    last = &doc.items()[i];
            }
            ASSERT_NE(last, nullptr);
            if (p + 1 < spans.size() && last->text == "2. Ausgaben")
                ++headingsAtPageEnds;
        }
    }
    EXPECT_GT(pageBreaksSeen, 0);
    EXPECT_EQ(headingsAtPageEnds, 0);
}

TEST(ReportPrinter, ShrinksTheFontUntilTheColumnsFit)
{
    // Nine columns of 30 characters: even at their floor of 10 characters they need
    // 9 × 230 = 2070 > 1900 at 10 points; at 9 points (c = 20) they fit in exactly 1900.
    auto wide = [](int columns) {
        ReportTable table;
        std::string row;
        for (int i = 0; i < columns; ++i)
            row += std::string(i ? "\t" : "") + std::string(30, 'X');
        table.addRow(row);
        return table;
    };
    PrintDocument doc;
    EXPECT_EQ(printReport("", wide(9), doc, false, PrintMargins{}).fontSize, 9);
    EXPECT_EQ(textsOf(doc).back()->size, 9);
    EXPECT_LE(textsOf(doc).back()->x2, 2000);

    // Far too wide: printed at 7 points all the same, in landscape.
    doc.reset();
    const auto result = printReport("", wide(40), doc, true, PrintMargins{});
    EXPECT_EQ(result.fontSize, 7);
    EXPECT_TRUE(doc.isLandscape());
    EXPECT_FALSE(textsOf(doc).empty());

    // A report without rows prints nothing, header or not.
    doc.reset();
    EXPECT_EQ(printReport("Title", ReportTable{}, doc, false, PrintMargins{}).pages, 0);
    EXPECT_TRUE(doc.items().empty());
}

} // namespace
