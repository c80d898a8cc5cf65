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
    return columnKey(name);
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
    // "Umsatztyp" and "Umsatzart" name the kind of a turnover, not its amount.
    if (containsAny(n, {"betrag", "bedrag", "amount", "umsatz", "wert", "summe"}) && !contains(n, "art") &&
        !contains(n, "typ") && !containsAny(n, {"wertstellung", "ursprung", "oorspr", "original", "fremdwaehrung"}))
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
constexpr std::array<MarkPair, 10> KnownMarks = {{{"S", "H"},
                                                  {"Soll", "Haben"},
                                                  {"D", "C"},
                                                  {"DR", "CR"},
                                                  {"Debit", "Credit"},
                                                  {"DBIT", "CRDT"},
                                                  {"Af", "Bij"},
                                                  {"Lastschrift", "Gutschrift"},
                                                  {"Belastung", "Gutschrift"},
                                                  {"Ausgang", "Eingang"}}};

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
        // Words with a full stop ("k. A.") say nothing about the numbers.
        if (std::none_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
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


// A column's values, and what they read as.
struct ColumnStats
{
    int nonEmpty = 0;
    int amounts = 0;   // read as amounts (any decimal form)
    int signedOnes = 0; // of those, written with a sign
    int dates = 0;     // read as dates in the file's date order
    int timed = 0;     // dates with a time of day after them
    bool constant = true; // one value throughout
    std::string first;
};

// A column name's words for the payer come before its words for the payee ("Auftraggeber/
// Zahlungsempfänger" names the payer first).
bool namesPayerFirst(const std::string& n)
{
    size_t payer = std::string::npos, payee = std::string::npos;
    for (const char* w : {"zahlungspflichtig", "auftraggeber", "payer", "debtor", "absender", "sender"})
        payer = std::min(payer, n.find(w));
    for (const char* w : {"empfaenger", "beguenstigt", "payee", "creditor", "recipient"})
        payee = std::min(payee, n.find(w));
    return payer < payee;
}

bool isPendingKey(const std::string& key)
{
    return key == "offen" || key == "vorgemerkt" || key == "pending" || key == "ausstehend" || key == "nichtgebucht";
}

bool hasPendingField(const Record& r)
{
    for (const std::string& f : r.fields)
        if (isPendingKey(normalName(f)))
            return true;
    return false;
}

// A line of column names: at least two texts, none of them a date or a number.
bool looksLikeHeader(const Record& r)
{
    int texts = 0;
    for (const std::string& f : r.fields) {
        if (f.empty())
            continue;
        Date d;
        for (const DateOrder o : {DateOrder::DayFirst, DateOrder::YearFirst, DateOrder::MonthFirst})
            if (readDate(f, o, d))
                return false;
        if (looksNumeric(f))
            return false;
        ++texts;
    }
    return texts >= 2 && !hasPendingField(r);
}

// Whether the column's dates keep one direction down the file, as a booking date does.
bool datesSorted(const std::vector<Record>& records, size_t column, DateOrder order)
{
    int direction = 0;
    Date previous;
    bool havePrevious = false;
    for (const Record& r : records) {
        Date d;
        if (column >= r.fields.size() || !readDate(r.fields[column], order, d))
            continue;
        if (havePrevious && !(d == previous)) {
            const int step = d < previous ? -1 : 1;
            if (direction != 0 && step != direction)
                return false;
            direction = step;
        }
        previous = d;
        havePrevious = true;
    }
    return true;
}

bool containsPaymentWords(const CBankingItem& item)
{
    const std::string text =
        toLowerCp1252(item.m_purpose + " " + item.m_counterName + " " + item.m_postingText);
    for (const char* w : {"payment", "thank you", "danke", "gutschrift", "erstattung", "refund", "einzahlung",
                          "ausgleich", "credit"})
        if (text.find(w) != std::string::npos)
            return true;
    return false;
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
    std::vector<Record> wide;
    for (size_t i = 0; i < records.size(); ++i)
        if (widths[i] == width)
            wide.push_back(records[i]);

    // Date columns: the share of lines of the turnovers' width (lines of account details
    // above them hold dates too) whose value reads as a date, per date order.
    const DateOrder orders[] = {DateOrder::DayFirst, DateOrder::YearFirst, DateOrder::MonthFirst};
    std::vector<int> dateCounts(width, 0), timedCounts(width, 0);
    std::vector<DateOrder> dateOrders(width, DateOrder::DayFirst);
    int maxDates = 0;
    for (size_t c = 0; c < width; ++c) {
        int counts[3] = {0, 0, 0};
        bool slashes = false;
        int timed = 0;
        for (const Record& r : wide) {
            Date d;
            for (int o = 0; o < 3; ++o)
                if (readDate(r.fields[c], orders[o], d))
                    ++counts[o];
            slashes = slashes || r.fields[c].find('/') != std::string::npos;
            timed += r.fields[c].find(':') != std::string::npos && readDate(r.fields[c], DateOrder::DayFirst, d);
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
        timedCounts[c] = timed;
        maxDates = std::max(maxDates, counts[o]);
    }
    if (maxDates == 0) {
        result.messageId = 29109;
        return result;
    }
    // The booking date among several date columns. A column of timestamps is the moment of
    // booking, not the date to book under; the value date often comes first or holds more.
    std::vector<int> dateColumns;
    for (size_t c = 0; c < width; ++c)
        if (dateCounts[c] * 10 >= maxDates * 9)
            dateColumns.push_back(static_cast<int>(c));
    std::vector<int> plainDates;
    int timestampColumn = -1;
    for (const int c : dateColumns) {
        if (timedCounts[c] * 2 > dateCounts[c])
            timestampColumn = timestampColumn < 0 ? c : timestampColumn;
        else
            plainDates.push_back(c);
    }
    if (plainDates.empty())
        plainDates = dateColumns;
    int dateColumn = plainDates.front();
    if (plainDates.size() > 1 && timestampColumn >= 0) {
        // The booking date is the day of the timestamp.
        int bestAgree = -1;
        for (const int c : plainDates) {
            int agree = 0;
            for (const Record& r : wide) {
                Date a, b;
                agree += readDate(r.fields[c], dateOrders[c], a) &&
                         readDate(r.fields[timestampColumn], dateOrders[timestampColumn], b) && a == b;
            }
            if (agree > bestAgree)
                bestAgree = agree, dateColumn = c;
        }
    } else if (plainDates.size() > 1) {
        // Banks list turnovers in booking order; value dates need not keep it.
        for (const int c : plainDates)
            if (datesSorted(wide, static_cast<size_t>(c), dateOrders[c])) {
                dateColumn = c;
                break;
            }
    }

    // The first dated line, and the column names above it. A pending turnover between the
    // names and the first dated line ("offen", a value date of "--") is a data line of its
    // own, not the line of names.
    size_t first = 0;
    {
        Date d;
        while (first < records.size() &&
               (widths[first] != width || !readDate(records[first].fields[dateColumn], dateOrders[dateColumn], d)))
            ++first;
    }
    if (first >= records.size()) {
        result.messageId = 29109;
        return result;
    }
    s.firstDataLine = records[first].line - 1;
    for (size_t back = first; back > 0 && first - back < 6; --back) {
        const Record& candidate = records[back - 1];
        if (widths[back - 1] + 1 >= width && looksLikeHeader(candidate)) {
            result.headerLine = candidate.line - 1;
            result.headerNames = candidate.fields;
            result.headerNames.resize(width);
            s.firstDataLine = records[back].line - 1;
            break;
        }
        if (!hasPendingField(candidate))
            break;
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

    // The turnover lines of the whole file: what every later decision is taken from.
    std::vector<Record> data;
    for (Record& r : splitRecords(file.text, separator)) {
        Date d;
        if (r.line - 1 >= s.firstDataLine && r.fields.size() + 1 >= width &&
            readDate(r.fields[std::min<size_t>(dateColumn, r.fields.size() - 1)], order, d)) {
            r.fields.resize(std::max(r.fields.size(), width));
            data.push_back(std::move(r));
        }
    }
    std::vector<ColumnStats> stats(width);
    for (const Record& r : data) {
        for (size_t c = 0; c < width; ++c) {
            const std::string& v = r.fields[c];
            if (v.empty())
                continue;
            ColumnStats& st = stats[c];
            if (st.nonEmpty++ == 0)
                st.first = v;
            else if (v != st.first)
                st.constant = false;
            if (looksNumeric(v) || readAmount(v, DecimalMark::Auto).valid) {
                if (readAmount(v, DecimalMark::Auto).valid && numberPart(v).size() <= 15) {
                    ++st.amounts;
                    st.signedOnes += v.find('-') != std::string::npos || v.find('+') != std::string::npos;
                }
            }
            Date d;
            if (readDate(v, order, d)) {
                ++st.dates;
                st.timed += v.find(':') != std::string::npos;
            }
        }
    }
    const int rows = static_cast<int>(data.size());
    // Nearly all of the column's values read as amounts (and it is filled on most lines when
    // it is to be the only amount).
    auto amountColumn = [&](size_t c, bool mostLines) {
        const ColumnStats& st = stats[c];
        return st.nonEmpty > 0 && st.amounts * 10 >= st.nonEmpty * 9 && st.dates * 2 < st.nonEmpty &&
               (!mostLines || st.nonEmpty * 2 >= rows);
    };
    auto textColumn = [&](size_t c) {
        const ColumnStats& st = stats[c];
        return st.dates * 2 < std::max(1, st.nonEmpty);
    };

    auto assign = [&s](int role, int column) {
        if (column < 0 || s.columnOfRole[role] >= 0)
            return false;
        for (const int32_t c : s.columnOfRole)
            if (c == column)
                return false;
        if (s.payerColumn == column)
            return false;
        s.columnOfRole[role] = column;
        return true;
    };
    auto taken = [&s](int column) {
        return std::find(s.columnOfRole.begin(), s.columnOfRole.end(), column) != s.columnOfRole.end() ||
               s.payerColumn == column;
    };
    auto values = [&data](int column) {
        std::vector<std::string> out;
        for (const Record& r : data)
            if (!r.fields[column].empty())
                out.push_back(r.fields[column]);
        return out;
    };

    // Roles by column names, each checked against what the column holds.
    bool namedCents = false;
    std::vector<int> nameColumns;
    for (size_t c = 0; c < result.headerNames.size(); ++c) {
        const std::string n = normalName(result.headerNames[c]);
        int role = roleOfName(n);
        if (role < 0)
            continue;
        const int column = static_cast<int>(c);
        switch (role) {
        case CsvRole::Date:
            continue; // the date column is chosen above; a second date is the value date
        case CsvRole::Mark:
            // "Soll/Haben" over signed amounts is the amount, not a mark.
            if (!marksOfValues(values(column))) {
                if (amountColumn(c, true))
                    role = CsvRole::Amount;
                else
                    continue;
            }
            break;
        case CsvRole::Amount:
        case CsvRole::Balance:
            if (!amountColumn(c, true))
                continue;
            break;
        case CsvRole::Debit:
        case CsvRole::Credit:
        case CsvRole::Fee:
            if (!amountColumn(c, false))
                continue;
            break;
        case CsvRole::Currency: {
            const std::vector<std::string> v = values(column);
            if (v.empty() || !std::all_of(v.begin(), v.end(), looksLikeCurrency))
                continue;
            break;
        }
        case CsvRole::Name:
            if (textColumn(c))
                nameColumns.push_back(column);
            continue;
        default:
            if (!textColumn(c))
                continue;
            break;
        }
        if (role == CsvRole::Amount && contains(n, "cent"))
            namedCents = true;
        // The purpose may be spread over several columns; the first one counts.
        assign(role, column);
    }
    // Two name columns, payer and payee: the name is the payee column, the payer column
    // stands beside it, and the reader takes whichever is not the account holder.
    if (!nameColumns.empty()) {
        int payee = nameColumns.front();
        int payer = -1;
        if (nameColumns.size() >= 2) {
            const int a = nameColumns[0], b = nameColumns[1];
            const bool aPayer = namesPayerFirst(normalName(result.headerNames[a]));
            payee = aPayer ? b : a;
            payer = aPayer ? a : b;
            if (stats[payer].constant && stats[payer].nonEmpty > 1)
                payer = -1; // the holder's own name throughout
            else if (stats[payee].constant && stats[payee].nonEmpty > 1)
                payee = payer, payer = -1;
        }
        assign(CsvRole::Name, payee);
        s.payerColumn = payer;
    }

    // Without a usable amount by name: the numeric column of the turnovers.
    const bool hasAmount = s.columnOfRole[CsvRole::Amount] >= 0 || s.columnOfRole[CsvRole::Debit] >= 0 ||
                           s.columnOfRole[CsvRole::Credit] >= 0 || s.columnOfRole[CsvRole::MarkedAmount] >= 0;
    if (!hasAmount) {
        int fallback = -1;
        for (size_t c = 0; c < width; ++c) {
            const int column = static_cast<int>(c);
            if (taken(column) || !amountColumn(c, true))
                continue;
            const std::vector<std::string> v = values(column);
            if (!std::all_of(v.begin(), v.end(), looksNumeric))
                continue;
            // Account numbers are long digit strings without decimals.
            if (std::all_of(v.begin(), v.end(), [](const std::string& x) { return numberPart(x).size() > 8; }))
                continue;
            if (stats[c].signedOnes > 0) {
                assign(CsvRole::Amount, column);
                break;
            }
            if (fallback < 0)
                fallback = column;
        }
        if (s.columnOfRole[CsvRole::Amount] < 0)
            assign(CsvRole::Amount, fallback);
    }

    // A mark column, by its values, only where the amounts carry no sign of their own: a
    // second source of the sign ("Umsatztyp" beside signed amounts) can only contradict.
    int signedAmounts = 0;
    for (const int role : {CsvRole::Amount, CsvRole::MarkedAmount})
        if (s.columnOfRole[role] >= 0)
            signedAmounts += stats[s.columnOfRole[role]].signedOnes;
    const bool splitAmounts = s.columnOfRole[CsvRole::Debit] >= 0 || s.columnOfRole[CsvRole::Credit] >= 0;
    if (signedAmounts > 0 || splitAmounts) {
        if (s.columnOfRole[CsvRole::Mark] >= 0 && signedAmounts > 0)
            s.columnOfRole[CsvRole::Mark] = -1;
    } else {
        for (size_t c = 0; c < width; ++c) {
            const int column = static_cast<int>(c);
            if (taken(column) && s.columnOfRole[CsvRole::Mark] != column &&
                s.columnOfRole[CsvRole::PostingText] != column)
                continue;
            if (const MarkPair* pair = marksOfValues(values(column))) {
                if (s.columnOfRole[CsvRole::Mark] < 0) {
                    if (s.columnOfRole[CsvRole::PostingText] == column)
                        s.columnOfRole[CsvRole::PostingText] = -1;
                    if (!assign(CsvRole::Mark, column))
                        continue;
                }
                if (s.columnOfRole[CsvRole::Mark] == column) {
                    s.debitMark = pair->debit;
                    s.creditMark = pair->credit;
                    break;
                }
            }
        }
    }

    if (s.columnOfRole[CsvRole::Currency] < 0) {
        for (size_t c = 0; c < width; ++c) {
            const std::vector<std::string> v = values(static_cast<int>(c));
            if (!v.empty() && std::all_of(v.begin(), v.end(), looksLikeCurrency) &&
                assign(CsvRole::Currency, static_cast<int>(c)))
                break;
        }
    }
    // Texts: the longest become the purpose, the next the name. Timestamps and what stands
    // the same on every line (the own account, the holder) are neither.
    if (s.columnOfRole[CsvRole::Purpose] < 0 || s.columnOfRole[CsvRole::Name] < 0) {
        std::vector<std::pair<size_t, int>> texts;
        for (size_t c = 0; c < width; ++c) {
            const int column = static_cast<int>(c);
            if (taken(column) || !textColumn(c) || (stats[c].constant && rows > 1) ||
                stats[c].amounts * 2 > stats[c].nonEmpty)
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

    // The decimal mark from every amount of the file together, never from one cell.
    std::vector<std::string> amounts;
    for (int role = 0; role < CsvImportSettings::RoleCount; ++role) {
        if ((isAmountRole(role) || role == CsvRole::Fee || role == CsvRole::Balance) && s.columnOfRole[role] >= 0)
            for (std::string& v : values(s.columnOfRole[role]))
                amounts.push_back(std::move(v));
    }
    s.decimalMark = static_cast<int32_t>(decideDecimalMark(amounts, namedCents));

    const int missing = MissingMappingMessage(s);
    if (missing != 0) {
        result.messageId = missing;
        return result;
    }
    // The proposal checks itself: it stands only when it reads nearly every turnover line.
    const CsvParseResult parsed = ParseCsv(file, s, "EUR");
    if (!parsed.readsNearlyAll()) {
        result.messageId = 99221;
        return result;
    }
    // Card issuers write charges as positive amounts and payments to the card as negative.
    if (signedAmounts > 0 && !splitAmounts && s.columnOfRole[CsvRole::Mark] < 0) {
        int positive = 0, negative = 0, payments = 0;
        for (const CsvRow& row : parsed.rows) {
            if (row.item.m_amount > 0)
                ++positive;
            else if (row.item.m_amount < 0) {
                ++negative;
                payments += containsPaymentWords(row.item);
            }
        }
        if (negative > 0 && payments == negative && positive >= 2 * negative)
            s.invertAmounts = 1;
    }
    result.found = true;
    return result;
}
