/*
 * Loads pictures into PdfImage for the PDF writer. JPEG files are kept whole, and only their frame
 * header is read for size and component count. BMP files are decoded into RGB triples or palette
 * indices, and other formats go to a loader installed with setPdfImageLoader. loadPdfImage picks
 * the reader by the first two bytes and prefixes every error with the path, while the 64 Mi pixel
 * limit is applied through isValid to JPEG and installed-loader results and directly by the BMP
 * reader.
 */
#include "output/PdfImage.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Pictures beyond this many pixels are refused rather than risking the memory of an
// export: a print page at 300 dpi holds about 9 million.
constexpr int64_t MaxPixels = 64LL * 1024 * 1024;

// One loader serves the whole process, empty until setPdfImageLoader installs one; the
// function-local static is built on first use.
PdfImageLoader& installedLoader()
{
    static PdfImageLoader loader;
    return loader;
}

// Little-endian, as BMP stores its fields; the caller must have checked that at and at + 1 lie
// inside bytes.
uint32_t readLe16(std::string_view bytes, size_t at)
{
    return uint32_t{static_cast<unsigned char>(bytes[at])} | (uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 8);
}

uint32_t readLe32(std::string_view bytes, size_t at)
{
    return readLe16(bytes, at) | (readLe16(bytes, at + 2) << 16);
}

} // namespace

bool PdfImage::isValid() const
{
    // The product is taken in 64 bits, so 70000 x 70000 is refused instead of wrapping; the limit
    // allows 8192 x 8192.
    if (width <= 0 || height <= 0 || int64_t{width} * height > MaxPixels) {
        return false;
    }
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    switch (kind) {
    case Kind::Jpeg:
        // A JPEG is checked only for having data and a grey, RGB or CMYK component count; its
        // bytes are not decoded here.
        return !data.empty() && (components == 1 || components == 3 || components == 4);
    case Kind::Rgb:
        // Decoded kinds must hold exactly three bytes per pixel (Rgb) or one (Indexed, with 1 to
        // 256 palette colours).
        return data.size() == pixels * 3;
    case Kind::Indexed:
        return data.size() == pixels && !palette.empty() && palette.size() <= 256;
    }
    return false;
}

// Takes bytes by value so the file's contents move into image.data without a copy; on failure
// image may already be partly filled.
bool readJpegImage(std::string bytes, PdfImage& image, std::string& error)
{
    const auto byte = [&bytes](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) {
        error = "not a JPEG file";
        return false;
    }
    size_t at = 2;
    // Each segment is FF, a marker byte and a big-endian length that counts its own two bytes, so
    // the next segment starts at at + 2 + length; four bytes are needed to read that length.
    while (at + 4 <= bytes.size()) {
        if (byte(at) != 0xFF) {
            error = "damaged JPEG marker";
            return false;
        }
        const unsigned char marker = byte(at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        const size_t length = (size_t{byte(at + 2)} << 8) | byte(at + 3);
        // A length running past the end stops the walk, which then ends with the missing-frame
        // error.
        if (length < 2 || at + 2 + length > bytes.size()) {
            break;
        }
        // Start of frame: baseline, extended, progressive or lossless, Huffman or arithmetic.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // C4, C8 and CC are the Huffman-table, reserved and arithmetic-conditioning markers; they
        // share the range but are not frames.
        if (frame) {
            // The frame fields read below end at at + 9, which needs a length of at least 8; the
            // precision byte at at + 4 is skipped, and height comes before width.
            if (length < 8) {
                break;
            }
            image.kind = PdfImage::Kind::Jpeg;
            image.height = static_cast<int>((size_t{byte(at + 5)} << 8) | byte(at + 6));
            image.width = static_cast<int>((size_t{byte(at + 7)} << 8) | byte(at + 8));
            image.components = byte(at + 9);
            image.palette.clear();
            image.data = std::move(bytes);
            if (!image.isValid()) {
                error = "JPEG of an unsupported size or colour model";
                return false;
            }
            return true;
        }
        // Reaching the scan data or the end of the image first means no frame header was seen.
        if (marker == 0xDA || marker == 0xD9) { // scan data or the end before any frame
            break;
        }
        at += 2 + length;
    }
    error = "JPEG without a frame header";
    return false;
}

bool readBmpImage(std::string_view bytes, PdfImage& image, std::string& error)
{
    // The 54 bytes are the 14-byte file header plus the smallest, 40-byte info header, which
    // covers every fixed offset read below.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        error = "not a BMP file";
        return false;
    }
    const uint32_t dataOffset = readLe32(bytes, 10);
    const uint32_t headerSize = readLe32(bytes, 14);
    const int32_t width = static_cast<int32_t>(readLe32(bytes, 18));
    const int32_t rawHeight = static_cast<int32_t>(readLe32(bytes, 22));
    const uint32_t bitCount = readLe16(bytes, 28);
    const uint32_t compression = readLe32(bytes, 30);
    uint32_t colorsUsed = readLe32(bytes, 46);
    // A negative height means the rows are stored top to bottom; INT32_MIN is refused because it
    // cannot be negated. The subtraction size - 14 cannot underflow after the 54-byte check.
    if (headerSize < 40 || headerSize > bytes.size() - 14 || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) {
        error = "damaged BMP header";
        return false;
    }
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (int64_t{width} * height > MaxPixels) {
        error = "BMP too large";
        return false;
    }
    const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
    const bool plainRgb =
        (bitCount == 24 && compression == 0) || (bitCount == 32 && (compression == 0 || compression == 3));
    // Palettes are accepted only uncompressed; 32 bits are also accepted with compression 3, whose
    // pixels are read below in the same blue, green, red byte order as 24 bits.
    if (!(paletted && compression == 0) && !plainRgb) {
        error = "BMP with " + std::to_string(bitCount) + " bits per pixel or compression " +
                std::to_string(compression) + " is not supported";
        return false;
    }
    // Rows are padded to whole 32-bit words: 10 pixels at 24 bits are 240 bits, and (240 + 31) /
    // 32 * 4 gives 32 bytes, two of them padding.
    const size_t rowBytes = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
    // dataOffset is tested first, so the subtraction cannot underflow.
    if (dataOffset > bytes.size() || rowBytes * static_cast<size_t>(height) > bytes.size() - dataOffset) {
        error = "BMP shorter than its pixels";
        return false;
    }

    image.width = width;
    image.height = height;
    image.palette.clear();
    image.data.clear();
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (paletted) {
        const uint32_t maxColors = 1u << bitCount;
        // 0 means the full palette of 2^bitCount colours, and a larger count is cut to that, so 8
        // bits give 256.
        if (colorsUsed == 0 || colorsUsed > maxColors) {
            colorsUsed = maxColors;
        }
        // The palette follows the info header and must end before the pixel data; each entry is
        // blue, green, red and a spare byte, and is stored below as 0xRRGGBB.
        const size_t paletteAt = 14 + headerSize;
        if (paletteAt + size_t{colorsUsed} * 4 > dataOffset) {
            error = "BMP palette missing";
            return false;
        }
        for (uint32_t i = 0; i < colorsUsed; ++i) {
            const uint32_t bgr = readLe32(bytes, paletteAt + i * 4);
            image.palette.push_back(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
        }
        image.kind = PdfImage::Kind::Indexed;
        image.data.resize(pixels);
    } else {
        image.kind = PdfImage::Kind::Rgb;
        image.data.resize(pixels * 3);
    }

    const auto* base = reinterpret_cast<const unsigned char*>(bytes.data()) + dataOffset;
    char* out = image.data.data();
    for (int32_t y = 0; y < height; ++y) {
        // Bottom-up files store the last row first, so output row 0 reads stored row height - 1.
        const unsigned char* row = base + rowBytes * static_cast<size_t>(topDown ? y : height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            switch (bitCount) {
            // The leftmost pixel sits in the highest bit: x = 9 reads bit 6 of byte 1.
            case 1:
                *out++ = static_cast<char>((row[x / 8] >> (7 - x % 8)) & 1);
                break;
            // Two pixels share a byte, the left one in the high nibble.
            case 4:
                *out++ = static_cast<char>((row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F);
                break;
            case 8:
                *out++ = static_cast<char>(row[x]);
                break;
            // For 24 or 32 bits each pixel takes 3 or 4 bytes in blue, green, red order and is
            // written out as red, green, blue; any fourth byte is skipped.
            default: {
                const unsigned char* pixel = row + static_cast<size_t>(x) * (bitCount / 8);
                *out++ = static_cast<char>(pixel[2]);
                *out++ = static_cast<char>(pixel[1]);
                *out++ = static_cast<char>(pixel[0]);
            }
            }
        }
    }
    if (paletted) {
        // An index beyond the palette would make the PDF invalid; such pixels take colour 0.
        for (char& index : image.data) {
            // This happens when colorsUsed is below 2^bitCount: an 8-bit file with 16 colours and
            // an index of 200 gets index 0.
            if (static_cast<unsigned char>(index) >= image.palette.size()) {
                index = 0;
            }
        }
    }
    return true;
}

void setPdfImageLoader(PdfImageLoader loader)
{
    // Replaces the loader for every later loadPdfImage call; an empty loader leaves only JPEG and
    // BMP readable.
    installedLoader() = std::move(loader);
}

bool loadPdfImage(const std::string& path, PdfImage& image, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be opened";
        return false;
    }
    // Reads the whole file into memory; only bad() is taken as a read error.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    std::string reason;
    bool ok = false;
    // The reader is chosen by content, not by file extension: FF D8 starts a JPEG and "BM" a BMP.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8) {
        ok = readJpegImage(std::move(bytes), image, reason);
    } else if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        ok = readBmpImage(bytes, image, reason);
    } else if (installedLoader()) {
        // A picture from an installed loader must still pass isValid; a failure that gives no
        // reason reads "not a picture".
        ok = installedLoader()(path, image, reason) && image.isValid();
        if (!ok && reason.empty()) {
            reason = "not a picture";
        }
    } else {
        reason = "only JPEG and BMP pictures can be read here";
    }
    if (!ok) {
        error = path + ": " + reason;
    }
    return ok;
}
