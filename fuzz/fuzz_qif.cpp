// libFuzzer target: the QIF reader and the import's planning on arbitrary bytes (nothing is
// written: the plan is made against an empty book).

#include "ledger/QifImport.h"
#include "ledger/QifReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    QifReader reader("fuzz", size % 2 == 0);
    const bool ok = reader.read(bytes);
    if (ok != (reader.errorCount() == 0))
        __builtin_trap();
    size_t sum = 0;
    for (const QifTransaction& tx : reader.transactions()) {
        // What the reader hands on is a real date and an amount a booking can hold.
        if (ok && (!tx.date.isSet() || tx.amount > 2147483647LL || tx.amount < -2147483647LL))
            __builtin_trap();
        sum += tx.payee.size() + tx.splits.size();
    }
    QifImport import({size % 3 == 0, size % 2 == 0});
    if (import.prepare(bytes, "fuzz"))
        sum += static_cast<size_t>(import.counts().bookings);
    else
        sum += import.errorText().size();
    return sum == static_cast<size_t>(-1) ? 1 : 0;
}
