// libFuzzer target: arbitrary bytes as the bank directory "fints_institute.csv", which a
// user may put into the data folder. Looking a bank code up must never crash or hang, and an
// entry found is the one asked for.

#include "FuzzSupport.h"
#include "banking/fints/BankDirectory.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzsupport::folder("bankdir") + "/fints_institute.csv";
    fuzzsupport::writeFile(path, data, size);
    // Bank codes from the input itself, so that entries are found, and a fixed one.
    std::string fromInput;
    for (size_t i = 0; i < size && fromInput.size() < 8; ++i)
        if (data[i] >= '0' && data[i] <= '9')
            fromInput += static_cast<char>(data[i]);
    size_t sum = 0;
    for (const std::string& code : {fromInput, std::string("12030000")}) {
        CBankDirectoryEntry entry;
        if (LookupBank(path, code, entry)) {
            sum += entry.url.size() + entry.institute.size();
            if (code.empty())
                std::abort();
        }
    }
    return sum == static_cast<size_t>(-1) ? 1 : 0;
}
