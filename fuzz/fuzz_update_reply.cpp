// libFuzzer target: arbitrary bytes as the update server's answer page. The reader must
// answer a reply whose download page, if any, is an https address without quotes or
// blanks, and never crash or hang.

#include "banking/UpdateCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string page(reinterpret_cast<const char*>(data), size);
    const UpdateCheck::Reply reply = UpdateCheck::parseReply(page);
    if (!reply.downloadPage.empty() && (reply.downloadPage.rfind("https://", 0) != 0 ||
                                        reply.downloadPage.find_first_of(" \"'<>") != std::string::npos))
        std::abort();
    if (!reply.ok && reply.version != 0)
        std::abort();
    (void)UpdateCheck::judge(408, reply);
    return 0;
}
