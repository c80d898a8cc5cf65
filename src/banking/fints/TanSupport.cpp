/*
 * Reads a FinTS reply's parameter segments into TanParameters and builds the HKTAN segments that
 * follow up a TAN challenge. HITANS supplies the two-step methods, and the list from the highest
 * version seen, 6 or 7, wins. HIPINS tells for each segment code whether a job needs a TAN. Return
 * code 3920 in HIRMG/HIRMS names the methods the user may choose. ReadTanChallenge takes the
 * reference, the text and an optional photo-TAN image from a HITAN. The HKTAN builders send that
 * reference back, and ChallengeHtml and ChallengePlainText render the bank's text through a short
 * list of tags and references.
 */
#include "banking/fints/TanSupport.h"

#include "banking/fints/HbciSegment.h"
#include "banking/fints/HbciVariables.h"
#include "base/Cp1252.h"

#include <algorithm>
#include <cctype>

namespace {

// The number of data elements per method in HITANS data element 5. The loop steps by it, so a
// wrong count misreads every method after the first.
constexpr int kFieldsV6 = 21;
constexpr int kFieldsV7 = 26; // version 6 and the five decoupled parameters

bool isTwoStepCode(int code)
{
    // Codes outside 900..997 are dropped from the method list and from the allowed list alike.
    return code >= 900 && code <= 997;
}

bool isMessageSegment(const CHbciSegment& seg)
{
    return equalsIgnoreCaseCp1252(seg.code, "HIRMG") || equalsIgnoreCaseCp1252(seg.code, "HIRMS");
}

void readHitans(const CHbciSegment& seg, TanParameters& params)
{
    if (seg.version != 6 && seg.version != 7)
        return;
    params.hktanVersion = std::max(params.hktanVersion, seg.version);
    const int fields = seg.version == 7 ? kFieldsV7 : kFieldsV6;
    std::vector<TanMethod> methods;
    // Data element 5: one-step allowed, several jobs per message, hash procedure, then the
    // methods one after another.
    for (int k = 4; seg.Exists(5, k); k += fields) {
        TanMethod m;
        m.code = seg.GetInt(5, k);
        // A skipped code still advances k by a whole method, so the next method's fields stay
        // aligned.
        if (!isTwoStepCode(m.code))
            continue;
        m.name = seg.Get(5, k + 5);
        if (seg.version == 7) {
            m.maxPolls = seg.GetInt(5, k + 21);
            m.firstWaitSeconds = seg.GetInt(5, k + 22);
            m.nextWaitSeconds = seg.GetInt(5, k + 23);
            // A decoupled method names its polling limits; a TAN method leaves them empty.
            m.decoupled = !seg.Get(5, k + 21).empty();
        }
        methods.push_back(std::move(m));
    }
    // The newest version's list describes the methods best.
    if (seg.version >= params.hktanVersion || params.methods.empty())
        params.methods = std::move(methods);
}

void readHipins(const CHbciSegment& seg, TanParameters& params)
{
    // Each HIPINS replaces the job list, and knowsJobs makes jobNeedsTan consult it. Codes are
    // lowercased so lookups ignore case, and "J" or "j" means a TAN is needed.
    params.jobs.clear();
    params.knowsJobs = true;
    // Data element 5: PIN lengths, user id length, two label texts, then pairs of segment
    // code and "J"/"N".
    for (int k = 6; seg.Exists(5, k); k += 2) {
        const std::string& code = seg.Get(5, k);
        if (!code.empty())
            params.jobs.emplace_back(toLowerAscii(code), seg.Get(5, k + 1) == "J" || seg.Get(5, k + 1) == "j");
    }
}

bool startsWithIgnoreCase(const std::string& text, size_t pos, const char* word)
{
    for (size_t i = 0; word[i]; ++i) {
        // word must be lowercase. Running past the end of text fails the match instead of reading
        // out of range.
        if (pos + i >= text.size() || std::tolower(static_cast<unsigned char>(text[pos + i])) != word[i])
            return false;
    }
    return true;
}

// At text[pos] == '<': the length of an allowed tag there and its normal form, or 0.
size_t allowedTag(const std::string& text, size_t pos, std::string& tag)
{
    static const char* const names[] = {"br", "ul", "ol", "li", "b", "i", "u", "p"};
    size_t p = pos + 1;
    const bool closing = p < text.size() && text[p] == '/';
    if (closing)
        ++p;
    for (const char* name : names) {
        if (!startsWithIgnoreCase(text, p, name))
            continue;
        // After the name only blanks and, for an opening tag, one '/' may stand before '>'. "<BR
        // />" gives "<br>" and length 6, while "<b class=x>" gives 0.
        size_t q = p + std::string(name).size();
        while (q < text.size() && text[q] == ' ')
            ++q;
        if (!closing && q < text.size() && text[q] == '/')
            ++q;
        if (q < text.size() && text[q] == '>') {
            tag = std::string("<") + (closing ? "/" : "") + name + ">";
            return q + 1 - pos;
        }
    }
    return 0;
}

// At text[pos] == '&': the length of a harmless character reference there, or 0.
size_t characterReference(const std::string& text, size_t pos)
{
    static const char* const names[] = {"&lt;", "&gt;", "&amp;", "&quot;", "&apos;", "&nbsp;"};
    for (const char* name : names)
        if (startsWithIgnoreCase(text, pos, name))
            return std::string(name).size();
    // A numeric reference is "&#", then 1 to 6 decimal digits, then ';'. "&#8364;" gives 7, while
    // "&#x41;" and "&#1234567;" give 0.
    size_t q = pos + 1;
    if (q < text.size() && text[q] == '#') {
        ++q;
        const size_t digits = q;
        while (q < text.size() && q - digits < 6 && std::isdigit(static_cast<unsigned char>(text[q])))
            ++q;
        if (q > digits && q < text.size() && text[q] == ';')
            return q + 1 - pos;
    }
    return 0;
}

} // namespace

bool TanParameters::jobNeedsTan(const std::string& segmentCode) const
{
    // Without HIPINS every job is taken to need a TAN; with it, a code that is not listed needs
    // none.
    if (!knowsJobs)
        return true;
    const std::string code = toLowerAscii(segmentCode);
    for (const auto& job : jobs)
        if (job.first == code)
            return job.second;
    return false;
}

const TanMethod* TanParameters::method(int code) const
{
    for (const TanMethod& m : methods)
        if (m.code == code)
            return &m;
    return nullptr;
}

std::vector<TanMethod> TanParameters::choosable() const
{
    std::vector<TanMethod> out;
    // An empty allowed list, where no 3920 has been read, lets every described method through.
    for (const TanMethod& m : methods)
        if (allowed.empty() || std::find(allowed.begin(), allowed.end(), m.code) != allowed.end())
            out.push_back(m);
    // A method the user is allowed but that the parameter data do not describe.
    for (const int code : allowed) {
        // An allowed code without a HITANS description is offered under its number, e.g. 942 as
        // "942", after the described methods.
        if (!method(code)) {
            TanMethod m;
            m.code = code;
            m.name = std::to_string(code);
            out.push_back(m);
        }
    }
    return out;
}

void ReadTanParameters(const CHbciSegmentList& segments, TanParameters& params)
{
    // The first 3920 in this reply clears codes kept from earlier replies. Later 3920s in the same
    // reply add to the list, and duplicates are skipped.
    bool sawAllowed = false;
    for (const CHbciSegment& seg : segments.segments()) {
        if (equalsIgnoreCaseCp1252(seg.code, "HITANS")) {
            readHitans(seg, params);
        } else if (equalsIgnoreCaseCp1252(seg.code, "HIPINS")) {
            readHipins(seg, params);
        } else if (isMessageSegment(seg)) {
            // Each data element from 2 on is one return message with its code in element 1. For
            // 3920, elements 4 on are method codes.
            for (int n = 2; seg.Exists(n, 1); ++n) {
                if (seg.GetInt(n, 1) != 3920)
                    continue;
                if (!sawAllowed)
                    params.allowed.clear();
                sawAllowed = true;
                for (int k = 4; seg.Exists(n, k); ++k) {
                    const int code = seg.GetInt(n, k);
                    if (isTwoStepCode(code) &&
                        std::find(params.allowed.begin(), params.allowed.end(), code) == params.allowed.end())
                        params.allowed.push_back(code);
                }
            }
        }
    }
}

bool ReplyHasCode(const CHbciSegmentList& segments, int code)
{
    for (const CHbciSegment& seg : segments.segments()) {
        if (!isMessageSegment(seg))
            continue;
        for (int n = 2; seg.Exists(n, 1); ++n)
            if (seg.GetInt(n, 1) == code)
                return true;
    }
    return false;
}

bool ReadTanChallenge(const CHbciSegmentList& segments, TanChallenge& challenge)
{
    challenge = TanChallenge();
    // A reply carrying code 3076 yields no challenge even when a HITAN is present.
    if (ReplyHasCode(segments, 3076))
        return false;
    const CHbciSegment* hitan = segments.ByCode("HITAN");
    if (!hitan || (hitan->version != 6 && hitan->version != 7))
        return false;
    const std::string& reference = hitan->Get(4, 1);
    // An empty reference or "noref" in any case counts as no challenge.
    if (reference.empty() || toLowerAscii(reference) == "noref")
        return false;
    challenge.reference = reference;
    challenge.text = hitan->Get(5, 1);
    // decoupled comes from return code 3955, not from the chosen method's parameters.
    challenge.decoupled = ReplyHasCode(segments, 3955);
    // HHD_UC of a photo TAN: two bytes length and the MIME type, two bytes length and the
    // picture. Anything else there (the data of an optical chipTAN reader) is not a picture.
    if (const CHbciElement* hhd = hitan->Element(6, 1); hhd && hhd->value.size() > 4) {
        const std::string& d = hhd->value;
        auto length = [&](size_t at) {
            return static_cast<size_t>(static_cast<unsigned char>(d[at]) << 8 | static_cast<unsigned char>(d[at + 1]));
        };
        // Example: bytes 00 09, "image/png", 00 03, "abc" (16 bytes) give mimeLength 9. Since 13
        // <= 16, imageLength is 3, and 4+9+3 = 16 <= 16 takes "abc" as the image.
        const size_t mimeLength = length(0);
        // This check comes before length() reads the two image-length bytes, so that read stays
        // inside the data.
        if (2 + mimeLength + 2 <= d.size()) {
            const std::string mime = d.substr(2, mimeLength);
            const size_t imageLength = length(2 + mimeLength);
            if (mime.rfind("image/", 0) == 0 && 4 + mimeLength + imageLength <= d.size() && imageLength > 0) {
                challenge.imageMime = mime;
                challenge.image = d.substr(4 + mimeLength, imageLength);
            }
        }
    }
    return true;
}

std::string ChallengeHtml(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        std::string tag;
        if (c == '<') {
            // Allowed tags are written in normal form; any other '<' is escaped, so "<script>"
            // becomes "&lt;script&gt;".
            if (const size_t n = allowedTag(text, i, tag)) {
                out += tag;
                i += n;
                continue;
            }
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            // References are copied as they stand, while a bare '&' is escaped: "a&b&lt;" gives
            // "a&amp;b&lt;".
            if (const size_t n = characterReference(text, i)) {
                out.append(text, i, n);
                i += n;
                continue;
            }
            out += "&amp;";
        } else if (c == '"') {
            out += "&quot;";
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

std::string ChallengePlainText(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        std::string tag;
        if (text[i] == '<') {
            if (const size_t n = allowedTag(text, i, tag)) {
                // <br>, </p> and list ends become line breaks and <li> becomes "\n- ". Other
                // allowed tags vanish, while unknown tags stay as text.
                if (tag == "<br>" || tag == "</p>" || tag == "</ul>" || tag == "</ol>")
                    out += '\n';
                else if (tag == "<li>")
                    out += "\n- ";
                i += n;
                continue;
            }
        } else if (text[i] == '&') {
            // &apos; and numeric references are not in this table and pass through as literal
            // text.
            static const std::pair<const char*, char> refs[] = {
                {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&nbsp;", ' '}};
            bool done = false;
            for (const auto& [name, ch] : refs) {
                if (startsWithIgnoreCase(text, i, name)) {
                    out += ch;
                    i += std::string(name).size();
                    done = true;
                    break;
                }
            }
            if (done)
                continue;
        }
        // Control bytes from the bank never reach the terminal.
        const auto b = static_cast<unsigned char>(text[i]);
        // Line feeds stay; other bytes below 32 and 127 become blanks. Bytes from 128 up pass
        // unchanged.
        out += (b < 32 && b != '\n') || b == 127 ? ' ' : text[i];
        ++i;
    }
    return out;
}

std::string HktanProcess4(int number, int version, const std::string& segmentCode)
{
    // HktanProcess4(3, 7, "HKCCS") gives "HKTAN:3:7+4+HKCCS'". The segment code is not escaped.
    return "HKTAN:" + std::to_string(number) + ":" + std::to_string(version) + "+4+" + segmentCode + "'";
}

namespace {

std::string hktanWithReference(int number, int version, const char* process, const std::string& reference)
{
    // The reference comes from the bank and is escaped like every other text value.
    std::string escaped;
    for (const char c : reference) {
        if (c == '?' || c == '+' || c == ':' || c == '\'' || c == '@')
            escaped += '?';
        escaped += c;
    }
    return "HKTAN:" + std::to_string(number) + ":" + std::to_string(version) + "+" + process + "++++" + escaped + "+N'";
}

} // namespace

std::string HktanProcess2(int number, int version, const std::string& reference)
{
    return hktanWithReference(number, version, "2", reference);
}

std::string HktanStatus(int number, const std::string& reference)
{
    // The status query is always built as version 7, whatever version the bank's HITANS named.
    return hktanWithReference(number, 7, "S", reference);
}
