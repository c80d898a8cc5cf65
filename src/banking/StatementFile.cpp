/*
 * Turns the bytes of a bank statement file into booked and pending turnover candidates and stores
 * them for a bank account. RecognizeStatementFile tells a zip, camt XML or MT940 file apart.
 * ReadStatementFile then reads camt documents (one, or every .xml entry of an archive) through
 * takeCamt, or cleans and parses MT940 through readMt940. It fills one StatementFile and empties
 * it again on failure. ImportStatementFile adds the default currency, stores the result and moves
 * the account's fetch date. ReadCamtDocuments reads camt documents given as texts, taking every
 * turnover of the second list as pending.
 */
#include "banking/StatementFile.h"

#include "banking/ZipReader.h"
#include "banking/camt/CamtReader.h"
#include "banking/fints/Mt940Parser.h"
#include "base/Cp1252.h"

#include <cctype>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ":20:", ":60F:", ":28C:" ...
bool isTagLine(std::string_view line)
{
    // Two digits between colons, or two digits and a letter, as in ":61:" or ":60F:"; lines under
    // four characters are never tags.
    if (line.size() < 4 || line[0] != ':' || !isDigit(line[1]) || !isDigit(line[2]))
        return false;
    // The size test guards the read of line[4], so ":60F" without its closing colon is no tag.
    return line[3] == ':' || (line.size() > 4 && std::isalpha(static_cast<unsigned char>(line[3])) && line[4] == ':');
}

bool isUpperAlnum(char c)
{
    return (c >= 'A' && c <= 'Z') || isDigit(c);
}

// Header lines banks put around their statements: a BIC alone ("ABNANL2A"), "940", a
// line naming the message type ("ABNANL2A / 940 / ABNANL2A", "... / 940 00") or a
// sequence header ("0000 01INGBNL2AXXXX00001").
bool isHeaderLine(std::string_view line)
{
    // Trailing blanks are ignored, so a BIC followed by blanks is still dropped.
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    if (line == "940" || line == "942" || line.find(" / 940") != std::string_view::npos)
        return true;
    // BIC shape: 8 or 11 characters, the first six capitals and the rest capitals or digits; any
    // line of that shape is taken as a header.
    if (line.size() == 8 || line.size() == 11) {
        bool bic = true;
        for (size_t i = 0; i < line.size(); ++i)
            bic = bic && (i < 6 ? line[i] >= 'A' && line[i] <= 'Z' : isUpperAlnum(line[i]));
        if (bic)
            return true;
    }
    // Sequence header: four digits, a blank, two digits, then six capitals at positions 7 to 12;
    // in "0000 01INGBNL2AXXXX00001" those are "INGBNL".
    if (line.size() > 13 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) && isDigit(line[3]) &&
        line[4] == ' ' && isDigit(line[5]) && isDigit(line[6])) {
        for (size_t i = 7; i < 13; ++i)
            if (line[i] < 'A' || line[i] > 'Z')
                return false;
        return true;
    }
    return false;
}

bool isXmlName(const std::string& name)
{
    // A name shorter than ".xml" cannot match.
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    // The extension is compared without case, so "A.XML" is taken.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Archives made on a Mac carry resource forks beside the files.
    return ext == ".xml" && name.rfind("__MACOSX/", 0) != 0;
}

// Adds one camt document's turnovers to out, each going to pending or booked by its own pending
// flag.
void takeCamt(const CamtDocument& doc, StatementFile& out, const std::string& where, bool allPending = false)
{
    // Each document counts once, even one without turnovers.
    ++out.documents;
    // A report-kind document sets reportsPending even when all its turnovers are booked.
    if (doc.kind == CamtKind::Report)
        out.reportsPending = true;
    // Problems become refusal lines prefixed with where, e.g. an archive entry's name and ": ".
    for (const CamtProblem& p : doc.problems)
        out.refused.push_back(where + p.text);
    for (CBankingItem& item : CamtTurnovers(doc)) {
        StatementCandidate c;
        // Purpose and name are taken as received before the item is moved away.
        c.receivedPurpose = item.m_purpose;
        c.receivedName = item.m_counterName;
        // allPending only sets the flag, so a turnover the document marks pending stays pending.
        if (allPending)
            item.m_pending = 1;
        const bool pending = item.m_pending != 0;
        c.item = std::move(item);
        (pending ? out.pending : out.booked).push_back(std::move(c));
    }
    // Any pending turnover so far, from this or an earlier document, sets reportsPending.
    if (!out.pending.empty())
        out.reportsPending = true;
}

// Dutch banks write :86: as "/TAG/value" pairs ("/TRTP/SEPA Incasso/CSID/NL71.../NAME/
// Energie BV/REMI/USTD//Termijn december/IBAN/NL20.../BIC/INGBNL2A"). Values may hold "/", so
// only the tags below cut them. Fills what the pairs give; false when the text is not of
// that form.
bool splitSlashTags(const std::string& text, CBankingItem& raw)
{
    // Only these tags end a value; any other "/" stays inside the value.
    static const char* const tags[] = {"TRTP", "IBAN", "BIC", "NAME", "REMI", "EREF", "MARF", "CSID",
                                       "ORDP", "BENM", "ADDR", "ISDT", "RTRN", "PREF", "CNTP", "ULTD", "ULTC"};
    // The text must begin with "/", and (checked below) with a listed tag at position 0.
    if (text.empty() || text[0] != '/')
        return false;
    struct Hit
    {
        size_t pos;
        size_t length;
        std::string tag;
    };
    std::vector<Hit> hits;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '/')
            continue;
        for (const char* tag : tags) {
            // The marker needs both slashes, so "/NAMES/" does not hit NAME.
            const std::string marker = std::string("/") + tag + "/";
            if (text.compare(i, marker.size(), marker) == 0) {
                hits.push_back({i, marker.size(), tag});
                // The loop's ++i lands on the marker's closing "/", which may open the next tag:
                // in "/NAME/IBAN/NL20" NAME hits at 0 and IBAN at 5.
                i += marker.size() - 2;
                break;
            }
        }
    }
    // A text that does not begin with a listed tag is not of this form, even when tags follow
    // later.
    if (hits.empty() || hits.front().pos != 0)
        return false;
    bool known = false;
    for (size_t h = 0; h < hits.size(); ++h) {
        const size_t from = hits[h].pos + hits[h].length;
        const size_t to = h + 1 < hits.size() ? hits[h + 1].pos : text.size();
        // When a tag's closing "/" opens the next tag, to is below from; the value is then empty
        // instead of a wrapped length.
        std::string value = text.substr(from, to > from ? to - from : 0);
        // Trailing "/" and blanks go, so a last "BIC/INGBNL2A/" keeps "INGBNL2A".
        while (!value.empty() && (value.back() == '/' || value.back() == ' '))
            value.pop_back();
        const std::string& tag = hits[h].tag;
        if (tag == "NAME") {
            raw.m_counterName = value;
            known = true;
        } else if (tag == "REMI") {
            // Unstructured "USTD//text", or a structured creditor reference "STRD/CUR/.../".
            if (value.rfind("USTD//", 0) == 0)
                value.erase(0, 6);
            else if (value.rfind("STRD/", 0) == 0)
                value.erase(0, value.rfind('/') + 1);
            // "USTD//Termijn december" leaves "Termijn december"; for STRD only the text after its
            // last "/" is kept, e.g. "STRD/CUR/RF18" gives "RF18".
            raw.m_purpose = value;
            known = true;
        } else if (tag == "TRTP") {
            raw.m_postingText = value;
        } else if (tag == "IBAN") {
            raw.m_counterAccount = value;
        } else if (tag == "BIC") {
            raw.m_counterBankCode = value;
        } else if (tag == "EREF" && value != "NOTPROVIDED") {
            raw.m_endToEndId = value;
        } else if (tag == "MARF") {
            raw.m_mandateId = value;
        } else if (tag == "CSID") {
            raw.m_creditorId = value;
        }
    }
    // Only NAME or REMI make the text count as this form; other tags alone fill fields but answer
    // false, and the caller then drops this copy.
    return known;
}

bool readMt940(std::string_view bytes, StatementFile& out, std::string& error)
{
    // Cleaning first removes headers and framing, so the parser sees only statement lines.
    std::string text = CleanMt940File(bytes);
    // Banks write these files in Windows-1252 or ISO 8859-1, some in UTF-8.
    bool high = false;
    // Only a text with high bytes that is also valid UTF-8 is converted; ASCII and single-byte
    // text pass unchanged.
    for (const char c : text)
        high = high || static_cast<unsigned char>(c) >= 0x80;
    if (high && isValidUtf8(text))
        text = utf8ToCp1252(text);
    CMt940Parser parser;
    // A parse that yields nothing fails the whole file.
    if (parser.Parse(text) == 0) {
        error = "no MT940 statement could be read from the file";
        return false;
    }
    std::string currency;
    int statement = -1;
    for (const CMt940Eintrag& e : parser.entries()) {
        // A balance entry sets the currency of the turnovers after it, and counts one more
        // document each time its statement number changes.
        if (e.kind == CMt940Eintrag::Balance) {
            currency = e.currency;
            if (e.statementNumber != statement) {
                statement = e.statementNumber;
                ++out.documents;
            }
            continue;
        }
        // Other entry kinds and turnovers without a date are skipped without a refusal line.
        if (e.kind != CMt940Eintrag::Turnover || !e.date.isSet())
            continue;
        // The refusal names the date as day.month.year, without leading zeros.
        if (e.amountTooLarge) {
            out.refused.push_back("turnover of " + std::to_string(e.date.day) + "." + std::to_string(e.date.month) +
                                  "." + std::to_string(e.date.year) +
                                  ": amount beyond a booking's limit of 21.474.836,47; refused");
            continue;
        }
        CBankingItem raw;
        raw.m_date = e.date;
        raw.m_amount = e.amount;
        raw.m_currency = currency;
        raw.m_transactionCode = e.transactionCode;
        raw.m_purpose = e.purpose;
        raw.m_counterName = e.counterName;
        raw.m_counterAccount = e.counterAccount;
        raw.m_counterBankCode = e.counterBankCode;
        raw.m_postingText = e.postingText;
        // Only a turnover with neither counterparty name nor account is tried as "/TAG/value"
        // pairs, on a copy, so a failed split leaves raw as it was.
        if (raw.m_counterName.empty() && raw.m_counterAccount.empty()) {
            CBankingItem tagged = raw;
            if (splitSlashTags(e.purpose, tagged)) {
                StatementCandidate c = MakeStatementCandidate(std::move(tagged));
                c.receivedPurpose = e.purpose; // what an import without the pairs split stored
                out.booked.push_back(std::move(c));
                continue;
            }
        }
        out.booked.push_back(MakeStatementCandidate(std::move(raw)));
    }
    // A file whose entries give no balance still counts as one document.
    if (out.documents == 0)
        out.documents = 1;
    return true;
}

} // namespace

std::string CleanMt940File(std::string_view bytes)
{
    // A UTF-8 byte order mark at the start is dropped.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    std::string out;
    out.reserve(bytes.size());
    bool inside = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t lf = bytes.find('\n', pos);
        // A last line without LF runs to the end of the bytes.
        const size_t next = lf == std::string_view::npos ? bytes.size() : lf + 1;
        std::string_view line = bytes.substr(pos, (lf == std::string_view::npos ? bytes.size() : lf) - pos);
        pos = next;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Transmission framing (SOH/ETX) before a block.
        while (!line.empty() && (line.front() == '\x01' || line.front() == '\x03'))
            line.remove_prefix(1);
        const bool blockStart = !line.empty() && line.front() == '{';
        // A tag line or a "{" block opens the statement part; untagged lines after it are
        // continuation lines and are kept.
        if (isTagLine(line) || blockStart) {
            inside = true;
        } else if (line == "-" || line.substr(0, 2) == "-}") {
            out.append(line);
            out += "\r\n";
            inside = false;
            continue;
        } else if (!inside || isHeaderLine(line)) {
            continue;
        }
        out.append(line);
        // Lines come out ending in CR LF, whatever the input used.
        out += "\r\n";
    }
    return out;
}

StatementFileKind RecognizeStatementFile(std::string_view bytes)
{
    if (LooksLikeZip(bytes))
        return StatementFileKind::CamtZip;
    if (LooksLikeCamt(bytes))
        return StatementFileKind::Camt;
    // MT940: a :20: or :25: field and a balance or turnover field among the first lines,
    // header lines before them allowed.
    const std::string cleaned = CleanMt940File(bytes.substr(0, 16384));
    // Both tests must hold: a ":20:" without any ":60F:", ":60M:" or ":61:" at a line start gives
    // None.
    const bool reference = cleaned.rfind(":20:", 0) == 0 || cleaned.find("\n:20:") != std::string::npos ||
                           cleaned.find("{4:\r\n:20:") != std::string::npos ||
                           cleaned.find("\n:25:") != std::string::npos;
    const bool money = cleaned.find("\n:60F:") != std::string::npos || cleaned.find("\n:60M:") != std::string::npos ||
                       cleaned.find("\n:61:") != std::string::npos;
    return reference && money ? StatementFileKind::Mt940 : StatementFileKind::None;
}

bool ReadStatementFile(std::string_view bytes, StatementFile& out, std::string& error)
{
    // out and error are reset first, so nothing from an earlier call mixes in.
    out = StatementFile();
    error.clear();
    out.kind = RecognizeStatementFile(bytes);
    bool ok = false;
    switch (out.kind) {
    case StatementFileKind::None:
        error = "the file is neither a camt statement (XML or .zip) nor an MT940 statement";
        break;
    case StatementFileKind::Camt: {
        CamtDocument doc;
        ok = ReadCamt(bytes, doc, error);
        if (ok)
            takeCamt(doc, out, std::string());
        break;
    }
    case StatementFileKind::CamtZip: {
        std::vector<ZipEntry> entries;
        if (!ReadZip(bytes, entries, error, isXmlName))
            break;
        if (entries.empty()) {
            error = "the archive holds no .xml file";
            break;
        }
        // The first entry that fails stops the loop, and the entries read before it are discarded
        // below.
        ok = true;
        for (const ZipEntry& entry : entries) {
            CamtDocument doc;
            if (!ReadCamt(entry.data, doc, error)) {
                // The entry name is converted from UTF-8 for the error and for the refusal prefix.
                error = "entry \"" + utf8ToCp1252(entry.name) + "\": " + error;
                ok = false;
                break;
            }
            takeCamt(doc, out, utf8ToCp1252(entry.name) + ": ");
        }
        break;
    }
    case StatementFileKind::Mt940:
        ok = readMt940(bytes, out, error);
        break;
    }
    // On any failure out is emptied but keeps the recognised kind.
    if (!ok) {
        const StatementFileKind kind = out.kind;
        out = StatementFile();
        out.kind = kind;
    }
    return ok;
}

StatementImportResult ImportStatementFile(CBankingKonto& account, std::string_view bytes,
                                          const std::string& defaultCurrency)
{
    StatementImportResult result;
    // A file that cannot be read stores nothing and leaves the account unwritten.
    if (!ReadStatementFile(bytes, result.file, result.error))
        return result;
    result.ok = true;
    Date last;
    // Both lists get the default currency; only booked turnovers feed the latest date.
    for (auto* list : {&result.file.booked, &result.file.pending}) {
        for (StatementCandidate& c : *list) {
            if (c.item.m_currency.empty())
                c.item.m_currency = defaultCurrency;
            if (list == &result.file.booked && (!last.isSet() || c.item.m_date > last))
                last = c.item.m_date;
        }
    }
    result.stored =
        StoreStatement(account, result.file.booked, result.file.pending, result.file.reportsPending);
    // A turnover the store could not take keeps the date, so that it is not skipped later.
    if (last.isSet() && result.stored.failed == 0)
        account.m_fetchFrom = last;
    // The account is written even when its fetch date did not move.
    account.Write();
    return result;
}

bool ReadCamtDocuments(const std::vector<std::string>& booked, const std::vector<std::string>& pending,
                       StatementFile& out, std::string& error)
{
    out = StatementFile();
    out.kind = StatementFileKind::Camt;
    int number = 0;
    // Numbering runs across both lists, so the first pending document after two booked ones is
    // "document 3".
    for (const std::vector<std::string>* list : {&booked, &pending}) {
        for (const std::string& xml : *list) {
            ++number;
            CamtDocument doc;
            if (!ReadCamt(xml, doc, error)) {
                error = "document " + std::to_string(number) + ": " + error;
                out = StatementFile();
                out.kind = StatementFileKind::Camt;
                // One unreadable document empties out and fails the whole call.
                return false;
            }
            takeCamt(doc, out, "document " + std::to_string(number) + ": ", list == &pending);
        }
    }
    // Set whatever the documents held.
    out.reportsPending = true;
    return true;
}
