// libFuzzer target: the reader of PayPal interface replies on arbitrary bytes, as a page of
// transactions and as a balance reply.

#include "banking/paypal/PaypalNvp.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    size_t sum = 0;
    for (const bool balance : {false, true}) {
        const PaypalNvp::Reply r = PaypalNvp::evaluate(reply, balance);
        sum += r.errorText.size();
        for (const PaypalNvp::Transaction& t : r.entries)
            sum += t.name.size() + t.id.size() + static_cast<size_t>(t.amount & 1);
    }
    sum += PaypalNvp::decode(reply).size() + PaypalNvp::encode(reply).size();
    return sum == static_cast<size_t>(-1) ? 1 : 0;
}
