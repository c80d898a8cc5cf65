// libFuzzer target: the camt reader and the turnovers it makes, on arbitrary bytes.

#include "banking/BankingItem.h"
#include "banking/camt/CamtReader.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CamtDocument doc;
    std::string error;
    const bool ok = ReadCamt(std::string_view(reinterpret_cast<const char*>(data), size), doc, error);
    if (!ok && (error.empty() || doc.entryCount() != 0))
        __builtin_trap(); // a refusal always says why and keeps nothing
    size_t sum = 0;
    for (const CBankingItem& item : CamtTurnovers(doc)) {
        if (item.m_amount == INT32_MIN)
            __builtin_trap(); // beyond a booking's limit: must have been refused
        sum += item.m_purpose.size() + item.m_counterName.size();
    }
    return sum == static_cast<size_t>(-1) ? 1 : 0;
}
