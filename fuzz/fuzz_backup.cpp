// libFuzzer target: arbitrary bytes as a backup file. The reader must answer a directory
// whose entries lie wholly inside the input and carry only safe names, or a problem; it
// must never crash, hang or read out of bounds.

#include "store/Backup.h"
#include "store/BackupIo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Backup::MemorySource source(data, size);
    const Backup::Directory directory = Backup::readDirectory(source, 2);
    uint64_t end = 0;
    for (const Backup::Entry& entry : directory.entries) {
        if (!Backup::isSafeName(entry.name) || entry.offset < end || entry.offset + entry.length > size)
            std::abort();
        end = entry.offset + entry.length;
        uint32_t crc = 0;
        if (!Backup::io::crcOfRange(source, entry.offset, entry.length, crc))
            std::abort();
    }
    if (directory.complete() && end != size)
        std::abort();
    return 0;
}
