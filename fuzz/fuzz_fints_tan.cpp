// libFuzzer target: what a bank's reply says about strong authentication (HITANS, HIPINS,
// 3920, HITAN with its picture) and the challenge text's filtering, on arbitrary bytes.

#include "banking/fints/HbciSegment.h"
#include "banking/fints/TanSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CHbciSegmentList list;
    list.Parse(bytes);
    TanParameters params;
    ReadTanParameters(list, params);
    size_t sum = params.methods.size() + params.allowed.size() + params.choosable().size();
    TanChallenge challenge;
    if (ReadTanChallenge(list, challenge)) {
        if (challenge.image.size() > bytes.size())
            __builtin_trap();
        sum += challenge.reference.size() + challenge.image.size();
    }
    // The filtered text never holds a tag other than the allowed ones.
    const std::string html = ChallengeHtml(bytes);
    for (size_t pos = html.find('<'); pos != std::string::npos; pos = html.find('<', pos + 1)) {
        const size_t end = html.find('>', pos);
        if (end == std::string::npos)
            __builtin_trap();
        std::string tag = html.substr(pos + 1, end - pos - 1);
        if (!tag.empty() && tag[0] == '/')
            tag.erase(0, 1);
        if (tag != "b" && tag != "i" && tag != "u" && tag != "ul" && tag != "ol" && tag != "li" && tag != "p" &&
            tag != "br")
            __builtin_trap();
    }
    sum += html.size() + ChallengePlainText(bytes).size();
    return sum == static_cast<size_t>(-1) ? 1 : 0;
}
