// The picture readers of the PDF export: a BMP or JPEG from the pictures folder is outside
// input and must never crash an export.

#include "output/PdfImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    PdfImage image;
    std::string error;
    volatile size_t kept = 0;
    if (readBmpImage(bytes, image, error)) {
        kept = kept + image.data.size() + image.palette.size();
        if (!image.isValid()) {
            __builtin_trap();
        }
    }
    if (readJpegImage(bytes, image, error)) {
        kept = kept + static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    }
    kept = kept + error.size();
    return 0;
}
