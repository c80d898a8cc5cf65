#include "base/MemoryPolicy.h"

#include <malloc.h>

void KeepFreedMemoryForReuse()
{
    // Blocks up to 32 MiB come from the heap, and up to 256 MiB of free heap stays with the
    // process. Fixing the limits also stops the allocator from lowering them again after
    // a run of small frees, which is what made repeated fills slow.
    constexpr int MapThreshold = 32 * 1024 * 1024;
    constexpr int TrimThreshold = 256 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, MapThreshold);
    mallopt(M_TRIM_THRESHOLD, TrimThreshold);
}
