/*
 * Tests for a print document kept as one flat list of items: lines, rectangles, texts, images and
 * page breaks. Each item takes the colour, line width and face current when it is added, and reset
 * returns that state to portrait, colour 0, width 1 and Arial. Pages are the runs of items between
 * page breaks. Sizes are in tenths of a millimetre, and texts are measured with standard character
 * widths. fitPage scales a page into a target area.
 */
#include "output/PrintDocument.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintDocument, PagesAreTheRunsBetweenPageBreaks)
{
    PrintDocument doc;
    EXPECT_EQ(doc.pageCount(), 1);
    // An empty document already counts as one page, with one span and nothing printable on it.
    ASSERT_EQ(doc.pageSpans().size(), 1u);
    EXPECT_FALSE(doc.pageHasPrintableItem(0));

    doc.addLine(0, 0, 100, 100);
    doc.addPageBreak();
    doc.setTextColor(PrintDocument::NoColor);
    doc.addText(0, 0, 10, 10, "hidden", 10, false);
    doc.addPageBreak();
    doc.setTextColor(0xC00000);
    doc.addText(0, 0, 10, 10, "a", 10, true);
    doc.addText(0, 20, 10, 30, "b", 10, false);

    EXPECT_EQ(doc.pageCount(), 3);
    const auto spans = doc.pageSpans();
    ASSERT_EQ(spans.size(), 3u);
    // Items 0 to 5 are a line, a break, a hidden text, a break, "a" and "b". Each span runs from
    // its first item up to one past its last, and page breaks stay outside every span.
    EXPECT_EQ(spans[0].first, 0u);
    EXPECT_EQ(spans[0].last, 1u);
    EXPECT_EQ(spans[1].first, 2u);
    EXPECT_EQ(spans[1].last, 3u);
    EXPECT_EQ(spans[2].first, 4u);
    EXPECT_EQ(spans[2].last, 6u);
    EXPECT_TRUE(doc.pageHasPrintableItem(0));
    // The only item on this page is the text added with NoColor, so the page has nothing
    // printable.
    EXPECT_FALSE(doc.pageHasPrintableItem(1)); // only an item without colour
    EXPECT_TRUE(doc.pageHasPrintableItem(2));
    EXPECT_EQ(doc.items()[4].color, 0xC00000u);
    EXPECT_EQ(doc.items()[4].face, "Arial");
    EXPECT_TRUE(doc.isMultiPage());

    // A page break as the last item leaves an empty last page.
    doc.addPageBreak();
    EXPECT_EQ(doc.pageCount(), 4);
    EXPECT_EQ(doc.pageSpans().back().first, doc.pageSpans().back().last);
}

TEST(PrintDocument, ItemsTakeTheCurrentStateAndResetRestoresIt)
{
    PrintDocument doc;
    doc.setLandscape(true);
    // Landscape A4 in tenths of a millimetre is 297 mm across and 210 mm down.
    EXPECT_EQ(doc.pageWidth(), 2970);
    EXPECT_EQ(doc.pageHeight(), 2100);
    doc.setLineColor(0x123456);
    doc.setLineWidth(3);
    doc.setFace("Courier New");
    doc.addRect(1, 2, 3, 4);
    doc.addText(0, 0, 1, 1, "x", 12, false);
    const size_t first = doc.addImage(0, 0, 50, 50, "/tmp/a.png");
    const size_t second = doc.addImage(0, 0, 50, 50, "/tmp/b.png");
    const size_t again = doc.addImage(10, 10, 60, 60, "/tmp/a.png");

    EXPECT_EQ(doc.items()[0].kind, PrintDocument::ItemKind::Rect);
    EXPECT_EQ(doc.items()[0].color, 0x123456u);
    EXPECT_EQ(doc.items()[0].lineWidth, 3);
    EXPECT_EQ(doc.items()[1].face, "Courier New");
    // addImage returns the new item's index. Images are numbered from 1, and a path already added
    // reuses its number. An unknown number such as 3 gives an empty path.
    EXPECT_EQ(doc.items()[first].image, 1);
    EXPECT_EQ(doc.items()[second].image, 2);
    EXPECT_EQ(doc.items()[again].image, 1); // one image per file
    EXPECT_EQ(doc.images().size(), 2u);
    EXPECT_EQ(doc.imagePath(2), "/tmp/b.png");
    EXPECT_EQ(doc.imagePath(3), "");

    doc.reset();
    EXPECT_TRUE(doc.items().empty());
    EXPECT_TRUE(doc.images().empty());
    EXPECT_FALSE(doc.isLandscape());
    EXPECT_EQ(doc.face(), "Arial");
    doc.addLine(0, 0, 1, 1);
    // These are the defaults after reset: colour 0 and line width 1, even though this document
    // used 0x123456 and 3 before.
    EXPECT_EQ(doc.items()[0].color, 0u);
    EXPECT_EQ(doc.items()[0].lineWidth, 1);
}

// Widths from the Helvetica-Bold table: "0" is 556/1000 em, so at 10 points
// 556 × 10 × 35.4 / 10000 = 19.68 → 19; the height (10 + 2) × 35.4 / 10 = 42.48 → 42.
// A…Z and 0…9 sum to 23 449 units: 830.09 → 830 at 10 points, / 36 = 23.
TEST(PrintDocument, MeasuresWithTheStandardWidths)
{
    EXPECT_EQ(PrintDocument::measureText("0", 10).width, 19);
    EXPECT_EQ(PrintDocument::measureText("0", 10).height, 42);
    // An empty text is 0 wide.
    EXPECT_EQ(PrintDocument::measureText("", 10).width, 0);
    // "Wi" = 944 + 278; bytes outside blank..z count 500 ("\xe4" is ä).
    EXPECT_EQ(PrintDocument::measureText("Wi", 100).width, static_cast<int>(1222 * 100 * 35.4 / 10000));
    EXPECT_EQ(PrintDocument::measureText("\xe4{", 100).width, static_cast<int>(1000 * 100 * 35.4 / 10000));
    EXPECT_EQ(PrintDocument::averageCharWidth(10), 23);
    EXPECT_EQ(PrintDocument::standardCharWidth(' '), 278);
    EXPECT_EQ(PrintDocument::standardCharWidth('z'), 500);
    EXPECT_EQ(PrintDocument::standardCharWidth('m'), 889);
}

TEST(PrintDocument, FitsAPageCentredInTheDirectionWithRoom)
{
    // Portrait A4 into a square: the height limits, 1000 / 2970.
    const auto fit = PrintDocument::fitPage(2100, 2970, 10, 20, 1000, 1000);
    EXPECT_DOUBLE_EQ(fit.scale, 1000.0 / 2970.0);
    EXPECT_NEAR(fit.left, 10 + (1000 - 2100 * 1000.0 / 2970.0) / 2, 1e-9);
    EXPECT_NEAR(fit.top, 20, 1e-9);
    // Landscape into a tall strip: the width limits.
    const auto wide = PrintDocument::fitPage(2970, 2100, 0, 0, 297, 1000);
    EXPECT_DOUBLE_EQ(wide.scale, 0.1);
    EXPECT_NEAR(wide.left, 0, 1e-9);
    EXPECT_NEAR(wide.top, (1000 - 210) / 2.0, 1e-9);
    // An area of zero width gives scale 0.
    EXPECT_EQ(PrintDocument::fitPage(2100, 2970, 0, 0, 0, 100).scale, 0);
}

} // namespace
