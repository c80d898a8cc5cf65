/*
 * Reads a zip archive held wholly in memory. ReadZip finds the end record by scanning backward
 * from the end, walks the central directory header by header, and for each kept entry checks its
 * local header, bounds every offset against the end record's position, then copies stored data or
 * inflates deflated data with zlib and compares the CRC-32. The ZipLimits bounds are judged from
 * the directory's stated sizes before anything is unpacked, and inflateEntry holds the output to
 * the stated size while inflating. On any failure the caller's list is left empty and the message
 * names the entry at fault.
 */
#include "banking/ZipReader.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace {

// Zip fields are little-endian, so the bytes are assembled one by one and the result does not
// depend on the host's byte order.
uint32_t le16(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint32_t LocalHeader = 0x04034b50;
constexpr uint32_t CentralHeader = 0x02014b50;
constexpr uint32_t EndRecord = 0x06054b50;

// Negative window bits select raw deflate data without a zlib header. The output buffer is sized
// to the entry's stated plain size, and a single Z_FINISH call either ends the stream or stops
// when that buffer is full; success needs both the stream end and exactly `expected` bytes
// written.
bool inflateEntry(const unsigned char* packed, size_t packedSize, size_t expected, std::string& out,
                  std::string& error)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        error = "cannot start inflating";
        return false;
    }
    out.resize(expected);
    z.next_in = const_cast<unsigned char*>(packed);
    z.avail_in = static_cast<uInt>(packedSize);
    z.next_out = reinterpret_cast<unsigned char*>(out.data());
    z.avail_out = static_cast<uInt>(expected);
    int rc = inflate(&z, Z_FINISH);
    // An entry that would unpack to more than it claims stops here (no room left).
    const bool ok = rc == Z_STREAM_END && z.total_out == expected;
    inflateEnd(&z);
    // A stream that stopped without ending is reported as oversized; any other return code counts
    // as damaged data.
    if (!ok)
        error = rc == Z_BUF_ERROR || rc == Z_OK ? "unpacks to more than its stated size" : "damaged deflate data";
    return ok;
}

} // namespace

bool LooksLikeZip(std::string_view data)
{
    if (data.size() < 4)
        return false;
    const uint32_t sig = le32(reinterpret_cast<const unsigned char*>(data.data()));
    // An empty archive consists of nothing but the end record, so it begins with that signature
    // instead of a local header.
    return sig == LocalHeader || sig == EndRecord;
}

bool ReadZip(std::string_view data, std::vector<ZipEntry>& entries, std::string& error,
             bool (*wanted)(const std::string& name), const ZipLimits& limits)
{
    entries.clear();
    const auto* base = reinterpret_cast<const unsigned char*>(data.data());
    const size_t size = data.size();
    // The end record lies within the last 22 + 65535 bytes (its comment).
    if (size < 22) {
        error = "too short for a zip archive";
        return false;
    }
    // The search starts at the last offset where a 22-byte record fits and moves backward; a
    // comment of at most 65535 bytes may follow the record, so `lowest` bounds the scan. Example:
    // a 100-byte file is searched from offset 78 down to 0.
    size_t end = size - 22;
    const size_t lowest = size > 22 + 65535 ? size - 22 - 65535 : 0;
    while (le32(base + end) != EndRecord) {
        if (end == lowest) {
            error = "no end of the zip directory found";
            return false;
        }
        --end;
    }
    const unsigned char* e = base + end;
    const size_t count = le16(e + 10);
    const size_t dirSize = le32(e + 12);
    const size_t dirOffset = le32(e + 16);
    // Both disk numbers must be zero and this disk's entry count must equal the total count;
    // otherwise the archive spans several parts.
    if (le16(e + 4) != 0 || le16(e + 6) != 0 || le16(e + 8) != count) {
        error = "archives split into several parts are not read";
        return false;
    }
    // All-ones values are the markers meaning that the real value is kept in a ZIP64 record.
    if (count == 0xFFFF || dirOffset == 0xFFFFFFFF) {
        error = "ZIP64 archives are not read";
        return false;
    }
    if (count > limits.maxEntries) {
        error = "the archive holds too many entries";
        return false;
    }
    // The directory must end at or before the end record; it is written as a subtraction so the
    // check cannot overflow.
    if (dirOffset > end || dirSize > end - dirOffset) {
        error = "the zip directory lies outside the file";
        return false;
    }

    size_t total = 0;
    size_t pos = dirOffset;
    std::vector<ZipEntry> out;
    for (size_t i = 0; i < count; ++i) {
        // Each directory header is 46 fixed bytes followed by name, extra field and comment; this
        // check and the one below keep every read inside the directory.
        if (pos + 46 > dirOffset + dirSize || le32(base + pos) != CentralHeader) {
            error = "damaged zip directory";
            return false;
        }
        const unsigned char* c = base + pos;
        const uint32_t flags = le16(c + 8);
        const uint32_t method = le16(c + 10);
        const uint32_t crc = le32(c + 16);
        const size_t packedSize = le32(c + 20);
        const size_t plainSize = le32(c + 24);
        const size_t nameLength = le16(c + 28);
        const size_t extraLength = le16(c + 30);
        const size_t commentLength = le16(c + 32);
        const size_t local = le32(c + 42);
        if (pos + 46 + nameLength + extraLength + commentLength > dirOffset + dirSize) {
            error = "damaged zip directory";
            return false;
        }
        std::string name(reinterpret_cast<const char*>(c + 46), nameLength);
        pos += 46 + nameLength + extraLength + commentLength;
        // Directory entries, empty names and unwanted entries are passed over here, so the checks
        // that follow apply only to entries that are kept.
        if (name.empty() || name.back() == '/' || (wanted && !wanted(name)))
            continue;
        const std::string where = "entry \"" + name + "\": ";
        if (flags & 1) {
            error = where + "encrypted entries are not read";
            return false;
        }
        if (method != 0 && method != 8) {
            error = where + "packing method " + std::to_string(method) + " is not read";
            return false;
        }
        // Example with the default limits: 1000 packed bytes may state at most 1000000 plain
        // bytes, since 1001000 / 1000 = 1001 exceeds the ratio. A nonzero plain size with zero
        // packed bytes is refused outright.
        if (plainSize > limits.maxEntrySize || total + plainSize > limits.maxTotalSize ||
            (packedSize > 0 && plainSize / packedSize > limits.maxRatio) || (packedSize == 0 && plainSize > 0)) {
            error = where + "unpacks to too much data (" + std::to_string(plainSize) + " bytes)";
            return false;
        }
        // The local header has 30 fixed bytes, and its own name and extra lengths (offsets 26 and
        // 28) may differ from the directory's, so the data start is computed from the local ones.
        if (local > end || end - local < 30 || le32(base + local) != LocalHeader) {
            error = where + "damaged local header";
            return false;
        }
        const size_t dataStart = local + 30 + le16(base + local + 26) + le16(base + local + 28);
        if (dataStart > end || packedSize > end - dataStart) {
            error = where + "data lies outside the file";
            return false;
        }
        ZipEntry entry;
        entry.name = std::move(name);
        if (method == 0) {
            // Stored data is copied unchanged, so its packed and plain sizes have to agree.
            if (packedSize != plainSize) {
                error = where + "stored sizes disagree";
                return false;
            }
            entry.data.assign(reinterpret_cast<const char*>(base + dataStart), plainSize);
        } else {
            std::string why;
            if (!inflateEntry(base + dataStart, packedSize, plainSize, entry.data, why)) {
                error = where + why;
                return false;
            }
        }
        const uLong actual =
            crc32(0L, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()));
        if (actual != crc) {
            error = where + "checksum does not match (damaged archive)";
            return false;
        }
        // Only entries that are kept count toward the total limit.
        total += plainSize;
        out.push_back(std::move(entry));
    }
    // The list is handed over only after every wanted entry has been read.
    entries = std::move(out);
    return true;
}
