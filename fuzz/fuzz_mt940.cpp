// libFuzzer target: the MT940 statement parser on arbitrary bytes.

#include "banking/fints/Mt940Parser.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Parses arbitrary bytes as an MT940 statement and traps when the returned count differs from the
// entries kept; the sum over each entry's fields only feeds the return value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMt940Parser parser;
    const size_t count = parser.Parse(std::string(reinterpret_cast<const char*>(data), size));
    size_t sum = 0;
    for (const auto& e : parser.entries())
        sum += e.purpose.size() + e.counterName.size() + static_cast<size_t>(e.kind);
    if (count != parser.entries().size())
        __builtin_trap();
    return sum == static_cast<size_t>(-1) ? 1 : 0;
}
