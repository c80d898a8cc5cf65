#include "banking/fints/Mt940Parser.h"

#include <climits>
#include <cstring>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int leadingInt(const char* p, const char* end)
{
    long long v = 0;
    for (; p < end && isDigit(*p); ++p) {
        v = v * 10 + (*p - '0');
        if (v > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(v);
}

int clampInt(long long v)
{
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

// Reads fields over the data. A line ends at the separator; in CR LF data a bare LF ends
// a line as well.
class FieldReader
{
public:
    explicit FieldReader(const std::string& data) : m_data(data.data()), m_end(data.data() + data.size())
    {
        // A byte order mark and transmission framing carry no statement data.
        if (m_end - m_pos >= 3 && std::memcmp(m_pos, "\xEF\xBB\xBF", 3) == 0)
            m_pos += 3;
        m_pos = skipFraming(m_pos);
        // "@@" data usually starts with "@@"; a file may also start with its first field. It
        // is "@@" data when "@@" comes before any line feed.
        const char* at = findPair(m_pos, '@');
        const char* lf = static_cast<const char*>(std::memchr(m_pos, '\n', static_cast<size_t>(m_end - m_pos)));
        m_atSign = (m_pos < m_end && *m_pos == '@') || (at && (!lf || at < lf));
    }

    // The next field and the line it starts on; false when no further field can be read.
    bool next(int& number, std::string& value, int& lineNumber)
    {
        while (m_pos < m_end) {
            const char* lineEnd;
            const char* after;
            findLine(m_pos, lineEnd, after);
            const char* line = m_pos;
            m_pos = after;
            lineNumber = ++m_line;
            trimFraming(line, lineEnd);
            if (line == lineEnd || isDashLine(line, lineEnd) || isBlockEnd(line, lineEnd))
                continue;
            if (*line == '{') {
                // A SWIFT block header line ("{1:...}{2:...}{4:"): the text block may
                // start on the same line.
                line = blockText(line, lineEnd);
                if (line == lineEnd)
                    continue;
            }
            if (*line != ':')
                return false;
            const char* close = static_cast<const char*>(std::memchr(line + 1, ':', lineEnd - line - 1));
            if (!close || close == line + 1)
                return false;
            number = leadingInt(line + 1, close);
            value.assign(close + 1, lineEnd);
            while (m_pos < m_end && continues(m_pos)) {
                findLine(m_pos, lineEnd, after);
                const char* b = m_pos;
                trimFraming(b, lineEnd);
                value.append(b, lineEnd);
                m_pos = after;
                ++m_line;
            }
            return true;
        }
        return false;
    }

private:
    void findLine(const char* from, const char*& lineEnd, const char*& after) const
    {
        if (m_atSign) {
            const char* p = from;
            while (true) {
                p = static_cast<const char*>(std::memchr(p, '@', m_end - p));
                if (!p) {
                    lineEnd = after = m_end;
                    return;
                }
                if (p + 1 < m_end && p[1] == '@') {
                    lineEnd = p;
                    after = p + 2;
                    return;
                }
                ++p;
            }
        }
        const char* p = static_cast<const char*>(std::memchr(from, '\n', m_end - from));
        if (!p) {
            lineEnd = after = m_end;
            return;
        }
        lineEnd = (p > from && p[-1] == '\r') ? p - 1 : p;
        after = p + 1;
    }

    // SOH, ETX and SUB bytes frame messages in some transmissions; they are no text.
    static bool isFraming(char c) { return c == '\x01' || c == '\x03' || c == '\x1A'; }
    const char* skipFraming(const char* p) const
    {
        while (p < m_end && isFraming(*p))
            ++p;
        return p;
    }
    static void trimFraming(const char*& b, const char*& e)
    {
        while (b < e && isFraming(*b))
            ++b;
        while (e > b && (isFraming(e[-1]) || e[-1] == '\r'))
            --e;
    }
    const char* findPair(const char* from, char c) const
    {
        for (const char* p = from; p + 1 < m_end; ++p) {
            p = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(m_end - p - 1)));
            if (!p)
                return nullptr;
            if (p[1] == c)
                return p;
        }
        return nullptr;
    }
    // "-}" closes a SWIFT text block; trailer blocks may follow on the line.
    static bool isBlockEnd(const char* b, const char* e) { return e - b >= 2 && b[0] == '-' && b[1] == '}'; }
    // The text after "{4:" on a block header line; e when there is none.
    static const char* blockText(const char* b, const char* e)
    {
        for (const char* p = b; p + 3 <= e; ++p) {
            if (p[0] == '{' && p[1] == '4' && p[2] == ':')
                return p + 3;
        }
        return e;
    }
    // Whether the line at p belongs to the field before it.
    bool continues(const char* p) const
    {
        const char* q = skipFraming(p);
        if (q == m_end)
            return false;
        if (q != p && (*q == '\r' || *q == '\n'))
            return false; // a framing byte on a line of its own
        return !startsField(q) && !isEndLine(q) && *q != '{' && !(m_end - q >= 2 && q[0] == '-' && q[1] == '}');
    }

    static bool isDashLine(const char* b, const char* e)
    {
        for (; b < e; ++b)
            if (*b != '-')
                return false;
        return true;
    }

    // ":" two digits and a ":" within the next four characters (:61:, :60F:).
    bool startsField(const char* p) const
    {
        if (m_end - p < 4 || p[0] != ':' || !isDigit(p[1]) || !isDigit(p[2]))
            return false;
        return p[3] == ':' || (m_end - p >= 5 && p[4] == ':');
    }

    // "-" followed by the separator or the end of the data.
    bool isEndLine(const char* p) const
    {
        if (*p != '-')
            return false;
        const char* q = p + 1;
        if (q == m_end)
            return true;
        if (m_atSign)
            return m_end - q >= 2 && q[0] == '@' && q[1] == '@';
        return *q == '\n' || (*q == '\r' && q + 1 < m_end && q[1] == '\n');
    }

    const char* m_data;
    const char* m_end;
    const char* m_pos = m_data;
    bool m_atSign = false;
    int m_line = 0;
};

// The date day.month.year as it stands; false for a day the month does not have. (The
// common setter moves 31.02. to the month's last day, which would book a turnover on a day
// the bank never named.)
bool exactDate(int day, int month, int year, Date& date)
{
    if (month < 1 || month > 12 || day < 1 || day > Date::daysInMonth(month, year))
        return false;
    Date d;
    if (!d.set(day, month, year))
        return false;
    date = d;
    return true;
}

// A two-digit-year date YYMMDD at p (6 digits); false when it is not a date.
bool readDate(const char* p, Date& date)
{
    for (int i = 0; i < 6; ++i)
        if (!isDigit(p[i]))
            return false;
    const int yy = (p[0] - '0') * 10 + (p[1] - '0');
    const int mm = (p[2] - '0') * 10 + (p[3] - '0');
    const int dd = (p[4] - '0') * 10 + (p[5] - '0');
    return exactDate(dd, mm, Date::completeTwoDigitYear(yy), date);
}

std::string withoutLineBreaks(const char* b, const char* e)
{
    std::string out;
    out.reserve(static_cast<size_t>(e - b));
    for (; b < e; ++b)
        if (*b != '\r' && *b != '\n')
            out += *b;
    return out;
}

void addLine(std::string& text, const std::string& line, const char* separator)
{
    if (!text.empty())
        text += separator;
    text += line;
}

} // namespace

bool CMt940Parser::ParseAmount(const std::string& text, int& cents, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    // The decimal mark is "," as the format says, or "." as some banks write it; where
    // both appear, the last one is the mark and the other groups thousands.
    const size_t mark = text.find_last_of(",.");
    const char group = mark == std::string::npos ? 0 : (text[mark] == ',' ? '.' : ',');
    long long units = 0;
    int decimals = 0;
    int decimalDigits = 0;
    bool anyDigit = false;
    bool tooBig = false;
    bool grouped = false;
    int groupLength = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (mark != std::string::npos && i > mark) {
            if (!isDigit(c))
                return false;
            anyDigit = true;
            if (decimalDigits < 2)
                decimals = decimals * 10 + (c - '0');
            else if (c != '0')
                return false; // a fraction of a cent the book cannot hold
            ++decimalDigits;
            continue;
        }
        if (i == mark)
            continue;
        if (group != 0 && c == group) {
            if (!anyDigit || (grouped && groupLength != 3))
                return false;
            grouped = true;
            groupLength = 0;
            continue;
        }
        if (!isDigit(c))
            return false;
        anyDigit = true;
        ++groupLength;
        if (!tooBig)
            units = units * 10 + (c - '0');
        tooBig = tooBig || units > INT_MAX / 100;
    }
    if (!anyDigit || (grouped && groupLength != 3))
        return false;
    if (decimalDigits == 1)
        decimals *= 10;
    const long long value = tooBig ? static_cast<long long>(INT_MAX) + 1 : units * 100 + decimals;
    if (value > INT_MAX) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    cents = static_cast<int>(value);
    return true;
}

bool CMt940Parser::ParseBalanceLine(const std::string& value, CMt940Eintrag& entry)
{
    if (value.size() < 3)
        return false;
    const char* p = value.data();
    const char* end = p + value.size();
    const char mark = *p++;
    const char* digits = p;
    while (p < end && isDigit(*p))
        ++p;
    if (p - digits == 6)
        readDate(digits, entry.date);
    const char* currencyEnd = end - p >= 3 ? p + 3 : end;
    entry.currency.assign(p, currencyEnd);
    // Blanks around the amount are harmless; any other character makes it a guess.
    const char* amountBegin = currencyEnd;
    const char* amountEnd = end;
    while (amountBegin < amountEnd && *amountBegin == ' ')
        ++amountBegin;
    // A closing brace of a SWIFT block may end the line.
    while (amountEnd > amountBegin && (amountEnd[-1] == ' ' || amountEnd[-1] == '}'))
        --amountEnd;
    const std::string amount(amountBegin, amountEnd);
    int cents = 0;
    if (!ParseAmount(amount, cents))
        return false;
    entry.balance = (mark == 'D' || mark == 'd') ? -cents : cents;
    return true;
}

bool CMt940Parser::ParseTurnoverLine(const std::string& value, CMt940Eintrag& entry)
{
    if (value.size() < 10)
        return false;
    const char* p = value.data();
    const char* end = p + value.size();
    Date valueDate;
    bool datesRead = readDate(p, valueDate);
    Date date = valueDate;
    const char* rest = p + 6;
    bool entryDigits = true;
    for (int i = 6; i < 10; ++i)
        entryDigits = entryDigits && isDigit(p[i]);
    const int entryNumber = entryDigits ? leadingInt(p + 6, p + 10) : 0;
    if (entryNumber > 0) {
        const int mm = entryNumber / 100;
        const int dd = entryNumber % 100;
        int year = valueDate.isSet() ? valueDate.year : 0;
        if (valueDate.month == 1 && mm == 12)
            --year;
        else if (valueDate.month == 12 && mm == 1)
            ++year;
        Date d;
        if (valueDate.isSet() && exactDate(dd, mm, year, d))
            date = d;
        else
            datesRead = false;
        rest = p + 10;
    }
    // Some banks leave the entry date blank or put a blank before the mark.
    while (rest < end && *rest == ' ')
        ++rest;
    bool debit;
    if (rest + 1 < end && ((rest[0] == 'R' && rest[1] == 'C') || (rest[0] == 'r' && rest[1] == 'c')))
        debit = true;
    else if (rest < end && (rest[0] == 'R' || rest[0] == 'r'))
        debit = false;
    else
        debit = rest < end && (rest[0] == 'D' || rest[0] == 'd');
    // Mark and funds code, then the amount: its digits and decimal mark, up to the
    // transaction type ("N", "S" or "F" and a code) or whatever follows.
    while (rest < end && !isDigit(*rest) && *rest != ',' && *rest != '.')
        ++rest;
    const char* amountEnd = rest;
    bool digits = false;
    while (amountEnd < end && (isDigit(*amountEnd) || *amountEnd == ',' || *amountEnd == '.')) {
        digits = digits || isDigit(*amountEnd);
        ++amountEnd;
    }
    if (!digits)
        return false;
    // The transaction type (N, S or F and its code) follows the amount, or the line ends
    // there; anything else ("12,3x4") means the amount is not what the digits say.
    const bool typeFollows = amountEnd == end || *amountEnd == 'N' || *amountEnd == 'S' || *amountEnd == 'F';
    int cents = 0;
    bool tooLarge = false;
    if (!typeFollows || !ParseAmount(std::string(rest, amountEnd), cents, &tooLarge) || !datesRead) {
        // Kept as a turnover that says so, so that the import can tell the user rather
        // than lose it without a word or take a guessed amount.
        entry.date = date;
        entry.credit = debit ? 0 : 1;
        entry.amount = 0;
        entry.amountTooLarge = tooLarge && typeFollows && datesRead;
        entry.unreadable = !entry.amountTooLarge;
        return true;
    }
    entry.date = date;
    entry.credit = debit ? 0 : 1;
    entry.amount = debit ? -cents : cents;
    return true;
}

void CMt940Parser::ParsePurpose(const std::string& value, CMt940Eintrag& entry)
{
    const char* p = value.data();
    const char* end = p + value.size();
    // Some banks put a blank before the code.
    while (p < end && *p == ' ')
        ++p;
    if (end - p < 3)
        return;
    if (!isDigit(p[0]) || !isDigit(p[1]) || !isDigit(p[2])) {
        // No transaction code: free text from banks outside the German scheme, whose
        // first characters are part of the purpose.
        entry.purpose.clear();
        for (; p < end; ++p)
            if (*p != '\r')
                entry.purpose += *p;
        return;
    }
    entry.transactionCode = leadingInt(p, p + 3);
    p += 3;
    if (p == end || *p != '?') {
        entry.purpose.clear();
        for (; p < end; ++p)
            if (*p != '\r')
                entry.purpose += *p;
        return;
    }
    std::string name2;
    std::string name3;
    while (p < end) {
        // p is at a "?"
        const char* content = p + 3;
        const char* next =
            content <= end ? static_cast<const char*>(std::memchr(content, '?', end - content)) : nullptr;
        if (!next)
            next = end;
        if (end - p >= 3 && isDigit(p[1]) && isDigit(p[2])) {
            const int field = (p[1] - '0') * 10 + (p[2] - '0');
            const std::string text = withoutLineBreaks(content, next);
            if (field == 0)
                entry.postingText = text;
            else if ((field >= 20 && field <= 29) || (field >= 60 && field <= 63))
                addLine(entry.purpose, text, "\n");
            else if (field == 30)
                entry.counterBankCode = text;
            else if (field == 31)
                entry.counterAccount = text;
            else if (field == 32)
                name2 = text;
            else if (field == 33)
                name3 = text;
        } else {
            // Not a subfield: its text runs to the next "?".
            next = static_cast<const char*>(std::memchr(p + 1, '?', end - p - 1));
            if (!next)
                next = end;
        }
        p = next;
    }
    entry.counterName = name2;
    if (!name3.empty())
        addLine(entry.counterName, name3, " ");
}

size_t CMt940Parser::Parse(const std::string& data)
{
    m_entries.clear();
    FieldReader reader(data);
    std::string ownBankCode;
    std::string ownAccount;
    int statementNumber = 0;
    long long running = 0;
    // The turnover of the last :61: until its :86: (or the next field that shows it has
    // none) completes it.
    enum class Pending
    {
        None,
        Turnover,
        Broken // a :61: that could not be read: still an entry, marked unreadable, without date
    };
    Pending pending = Pending::None;
    CMt940Eintrag current;
    auto emitCurrent = [&]() {
        current.kind = CMt940Eintrag::Turnover;
        current.ownBankCode = ownBankCode;
        current.ownAccount = ownAccount;
        current.statementNumber = statementNumber;
        running += current.amount;
        current.balance = clampInt(running);
        m_entries.push_back(std::move(current));
        current = CMt940Eintrag();
        pending = Pending::None;
    };
    // A turnover without purpose is kept: dropping it would lose money and leave the
    // closing balance unexplained.
    auto flushPending = [&]() {
        if (pending != Pending::None)
            emitCurrent();
        pending = Pending::None;
        current = CMt940Eintrag();
    };
    int number = 0;
    int line = 0;
    std::string value;
    while (reader.next(number, value, line)) {
        switch (number) {
        case 25: {
            flushPending();
            const size_t slash = value.find('/');
            if (slash != std::string::npos && slash > 0 && slash + 1 < value.size()) {
                ownBankCode = value.substr(0, slash);
                const size_t start = value.find_first_not_of('0', slash + 1);
                ownAccount = start == std::string::npos ? std::string() : value.substr(start);
            } else {
                ownBankCode.clear();
                ownAccount = value;
            }
            break;
        }
        case 28:
            flushPending();
            statementNumber = leadingInt(value.data(), value.data() + value.size());
            break;
        case 60:
        case 62: {
            flushPending();
            CMt940Eintrag entry;
            if (ParseBalanceLine(value, entry)) {
                entry.kind = CMt940Eintrag::Balance;
                entry.ownBankCode = ownBankCode;
                entry.ownAccount = ownAccount;
                entry.statementNumber = statementNumber;
                running = entry.balance;
                m_entries.push_back(std::move(entry));
            }
            break;
        }
        case 61:
            flushPending();
            if (ParseTurnoverLine(value, current)) {
                pending = Pending::Turnover;
            } else {
                current = CMt940Eintrag();
                current.unreadable = true;
                pending = Pending::Broken;
            }
            current.line = line;
            break;
        case 86:
            if (pending != Pending::None) {
                ParsePurpose(value, current);
                emitCurrent();
            } else if (!m_entries.empty() && m_entries.back().kind == CMt940Eintrag::Turnover) {
                // Some banks write the purpose of one turnover as several :86: fields.
                addLine(m_entries.back().purpose, withoutLineBreaks(value.data(), value.data() + value.size()), "\n");
            }
            break;
        default:
            break;
        }
    }
    flushPending();
    return m_entries.size();
}
