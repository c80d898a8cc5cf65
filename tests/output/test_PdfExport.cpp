// A print document written as PDF: pages, items, orientation and pictures as qpdf,
// pdftotext and pdftoppm see them.

#include "PdfToolSupport.h"
#include "base/MessageSink.h"
#include "output/PdfExport.h"
#include "output/PrintDocument.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using pdftools::TempDir;

namespace {

// Collects every message text and answers with the style's default, so an export can report a
// problem without waiting for anyone.
class RecordingSink : public MessageSink
{
public:
    int showMessage(const std::string& text, unsigned style) override
    {
        texts.push_back(text);
        return defaultAnswer(style);
    }
    std::vector<std::string> texts;
};

// Fails the test, but keeps it running, if the export reports an error or if qpdf's check exits
// nonzero or prints a WARNING. The path is returned either way so the later expectations still
// run.
std::string exportChecked(const PrintDocument& document, const TempDir& dir, const std::string& name = "doc.pdf")
{
    const std::string path = dir.file(name);
    std::string error;
    EXPECT_TRUE(ExportPdf(document, path, error)) << error;
    const pdftools::Result check = pdftools::qpdfCheck(path);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    return path;
}

// True when each of the red, green and blue bytes differs by at most 6, which allows for small
// colour differences in the rendered page.
bool near(unsigned rgb, unsigned expected)
{
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((rgb >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > 6 || b - a > 6) {
            return false;
        }
    }
    return true;
}

int pageCount(const std::string& pdf)
{
    // atoi gives 0 when qpdf's output is not a number, so a broken file fails the count check
    // instead of crashing the test.
    return std::atoi(pdftools::run("qpdf --show-npages " + pdftools::quote(pdf)).output.c_str());
}

// A 24-bit BMP of one colour.
void writeBmp(const std::string& path, int width, int height, unsigned rgb)
{
    // BMP rows are padded to a multiple of 4 bytes. Width 4 gives 12 bytes, and width 5 gives 15,
    // which is rounded up to 16.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    std::string data;
    const auto put32 = [&data](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            data.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    data += "BM";
    // File size, a reserved zero, the pixel offset 54 (a 14-byte file header plus a 40-byte info
    // header), then the info header size, width and height. A positive height stores the rows
    // bottom-up, which does not matter for one colour.
    put32(static_cast<uint32_t>(54 + rowBytes * height));
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put32(0x00180001); // planes 1, 24 bits
    // The remaining six info-header fields stay zero, meaning uncompressed pixels with no palette.
    for (int i = 0; i < 6; ++i) {
        put32(0);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // BMP pixels are stored blue, green, red, so the bytes of rgb are taken from lowest to
            // highest.
            data.push_back(static_cast<char>(rgb & 0xFF));
            data.push_back(static_cast<char>((rgb >> 8) & 0xFF));
            data.push_back(static_cast<char>((rgb >> 16) & 0xFF));
        }
        data.append(static_cast<size_t>(rowBytes - width * 3), '\0');
    }
    std::ofstream(path, std::ios::binary) << data;
}

} // namespace

TEST(PdfExport, PagesOfTheDocumentBecomePagesOfThePdfInOrder)
{
    TempDir dir;
    PrintDocument document;
    document.setTextColor(0x003399);
    document.addText(100, 100, 2000, 200, "Kategorien 2024", 14, true);
    document.setTextColor(0x1E1E1E);
    document.addText(100, 250, 1000, 300, "Lebensmittel \x84M\xFCller\x93", 10, false);
    document.addText(1000, 250, 2000, 300, "-1.234,56 \x80", 10, false,
                     PrintDocument::AlignRight | PrintDocument::VCenter | PrintDocument::SingleLine);
    document.addFramedRect(100, 400, 600, 450, 0x50E064);
    document.addPageBreak();
    document.addText(100, 100, 2000, 200, "Seite zwei", 10, false);
    document.addPageBreak(); // nothing follows: no empty last page
    const std::string path = exportChecked(document, dir);

    EXPECT_EQ(pageCount(path), 2);
    const std::string text = pdftools::pdfText(path, true);
    const size_t title = text.find("Kategorien 2024");
    // The document text uses Windows-1252 bytes (\x84 and \x93 as German quotes, \x80 as the euro
    // sign), and pdftotext gives them back as the matching Unicode characters.
    const size_t row = text.find("Lebensmittel \u201EM\u00FCller\u201C");
    const size_t amount = text.find("-1.234,56 \u20AC");
    const size_t second = text.find("Seite zwei");
    ASSERT_NE(title, std::string::npos) << text;
    ASSERT_NE(row, std::string::npos) << text;
    ASSERT_NE(amount, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(title, row);
    EXPECT_LT(row, amount);
    // pdftotext separates pages with a form feed. So the first page's texts must come before the
    // first \f, and the second page's text after it.
    EXPECT_LT(amount, text.find('\f'));
    EXPECT_GT(second, text.find('\f'));

    // The framed rectangle: its fill inside a black outline, where the document put it
    // (100..600 tenths of a millimetre = 28..170 points, 400..450 = 113..127 points).
    const pdftools::Picture page = pdftools::renderPage(path, 1, 72);
    // At 72 dpi one point is one pixel, so an A4 portrait page is 595 pixels wide and point
    // positions can be read directly.
    ASSERT_EQ(page.width, 595);
    EXPECT_TRUE(near(page.at(100, 120), 0x50E064)) << std::hex << page.at(100, 120);
    EXPECT_TRUE(near(page.at(28, 120), 0x000000)) << std::hex << page.at(28, 120);
}

TEST(PdfExport, ItemsWithoutColourAreLeftOutAsOnPaper)
{
    TempDir dir;
    PrintDocument document;
    document.setLineColor(PrintDocument::NoColor);
    document.addLine(100, 100, 2000, 100);
    document.addRect(100, 200, 2000, 300);
    document.addFilledRect(100, 400, 2000, 500, PrintDocument::NoColor);
    document.setTextColor(PrintDocument::NoColor);
    document.addText(100, 600, 2000, 700, "unsichtbar", 10, false);
    document.setLineColor(0x464646);
    document.addLine(100, 800, 2000, 800);
    const std::string path = exportChecked(document, dir);
    // Only the last line reaches the stream, because items with NoColor write no operators. Its
    // grey 0x46 is 70/255, about 0.27, and x values of 100 and 2000 tenths of a millimetre become
    // 28 and 566 points.
    EXPECT_EQ(pdftools::streamData(path, 5), "0.27 0.27 0.27 RG\r\n28 616 m\r\n566 616 l\r\nS\r\n");
}

TEST(PdfExport, LandscapeDocumentsGiveLandscapePages)
{
    TempDir dir;
    PrintDocument document;
    document.setLandscape(true);
    document.addText(2500, 100, 2900, 200, "rechts oben", 10, false);
    const std::string path = exportChecked(document, dir);
    const pdftools::Picture page = pdftools::renderPage(path, 1, 72);
    // Landscape swaps the A4 sides, giving 842 by 595 points at 72 dpi.
    EXPECT_EQ(page.width, 842);
    EXPECT_EQ(page.height, 595);
    EXPECT_NE(pdftools::pdfText(path).find("rechts oben"), std::string::npos);
}

TEST(PdfExport, PicturesAreEmbeddedAndAMissingOneStopsTheExport)
{
    TempDir dir;
    RecordingSink sink;
    // The sink is global for the program, so it is reset to nullptr at the end of this test.
    setMessageSink(&sink);
    writeBmp(dir.file("rot.bmp"), 4, 2, 0xCC0000);
    PrintDocument document;
    document.addImage(700, 700, 1400, 1050, dir.file("rot.bmp"));
    const std::string path = exportChecked(document, dir);
    // 700..1400 tenths = 198..396 points across, 198..297 down.
    EXPECT_TRUE(near(pdftools::renderPage(path, 1, 72).at(300, 250), 0xCC0000));

    // A picture file that does not exist makes the next export fail. No PDF is left behind, and
    // exactly one message naming the file is reported.
    document.addImage(100, 100, 200, 200, dir.file("fehlt.png"));
    std::string error;
    EXPECT_FALSE(ExportPdf(document, dir.file("second.pdf"), error));
    EXPECT_FALSE(std::filesystem::exists(dir.file("second.pdf")));
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_NE(sink.texts.front().find("fehlt.png"), std::string::npos);
    setMessageSink(nullptr);
}

TEST(PdfExport, FileNamesOfDocuments)
{
    // The .pdf extension is added unless the name already ends in it, in any case. Slashes become
    // dashes, the byte \xFC becomes its UTF-8 form, and ".." gains a leading underscore before the
    // extension.
    EXPECT_EQ(pdfFileName("Bericht"), "Bericht.pdf");
    EXPECT_EQ(pdfFileName("Bericht.PDF"), "Bericht.PDF");
    EXPECT_EQ(pdfFileName("Konto 01/2024"), "Konto 01-2024.pdf");
    EXPECT_EQ(pdfFileName("M\xFCller"), "M\xC3\xBCller.pdf");
    EXPECT_EQ(pdfFileName(".."), "_...pdf");
}
