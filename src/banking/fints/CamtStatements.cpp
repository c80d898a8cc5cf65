/*
 * Reads the camt statement offer from a reply's segments, builds the HKCAZ request template, and
 * evaluates an HKCAZ reply. ReadCamtParameters walks every segment once. HICAZS version 1 supplies
 * the format descriptors, and the HIUPD of the matching account supplies the IBAN and the
 * account's job list; the kept formats are then picked in the order of CamtFormatsRead.
 * CamtStatementTemplate turns the store's variables into placeholders, leaving out empty trailing
 * elements. EvaluateCamtReply records the continuation point and sorts the documents of the HICAZ
 * that answers the job numbered in "hkcaz".
 */
#include "banking/fints/CamtStatements.h"

#include "banking/fints/HbciMessage.h"
#include "banking/fints/HbciSegment.h"
#include "banking/fints/HbciVariables.h"

namespace {

// Strips leading blanks and zeros and trailing blanks, so "000123 " and "123" compare equal. An
// all-zero or blank number gives "", which the caller treats as no own account.
std::string withoutLeadingZeros(const std::string& account)
{
    const size_t start = account.find_first_not_of(" 0");
    if (start == std::string::npos)
        return {};
    const size_t end = account.find_last_not_of(' ');
    return account.substr(start, end + 1 - start);
}

// Whether a descriptor names the format: "urn:iso:std:iso:20022:tech:xsd:camt.052.001.08",
// also written without the URN or with ".xsd"; ".001.08" must not match ".001.080".
bool namesFormat(const std::string& descriptor, const std::string& format)
{
    const std::string lower = toLowerAscii(descriptor);
    // Every occurrence is tried, so a descriptor whose first hit is followed by a digit can still
    // match at a later hit. For example, "camt.052.001.08.xsd" matches "camt.052.001.08" because
    // "." follows.
    for (size_t pos = lower.find(format); pos != std::string::npos; pos = lower.find(format, pos + 1)) {
        const size_t after = pos + format.size();
        if (after == lower.size() || lower[after] < '0' || lower[after] > '9')
            return true;
    }
    return false;
}

// A job code of the user parameter data ("HKCAZ", "HKSAL", ...).
bool isJobCode(const std::string& text)
{
    // Needs five or six upper-case letters starting with "HK", e.g. "HKCAZ" or "HKSAL"; "hkcaz" or
    // "HKCAZ1" does not count.
    if (text.size() < 5 || text.size() > 6 || text[0] != 'H' || text[1] != 'K')
        return false;
    for (const char c : text)
        if (c < 'A' || c > 'Z')
            return false;
    return true;
}

} // namespace

void ReadCamtParameters(const CHbciSegmentList& segments, const std::string& accountNumber, CamtParameters& params)
{
    params = CamtParameters();
    params.known = segments.ByCode("HIBPA") != nullptr;
    std::vector<std::string> offered;
    bool hicazs = false;
    bool accountListsJobs = false;
    bool accountListsCaz = false;
    const std::string ownAccount = withoutLeadingZeros(accountNumber);
    // All segments are read before anything is decided, so the order of HICAZS and HIUPD in the
    // reply does not matter.
    for (const CHbciSegment& seg : segments.segments()) {
        if (equalsIgnoreCaseCp1252(seg.code, "HICAZS") && seg.version == 1) {
            hicazs = true;
            for (const CHbciElement& e : seg.elements)
                if (!e.binary && toLowerAscii(e.value).find("camt.") != std::string::npos)
                    offered.push_back(e.value);
        } else if (equalsIgnoreCaseCp1252(seg.code, "HIUPD")) {
            // Component 1 of element 2 holds the account number. An HIUPD for another account, or
            // any HIUPD when the own account number is empty, is ignored.
            if (ownAccount.empty() || withoutLeadingZeros(seg.Get(2, 1)) != ownAccount)
                continue;
            // From version 6 on, the IBAN follows the account.
            if (seg.version >= 6 && seg.Get(3, 1).size() >= 15)
                params.iban = seg.Get(3, 1);
            // Only elements from position 3 on are counted as listed jobs; an IBAN there fails
            // isJobCode.
            for (const CHbciElement& e : seg.elements) {
                if (e.position < 3 || e.binary || !isJobCode(e.value))
                    continue;
                accountListsJobs = true;
                accountListsCaz = accountListsCaz || e.value == "HKCAZ";
            }
        }
    }
    // With no HICAZS, or with a job list that omits HKCAZ, version stays 0 and formats stays
    // empty. An account whose HIUPD lists no job codes at all, or that has no matching HIUPD, is
    // not blocked.
    if (!hicazs || (accountListsJobs && !accountListsCaz))
        return;
    // The outer loop runs over this program's formats, so their order decides. For each one, the
    // first bank descriptor naming it is taken: a bank offering 052.001.02 and then 052.001.08
    // yields the 08 descriptor first.
    for (const char* format : CamtFormatsRead) {
        for (const std::string& descriptor : offered) {
            if (namesFormat(descriptor, format)) {
                params.formats.push_back(descriptor);
                break;
            }
        }
    }
    // Version 1 is set only when at least one format matched.
    if (!params.formats.empty())
        params.version = 1;
}

std::string CamtStatementTemplate(const CHbciVariables& vars, int formatCount)
{
    std::string t = "HKCAZ:3:1+<ktiiban>:<ktibic>:<kontonummer>::280:<localblz>+";
    // Two formats give "<camtformat0>:<camtformat1>". A count of 0 leaves that element empty.
    for (int i = 0; i < formatCount; ++i)
        t += (i ? ":<camtformat" : "<camtformat") + std::to_string(i) + ">";
    t += "+N";
    // From date, to date, maximum number of entries (never sent), continuation point.
    const char* optional[] = {"umsatzvon", "umsatzbis", nullptr, "aufsetzpunkt"};
    // last is the index of the last filled optional element; only elements up to it are written.
    // With only "aufsetzpunkt" set, the tail is "N++++<aufsetzpunkt>'". With only "umsatzvon" set,
    // it is "N+<umsatzvon>'".
    int last = -1;
    for (int i = 0; i < 4; ++i)
        if (optional[i] && !vars.Text(optional[i]).empty())
            last = i;
    for (int i = 0; i <= last; ++i) {
        t += "+";
        if (optional[i] && !vars.Text(optional[i]).empty())
            t += std::string("<") + optional[i] + ">";
    }
    return t + "'";
}

bool EvaluateCamtReply(const std::string& reply, CHbciVariables& vars, CamtReplyData& data, CHbciProtocolLog* log)
{
    data = CamtReplyData();
    // The continuation point is cleared first. A reply without a 3040 message then leaves it
    // empty, which ends the caller's paging loop instead of repeating the old point.
    vars.SetText("aufsetzpunkt", "");
    CHbciSegmentList segments;
    if (!EvaluateReply(reply, vars, segments, log))
        return false;
    // On a bank error the result is true with data still empty, so the caller reads the error from
    // "hirmg".
    if (ResultCode(vars.Text("hirmg")) >= 9000)
        return true;
    // The job's segment number links the HIRMS and HICAZ segments of the reply to this request.
    const int job = vars.Int("hkcaz");
    for (const CHbciSegment& seg : segments.segments()) {
        if (seg.reference != job || !equalsIgnoreCaseCp1252(seg.code, "HIRMS"))
            continue;
        // Scans elements 2, 3, ... while component 1 exists and stops at the first 3040 message;
        // its component 4 becomes the continuation point.
        for (int n = 2; seg.Exists(n, 1) && vars.Text("aufsetzpunkt").empty(); ++n)
            if (seg.GetInt(n, 1) == 3040)
                vars.SetText("aufsetzpunkt", seg.Get(n, 4));
    }
    if (const CHbciSegment* hicaz = segments.ByCodeAndReference("HICAZ", job)) {
        // Data element 4: the booked turnovers, one document per component; data element 5:
        // the turnovers not booked yet.
        for (const CHbciElement& e : hicaz->elements) {
            // Empty components add no document.
            if (e.value.empty())
                continue;
            if (e.position == 4)
                data.booked.push_back(e.value);
            else if (e.position == 5)
                data.pending.push_back(e.value);
        }
    }
    return true;
}
