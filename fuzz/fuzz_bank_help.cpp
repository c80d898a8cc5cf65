// libFuzzer target: the bank help reader on an arbitrary help file. The first line of the
// input is the bank's PIN/TAN address and the second its name; the rest is the file.

#include "banking/BankHelp.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t first = input.find('\n');
    const size_t second = first == std::string::npos ? std::string::npos : input.find('\n', first + 1);
    const std::string address = input.substr(0, first);
    const std::string name =
        first == std::string::npos
            ? std::string()
            : input.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    const std::string file = second == std::string::npos ? std::string() : input.substr(second + 1);

    static const std::string path = "/tmp/fuzz_bank_help-" + std::to_string(::getpid()) + ".txt";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    const std::string help = BuildBankHelp(path, address, name);
    // Whatever the file holds, the help is one of its texts, with at most the name put in.
    if (help.size() > file.size() + name.size())
        __builtin_trap();
    return 0;
}
