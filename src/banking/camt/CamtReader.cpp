/*
 * Reads camt.052, camt.053 and camt.054 bank documents (ISO 20022 XML) with the expat streaming
 * parser and turns their entries into banking items. Reader gets start, text and end callbacks,
 * keeps the open camt elements as a slash-joined path, and remembers where the current report,
 * entry and transaction detail begin in that path; each end tag is then matched against its path
 * below the innermost anchor to fill the field it names. Entries and details are built in members
 * and moved into the document when their element closes, and problems with single entries go into
 * the document's list instead of stopping the read. ReadCamt runs a Reader and empties the
 * document on failure; CamtTurnovers maps the entries, split into their details when those add up,
 * to CBankingItem values in Windows-1252.
 */
#include "banking/camt/CamtReader.h"

#include "banking/BankingItem.h"
#include "banking/SepaPurpose.h"
#include "base/Cp1252.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// A parser created with namespace processing reports each name as namespace URI, this character
// and the local name.
constexpr char NamespaceSeparator = '\x01';
constexpr std::string_view NamespacePrefix = "urn:iso:std:iso:20022:tech:xsd:camt.05";
// No field of a camt document is longer than a few hundred characters; a longer text is
// kept cut rather than grown without bound.
constexpr size_t MaxText = 4096;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "urn:iso:std:iso:20022:tech:xsd:camt.053.001.08" -> kind 53, version 8.
bool parseNamespace(std::string_view ns, CamtKind& kind, int& version)
{
    // Only the kind digit 2, 3 or 4 followed by ".001." and two version digits is accepted;
    // "3.001.11" or "3.001.01" is refused on its version.
    if (ns.substr(0, NamespacePrefix.size()) != NamespacePrefix)
        return false;
    const std::string_view rest = ns.substr(NamespacePrefix.size()); // "3.001.08"
    if (rest.size() != 8 || rest.substr(1, 5) != ".001." || !isDigit(rest[6]) || !isDigit(rest[7]))
        return false;
    switch (rest[0]) {
    case '2':
        kind = CamtKind::Report;
        break;
    case '3':
        kind = CamtKind::Statement;
        break;
    case '4':
        kind = CamtKind::Notification;
        break;
    default:
        return false;
    }
    version = (rest[6] - '0') * 10 + (rest[7] - '0');
    return version >= 2 && version <= 10;
}

// The element expected at depth 2, directly under Document; an empty view for Unknown never equals
// a real element name.
std::string_view messageElement(CamtKind kind)
{
    switch (kind) {
    case CamtKind::Report:
        return "BkToCstmrAcctRpt";
    case CamtKind::Statement:
        return "BkToCstmrStmt";
    case CamtKind::Notification:
        return "BkToCstmrDbtCdtNtfctn";
    default:
        return {};
    }
}

// The element at depth 3 that opens one account report, statement or notification.
std::string_view reportElement(CamtKind kind)
{
    switch (kind) {
    case CamtKind::Report:
        return "Rpt";
    case CamtKind::Statement:
        return "Stmt";
    case CamtKind::Notification:
        return "Ntfctn";
    default:
        return {};
    }
}

// "YYYY-MM-DD" at the start of a date or date-time.
bool parseIsoDate(const std::string& text, Date& date)
{
    // Only the first ten characters are read, so a date-time's time part is ignored. The year must
    // lie from 1900 to 2100 and the day within the month's length, so a thirtieth of February is
    // refused.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(text[i]))
            return false;
    const int y = std::stoi(text.substr(0, 4));
    const int m = (text[5] - '0') * 10 + (text[6] - '0');
    const int d = (text[8] - '0') * 10 + (text[9] - '0');
    if (y < 1900 || y > 2100 || m < 1 || m > 12 || d < 1 || d > Date::daysInMonth(m, y))
        return false;
    return date.set(d, m, y);
}

enum class AmountResult
{
    Ok,
    Malformed,
    FractionOfCent,
    TooLarge, // beyond 64 bits
};

// An ISO 20022 amount: digits, optionally "." and up to five decimals; no sign.
AmountResult parseAmount(const std::string& text, int64_t& cents)
{
    const size_t dot = text.find('.');
    const std::string units = text.substr(0, dot);
    const std::string decimals = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    if (units.empty() || (dot != std::string::npos && (decimals.empty() || decimals.size() > 5)))
        return AmountResult::Malformed;
    for (const char c : units + decimals)
        if (!isDigit(c))
            return AmountResult::Malformed;
    for (size_t i = 2; i < decimals.size(); ++i)
        if (decimals[i] != '0')
            return AmountResult::FractionOfCent;
    int64_t value = 0;
    for (const char c : units) {
        // Checked before each step so that value * 10 + digit never goes past INT64_MAX.
        if (value > (INT64_MAX - (c - '0')) / 10)
            return AmountResult::TooLarge;
        value = value * 10 + (c - '0');
    }
    int64_t fraction = 0;
    if (!decimals.empty())
        fraction += (decimals[0] - '0') * 10;
    if (decimals.size() > 1)
        fraction += decimals[1] - '0';
    if (value > (INT64_MAX - fraction) / 100)
        return AmountResult::TooLarge;
    cents = value * 100 + fraction;
    return AmountResult::Ok;
}

// "NTRF+166+00931" (the German banks' proprietary code) -> 166; 0 when not of that form.
int proprietaryCode(const std::string& code)
{
    const size_t plus = code.find('+');
    if (plus == std::string::npos)
        return 0;
    int value = 0;
    size_t i = plus + 1;
    for (; i < code.size() && isDigit(code[i]) && i < plus + 4; ++i)
        value = value * 10 + (code[i] - '0');
    return i == plus + 1 ? 0 : value;
}

bool isTrue(const std::string& text)
{
    return text == "true" || text == "1";
}

// Holds the state for one parse of one document; the members carry what a start tag sets up until
// the matching end tag uses it.
class Reader
{
public:
    Reader(CamtDocument& doc, std::string& error) : m_doc(doc), m_error(error) {}

    bool run(std::string_view xml);

private:
    // Expat passes the Reader as its user data, and these static functions forward each event to
    // the member functions.
    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attrs)
    {
        static_cast<Reader*>(self)->start(name, attrs);
    }
    static void XMLCALL onEnd(void* self, const XML_Char* name) { static_cast<Reader*>(self)->end(name); }
    static void XMLCALL onText(void* self, const XML_Char* s, int len)
    {
        Reader* r = static_cast<Reader*>(self);
        // Expat may deliver one element's text in several calls, so pieces are appended; text
        // inside foreign elements is dropped, and anything beyond MaxText is cut off.
        if (r->m_foreignDepth == 0 && r->m_text.size() < MaxText)
            r->m_text.append(s, std::min<size_t>(size_t(len), MaxText - r->m_text.size()));
    }
    // Any document type declaration fails the parse as soon as it begins, so no entity can be
    // declared or expanded.
    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<Reader*>(self)->fail("the document carries a document type declaration, which statements never "
                                         "have (it could declare entities); refused");
    }
    static void XMLCALL onEntityDecl(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                     const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<Reader*>(self)->fail("the document declares an entity; refused");
    }
    // Returning an error makes expat stop at any reference to an external entity.
    static int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                        const XML_Char*)
    {
        return XML_STATUS_ERROR; // never resolved
    }

    // Only the first message is kept. Stopping the parser makes XML_Parse return an error, and run
    // then appends the position.
    void fail(const std::string& message)
    {
        if (m_failed)
            return;
        m_failed = true;
        m_error = message;
        XML_StopParser(m_parser, XML_FALSE);
    }

    void start(const XML_Char* qname, const XML_Char** attrs);
    void end(const XML_Char* qname);
    void endEntry();
    // Problems carry the entry's running number and, when known, its bank reference, converted to
    // the book's text.
    void entryProblem(CamtEntry& e, const std::string& text)
    {
        std::string where = "entry " + std::to_string(e.index);
        if (!e.bankReference.empty())
            where += " (" + utf8ToCp1252(e.bankReference) + ")";
        m_doc.problems.push_back({e.index, where + ": " + text});
    }
    // Reads an amount into `cents`; false (with the reason in `why`) when it cannot be taken.
    static bool takeAmount(const std::string& text, int64_t& cents, std::string& why);

    // The path below the anchor element, e.g. "NtryDtls/TxDtls/RmtInf/Ustrd".
    std::string_view pathFrom(size_t anchor) const
    {
        // None is larger than any path length, so a cleared anchor yields an empty view; callers
        // check the anchor first, because empty also means the anchor element itself.
        return anchor <= m_path.size() ? std::string_view(m_path).substr(anchor) : std::string_view();
    }

    CamtDocument& m_doc;
    std::string& m_error;
    XML_Parser m_parser = nullptr;
    bool m_failed = false;
    std::string m_namespace; // of the root, with the separator appended
    int m_depth = 0;         // camt elements open
    int m_foreignDepth = 0;  // elements of other namespaces open (their content is ignored)
    std::string m_path;      // the open camt elements joined by "/", each followed by "/"
    // The path length before each open element was appended, so end can cut the path back to its
    // parent.
    std::vector<size_t> m_pathLengths;
    std::string m_text;
    std::string m_currencyAttr; // the Ccy of the amount element being read

    static constexpr size_t None = SIZE_MAX;
    size_t m_reportAnchor = None; // offsets into m_path just after the anchor element's "/"
    size_t m_entryAnchor = None;
    size_t m_detailAnchor = None;
    // Set from a report's Bal start until its end, so the balance fields below land in the last
    // balance added.
    bool m_inBalance = false;
    // The raw amount and sign texts are kept until their entry or balance closes, because the sign
    // is only known after the amount has been read.
    std::string m_entryAmountText, m_entrySign, m_entryStatus, m_balanceAmountText, m_balanceSign;
    std::string m_detailAmountText, m_detailSign, m_detailCurrency;
    // Party fields of the current detail; the counterparty is chosen from them when the detail
    // closes and its direction is known.
    std::string m_dbtrName, m_cdtrName, m_ultDbtr, m_ultCdtr, m_dbtrAcct, m_cdtrAcct, m_dbtrBic, m_cdtrBic;
    CamtEntry m_entry;
    CamtDetail m_detail;
    // Numbers entries across all reports of the document, starting at 1.
    int m_entryCount = 0;
};

// The Ok case can still fail when it exceeds CamtBookingLimit. Malformed text may hold any
// characters, so only that message converts it for the book; the others hold just digits and a
// dot.
bool Reader::takeAmount(const std::string& text, int64_t& cents, std::string& why)
{
    switch (parseAmount(text, cents)) {
    case AmountResult::Ok:
        if (cents > CamtBookingLimit) {
            why = "amount " + text + " exceeds a booking's limit of 21.474.836,47";
            return false;
        }
        return true;
    case AmountResult::Malformed:
        why = "amount \"" + utf8ToCp1252(text) + "\" is not a decimal amount";
        return false;
    case AmountResult::FractionOfCent:
        why = "amount " + text + " has fractions of a cent";
        return false;
    case AmountResult::TooLarge:
        why = "amount " + text + " is beyond any amount the book holds";
        return false;
    }
    return false;
}

// Feeds the document in chunks of 16 MiB, since XML_Parse takes an int length; the last chunk is
// flagged final so expat checks that the document is complete.
bool Reader::run(std::string_view xml)
{
    m_parser = XML_ParserCreateNS(nullptr, NamespaceSeparator);
    if (!m_parser) {
        m_error = "out of memory";
        return false;
    }
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, onStart, onEnd);
    XML_SetCharacterDataHandler(m_parser, onText);
    XML_SetStartDoctypeDeclHandler(m_parser, onDoctype);
    XML_SetEntityDeclHandler(m_parser, onEntityDecl);
    XML_SetExternalEntityRefHandler(m_parser, onExternalEntity);
    XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);

    constexpr size_t Chunk = size_t(1) << 24;
    bool ok = true;
    size_t pos = 0;
    do {
        const size_t n = std::min(Chunk, xml.size() - pos);
        const bool last = pos + n == xml.size();
        if (XML_Parse(m_parser, xml.data() + pos, int(n), last) != XML_STATUS_OK) {
            // When a handler stopped the parse its message stays; the position is appended either
            // way.
            if (!m_failed)
                m_error = std::string("not well-formed XML: ") + XML_ErrorString(XML_GetErrorCode(m_parser));
            m_error += " (line " + std::to_string(XML_GetCurrentLineNumber(m_parser)) + ", column " +
                       std::to_string(XML_GetCurrentColumnNumber(m_parser)) + ")";
            ok = false;
            break;
        }
        pos += n;
    } while (pos < xml.size());
    XML_ParserFree(m_parser);
    m_parser = nullptr;
    // A parse that ends without error still fails when it set no kind or found no report.
    if (ok && m_doc.kind == CamtKind::Unknown) {
        m_error = "the data holds no XML document";
        ok = false;
    }
    if (ok && m_doc.reports.empty()) {
        m_error = "the document holds no account report, statement or notification";
        ok = false;
    }
    return ok;
}

// At the root it checks the local name and namespace and stores the namespace with its separator.
// Each camt element is then appended to the path, and on reaching a report, entry, balance or
// transaction detail the matching members are reset and its anchor set to the path length just
// after it. Example: with a report open, opening Ntry makes pathFrom(m_reportAnchor) equal "Ntry/"
// and sets m_entryAnchor.
void Reader::start(const XML_Char* qname, const XML_Char** attrs)
{
    if (m_failed)
        return;
    const std::string_view name(qname);
    const size_t sep = name.find(NamespaceSeparator);
    if (m_depth == 0 && m_foreignDepth == 0) {
        // The root decides everything: a camt Document of a version we read.
        const std::string_view ns = sep == std::string_view::npos ? std::string_view() : name.substr(0, sep);
        const std::string_view local = sep == std::string_view::npos ? name : name.substr(sep + 1);
        if (local != "Document" || !parseNamespace(ns, m_doc.kind, m_doc.version)) {
            m_doc.kind = CamtKind::Unknown;
            fail(ns.empty() ? "the root element \"" + utf8ToCp1252(local) +
                                  "\" is not a camt.052, camt.053 or camt.054 document (no namespace)"
                            : "the root element \"" + utf8ToCp1252(local) + "\" in namespace \"" +
                                  utf8ToCp1252(ns) +
                                  "\" is not a camt.052, camt.053 or camt.054 document of version 001.02 to 001.10");
            return;
        }
        m_namespace = std::string(ns) + NamespaceSeparator;
    }
    // Elements outside the root's namespace, and everything inside them, only raise
    // m_foreignDepth; they add nothing to the path.
    if (m_foreignDepth > 0 || name.substr(0, m_namespace.size()) != m_namespace) {
        ++m_foreignDepth; // supplementary data of other namespaces
        return;
    }
    const std::string_view local = name.substr(m_namespace.size());
    m_pathLengths.push_back(m_path.size());
    m_path.append(local);
    m_path += '/';
    ++m_depth;
    m_text.clear();

    // A namespace and message element of different kinds, such as a camt.053 namespace around
    // BkToCstmrAcctRpt, are refused.
    if (m_depth == 2 && local != messageElement(m_doc.kind)) {
        fail("the message element \"" + utf8ToCp1252(local) + "\" does not belong to a camt.05" +
             char('0' + int(m_doc.kind) % 10) + " document");
        return;
    }
    // The currency is an attribute of the amount element, read at its start and taken at its end;
    // it is cleared first so an amount without Ccy does not take the previous one.
    if (local == "Amt" || local == "TxAmt") {
        m_currencyAttr.clear();
        for (const XML_Char** a = attrs; a && *a; a += 2)
            if (std::strcmp(a[0], "Ccy") == 0)
                m_currencyAttr = a[1];
    }
    // The anchors nest: an entry is recognised only directly below a report with no entry open,
    // and a detail only at NtryDtls/TxDtls below an entry, so a Bal inside an entry is no report
    // balance.
    if (m_depth == 3 && local == reportElement(m_doc.kind)) {
        m_doc.reports.emplace_back();
        m_reportAnchor = m_path.size();
    } else if (m_reportAnchor != None && m_entryAnchor == None && pathFrom(m_reportAnchor) == "Ntry/") {
        m_entry = CamtEntry();
        m_entry.index = ++m_entryCount;
        m_entryAmountText.clear();
        m_entrySign.clear();
        m_entryStatus.clear();
        m_entryAnchor = m_path.size();
    } else if (m_reportAnchor != None && m_entryAnchor == None && pathFrom(m_reportAnchor) == "Bal/") {
        m_doc.reports.back().balances.emplace_back();
        m_balanceAmountText.clear();
        m_balanceSign.clear();
        m_inBalance = true;
    } else if (m_entryAnchor != None && m_detailAnchor == None && pathFrom(m_entryAnchor) == "NtryDtls/TxDtls/") {
        m_detail = CamtDetail();
        m_detailAmountText.clear();
        m_detailSign.clear();
        m_detailCurrency.clear();
        m_dbtrName.clear();
        m_cdtrName.clear();
        m_ultDbtr.clear();
        m_ultCdtr.clear();
        m_dbtrAcct.clear();
        m_cdtrAcct.clear();
        m_dbtrBic.clear();
        m_cdtrBic.clear();
        m_detailAnchor = m_path.size();
    }
}

// Matches the closing element's path below the innermost open anchor (detail, then entry, then
// report) and stores the element's collected text in the field it names; an empty path means the
// anchor element itself is closing. The path and depth are then cut back to the parent.
void Reader::end(const XML_Char*)
{
    if (m_failed)
        return;
    if (m_foreignDepth > 0) {
        --m_foreignDepth;
        return;
    }
    const std::string& text = m_text;
    if (m_detailAnchor != None) {
        const std::string_view p = pathFrom(m_detailAnchor);
        CamtDetail& d = m_detail;
        if (p.empty()) {
            // The detail ends: its counterparty is the other side of its direction.
            const std::string& sign = m_detailSign.empty() ? m_entrySign : m_detailSign;
            const bool credit = sign == "CRDT";
            const std::string& ultimate = credit ? m_ultDbtr : m_ultCdtr;
            d.counterName = !ultimate.empty() ? ultimate : (credit ? m_dbtrName : m_cdtrName);
            d.counterIban = credit ? m_dbtrAcct : m_cdtrAcct;
            d.counterBic = credit ? m_dbtrBic : m_cdtrBic;
            d.ultimateDebtor = m_ultDbtr;
            d.ultimateCreditor = m_ultCdtr;
            // An amount that cannot be taken leaves hasAmount false, which keeps CamtTurnovers
            // from splitting the entry.
            if (!m_detailAmountText.empty()) {
                int64_t cents = 0;
                std::string why;
                if (sign != "CRDT" && sign != "DBIT")
                    why = "transaction detail has no credit/debit mark";
                else if (takeAmount(m_detailAmountText, cents, why)) {
                    d.hasAmount = true;
                    d.amount = sign == "DBIT" ? -cents : cents;
                    d.currency = m_detailCurrency;
                }
                if (!why.empty())
                    entryProblem(m_entry, why + "; the entry is taken as a whole");
            }
            m_entry.details.push_back(std::move(m_detail));
            m_detailAnchor = None;
        } else if (p == "AmtDtls/TxAmt/Amt/" || (p == "Amt/" && m_detailAmountText.empty())) {
            m_detailAmountText = text;
            m_detailCurrency = m_currencyAttr;
        } else if (p == "CdtDbtInd/") {
            m_detailSign = text;
        } else if (p == "Refs/EndToEndId/") {
            // NOTPROVIDED is the standard placeholder for a missing end-to-end id and is stored as
            // empty.
            d.endToEndId = text == "NOTPROVIDED" ? std::string() : text;
        } else if (p == "Refs/MndtId/") {
            d.mandateId = text;
        } else if (p == "Refs/AcctSvcrRef/") {
            d.bankReference = text;
        } else if (p == "RltdPties/Dbtr/Nm/" || p == "RltdPties/Dbtr/Pty/Nm/") {
            m_dbtrName = text;
        } else if (p == "RltdPties/Cdtr/Nm/" || p == "RltdPties/Cdtr/Pty/Nm/") {
            m_cdtrName = text;
        } else if (p == "RltdPties/UltmtDbtr/Nm/" || p == "RltdPties/UltmtDbtr/Pty/Nm/") {
            m_ultDbtr = text;
        } else if (p == "RltdPties/UltmtCdtr/Nm/" || p == "RltdPties/UltmtCdtr/Pty/Nm/") {
            m_ultCdtr = text;
        } else if (p == "RltdPties/DbtrAcct/Id/IBAN/" || (p == "RltdPties/DbtrAcct/Id/Othr/Id/" && m_dbtrAcct.empty())) {
            m_dbtrAcct = text;
        } else if (p == "RltdPties/CdtrAcct/Id/IBAN/" || (p == "RltdPties/CdtrAcct/Id/Othr/Id/" && m_cdtrAcct.empty())) {
            m_cdtrAcct = text;
        } else if (p == "RltdAgts/DbtrAgt/FinInstnId/BIC/" || p == "RltdAgts/DbtrAgt/FinInstnId/BICFI/") {
            m_dbtrBic = text;
        } else if (p == "RltdAgts/CdtrAgt/FinInstnId/BIC/" || p == "RltdAgts/CdtrAgt/FinInstnId/BICFI/") {
            m_cdtrBic = text;
        } else if (p == "RltdPties/Cdtr/Id/PrvtId/Othr/Id/" || p == "RltdPties/Cdtr/Pty/Id/PrvtId/Othr/Id/" ||
                   p == "RltdPties/Cdtr/Id/OrgId/Othr/Id/" || p == "RltdPties/Cdtr/Pty/Id/OrgId/Othr/Id/") {
            d.creditorId = text;
        } else if (p == "RmtInf/Ustrd/") {
            // Several unstructured remittance lines are joined with newlines.
            if (!d.purpose.empty())
                d.purpose += '\n';
            d.purpose += text;
        } else if (p == "RmtInf/Strd/CdtrRefInf/Ref/") {
            d.creditorReference = text;
        } else if (p == "AddtlTxInf/") {
            d.additionalInfo = text;
        } else if (p == "BkTxCd/Prtry/Cd/") {
            d.transactionCode = proprietaryCode(text);
        }
    } else if (m_entryAnchor != None) {
        const std::string_view p = pathFrom(m_entryAnchor);
        CamtEntry& e = m_entry;
        if (p.empty()) {
            endEntry();
            m_entryAnchor = None;
        } else if (p == "Amt/") {
            m_entryAmountText = text;
            e.currency = m_currencyAttr;
        } else if (p == "CdtDbtInd/") {
            m_entrySign = text;
        } else if (p == "RvslInd/") {
            e.reversal = isTrue(text);
        } else if (p == "Sts/" || p == "Sts/Cd/" || p == "Sts/Prtry/") {
            // The status code may come directly in Sts or nested in Cd or Prtry.
            if (!text.empty())
                m_entryStatus = text;
        } else if (p == "BookgDt/Dt/" || p == "BookgDt/DtTm/") {
            if (!parseIsoDate(text, e.bookingDate))
                entryProblem(e, "booking date \"" + utf8ToCp1252(text) + "\" is not a date");
        } else if (p == "ValDt/Dt/" || p == "ValDt/DtTm/") {
            if (!parseIsoDate(text, e.valueDate))
                entryProblem(e, "value date \"" + utf8ToCp1252(text) + "\" is not a date");
        } else if (p == "AcctSvcrRef/") {
            e.bankReference = text;
        } else if (p == "NtryRef/") {
            // NtryRef is only a fallback: AcctSvcrRef replaces it when it follows and is kept when
            // it came first.
            if (e.bankReference.empty())
                e.bankReference = text;
        } else if (p == "AddtlNtryInf/") {
            e.bookingText = text;
        } else if (p == "BkTxCd/Prtry/Cd/") {
            e.transactionCode = proprietaryCode(text);
        }
    } else if (m_reportAnchor != None) {
        const std::string_view p = pathFrom(m_reportAnchor);
        CamtAccountReport& r = m_doc.reports.back();
        if (p.empty()) {
            m_reportAnchor = None;
        } else if (p == "Acct/Id/IBAN/" || (p == "Acct/Id/Othr/Id/" && r.iban.empty())) {
            r.iban = text;
        } else if (p == "Acct/Ccy/") {
            r.currency = text;
        } else if (m_inBalance) {
            CamtBalance& b = r.balances.back();
            // The balance closes: its amount is signed by its mark, or the problem is recorded
            // under entry number 0.
            if (p == "Bal/") {
                m_inBalance = false;
                int64_t cents = 0;
                std::string why;
                if (takeAmount(m_balanceAmountText, cents, why))
                    b.amount = m_balanceSign == "DBIT" ? -cents : cents;
                else
                    m_doc.problems.push_back({0, "balance " + b.type + ": " + why});
            } else if (p == "Bal/Tp/CdOrPrtry/Cd/" || (p == "Bal/Tp/CdOrPrtry/Prtry/" && b.type.empty())) {
                b.type = text;
            } else if (p == "Bal/Amt/") {
                m_balanceAmountText = text;
                b.currency = m_currencyAttr;
            } else if (p == "Bal/CdtDbtInd/") {
                m_balanceSign = text;
            } else if (p == "Bal/Dt/Dt/" || p == "Bal/Dt/DtTm/") {
                // A balance date that cannot be read stays unset and records no problem.
                parseIsoDate(text, b.date);
            }
        }
    } else if (m_depth == 4 && pathFrom(m_pathLengths.size() > 2 ? m_pathLengths[2] : 0) == "GrpHdr/MsgId/") {
        m_doc.messageId = text;
    }
    m_path.resize(m_pathLengths.back());
    m_pathLengths.pop_back();
    --m_depth;
    m_text.clear();
}

// Runs at an entry's end tag, after all its details: no status counts as booked, a missing booking
// date is taken from the value date, and amount, mark, currency and date are checked in that
// order, keeping only the first reason. A refused entry stays in the report with amount 0 and its
// flag set.
void Reader::endEntry()
{
    CamtEntry& e = m_entry;
    if (m_entryStatus == "PDNG")
        e.status = CamtEntry::Status::Pending;
    else if (m_entryStatus.empty() || m_entryStatus == "BOOK")
        e.status = CamtEntry::Status::Booked;
    else
        e.status = CamtEntry::Status::Other;
    // Pending entries often carry only the value date.
    if (!e.bookingDate.isSet())
        e.bookingDate = e.valueDate;
    std::string why;
    int64_t cents = 0;
    if (m_entryAmountText.empty())
        why = "no amount";
    else if (m_entrySign != "CRDT" && m_entrySign != "DBIT")
        why = "no credit/debit mark";
    else if (e.currency.empty())
        why = "no currency";
    else if (!e.bookingDate.isSet())
        why = "no booking or value date";
    else
        takeAmount(m_entryAmountText, cents, why);
    if (!why.empty()) {
        e.refused = true;
        e.amount = 0;
        entryProblem(e, why + "; refused");
    } else {
        // A reversal undoes the original direction its mark gives.
        const bool debit = (m_entrySign == "DBIT") != e.reversal;
        e.amount = debit ? -cents : cents;
    }
    // Details carry the original direction; a reversal flips them alike.
    if (e.reversal)
        for (CamtDetail& d : e.details)
            d.amount = -d.amount;
    if (e.bookingText.empty() && e.details.size() == 1)
        e.bookingText = e.details.front().additionalInfo;
    m_doc.reports.back().entries.push_back(std::move(m_entry));
}

// The book's Windows-1252 text of a UTF-8 field.
std::string ansi(const std::string& utf8)
{
    return utf8ToCp1252(utf8);
}

// Each value from the structured XML wins, and the values SplitSepaPurpose extracts from the
// remittance text only fill those left empty; the transaction code and bank reference replace the
// entry's only when the detail has one.
void fillFromDetail(CBankingItem& item, const CamtDetail& d)
{
    const SepaPurpose sepa = SplitSepaPurpose(ansi(d.purpose));
    item.m_purpose = CleanBankText(sepa.purpose);
    item.m_counterName = CleanBankText(ansi(d.counterName));
    item.m_counterAccount = ansi(d.counterIban.empty() ? sepa.iban : d.counterIban);
    item.m_counterBankCode = ansi(d.counterBic.empty() ? sepa.bic : d.counterBic);
    auto pick = [](const std::string& own, const std::string& keyword) { return ansi(own.empty() ? keyword : own); };
    item.m_endToEndId = pick(d.endToEndId, sepa.endToEndId);
    item.m_mandateId = pick(d.mandateId, sepa.mandateId);
    item.m_creditorId = pick(d.creditorId, sepa.creditorId);
    item.m_customerReference = pick(d.creditorReference, sepa.customerReference);
    item.m_debtorId = ansi(sepa.debtorId);
    item.m_ultimateDebtor = pick(d.ultimateDebtor, sepa.ultimateDebtor);
    item.m_ultimateCreditor = pick(d.ultimateCreditor, sepa.ultimateCreditor);
    if (d.transactionCode)
        item.m_transactionCode = d.transactionCode;
    if (!d.bankReference.empty())
        item.m_bankReference = ansi(d.bankReference);
}

} // namespace

size_t CamtDocument::entryCount() const
{
    size_t n = 0;
    for (const CamtAccountReport& r : reports)
        n += r.entries.size();
    return n;
}

bool ReadCamt(std::string_view xml, CamtDocument& out, std::string& error)
{
    out = CamtDocument();
    error.clear();
    if (xml.size() > size_t(INT_MAX) * 64) {
        error = "the document is too large";
        return false;
    }
    // Without a single '<' there is no markup at all, which is reported without creating a parser.
    if (xml.find('<') == std::string_view::npos) {
        error = "the data holds no XML document";
        return false;
    }
    Reader reader(out, error);
    if (!reader.run(xml)) {
        // A failed read leaves an empty document, whatever the callbacks had filled in.
        out = CamtDocument();
        return false;
    }
    return true;
}

// Looks only at the first 4096 bytes: after an optional UTF-8 byte order mark and whitespace the
// data must begin with '<', and the camt namespace prefix must occur within those bytes.
bool LooksLikeCamt(std::string_view data)
{
    const std::string_view head = data.substr(0, 4096);
    size_t i = 0;
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        i = 3;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return head.substr(i, 1) == "<" && head.find(NamespacePrefix) != std::string_view::npos;
}

std::vector<CBankingItem> CamtTurnovers(const CamtDocument& document)
{
    std::vector<CBankingItem> items;
    items.reserve(document.entryCount());
    for (const CamtAccountReport& report : document.reports) {
        for (const CamtEntry& e : report.entries) {
            // Refused entries and those with a status other than booked or pending give no item.
            if (e.refused || e.status == CamtEntry::Status::Other)
                continue;
            CBankingItem base;
            base.m_date = e.bookingDate;
            base.m_valueDate = e.valueDate;
            base.m_amount = int32_t(e.amount);
            base.m_currency = ansi(e.currency);
            base.m_transactionCode = e.transactionCode;
            base.m_postingText = CleanBankText(ansi(e.bookingText));
            base.m_bankReference = ansi(e.bankReference);
            base.m_pending = e.status == CamtEntry::Status::Pending ? 1 : 0;

            // A batch is split only when its details account for the entry exactly.
            bool split = e.details.size() > 1;
            int64_t sum = 0;
            for (const CamtDetail& d : e.details) {
                if (!d.hasAmount || (!d.currency.empty() && d.currency != e.currency))
                    split = false;
                sum += d.amount;
            }
            if (split && sum == e.amount) {
                for (const CamtDetail& d : e.details) {
                    CBankingItem item = base;
                    item.m_amount = int32_t(d.amount);
                    fillFromDetail(item, d);
                    items.push_back(std::move(item));
                }
                continue;
            }
            CBankingItem item = base;
            // A single detail fills the item as a split would; a batch kept whole gets its parts'
            // purposes joined, and a counterparty name only when all details carry the same one.
            if (e.details.size() == 1) {
                fillFromDetail(item, e.details.front());
            } else if (e.details.size() > 1) {
                // One turnover for the batch: the purposes of its parts, one per line.
                std::string purposes;
                for (const CamtDetail& d : e.details) {
                    const SepaPurpose sepa = SplitSepaPurpose(ansi(d.purpose));
                    if (!sepa.purpose.empty())
                        purposes += sepa.purpose + '\n';
                }
                item.m_purpose = CleanBankText(purposes);
                const std::string& first = e.details.front().counterName;
                const bool sameName = std::all_of(e.details.begin(), e.details.end(),
                                                  [&](const CamtDetail& d) { return d.counterName == first; });
                if (sameName)
                    item.m_counterName = CleanBankText(ansi(first));
            }
            items.push_back(std::move(item));
        }
    }
    return items;
}
