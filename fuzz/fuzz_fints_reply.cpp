// libFuzzer target: evaluation of a bank reply (payload extraction, result messages, sync,
// balance and statement replies, camt statement replies and the camt parameters). The input is taken both as a whole reply and as the
// payload of a well-formed envelope, so that the evaluation behind the envelope is reached.

#include "banking/fints/CamtStatements.h"
#include "banking/fints/HbciMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string envelope(const std::string& payload)
{
    return "HNHBK:1:3+000000000000+300+D+1'HNVSK:998:3+PIN:1+998+1+1::0+1:20261201:120000+2:2:13:@8@" +
           std::string(8, '\0') + ":5:1+280:1:u:V:0:0+0'HNVSD:999:1+@" + std::to_string(payload.size() + 1) + "@" +
           payload + "''HNHBS:4:1+1'";
}

void evaluate(const std::string& reply)
{
    for (int kind = 0; kind < 4; ++kind) {
        CHbciVariables vars;
        vars.SetInt("itan", 942);
        vars.SetInt("942", 0);
        vars.SetText("kundensystemid", "0");
        vars.SetInt("hksal", 3);
        vars.SetInt("hkkaz", 3);
        vars.SetInt("hkcaz", 3);
        bool ok = false;
        CamtReplyData camt;
        switch (kind) {
        case 0:
            ok = EvaluateSyncReply(reply, vars);
            break;
        case 1:
            ok = EvaluateBalanceReply(reply, vars);
            break;
        case 2:
            ok = EvaluateStatementReply(reply, vars);
            break;
        default:
            ok = EvaluateCamtReply(reply, vars, camt);
            for (const std::string& document : camt.booked)
                if (document.empty())
                    __builtin_trap();
            break;
        }
        if (ok && vars.Int("hirmscount") > 99)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    evaluate(bytes);
    evaluate(envelope(bytes));
    CHbciSegmentList segments;
    segments.Parse(bytes);
    CamtParameters params;
    ReadCamtParameters(segments, "1234567", params);
    if (params.version != 0 && params.formats.empty())
        __builtin_trap();
    int cents = 0;
    const size_t comma = bytes.find('+');
    if (comma != std::string::npos)
        ParseSignedAmount(bytes.substr(0, comma), bytes.substr(comma + 1), cents);
    return 0;
}
