// libFuzzer target: telling statement files apart and reading them (camt XML, .zip archives
// of camt documents, MT940 with bank header lines) on arbitrary bytes.

#include "banking/StatementFile.h"
#include "banking/ZipReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    StatementFile file;
    std::string error;
    const bool ok = ReadStatementFile(bytes, file, error);
    if (!ok && (error.empty() || !file.booked.empty() || !file.pending.empty()))
        __builtin_trap();
    // The zip reader alone, with tight limits, so that its bounds are reached too.
    std::vector<ZipEntry> entries;
    ZipLimits limits;
    limits.maxEntrySize = 1 << 16;
    limits.maxTotalSize = 1 << 17;
    ReadZip(bytes, entries, error, nullptr, limits);
    size_t sum = CleanMt940File(bytes).size();
    for (const ZipEntry& e : entries)
        sum += e.data.size();
    for (const StatementCandidate& c : file.booked)
        sum += c.item.m_purpose.size();
    return sum == static_cast<size_t>(-1) ? 1 : 0;
}
