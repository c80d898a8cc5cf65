// The picture readers behind the PDF export: BMP and JPEG files from the pictures folder,
// good ones and the damaged ones a disk or a careless copy produces.

#include "PdfToolSupport.h"
#include "output/PdfImage.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

void put16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A BMP with a 40-byte header; rows as given (already padded to four bytes).
std::string bmp(int width, int height, int bits, const std::vector<uint32_t>& palette, const std::string& rows,
                uint32_t compression = 0)
{
    std::string header;
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
    header += "BM";
    put32(header, offset + static_cast<uint32_t>(rows.size()));
    put32(header, 0);
    put32(header, offset);
    put32(header, 40);
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    put16(header, 1);
    put16(header, static_cast<uint32_t>(bits));
    put32(header, compression);
    put32(header, static_cast<uint32_t>(rows.size()));
    put32(header, 2835);
    put32(header, 2835);
    put32(header, static_cast<uint32_t>(palette.size()));
    put32(header, 0);
    for (const uint32_t rgb : palette) {
        put32(header, ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF)); // stored as B, G, R, 0
    }
    return header + rows;
}

} // namespace

TEST(PdfImage, BitmapsOfEveryDepthBecomePixelsFromTheTopRow)
{
    // 8 bits, 3 × 2, stored bottom-up, rows padded to 4 bytes.
    PdfImage image;
    std::string error;
    ASSERT_TRUE(readBmpImage(
        bmp(3, 2, 8, {0xFF0000, 0x00FF00, 0x0000FF}, std::string("\x02\x02\x02\x00\x00\x01\x02\x00", 8)), image, error))
        << error;
    EXPECT_EQ(image.kind, PdfImage::Kind::Indexed);
    EXPECT_EQ(image.data, std::string("\x00\x01\x02\x02\x02\x02", 6));
    EXPECT_EQ(image.palette, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF}));

    // 24 bits, 3 × 1 stored top-down (negative height): B, G, R per pixel, 9 bytes padded to 12.
    ASSERT_TRUE(readBmpImage(bmp(3, -1, 24, {}, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x00\x00\x00", 12)),
                             image, error))
        << error;
    EXPECT_EQ(image.kind, PdfImage::Kind::Rgb);
    EXPECT_EQ(image.data, std::string("\x03\x02\x01\x06\x05\x04\x09\x08\x07", 9));

    // 1 bit, 10 × 1: bits from the most significant, two palette entries.
    ASSERT_TRUE(readBmpImage(bmp(10, 1, 1, {0x000000, 0xFFFFFF}, std::string("\xA0\x40\x00\x00", 4)), image, error))
        << error;
    EXPECT_EQ(image.data, std::string("\x01\x00\x01\x00\x00\x00\x00\x00\x00\x01", 10));

    // 4 bits with an index beyond the palette: that pixel takes colour 0 rather than making
    // the PDF invalid.
    ASSERT_TRUE(readBmpImage(bmp(2, 1, 4, {0x111111, 0x222222}, std::string("\x1F\x00\x00\x00", 4)), image, error))
        << error;
    EXPECT_EQ(image.data, std::string("\x01\x00", 2));
    EXPECT_TRUE(image.isValid());
}

TEST(PdfImage, DamagedBitmapsAreRefusedWithAReason)
{
    const std::string good = bmp(3, 2, 8, {0xFF0000}, std::string(8, '\0'));
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a bitmap", "GIF89a" + std::string(60, '\0')},
        {"pixels cut off", good.substr(0, good.size() - 3)},
        {"header cut off", good.substr(0, 40)},
        {"run-length compressed", bmp(3, 2, 8, {0xFF0000}, std::string(8, '\0'), 1)},
        {"16 bits per pixel", bmp(2, 1, 16, {}, std::string(4, '\0'))},
        {"no width", bmp(0, 2, 8, {0xFF0000}, std::string(8, '\0'))},
        {"a billion pixels", bmp(40000, 40000, 24, {}, std::string(12, '\0'))},
    };
    for (const auto& c : cases) {
        PdfImage image;
        std::string error;
        EXPECT_FALSE(readBmpImage(c.bytes, image, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(PdfImage, JpegSizeComesFromTheFrameHeader)
{
    // SOI, an APP0 segment of 16 bytes, then a baseline frame header: 8 bits, height 480,
    // width 640, 3 components.
    std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    jpeg += std::string("\xFF\xC0\x00\x11\x08\x01\xE0\x02\x80\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 19);
    PdfImage image;
    std::string error;
    ASSERT_TRUE(readJpegImage(jpeg, image, error)) << error;
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    EXPECT_EQ(image.components, 3);
    EXPECT_EQ(image.data.size(), jpeg.size());

    for (const std::string& broken : {jpeg.substr(0, 24), std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), jpeg.substr(2)}) {
        EXPECT_FALSE(readJpegImage(broken, image, error)) << broken.size();
    }
}

TEST(PdfImage, OtherFormatsGoToTheInstalledLoaderOrAreRefusedByName)
{
    pdftools::TempDir dir;
    const std::string path = dir.file("picture.png");
    std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
    PdfImage image;
    std::string error;
    EXPECT_FALSE(loadPdfImage(path, image, error));
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_FALSE(loadPdfImage(dir.file("missing.bmp"), image, error));
    EXPECT_NE(error.find("missing.bmp"), std::string::npos);

    std::string asked;
    setPdfImageLoader([&asked](const std::string& file, PdfImage& decoded, std::string&) {
        asked = file;
        decoded.kind = PdfImage::Kind::Rgb;
        decoded.width = 1;
        decoded.height = 1;
        decoded.data = "abc";
        return true;
    });
    EXPECT_TRUE(loadPdfImage(path, image, error)) << error;
    EXPECT_EQ(asked, path);
    EXPECT_EQ(image.data, "abc");
    setPdfImageLoader(nullptr);
}
