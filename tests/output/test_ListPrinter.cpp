#include "output/ListPrinter.h"

#include <gtest/gtest.h>
#include <string>

// At 12 points a text is (12 + 2) × 35.4 / 10 = 49 high, a row 49 + 12 = 61; the title line
// takes 56 + 24 = 80 and the header band 61 + 12 = 73, so the rows start at
// 100 + 80 + 73 + 12 = 265 and 42 of them fit above 2870.

namespace {

using Kind = PrintDocument::ItemKind;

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
        ASSERT_GE(texts.size(), 5u);
        EXPECT_EQ(texts[0], "Buchungen");
        EXPECT_EQ(texts[1], "Seite " + std::to_string(p + 1) + " von 3");
        EXPECT_EQ(texts[2], "Datum");
        EXPECT_EQ(texts[4], "Betrag");
        EXPECT_EQ(rows, rowsPerPage[p]);
    }
    // The last page ends with the last row, in red, right-aligned.
    const auto& last = doc.items().back();
    EXPECT_EQ(last.text, "2,00");
    EXPECT_EQ(last.format & PrintDocument::AlignMask, PrintDocument::AlignRight);
    EXPECT_EQ(doc.items()[doc.items().size() - 4].color, 0xC00000u);
}

TEST(ListPrinter, MarkersAndShrinking)
{
    ListTable list;
    list.title = "Budget";
    list.headers = {"Rubrik", "Anteil"};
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
    wide.rows[0][1] = std::string(300, 'W');
    doc.reset();
    const ListPrintResult result = printList(wide, doc, false, PrintMargins{}, 8, "Seite %d von %d");
    EXPECT_TRUE(result.adjusted);
    EXPECT_EQ(result.fontSize, 8);
    for (const auto& item : doc.items())
        EXPECT_LE(item.x2, 2000);
}

} // namespace
