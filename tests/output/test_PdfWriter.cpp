// The PDF writer, checked by readers that share none of its code: qpdf for the structure,
// pdftotext for the text, pdftoppm for what a page looks like.

#include "PdfToolSupport.h"
#include "output/Ascii85.h"
#include "output/PdfFontMetrics.h"
#include "output/PdfWriter.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using pdftools::TempDir;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Saves the writer's document and insists that qpdf finds nothing to complain about.
std::string saveChecked(PdfWriter& writer, const TempDir& dir, const std::string& name = "out.pdf")
{
    // Uses EXPECT rather than ASSERT, so the path is still returned and the calling test's own
    // checks still run after a failed save. A file passes only if qpdf exits with status 0 and its
    // output has no WARNING.
    const std::string path = dir.file(name);
    std::string error;
    EXPECT_TRUE(writer.save(path, error)) << error;
    const pdftools::Result check = pdftools::qpdfCheck(path);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    return path;
}

int pageCount(const std::string& pdf)
{
    // atoi yields 0 when qpdf fails or prints no number, so a broken file shows up as a page count
    // of 0 in the comparison.
    return std::atoi(pdftools::run("qpdf --show-npages " + pdftools::quote(pdf)).output.c_str());
}

// Colour distance small enough for anti-aliasing and the two-decimal colour components.
bool near(unsigned rgb, unsigned expected, int tolerance = 8)
{
    // Each channel is compared on its own, from red (shift 16) down to blue (shift 0). Both
    // differences are checked, so no absolute value is needed. For example, 0xBF0000 against
    // 0xC00000 differs by 1 in red and passes.
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((rgb >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance) {
            return false;
        }
    }
    return true;
}

} // namespace

// A partial group of n bytes gives n + 1 characters: "Man" gives 4 and the single "x" after a zero
// group gives "GQ". Only a whole group of four zero bytes shrinks to "z"; three zero bytes stay
// "!!!!". Empty input gives only the end marker.
TEST(Ascii85, EncodesGroupsZeroGroupsAndTheLastPartialGroup)
{
    // Expected texts from Python's base64.a85encode, with the PDF end marker.
    const struct
    {
        std::string data;
        const char* encoded;
    } cases[] = {
        {"", "~>"},
        {"Man ", "9jqo^~>"},
        {"Man", "9jqo~>"},
        {std::string(4, '\0'), "z~>"},
        {std::string(3, '\0'), "!!!!~>"},
        {"\xff\xff\xff\xff", "s8W-!~>"},
        {std::string(4, '\0') + "x", "zGQ~>"},
        {"Man is distinguished", "9jqo^BlbD-BleB1DJ+*+F(f,q~>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ascii85Encode(c.data), c.encoded) << c.data.size() << " bytes";
    }
}

TEST(PdfWriter, ColourComponentsHaveTwoDecimals)
{
    const struct
    {
        unsigned value;
        const char* text;
    } cases[] = {{0, "0.00"}, {1, "0.00"}, {3, "0.01"}, {128, "0.50"}, {192, "0.75"}, {255, "1.00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(PdfWriter::colorComponent(c.value), c.text) << c.value;
    }
}

TEST(PdfWriter, WidthsAreEachFontsOwn)
{
    // Helvetica: S 667, a 556, l 222, d 556, o 556; Helvetica-Bold: S 667, a 556, l 278,
    // d 611, o 611. An umlaut and the euro sign measure as the letters they are.
    EXPECT_EQ(pdfTextWidthThousandths("Saldo", false), 2557);
    // The sums are 667+556+222+556+556 = 2557 regular and 667+556+278+611+611 = 2723 bold. At 10
    // points 2557 × 10 / 1000 = 25.57, which textWidth truncates to 25.
    EXPECT_EQ(pdfTextWidthThousandths("Saldo", true), 2723);
    EXPECT_EQ(PdfWriter::textWidth("Saldo", false, 10), 25);
    EXPECT_EQ(pdfCharWidth(0xE4, false), 556); // ä
    EXPECT_EQ(pdfCharWidth(0x80, true), 556);  // €
    EXPECT_EQ(pdfCharWidth('\t', false), 0);
}

// The page is 842 points high and drawing coordinates run from the top, so each y becomes 842 - y.
// The rectangle {50,100,150,130} becomes "50 712 100 30 re". The line's end at 900 becomes 0
// instead of -58. filledRectangle sets its own fill colour and then restores the current one
// (0.12). The regular font is /F0 and the bold font is /F1. In the text, parentheses and the
// backslash are escaped and the tab becomes the octal \011. The box 100..300 with a text 25 wide
// puts "Saldo" at x 275.
TEST(PdfWriter, ContentStreamHoldsTheOperatorsOfEachDrawing)
{
    TempDir dir;
    PdfWriter writer;
    writer.setStrokeColor(0x464646);
    writer.line(10, 20, 110, 900); // the second end lies below the page and is kept on it
    writer.rectangle({50, 100, 150, 130});
    writer.setFillColor(0x1E1E1E);
    writer.filledRectangle({50, 200, 150, 230}, 0xFF8000);
    writer.selectFont(false, 10);
    // Right-aligned and centred in the box's height: baseline 842 - 100 - 5 - 10 = 727.
    writer.text("Saldo", {100, 100, 300, 120}, PdfWriter::AlignRight | PdfWriter::VCenter | PdfWriter::SingleLine);
    writer.selectFont(true, 12);
    writer.text("a(b)c\\d\tx", {20, 300, 400, 320}, PdfWriter::SingleLine);
    const std::string path = saveChecked(writer, dir);

    EXPECT_EQ(pdftools::streamData(path, 5), "0.27 0.27 0.27 RG\r\n"
                                             "10 822 m\r\n110 0 l\r\nS\r\n"
                                             "50 712 100 30 re\r\nS\r\n"
                                             "0.12 0.12 0.12 rg\r\n"
                                             "1.00 0.50 0.00 rg\r\n50 612 100 30 re\r\nf\r\n0.12 0.12 0.12 rg\r\n"
                                             "BT\r\n/F0 10 Tf\r\n275 727 Td\r\n(Saldo) Tj\r\nET\r\n"
                                             "BT\r\n/F1 12 Tf\r\n20 530 Td\r\n(a\\(b\\)c\\\\d\\011x) Tj\r\nET\r\n");
    const std::string file = readFile(path);
    EXPECT_NE(file.find("/Filter /ASCII85Decode"), std::string::npos);
    EXPECT_NE(file.find("/BaseFont /Helvetica-Bold\r\n/Encoding /WinAnsiEncoding"), std::string::npos);
}

TEST(PdfWriter, PlacesSingleLineTextsByAlignmentAndClipsThemWhenAsked)
{
    TempDir dir;
    PdfWriter writer;
    // With ASCII85 off the content stream is stored as plain operators, so readFile can search it
    // directly.
    writer.setAscii85(false);
    writer.selectFont(false, 10);
    const int singleTop = PdfWriter::SingleLine;
    // "Saldo" is 25 points wide: centred in 100..200 it starts at 137; wider than a box of
    // 10 points, right-aligned, it starts at the box's left edge.
    writer.text("Saldo", {100, 42, 200, 52}, singleTop | PdfWriter::AlignCenter);
    writer.text("Saldo", {300, 42, 310, 52}, singleTop | PdfWriter::AlignRight);
    // With clipping, characters go from the end until the text fits: "Sal" is 14 points.
    writer.setTextClipping(true);
    // "Sald" would be 2001 thousandths, or 20 points, which is wider than the 15-point box. "Sal"
    // is 1445, or 14 points, and fits.
    writer.text("Saldo", {400, 42, 415, 52}, singleTop);
    const PdfWriter::Box taken = writer.text("Saldo", {0, 0, 500, 20}, singleTop | PdfWriter::CalcRect);
    EXPECT_EQ(taken.right, 25);
    const std::string path = saveChecked(writer, dir);
    const std::string content = readFile(path);
    EXPECT_NE(content.find("137 790 Td\r\n(Saldo)"), std::string::npos);
    EXPECT_NE(content.find("300 790 Td\r\n(Saldo)"), std::string::npos);
    EXPECT_NE(content.find("400 790 Td\r\n(Sal) Tj"), std::string::npos);
    // A text drawn at the box top 0 would have its baseline at 842 - 0 - 10 = 832, so the missing
    // "0 832 Td" shows that CalcRect only measured.
    EXPECT_EQ(content.find("0 832 Td"), std::string::npos) << "CalcRect draws nothing";
}

TEST(PdfWriter, BreaksMultiLineTextsAtLineFeedsAndBetweenWords)
{
    TempDir dir;
    PdfWriter writer;
    writer.selectFont(false, 10);
    // Line height 12. "Miete Strom" is 53 points wide, wider than the box of 40: it breaks.
    const PdfWriter::Box taken =
        writer.text("Miete Strom\r\nWasser", {100, 100, 140, 200}, PdfWriter::WordBreak | PdfWriter::AlignLeft);
    EXPECT_EQ(taken.bottom, 136);
    const std::string path = saveChecked(writer, dir);
    const std::string content = pdftools::streamData(path, 5);
    EXPECT_NE(content.find("100 732 Td\r\n(Miete) Tj"), std::string::npos) << content;
    EXPECT_NE(content.find("100 720 Td\r\n(Strom) Tj"), std::string::npos) << content;
    EXPECT_NE(content.find("100 708 Td\r\n(Wasser) Tj"), std::string::npos) << content;
}

TEST(PdfWriter, TextComesBackInReadingOrderWithUmlautsAndTheEuroSign)
{
    TempDir dir;
    PdfWriter writer;
    // The bytes are WinAnsi: 0xFC ü, 0xDF ß, 0xC4 Ä, 0x84 and 0x93 the low and high quotes, 0x80
    // €. The reader returns them as UTF-8. The literal is split after \xDF because otherwise the
    // hex escape would take in the following "e".
    writer.selectFont(true, 12);
    // Drawn bottom row first: the reader must still find the rows top to bottom.
    writer.text("Gr\xFC\xDF"
                "e an M\xFCller",
                {50, 200, 300, 215}, PdfWriter::SingleLine);
    writer.selectFont(false, 10);
    writer.text("Ausgaben", {50, 100, 200, 112}, PdfWriter::SingleLine);
    writer.text("-1.234,56 \x80", {200, 100, 400, 112}, PdfWriter::SingleLine | PdfWriter::AlignRight);
    writer.text("\xC4nderung \x84Zins\x93", {50, 150, 300, 162}, PdfWriter::SingleLine);
    const std::string path = saveChecked(writer, dir);

    // The rows were drawn at y 200, 100 and 150. The reader orders them by position, so the
    // expected order is Ausgaben, the amount, Änderung, then Grüße.
    const std::string text = pdftools::pdfText(path, true);
    const size_t first = text.find("Ausgaben");
    const size_t amount = text.find("-1.234,56 \u20AC");
    const size_t second = text.find("\u00C4nderung \u201EZins\u201C");
    const size_t third = text.find("Gr\u00FC\u00DFe an M\u00FCller");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(amount, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    ASSERT_NE(third, std::string::npos) << text;
    EXPECT_LT(first, amount);
    EXPECT_LT(amount, second);
    EXPECT_LT(second, third);
}

TEST(PdfWriter, EmptyPagesAreLeftOutButADocumentKeepsOnePage)
{
    TempDir dir;
    {
        PdfWriter writer;
        writer.selectFont(false, 10);
        writer.text("Seite 1", {50, 50, 200, 60}, PdfWriter::SingleLine);
        // The second endPage follows an empty page and the last endPage is followed by nothing.
        // Neither adds a page, which leaves exactly two.
        writer.endPage();
        writer.endPage(); // an empty page between
        writer.text("Seite 2", {50, 50, 200, 60}, PdfWriter::SingleLine);
        writer.endPage(); // the last break is followed by nothing
        const std::string path = saveChecked(writer, dir, "two.pdf");
        EXPECT_EQ(pageCount(path), 2);
        const std::string text = pdftools::pdfText(path);
        EXPECT_LT(text.find("Seite 1"), text.find("Seite 2"));
    }
    {
        PdfWriter writer;
        // A writer with nothing drawn still saves one page, so qpdf still finds a well-formed
        // document.
        const std::string path = saveChecked(writer, dir, "empty.pdf");
        EXPECT_EQ(pageCount(path), 1);
    }
}

TEST(PdfWriter, LandscapePagesAreA4Across)
{
    TempDir dir;
    PdfWriter writer(true);
    writer.filledRectangle({0, 0, 100, 100}, 0x0033CC);
    const std::string path = saveChecked(writer, dir);
    EXPECT_NE(readFile(path).find("/MediaBox [0 0 842 595]"), std::string::npos);
    // At 72 dpi one pixel is one point, so the picture is 842 × 595 pixels and pixel coordinates
    // equal drawing coordinates measured from the top.
    const pdftools::Picture page = pdftools::renderPage(path, 1, 72);
    EXPECT_EQ(page.width, 842);
    EXPECT_EQ(page.height, 595);
    // The rectangle sits at the top-left corner, measured from the top.
    EXPECT_TRUE(near(page.at(50, 50), 0x0033CC));
    EXPECT_TRUE(near(page.at(150, 50), 0xFFFFFF));
}

TEST(PdfWriter, RenderedPageShowsShapesAndImagesWhereTheyWereDrawn)
{
    TempDir dir;
    PdfWriter writer;
    writer.filledRectangle({100, 100, 200, 150}, 0xC00000);
    writer.setStrokeColor(0x000000);
    writer.line(100, 300, 500, 300);

    PdfImage rgb; // 2 × 2: red, green / blue, white
    rgb.width = 2;
    rgb.height = 2;
    rgb.data = std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    writer.image(writer.addImage(rgb), {300, 400, 400, 500});

    PdfImage indexed; // 2 × 1 from a palette: orange, dark blue
    indexed.kind = PdfImage::Kind::Indexed;
    indexed.width = 2;
    indexed.height = 1;
    indexed.palette = {0xFF8000, 0x003399};
    indexed.data = std::string("\x00\x01", 2);
    writer.image(writer.addImage(indexed), {100, 600, 300, 700});

    const std::string path = saveChecked(writer, dir);
    const pdftools::Picture page = pdftools::renderPage(path, 1, 72);
    // A width other than 595 means no picture was rendered, so the pixel checks below would be
    // meaningless and the test stops here.
    ASSERT_EQ(page.width, 595) << "pdftoppm failed";
    // 0xC00000 is written as 0.75, and 0.75 × 255 renders as 191, so the expected colour is
    // 0xBF0000.
    EXPECT_TRUE(near(page.at(150, 125), 0xBF0000));
    EXPECT_TRUE(near(page.at(90, 125), 0xFFFFFF));
    // Only the blue byte is tested. Anti-aliasing blurs the one-point line, but its centre stays
    // below half brightness.
    EXPECT_LT(page.at(300, 300) & 0xFF, 0x80u) << "the line is dark";
    // The 2 × 2 image is stretched over 100 points, 50 per pixel. Each probe lies 25 points into
    // one quadrant, and the first data row appears at the top.
    EXPECT_TRUE(near(page.at(325, 425), 0xFF0000));
    EXPECT_TRUE(near(page.at(375, 425), 0x00FF00));
    EXPECT_TRUE(near(page.at(325, 475), 0x0000FF));
    EXPECT_TRUE(near(page.at(375, 475), 0xFFFFFF));
    // The two palette pixels fill 100 points each. Index 0 is orange from 100 to 200, and index 1
    // is dark blue from 200 to 300.
    EXPECT_TRUE(near(page.at(150, 650), 0xFF8000));
    EXPECT_TRUE(near(page.at(250, 650), 0x003399));
}

TEST(PdfWriter, JpegPicturesAreEmbeddedAsTheyAre)
{
    TempDir dir;
    PdfImage jpeg;
    std::string error;
    ASSERT_TRUE(loadPdfImage(std::string(ZALDERO_TEST_DATA) + "/output/blue.jpg", jpeg, error)) << error;
    EXPECT_EQ(jpeg.kind, PdfImage::Kind::Jpeg);
    EXPECT_EQ(jpeg.width, 16);
    EXPECT_EQ(jpeg.height, 8);
    PdfWriter writer;
    writer.image(writer.addImage(jpeg), {100, 100, 300, 200});
    const std::string path = saveChecked(writer, dir);
    EXPECT_NE(readFile(path).find("/Filter /DCTDecode"), std::string::npos);
    // The wider tolerance of 12 allows for JPEG's lossy colour.
    EXPECT_TRUE(near(pdftools::renderPage(path, 1, 72).at(200, 150), 0x0000FF, 12));
}

TEST(PdfWriter, SavingWhereNoFileCanBeMadeFailsWithTheReason)
{
    TempDir dir;
    PdfWriter writer;
    std::string error;
    const std::string path = dir.file("missing/out.pdf");
    // The directory "missing" is never created, so the file cannot be made. The error names the
    // path, and no partial file is left behind.
    EXPECT_FALSE(writer.save(path, error));
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
}
