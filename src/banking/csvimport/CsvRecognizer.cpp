// The mapping the import proposes for a file it has not seen. Banks differ in everything a
// CSV file leaves open: separator, encoding, lines of account details above the column
// names, sums below the turnovers, date and number forms and how a debit is told from a
// credit. The recognition decides each from the file itself and leaves what it cannot tell
// unassigned for the user.

#include "banking/csvimport/CsvImport.h"
#include "base/Cp1252.h"

#include <algorithm>
#include <array>
#include <map>

using namespace CsvText;

namespace {

// Enough lines to see the layout; the rest of a large file changes nothing.
constexpr size_t SampleLines = 300;

std::string sampleOf(const std::string& text)
{
    size_t pos = 0;
    for (size_t lines = 0; lines < SampleLines; ++lines) {
        pos = text.find('\n', pos);
        if (pos == std::string::npos)
            return text;
        ++pos;
    }
    return text.substr(0, pos);
}

// A column name lowered, with blanks and punctuation dropped, umlauts spelled out.
std::string normalName(const std::string& name)
{
    std::string out;
    for (const char c : toLowerCp1252(name)) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
        else if (u == 0xE4)
            out += "ae";
        else if (u == 0xF6)
            out += "oe";
        else if (u == 0xFC)
            out += "ue";
        else if (u == 0xDF)
            out += "ss";
    }
    return out;
}

bool contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

bool containsAny(const std::string& text, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (contains(text, w))
            return true;
    return false;
}

bool equalsAny(const std::string& text, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (text == w)
            return true;
    return false;
}

// The role a column name suggests, or -1. Order matters: a name like "Saldo nach Buchung"
// must not become the amount, "Wertstellung" must not win over "Buchungstag", and "Valuta"
// is a date in German and the currency in Dutch.
int roleOfName(const std::string& n)
{
    if (n.empty())
        return -1;
    if (containsAny(n, {"saldo", "kontostand", "balance", "guthaben"}) && !contains(n, "auswirkung"))
        return CsvRole::Balance;
    if (equalsAny(n, {"afbij", "sollhaben", "sh", "dc", "cd", "debitcredit", "creditdebit", "creditdebitindicator",
                      "kennzeichen", "soll haben"}))
        return CsvRole::Mark;
    if (containsAny(n, {"gebuehr", "fee", "kosten"}))
        return CsvRole::Fee;
    if (equalsAny(n, {"waehrung", "currency", "munt", "whrg", "waehrungscode", "currencycode"}))
        return CsvRole::Currency;
    if (containsAny(n, {"buchungstag", "buchungsdatum", "transactiedatum", "boekdatum", "bookingdate",
                        "transactiondate", "belegdatum", "umsatzdatum"}) ||
        equalsAny(n, {"datum", "date", "buchung", "tag"}))
        return CsvRole::Date;
    if (containsAny(n, {"soll", "ausgang", "belastung", "debit"}) && !contains(n, "haben"))
        return CsvRole::Debit;
    if (containsAny(n, {"haben", "eingang", "gutschrift", "credit"}) && !contains(n, "soll"))
        return CsvRole::Credit;
    // "Ursprungsbetrag" and its Dutch and English kin hold a foreign amount, often empty.
    if (containsAny(n, {"betrag", "bedrag", "amount", "umsatz", "wert", "summe"}) && !contains(n, "art") &&
        !containsAny(n, {"wertstellung", "ursprung", "oorspr", "original"}))
        return CsvRole::Amount;
    // The own account ("Rekening", "IBAN/BBAN", "Auftragskonto") is the same on every line.
    if (equalsAny(n, {"rekening", "ibanbban", "auftragskonto"}))
        return -1;
    if (containsAny(n,
                    {"iban", "kontonummer", "tegenrekening", "gegenkonto", "accountnumber", "counterpartyaccount"}) ||
        n == "konto")
        return CsvRole::Account;
    if (containsAny(n, {"bic", "blz", "bankleitzahl", "swift", "bankcode"}))
        return CsvRole::BankCode;
    if (containsAny(n, {"auftraggeber", "empfaenger", "beguenstigt", "zahlungspflichtig", "naam", "name", "payee",
                        "counterparty", "partner", "haendler", "merchant"}))
        return CsvRole::Name;
    if (containsAny(n, {"verwendung", "buchungshinweis", "mededeling", "omschrijving", "beschreibung", "description",
                        "purpose", "buchungsdetails", "zahlungsreferenz", "memo", "details"}))
        return CsvRole::Purpose;
    if (containsAny(n, {"buchungstext", "umsatzart", "mutatiesoort", "transactiontype", "buchungsart", "vorgang",
                        "umsatztyp", "typ", "type", "code"}))
        return CsvRole::PostingText;
    return -1;
}

struct MarkPair
{
    const char* debit;
    const char* credit;
};
constexpr std::array<MarkPair, 7> KnownMarks = {{{"S", "H"},
                                                 {"Soll", "Haben"},
                                                 {"D", "C"},
                                                 {"Debit", "Credit"},
                                                 {"DBIT", "CRDT"},
                                                 {"Af", "Bij"},
                                                 {"Lastschrift", "Gutschrift"}}};

// The mark pair whose texts the column's values are, or nullptr.
const MarkPair* marksOfValues(const std::vector<std::string>& values)
{
    for (const MarkPair& pair : KnownMarks) {
        bool all = !values.empty();
        bool anyDebit = false;
        for (const std::string& v : values) {
            if (equalsIgnoreCaseCp1252(v, pair.debit))
                anyDebit = true;
            else if (!equalsIgnoreCaseCp1252(v, pair.credit))
                all = false;
        }
        if (all && (anyDebit || !values.empty()))
            return &pair;
    }
    return nullptr;
}

bool isAmountRole(int role)
{
    return role == CsvRole::Amount || role == CsvRole::Debit || role == CsvRole::Credit ||
           role == CsvRole::MarkedAmount;
}

// The bare number of an amount field: currency letters, blanks and signs removed.
std::string numberPart(const std::string& value)
{
    std::string out;
    for (const char c : value)
        if ((c >= '0' && c <= '9') || c == '.' || c == ',')
            out += c;
    return out;
}

// The decimal mark the amount values agree on. "1.001" beside "12,50" groups thousands;
// a column of whole numbers named for cents holds cents.
DecimalMark decideDecimalMark(const std::vector<std::string>& values, bool namedCents)
{
    bool commaDecimal = false, pointDecimal = false, pointGroups = false, commaGroups = false;
    for (const std::string& v : values) {
        const std::string n = numberPart(v);
        const size_t comma = n.rfind(',');
        const size_t point = n.rfind('.');
        if (comma != std::string::npos && (point == std::string::npos || comma > point)) {
            const size_t after = n.size() - comma - 1;
            (after == 3 && point == std::string::npos ? commaGroups : commaDecimal) = true;
        } else if (point != std::string::npos) {
            const size_t after = n.size() - point - 1;
            (after == 3 && comma == std::string::npos ? pointGroups : pointDecimal) = true;
        }
    }
    if (commaDecimal && !pointDecimal)
        return DecimalMark::Comma;
    if (pointDecimal && !commaDecimal)
        return DecimalMark::Point;
    if (pointGroups && !commaGroups)
        return DecimalMark::Comma;
    if (commaGroups && !pointGroups)
        return DecimalMark::Point;
    return namedCents ? DecimalMark::Cents : DecimalMark::Auto;
}

bool looksNumeric(const std::string& v)
{
    bool digit = false;
    for (const char c : v) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (std::string_view("+-.,() ").find(c) == std::string_view::npos)
            return false;
    }
    return digit;
}

bool looksLikeCurrency(const std::string& v)
{
    return v.size() == 3 && std::all_of(v.begin(), v.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace

CsvRecognition RecognizeCsv(const Decoded& file)
{
    CsvRecognition result;
    CsvImportSettings& s = result.settings;
    s.encoding = file.utf8 ? 1 : 0;
    const std::string sample = sampleOf(file.text);

    // The separator that gives the most records of one width of at least three fields.
    char separator = 0;
    size_t width = 0;
    size_t bestCount = 0;
    std::vector<Record> records;
    for (const char candidate : {';', '\t', ','}) {
        std::vector<Record> split = splitRecords(sample, candidate);
        std::map<size_t, size_t> widths;
        for (const Record& r : split) {
            const size_t w = r.fields.size();
            if (w >= 3)
                ++widths[w];
        }
        for (const auto& [w, count] : widths) {
            if (count > bestCount || (count == bestCount && w > width)) {
                bestCount = count;
                width = w;
                separator = candidate;
                records = split;
            }
        }
    }
    if (separator == 0) {
        result.messageId = 29104;
        return result;
    }
    s.separator = std::string(1, separator);
    s.columns = static_cast<int32_t>(width);
    // Lines of other widths (account details, sums) keep their own width here; their fields
    // are padded so that any column can be looked at.
    std::vector<size_t> widths(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        widths[i] = records[i].fields.size();
        records[i].fields.resize(std::max(records[i].fields.size(), width));
    }

    // The date column: the one whose values read as dates most often in lines of the
    // turnovers' width (lines of account details above them hold dates too).
    const DateOrder orders[] = {DateOrder::DayFirst, DateOrder::YearFirst, DateOrder::MonthFirst};
    std::vector<int> dateCounts(width, 0);
    std::vector<DateOrder> dateOrders(width, DateOrder::DayFirst);
    int dateColumn = -1;
    for (size_t c = 0; c < width; ++c) {
        int counts[3] = {0, 0, 0};
        bool slashes = false;
        for (size_t i = 0; i < records.size(); ++i) {
            const Record& r = records[i];
            if (widths[i] != width)
                continue;
            Date d;
            for (int o = 0; o < 3; ++o)
                if (readDate(r.fields[c], orders[o], d))
                    ++counts[o];
            slashes = slashes || r.fields[c].find('/') != std::string::npos;
        }
        int o = 0;
        for (int k = 1; k < 3; ++k)
            if (counts[k] > counts[o])
                o = k;
        // 01/02/2024 reads both ways; with slashes alone the month comes first.
        if (o == 0 && slashes && counts[2] == counts[0])
            o = 2;
        dateCounts[c] = counts[o];
        dateOrders[c] = orders[o];
        if (counts[o] > 0 && (dateColumn < 0 || counts[o] > dateCounts[dateColumn]))
            dateColumn = static_cast<int>(c);
    }
    if (dateColumn < 0) {
        result.messageId = 29109;
        return result;
    }

    // The first data line, and the column names in the line above it.
    size_t first = 0;
    {
        Date d;
        while (first < records.size() &&
               (widths[first] != width || !readDate(records[first].fields[dateColumn], dateOrders[dateColumn], d)))
            ++first;
    }
    s.firstDataLine = records[first].line - 1;
    if (first > 0) {
        const Record& header = records[first - 1];
        if (widths[first - 1] + 1 >= width) {
            result.headerLine = header.line - 1;
            result.headerNames = header.fields;
            result.headerNames.resize(width);
        }
    }
    // A column named for the booking date wins over one that merely holds more dates (a
    // value date is there even for pending turnovers).
    for (size_t c = 0; c < result.headerNames.size(); ++c) {
        if (dateCounts[c] > 0 && static_cast<int>(c) != dateColumn &&
            roleOfName(normalName(result.headerNames[c])) == CsvRole::Date) {
            dateColumn = static_cast<int>(c);
            break;
        }
    }
    const DateOrder order = dateOrders[dateColumn];
    s.dateFormat = static_cast<int32_t>(order);
    s.columnOfRole[CsvRole::Date] = dateColumn;
    std::vector<Record> data;
    for (size_t i = first; i < records.size(); ++i) {
        Date d;
        if (readDate(records[i].fields[dateColumn], order, d))
            data.push_back(records[i]);
    }

    auto assign = [&s](int role, int column) {
        if (column < 0 || s.columnOfRole[role] >= 0)
            return false;
        for (const int32_t c : s.columnOfRole)
            if (c == column)
                return false;
        s.columnOfRole[role] = column;
        return true;
    };
    auto values = [&data](int column) {
        std::vector<std::string> out;
        for (const Record& r : data)
            if (!r.fields[column].empty())
                out.push_back(r.fields[column]);
        return out;
    };

    bool namedCents = false;
    for (size_t c = 0; c < result.headerNames.size(); ++c) {
        const std::string n = normalName(result.headerNames[c]);
        const int role = roleOfName(n);
        if (role < 0)
            continue;
        if (role == CsvRole::Date && s.columnOfRole[CsvRole::Date] != static_cast<int>(c))
            continue; // a second date (value date): the column that holds dates throughout wins
        if (role == CsvRole::Amount && contains(n, "cent"))
            namedCents = true;
        // The purpose may be spread over several columns; the first one counts.
        assign(role, static_cast<int>(c));
    }

    // A mark column: values that are a known pair of debit and credit marks.
    for (size_t c = 0; c < width; ++c) {
        const int column = static_cast<int>(c);
        if (std::find(s.columnOfRole.begin(), s.columnOfRole.end(), column) != s.columnOfRole.end() &&
            s.columnOfRole[CsvRole::Mark] != column)
            continue;
        const std::vector<std::string> v = values(column);
        if (const MarkPair* pair = marksOfValues(v)) {
            if (s.columnOfRole[CsvRole::Mark] < 0 && !assign(CsvRole::Mark, column))
                continue;
            if (s.columnOfRole[CsvRole::Mark] == column) {
                s.debitMark = pair->debit;
                s.creditMark = pair->credit;
            }
        }
    }

    // Without names: the numeric column with debits and credits is the amount.
    const bool hasAmount = s.columnOfRole[CsvRole::Amount] >= 0 || s.columnOfRole[CsvRole::Debit] >= 0 ||
                           s.columnOfRole[CsvRole::Credit] >= 0 || s.columnOfRole[CsvRole::MarkedAmount] >= 0;
    if (!hasAmount) {
        int fallback = -1;
        for (size_t c = 0; c < width; ++c) {
            const int column = static_cast<int>(c);
            if (std::find(s.columnOfRole.begin(), s.columnOfRole.end(), column) != s.columnOfRole.end())
                continue;
            const std::vector<std::string> v = values(column);
            if (v.empty() || !std::all_of(v.begin(), v.end(), looksNumeric))
                continue;
            // Account numbers are long digit strings without decimals.
            if (std::all_of(v.begin(), v.end(), [](const std::string& x) { return numberPart(x).size() > 8; }))
                continue;
            const bool signs =
                std::any_of(v.begin(), v.end(), [](const std::string& x) { return x.find('-') != std::string::npos; });
            if (signs || s.columnOfRole[CsvRole::Mark] >= 0) {
                assign(CsvRole::Amount, column);
                break;
            }
            if (fallback < 0)
                fallback = column;
        }
        if (s.columnOfRole[CsvRole::Amount] < 0)
            assign(CsvRole::Amount, fallback);
    }
    if (s.columnOfRole[CsvRole::Currency] < 0) {
        for (size_t c = 0; c < width; ++c) {
            const std::vector<std::string> v = values(static_cast<int>(c));
            if (!v.empty() && std::all_of(v.begin(), v.end(), looksLikeCurrency) &&
                assign(CsvRole::Currency, static_cast<int>(c)))
                break;
        }
    }
    // Texts: the longest become the purpose, the next the name.
    if (s.columnOfRole[CsvRole::Purpose] < 0 || s.columnOfRole[CsvRole::Name] < 0) {
        std::vector<std::pair<size_t, int>> texts;
        for (size_t c = 0; c < width; ++c) {
            const int column = static_cast<int>(c);
            if (std::find(s.columnOfRole.begin(), s.columnOfRole.end(), column) != s.columnOfRole.end())
                continue;
            const std::vector<std::string> v = values(column);
            if (v.empty() || std::all_of(v.begin(), v.end(), looksNumeric))
                continue;
            size_t length = 0;
            for (const std::string& x : v)
                length += x.size();
            texts.push_back({length / v.size(), column});
        }
        std::stable_sort(texts.begin(), texts.end(), [](auto& a, auto& b) { return a.first > b.first; });
        for (const auto& [length, column] : texts) {
            if (length < 4)
                continue;
            if (!assign(CsvRole::Purpose, column))
                assign(CsvRole::Name, column);
        }
    }

    // A file that names only a posting text keeps its turnovers' words there.
    if (s.columnOfRole[CsvRole::Purpose] < 0 && s.columnOfRole[CsvRole::Name] < 0 &&
        s.columnOfRole[CsvRole::PostingText] >= 0) {
        s.columnOfRole[CsvRole::Purpose] = s.columnOfRole[CsvRole::PostingText];
        s.columnOfRole[CsvRole::PostingText] = -1;
    }

    std::vector<std::string> amounts;
    for (int role = 0; role < CsvImportSettings::RoleCount; ++role) {
        if ((isAmountRole(role) || role == CsvRole::Fee || role == CsvRole::Balance) && s.columnOfRole[role] >= 0)
            for (const std::string& v : values(s.columnOfRole[role]))
                amounts.push_back(v);
    }
    s.decimalMark = static_cast<int32_t>(decideDecimalMark(amounts, namedCents));

    const int missing = MissingMappingMessage(s);
    result.found = missing == 0;
    result.messageId = missing;
    return result;
}
