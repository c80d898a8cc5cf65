// libFuzzer target: the FinTS segment scanner and its lookups on arbitrary bytes.

#include "banking/fints/HbciSegment.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Parses arbitrary bytes into segments and traps when any segment holds more than MaxElements
// elements; it then reads positions 1..7 × 0..5 as text and int and looks up HIRMS with reference
// 3, summing only to feed the return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CHbciSegmentList list;
    list.Parse(bytes);
    size_t sum = 0;
    for (const auto& seg : list.segments()) {
        if (seg.elements.size() > CHbciSegment::MaxElements)
            __builtin_trap();
        for (int n = 1; n < 8; ++n)
            for (int k = 0; k < 6; ++k)
                sum += seg.Get(n, k).size() + static_cast<size_t>(seg.GetInt(n, k) & 1);
    }
    if (list.ByCodeAndReference("HIRMS", 3))
        ++sum;
    return sum == static_cast<size_t>(-1) ? 1 : 0;
}
