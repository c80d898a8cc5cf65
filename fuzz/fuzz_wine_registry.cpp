// libFuzzer target: arbitrary bytes as the Wine registry file "user.reg" in which the
// transfer looks for the old program's folder. The search must never crash or hang, and
// every candidate folder it proposes for a prefix lies in that prefix or the home folder.

#include "FuzzSupport.h"
#include "banking/transfer/DataTransfer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = fuzzsupport::folder("winereg");
    const std::string prefix = folder + "/prefix/";
    static const bool made = [&prefix] { return std::filesystem::create_directories(prefix + "drive_c"); }();
    (void)made;
    fuzzsupport::writeFile(prefix + "user.reg", data, size);
    DataTransfer::Environment environment;
    environment.home = folder + "/home";
    environment.winePrefixes = {prefix};
    size_t sum = 0;
    for (const int generation : {DataTransfer::Generation23, DataTransfer::Generation1}) {
        for (const std::string& candidate : DataTransfer::candidateFolders(generation, environment)) {
            if (candidate.rfind(prefix, 0) != 0 && candidate.rfind(environment.home, 0) != 0)
                std::abort();
            sum += candidate.size();
        }
        sum += DataTransfer::findOldFolder(generation, environment).size();
    }
    return sum == static_cast<size_t>(-1) ? 1 : 0;
}
