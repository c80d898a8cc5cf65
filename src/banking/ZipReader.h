#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A small reader of .zip archives as banks offer statement downloads in: the entries named
// in the central directory, stored or deflated, their CRC checked. Nothing else of the
// format (no encryption, no ZIP64, no spanning) is read; such an archive is refused with a
// message. Sizes are bounded against archives that unpack to far more than they hold: an
// entry may unpack to at most MaxEntrySize bytes, all entries together to MaxTotalSize, and
// to at most MaxRatio times its packed size.
struct ZipEntry
{
    std::string name; // as stored (bytes; banks write ASCII names)
    std::string data; // unpacked
};

struct ZipLimits
{
    size_t maxEntries = 10000;
    size_t maxEntrySize = size_t(256) << 20;
    size_t maxTotalSize = size_t(512) << 20;
    size_t maxRatio = 1000;
};

// Whether the bytes begin as a zip archive does (a local file header or an empty archive's
// end record).
bool LooksLikeZip(std::string_view data);

// Unpacks the entries whose names `wanted` accepts (all when null), in the order of the
// central directory; directories are passed over. False with a message in `error` (English)
// when the archive or one of the wanted entries cannot be read; `entries` then holds
// nothing.
bool ReadZip(std::string_view data, std::vector<ZipEntry>& entries, std::string& error,
             bool (*wanted)(const std::string& name) = nullptr, const ZipLimits& limits = ZipLimits());
