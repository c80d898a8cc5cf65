/*
 * Turns FinTS job templates into a complete outgoing message and turns a bank's reply back into
 * entries of a CHbciVariables store, which serves as the shared state between the two directions.
 * Going out, BuildSignedMessage puts HNSHK and HNSHA around the jobs, fills every <name> through
 * ExpandTemplate, sets "segmentnr" and hands the result to BuildEnvelope. BuildEnvelope adds the
 * encryption head, the data segment, the closing segment and a header whose size field counts the
 * whole message. Coming in, ExtractPayload finds the inner data and EvaluateReply stores the
 * result messages. The sync, balance and statement evaluators call EvaluateReply first and then
 * read their own segments, matched by the job numbers held in "hksal" and "hkkaz".
 */
#include "banking/fints/HbciMessage.h"

#include "banking/fints/HbciProtocolLog.h"
#include "base/MessageSink.h"

#include <climits>
#include <cstdio>
#include <initializer_list>

namespace {

// Fills the printf placeholders of a fixed format (%d, %s, %012d) with ready texts, in
// order; byte-safe for values that hold any bytes.
std::string fillFormat(const char* format, std::initializer_list<std::string> args)
{
    // Placeholder flags and widths are skipped, so the argument must already be formatted:
    // fillFormat("HNHBS:%d:1+%d'", {"7","3"}) gives "HNHBS:7:1+3'". Placeholders beyond the
    // argument count come out empty.
    std::string out;
    auto arg = args.begin();
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        while (*p && *p != 'd' && *p != 's')
            ++p;
        if (!*p)
            break;
        if (arg != args.end())
            out += *arg++;
    }
    return out;
}

// Zero-pads to 12 digits, e.g. 345 -> "000000000345", so the header is the same length whatever
// the total is.
std::string padded12(size_t value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%012zu", value);
    return text;
}

// Any other value, including 0, selects the 2.2 templates.
bool isFinTs300(const CHbciVariables& vars)
{
    return vars.Int("hbciversion") == 300;
}

bool inTanRange(int code)
{
    return code >= 900 && code <= 999;
}

// Data elements from..to of a segment while they exist.
template <typename F> void forEachDataElement(const CHbciSegment& seg, int from, int to, F f)
{
    // Stops at the first missing element, so a gap ends the walk even if later elements exist.
    for (int n = from; n <= to && seg.Exists(n, 1); ++n)
        f(n);
}

void noteTanMethods(const CHbciSegment& seg, int n, CHbciVariables& vars)
{
    const int itan = vars.Int("itan");
    // Components 4..13 are read, and the walk stops at the first code outside 900..999. The code
    // equal to "itan" sets a variable named by that code to 1, e.g. "942" = 1. Only the first
    // other code lands in "newitan", and only while "newitan" holds no code in range.
    for (int k = 4; k <= 13 && seg.Exists(n, k); ++k) {
        const int code = seg.GetInt(n, k);
        if (!inTanRange(code))
            break;
        if (code == itan)
            vars.SetInt(std::to_string(code), 1);
        else if (!inTanRange(vars.Int("newitan")))
            vars.SetInt("newitan", code);
    }
}

bool rejectsSystemId(std::string text)
{
    // Lowercasing affects only ASCII letters. The text must contain one of the four byte sequences
    // and also "id".
    text = toLowerAscii(text);
    const bool invalid =
        text.find("ung\xFCltig") != std::string::npos || text.find("ung\xDCltig") != std::string::npos ||
        text.find("ung\xC3\xBCltig") != std::string::npos || text.find("ung\xC3\x9Cltig") != std::string::npos;
    return invalid && text.find("id") != std::string::npos;
}

} // namespace

int ResultCode(const std::string& message)
{
    // Reads leading digits only: "9050,text" -> 9050 and "abc" -> 0. The value is clamped at
    // INT_MAX so that a long digit run cannot overflow.
    long long value = 0;
    for (const char c : message) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

std::string HbciEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 4);
    for (const char c : text) {
        if (c == '?' || c == '+' || c == ':' || c == '\'' || c == '@')
            out += '?';
        out += c;
    }
    return out;
}

namespace HbciTemplates {

std::string Balance(int version)
{
    switch (version) {
    case 4:
        return "HKSAL:3:4+<kontonummer>:280:<localblz>+N'";
    case 5:
        return "HKSAL:3:5+<kontonummer>::280:<localblz>+N'";
    case 6:
        return "HKSAL:3:6+<kontonummer>::280:<localblz>+N'";
    case 7:
        // Only version 7 also sends IBAN and BIC.
        return "HKSAL:3:7+<iban>:<bic>:<kontonummer>::280:<localblz>+N'";
    default:
        return "";
    }
}

std::string Statement(const CHbciVariables& vars)
{
    std::string t;
    switch (vars.Int("hikazs")) {
    case 5:
        t = "HKKAZ:3:5+<kontonummer>::280:<localblz>+N";
        break;
    case 6:
        t = "HKKAZ:3:6+<kontonummer>::280:<localblz>+N";
        break;
    case 7:
        t = "HKKAZ:3:7+<iban>:<bic>:<kontonummer>::280:<localblz>+N";
        break;
    default:
        // Any version other than 5, 6 or 7 falls back to the version 4 form, which has no trailing
        // "N".
        t = "HKKAZ:3:4+<kontonummer>:280:<localblz>+";
        break;
    }
    const bool from = !vars.Text("umsatzvon").empty();
    const bool to = !vars.Text("umsatzbis").empty();
    const bool resume = !vars.Text("aufsetzpunkt").empty();
    // Empty slots keep the later fields in position. With version 6, a start date, no end date and
    // a resume point, the result is "...+N+<umsatzvon>+++<aufsetzpunkt>'". With only a resume
    // point it ends "+N++++<aufsetzpunkt>'".
    if (from) {
        t += "+<umsatzvon>";
        if (to)
            t += "+<umsatzbis>";
        else if (resume)
            t += "+";
    } else if (resume) {
        t += "++";
    }
    if (resume)
        t += "++<aufsetzpunkt>";
    t += "'";
    return t;
}

} // namespace HbciTemplates

bool ExpandTemplate(const std::string& tmpl, const CHbciVariables& vars, std::string& out)
{
    size_t pos = 0;
    // Appends to out without clearing it, so on failure out keeps the part expanded so far.
    while (pos < tmpl.size()) {
        if (tmpl[pos] == '<') {
            const size_t close = tmpl.find('>', pos);
            if (close == std::string::npos)
                return true; // an unclosed name ends the template
            const std::string name = tmpl.substr(pos + 1, close - pos - 1);
            pos = close + 1;
            const CHbciVariable& v = vars.Find(name);
            switch (v.kind) {
            case CHbciVariable::Kind::Text:
                out += HbciEscape(v.text);
                break;
            case CHbciVariable::Kind::Binary:
                // An empty binary writes nothing at all, not even "@0@".
                if (!v.bytes.empty()) {
                    out += "@" + std::to_string(v.bytes.size()) + "@";
                    out += v.bytes;
                }
                break;
            default:
                ShowMessage("Variable nicht gefunden:\n" + name, MessageStyle::IconWarning);
                return false;
            }
        } else {
            size_t next = tmpl.find('<', pos);
            if (next == std::string::npos)
                next = tmpl.size();
            out.append(tmpl, pos, next - pos);
            pos = next;
        }
    }
    return true;
}

bool BuildSignedMessage(const std::vector<std::string>& jobs, CHbciVariables& vars, std::string& out,
                        CHbciProtocolLog* log)
{
    const bool v300 = isFinTs300(vars);
    const int n = static_cast<int>(jobs.size());
    // HNSHK is segment 2 and the jobs follow it, so HNSHA gets number n+3 and the closing segment
    // n+4. With one job these are 4 and 5.
    std::string text = v300 ? HbciTemplates::SignatureHead300 : HbciTemplates::SignatureHead220;
    for (const auto& job : jobs)
        text += job;
    const CHbciVariable& tan = vars.Find("tan");
    // The TAN is only sent under 3.0, and only when the store holds it as a non-empty text.
    const bool withTan = v300 && tan.kind == CHbciVariable::Kind::Text && !tan.text.empty();
    text += fillFormat(withTan ? HbciTemplates::SignatureEnd300Tan
                               : (v300 ? HbciTemplates::SignatureEnd300 : HbciTemplates::SignatureEnd220),
                       {std::to_string(n + 3)});
    vars.SetInt("segmentnr", n + 4);
    std::string inner;
    if (!ExpandTemplate(text, vars, inner))
        return false;
    // Cleared because BuildEnvelope assigns the header first and then appends to it.
    out.clear();
    return BuildEnvelope(inner, vars, out, log);
}

bool BuildEnvelope(const std::string& inner, const CHbciVariables& vars, std::string& out, CHbciProtocolLog* log)
{
    const std::string systemId = HbciEscape(vars.Text("kundensystemid"));
    std::string body;
    if (isFinTs300(vars))
        body = fillFormat(HbciTemplates::CryptHead300, {std::to_string(vars.Int("sicherheitsverfahren")), systemId,
                                                        vars.Text("datum"), vars.Text("uhrzeit")});
    else
        body = fillFormat(HbciTemplates::CryptHead220, {systemId, vars.Text("datum"), vars.Text("uhrzeit")});
    // Supplies the 8 bytes that the head's "@8@" announces.
    body.append(8, '\0');
    // Escaped like every other data element: a user id holding "+", ":" or "'" must not
    // split the segment (ordinary ids come out byte for byte the same).
    body += fillFormat(HbciTemplates::CryptTail,
                       {HbciEscape(vars.Text("bankleitzahl")), HbciEscape(vars.Text("benutzerkennung"))});
    // The binary length is the size of the inner message in bytes, taken after expansion and
    // escaping.
    body += fillFormat(HbciTemplates::CryptData, {std::to_string(inner.size())});
    body += inner;
    body += "'";
    // Reads "segmentnr", so a direct call needs it set as BuildSignedMessage does.
    const std::string end = fillFormat(
        HbciTemplates::End, {std::to_string(vars.Int("segmentnr")), std::to_string(vars.Int("nachrichtnr"))});
    const std::string version = std::to_string(vars.Int("hbciversion"));
    const std::string dialogId = HbciEscape(vars.Text("dialogid"));
    const std::string number = std::to_string(vars.Int("nachrichtnr"));
    // The size field has a fixed width, so the header's own length is known up front.
    const size_t headerLength = fillFormat(HbciTemplates::Header, {padded12(0), version, dialogId, number}).size();
    const size_t total = headerLength + body.size() + end.size();
    out = fillFormat(HbciTemplates::Header, {padded12(total), version, dialogId, number});
    out += body;
    out += end;
    if (log)
        log->WriteOutgoing(out, vars.Text("pin"), vars.Find("tan").text);
    return true;
}

bool ExtractPayload(const std::string& reply, CHbciVariables& vars, std::string& payload)
{
    CHbciSegmentList list;
    list.Parse(reply);
    const auto& segs = list.segments();
    // Segment names are compared without regard to case.
    if (segs.empty() || !equalsIgnoreCaseCp1252(segs[0].code, "HNHBK"))
        return false;
    vars.SetText("dialogid", segs[0].Get(4, 1));
    // A reply with no HNVSK but with an HIRMG is taken whole as its own payload, as when a bank
    // answers an error unencrypted.
    if (!list.ByCode("HNVSK") && list.ByCode("HIRMG")) {
        payload = reply;
        return true;
    }
    // Otherwise segments 2 and 3 must be HNVSK and HNVSD. The payload is the binary element 2 of
    // HNVSD.
    if (segs.size() < 3 || !equalsIgnoreCaseCp1252(segs[1].code, "HNVSK") ||
        !equalsIgnoreCaseCp1252(segs[2].code, "HNVSD"))
        return false;
    const CHbciElement* data = segs[2].Element(2, 1);
    if (!data)
        return false;
    payload = data->value;
    return true;
}

bool EvaluateReply(const std::string& reply, CHbciVariables& vars, CHbciSegmentList& segments, CHbciProtocolLog* log)
{
    std::string payload;
    if (!ExtractPayload(reply, vars, payload))
        return false;
    if (log)
        log->WriteIncoming(payload, vars.Text("pin"));
    segments.Parse(payload);
    const CHbciSegment* hirmg = segments.ByCode("HIRMG");
    if (!hirmg)
        return false;

    // The result takes the first HIRMG message as "code,text". If that is below 9000, the first
    // message at 9000 or above among elements 3..19 replaces it. For example, "0010" followed by
    // "9050" gives "9050,...".
    std::string result = hirmg->Get(2, 1) + "," + hirmg->Get(2, 3);
    if (ResultCode(result) < 9000) {
        for (int n = 3; n <= 19 && hirmg->Exists(n, 1); ++n) {
            if (hirmg->GetInt(n, 1) >= 9000) {
                result = hirmg->Get(n, 1) + "," + hirmg->Get(n, 3);
                break;
            }
        }
    }
    vars.SetText("hirmg", result);

    // Cleared before each reply so that the noted method comes from this reply.
    vars.SetText("newitan", "");
    for (const auto& seg : segments.segments()) {
        if (!equalsIgnoreCaseCp1252(seg.code, "HIRMS") && !equalsIgnoreCaseCp1252(seg.code, "HIRMG"))
            continue;
        forEachDataElement(seg, 2, 19, [&](int n) {
            const int code = seg.GetInt(n, 1);
            if (code == 3920)
                noteTanMethods(seg, n, vars);
            else if (code == 9210 && rejectsSystemId(seg.Get(n, 3)))
                vars.SetInt("9210", 1);
        });
    }

    // Only failed replies list their messages; a stale list from an earlier reply must
    // not be read as this one's.
    vars.SetInt("hirmscount", 0);
    if (ResultCode(result) >= 9000) {
        int count = 0;
        auto list = [&](const CHbciSegment& seg) {
            forEachDataElement(seg, 2, 19, [&](int n) {
                if (count >= 99)
                    return;
                char code[16];
                // Codes are padded to four digits, e.g. 10 -> "0010". HIRMG messages come first,
                // then the HIRMS segments in order, up to 99 entries.
                std::snprintf(code, sizeof code, "%04d", seg.GetInt(n, 1));
                vars.SetText("hirms" + std::to_string(count), std::string(code) + "," + seg.Get(n, 3));
                ++count;
            });
        };
        list(*hirmg);
        for (const auto& seg : segments.segments())
            if (equalsIgnoreCaseCp1252(seg.code, "HIRMS"))
                list(seg);
        vars.SetInt("hirmscount", count);
        if (const CHbciSegment* hikom = segments.ByCode("HIKOM")) {
            // "hikom" is only set when HIKOM's element 4 component 1 is "3". It then takes
            // component 2.
            if (hikom->Get(4, 1) == "3")
                vars.SetText("hikom", hikom->Get(4, 2));
        }
    }
    return true;
}

bool EvaluateSyncReply(const std::string& reply, CHbciVariables& vars, CHbciProtocolLog* log)
{
    CHbciSegmentList segments;
    if (!EvaluateReply(reply, vars, segments, log))
        return false;
    // Resets the version flags, so that only the versions in this reply are marked.
    for (int v = 4; v <= 7; ++v) {
        vars.SetInt("hikazs" + std::to_string(v), 0);
        vars.SetInt("hisals" + std::to_string(v), 0);
    }
    std::string further;
    for (const auto& seg : segments.segments()) {
        const std::string code = toLowerAscii(seg.code);
        if (code == "hibpa") {
            vars.SetText("hibpa", seg.Get(2, 1));
        } else if (code == "hikazs" || code == "hisals") {
            if (seg.version >= 4 && seg.version <= 7)
                vars.SetInt(code + std::to_string(seg.version), 1);
        } else if (code == "hiupa") {
            vars.SetText("hiupa", seg.Get(3, 1));
        } else if (code == "hiupd") {
            // Leading blanks and zeros and trailing blanks are removed: "  00123456 " -> "123456".
            // The accounts are joined with commas.
            std::string account = seg.Get(2, 1);
            size_t start = account.find_first_not_of(" 0");
            account = start == std::string::npos ? std::string() : account.substr(start);
            const size_t last = account.find_last_not_of(' ');
            account.erase(last == std::string::npos ? 0 : last + 1);
            if (!further.empty())
                further += ",";
            further += account;
        } else if (code == "hitans") {
            const std::string& known = vars.Text("newitan");
            // Skipped once a nonzero method is already known from this reply.
            if (!(known.empty() || vars.Int("newitan") == 0))
                continue;
            const int itan = vars.Int("itan");
            // Method codes sit at components 5, 5+step, 5+2·step and so on. The stride depends on
            // the segment version: 19 for version 3, 16 for version 2 and 12 otherwise.
            const int step = seg.version == 3 ? 19 : (seg.version == 2 ? 16 : 12);
            int candidate = 0;
            for (int k = 5; seg.Exists(5, k); k += step) {
                const int method = seg.GetInt(5, k);
                if (inTanRange(method) && method != itan) {
                    candidate = method;
                    break;
                }
                if (method == itan)
                    vars.SetInt(std::to_string(itan), 1);
            }
            // With no other method found, a "J"/"j" in component 1 offers 999. If 999 is already
            // "itan", it is only marked.
            if (candidate == 0) {
                const std::string& oneStep = seg.Get(5, 1);
                if (oneStep == "J" || oneStep == "j") {
                    if (itan != 999)
                        candidate = 999;
                    else
                        vars.SetInt("999", 1);
                }
            }
            if (candidate > 0)
                vars.SetInt("newitan", candidate);
        }
    }
    vars.SetText("weiterekonten", further);

    const CHbciSegment* hisyn = segments.ByCode("HISYN");
    if (hisyn)
        vars.SetText("kundensystemid", hisyn->Get(2, 1));
    // A successful reply without HISYN fails when the stored system id is empty or "0".
    if (ResultCode(vars.Text("hirmg")) < 9000 && !hisyn) {
        const std::string& id = vars.Text("kundensystemid");
        if (id.empty() || id == "0")
            return false;
    }
    return true;
}

bool EvaluateBalanceReply(const std::string& reply, CHbciVariables& vars, CHbciProtocolLog* log)
{
    CHbciSegmentList segments;
    if (!EvaluateReply(reply, vars, segments, log))
        return false;
    // A failed reply counts as evaluated. The caller reads the failure from "hirmg".
    if (ResultCode(vars.Text("hirmg")) >= 9000)
        return true;
    // Only the HISAL answering the job numbered "hksal" is used. Element 5 holds the mark and the
    // amount, and element 4 holds the currency.
    const CHbciSegment* hisal = segments.ByCodeAndReference("HISAL", vars.Int("hksal"));
    if (!hisal)
        return false;
    int cents = 0;
    if (!ParseSignedAmount(hisal->Get(5, 1), hisal->Get(5, 2), cents))
        return false;
    vars.SetInt("saldo", cents);
    vars.SetText("waehrung", hisal->Get(4, 1));
    return true;
}

bool EvaluateStatementReply(const std::string& reply, CHbciVariables& vars, CHbciProtocolLog* log)
{
    CHbciSegmentList segments;
    // Both are cleared before evaluation, so an unusable or failed reply leaves no stale resume
    // point or data behind.
    vars.SetText("aufsetzpunkt", "");
    vars.SetBinary("umsatz", "");
    if (!EvaluateReply(reply, vars, segments, log))
        return false;
    if (ResultCode(vars.Text("hirmg")) >= 9000)
        return true;
    // A bank may announce more data in the job's own messages while its global message
    // is a plain success, so the continuation point is looked for in every case.
    const int job = vars.Int("hkkaz");
    for (const auto& seg : segments.segments()) {
        if (seg.reference != job || !equalsIgnoreCaseCp1252(seg.code, "HIRMS"))
            continue;
        // Only the first HIRMS that refers to the job is searched. Component 4 of its first 3040
        // message becomes the resume point.
        for (int n = 2; seg.Exists(n, 1) && vars.Text("aufsetzpunkt").empty(); ++n)
            if (seg.GetInt(n, 1) == 3040)
                vars.SetText("aufsetzpunkt", seg.Get(n, 4));
        break;
    }
    if (const CHbciSegment* hikaz = segments.ByCodeAndReference("HIKAZ", job)) {
        if (const CHbciElement* data = hikaz->Element(2, 1))
            vars.SetBinary("umsatz", data->value);
    }
    return true;
}

bool ParseSignedAmount(const std::string& mark, const std::string& amount, int& cents)
{
    if (mark.size() != 1)
        return false;
    bool negative;
    if (mark == "C" || mark == "c")
        negative = false;
    else if (mark == "D" || mark == "d")
        negative = true;
    else
        return false;
    long long value = 0;
    int decimals = -1;
    bool digits = false;
    // Characters other than digits and commas are skipped, and commas after the first are ignored.
    // "1.000,00" -> 100000 cents.
    for (const char c : amount) {
        if (c == ',') {
            if (decimals < 0)
                decimals = 0;
            continue;
        }
        if (c < '0' || c > '9')
            continue;
        digits = true;
        if (decimals >= 0 && ++decimals > 2)
            return false;
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return false;
    }
    if (!digits)
        return false;
    // Pads to two decimals: "1234,5" -> 123450 and "12" -> 1200. "1,234" has already failed in the
    // digit loop.
    for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d) {
        value *= 10;
        if (value > INT_MAX)
            return false;
    }
    cents = static_cast<int>(negative ? -value : value);
    return true;
}
