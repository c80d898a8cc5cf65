// libFuzzer target: the reader of PayPal's activity files on arbitrary bytes.

#include "banking/paypal/PaypalFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Reads arbitrary bytes as a PayPal activity file, touches the missing columns and each
// candidate's fields, and traps when a result marked ok still carries a nonzero messageId.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const PaypalFileResult r = ReadPaypalFile(std::string_view(reinterpret_cast<const char*>(data), size));
    size_t sum = r.missingColumns.size();
    for (const CBankingItem& item : r.candidates)
        sum += item.m_purpose.size() + item.m_counterName.size() + static_cast<size_t>(item.m_amount & 1);
    if (r.ok && r.messageId != 0)
        __builtin_trap();
    return sum == static_cast<size_t>(-1) ? 1 : 0;
}
