#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A picture as the PDF writer embeds it: either a JPEG file's bytes, which a PDF carries
// unchanged (/DCTDecode), or decoded pixels, one byte per component, row by row from the
// top: red, green, blue per pixel, or one palette index per pixel with its palette.
struct PdfImage
{
    enum class Kind
    {
        Jpeg,
        Rgb,
        Indexed,
    };

    Kind kind = Kind::Rgb;
    int width = 0;
    int height = 0;
    int components = 3;            // Jpeg only: 1 grey, 3 RGB, 4 CMYK
    std::string data;              // the JPEG bytes, or width × height × 3 or × 1 bytes
    std::vector<uint32_t> palette; // Indexed: 0xRRGGBB entries, 1 to 256

    // Whether data and palette agree with the kind and the size.
    bool isValid() const;
};

// Reads the size and the colour components of a baseline or progressive JPEG from its
// frame header and keeps the bytes. Answers false, with the reason in error, for anything
// that is not a complete JPEG header.
bool readJpegImage(std::string bytes, PdfImage& image, std::string& error);

// Decodes a Windows bitmap: 1, 4 and 8 bits per pixel with a palette become palette
// indices; 24 and 32 bits (uncompressed, or 32 bits with the usual masks) become RGB.
// Rows stored bottom-up are turned. Run-length compression is refused with a message.
bool readBmpImage(std::string_view bytes, PdfImage& image, std::string& error);

// Loads an image file for a PDF. JPEG (recognised by its content) and BMP are read here;
// any other format goes to the loader the program installed (the desktop program decodes
// them with its toolkit), and without one it is refused. Answers false with a message
// (naming the file) in error.
bool loadPdfImage(const std::string& path, PdfImage& image, std::string& error);

// A decoder for formats the core does not read itself; answers false with a reason.
using PdfImageLoader = std::function<bool(const std::string& path, PdfImage& image, std::string& error)>;
void setPdfImageLoader(PdfImageLoader loader);
