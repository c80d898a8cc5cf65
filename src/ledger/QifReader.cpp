/*
 * Turns the bytes of a QIF file into accounts, categories and transactions, line by line. read()
 * converts the text to Windows-1252 and splits it into lines. It sends "!" lines to header(),
 * which sets the current section, "^" lines to endRecord(), and every other line to field(), keyed
 * on its first character. field() fills the pending record (m_tx, m_account or m_category);
 * endRecord() checks that record, moves it into the result vectors and resets it. Date texts wait
 * in m_dates until the whole file is read, because resolveDates() takes the day/month order from
 * all dates together. Errors and notes keep at most MaxProblems texts each, and read() succeeds
 * only when no error was recorded.
 */
#include "ledger/QifReader.h"

#include "base/Amount.h"
#include "base/Cp1252.h"
#include "base/StringTable.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// String-table ids for LoadText. error() and note() fill each text with the line number first and
// the detail second.
constexpr int DateUnreadableId = 92101;
constexpr int AmountUnreadableId = 92102;
constexpr int AmountTooLargeId = 92103;
constexpr int NoDateId = 92104;
constexpr int NoAmountId = 92105;
constexpr int OutsideSectionId = 92106;
constexpr int SectionSkippedId = 92107;
constexpr int ZeroAmountId = 92109;
constexpr int NulReplacedId = 99503;
constexpr int LineTooLongId = 99504;

// No program writes a field of this length; a longer line is damage, not data, and would
// only be copied around at great cost.
constexpr size_t MaxLineLength = 65536;

// A file with ten thousand broken lines needs no ten thousand messages: the first ones show
// what is wrong.
constexpr size_t MaxProblems = 200;

// Narrows the view without copying, so the result still points into the caller's buffer.
// std::isspace also removes a carriage return left at the end of a CRLF line.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Lowers the text so that headers match without regard to case. The cast to unsigned char keeps
// bytes above 127 out of the undefined negative range of std::tolower.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Pure ASCII reads the same in UTF-8 and Windows-1252, so only bytes at or above 0x80 make a
// conversion worth doing.
bool hasHighBytes(std::string_view bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

// The file's text in Windows-1252.
std::string decode(std::string_view bytes)
{
    // EF BB BF is the UTF-8 byte order mark: it is stripped and the rest is converted.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return utf8ToCp1252(bytes.substr(3));
    // Without the mark, text is converted only when it both has high bytes and is valid UTF-8
    // throughout.
    if (hasHighBytes(bytes) && isValidUtf8(bytes))
        return utf8ToCp1252(bytes);
    return std::string(bytes);
}

// The three numbers in written order, plus what splitDate saw of the layout. makeDate decides from
// these which number is day, month and year.
struct DateParts
{
    int first = 0;
    int second = 0;
    int third = 0;
    char separator = 0;      // between the first two numbers
    bool yearFirst = false;  // four digits up front: y-m-d
    bool apostrophe = false; // the year follows an apostrophe
    int yearDigits = 0;
};

// Splits "d.m.y", "m/d'y", " 1/ 5' 4", "2024-03-01" into three numbers.
bool splitDate(std::string_view text, DateParts& parts)
{
    // The numbers are counted and their digits capped at four per number, so "20240" or a fourth
    // number rejects the text. Example " 1/ 5' 4": numbers 1, 5, 4, separator '/', apostrophe set
    // because it follows the second number, yearDigits 1.
    int numbers[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    bool inNumber = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (!inNumber) {
                if (count == 3)
                    return false;
                ++count;
                inNumber = true;
            }
            if (++digits[count - 1] > 4)
                return false;
            numbers[count - 1] = numbers[count - 1] * 10 + (c - '0');
            continue;
        }
        inNumber = false;
        if (c == ' ')
            continue;
        if (c != '.' && c != '/' && c != '-' && c != '\'')
            return false;
        // Only the first separator after the first number is kept; it is what makeDate uses to
        // pick the order.
        if (count == 1 && !parts.separator)
            parts.separator = c;
        // An apostrophe is accepted only between the second and third number; anywhere else the
        // date is rejected.
        if (c == '\'' && count == 2)
            parts.apostrophe = true;
        else if (c == '\'')
            return false;
    }
    // "20240301" fails here because it holds one number and no separator.
    if (count != 3 || !parts.separator)
        return false;
    parts.first = numbers[0];
    parts.second = numbers[1];
    parts.third = numbers[2];
    // A four-digit first number means y-m-d, and the year's digit count is then taken from it
    // instead of the third number.
    parts.yearFirst = digits[0] == 4;
    parts.yearDigits = parts.yearFirst ? digits[0] : digits[2];
    return true;
}

// A "." date is day first whatever dayFirst says, and y-m-d ignores it too. Example: "1/5'04" with
// the apostrophe gives year 4 + 2000 = 2004. A plain "04" stays 4 and is completed by Date::set.
bool makeDate(const DateParts& p, bool dayFirst, Date& date)
{
    int day = 0, month = 0, year = 0;
    if (p.yearFirst) {
        year = p.first;
        month = p.second;
        day = p.third;
    } else {
        const bool dFirst = p.separator == '.' || dayFirst;
        day = dFirst ? p.first : p.second;
        month = dFirst ? p.second : p.first;
        year = p.third;
        if (p.apostrophe && p.yearDigits <= 2)
            year += 2000;
    }
    // The common setter would move the 31st of a short month to its last day; a file that
    // says 31.02. is wrong, not short.
    if (month < 1 || month > 12 || day < 1 || day > Date::daysInMonth(month, year < 100 ? 2000 + year : year))
        return false;
    // A year written with three or more digits must be real: "1.1.1899" and "1/5'123" (year 123,
    // not raised) both fail.
    if (p.yearDigits > 2 && year < 1900)
        return false;
    Date d;
    // date is assigned only after set() succeeds, so on failure the transaction keeps its unset
    // Date.
    if (!d.set(day, month, year))
        return false;
    date = d;
    return true;
}

} // namespace

std::string qifFillIn(std::string text, const std::vector<std::string>& arguments)
{
    size_t from = 0;
    for (const std::string& argument : arguments) {
        size_t at = text.find('%', from);
        while (at != std::string::npos && at + 1 < text.size() && text[at + 1] != 's' && text[at + 1] != 'd')
            at = text.find('%', at + 1);
        if (at == std::string::npos || at + 1 >= text.size())
            break;
        text.replace(at, 2, argument);
        from = at + argument.size();
    }
    return text;
}

QifReader::QifReader(std::string defaultAccount, bool dayFirstPreferred)
    : m_defaultAccount(std::move(defaultAccount)), m_dayFirstPreferred(dayFirstPreferred)
{
}

// Example "1.234,5": the last separator ',' has one digit after it, so it is the decimal point.
// The whole part "1.234" skips its '.' and gives 1234, and the fraction 5 becomes 50, making
// 123450 cents. "1.234" alone has three digits after the separator and means 1234.00.
bool QifReader::readAmount(std::string_view text, int64_t& cents)
{
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Some programs put the sign after the number.
    if (!negative && !text.empty() && text.back() == '-') {
        negative = true;
        text.remove_suffix(1);
    }
    // Trimming again accepts a blank between the sign and the number, as in "- 12,00".
    text = trim(text);
    if (text.empty())
        return false;
    // Where the fraction starts: the last separator followed by one or two digits.
    size_t decimal = std::string_view::npos;
    const size_t last = text.find_last_of(".,");
    if (last != std::string_view::npos) {
        // The digits after the last separator: 1 or 2 make a fraction, 3 mean thousands grouping,
        // and any other count (as in "12," or "1.2345") rejects the amount.
        const size_t tail = text.size() - last - 1;
        if (tail == 1 || tail == 2)
            decimal = last;
        else if (tail != 3)
            return false;
    }
    int64_t units = 0;
    int digits = 0;
    const std::string_view whole = text.substr(0, decimal);
    // Grouping marks ('.', ',', blank, apostrophe) are skipped wherever they stand. The 15-digit
    // limit keeps units * 100 far inside int64_t.
    for (char c : whole) {
        if (c == '.' || c == ',' || c == ' ' || c == '\'')
            continue;
        if (c < '0' || c > '9' || ++digits > 15)
            return false;
        units = units * 10 + (c - '0');
    }
    int64_t fraction = 0;
    if (decimal != std::string_view::npos) {
        const std::string_view part = text.substr(decimal + 1);
        for (char c : part) {
            if (c < '0' || c > '9')
                return false;
            fraction = fraction * 10 + (c - '0');
        }
        if (part.size() == 1)
            fraction *= 10;
    } else if (digits == 0) {
        return false;
    }
    cents = units * 100 + fraction;
    if (negative)
        cents = -cents;
    return true;
}

// m_errorCount counts every error, while only the first MaxProblems texts are kept; errorCount()
// gives the full number.
void QifReader::error(int line, int textId, const std::string& detail)
{
    ++m_errorCount;
    if (m_errors.size() < MaxProblems)
        m_errors.push_back({line, qifFillIn(LoadText(textId), {std::to_string(line), detail})});
}

// Notes are capped like errors but not counted.
void QifReader::note(int line, int textId, const std::string& detail)
{
    if (m_notes.size() < MaxProblems)
        m_notes.push_back({line, qifFillIn(LoadText(textId), {std::to_string(line), detail})});
}

// A header closes any open record first, because a section may start without a "^" before it. An
// account name set earlier stays current across later transaction sections; only when none was set
// does the default account apply. A header of any other kind turns the section to Skipped, whose
// fields are ignored until the next header.
void QifReader::header(int line, std::string_view text)
{
    endRecord();
    const std::string h = lower(trim(text));
    if (h.rfind("!option:", 0) == 0 || h.rfind("!clear:", 0) == 0)
        return;
    if (h == "!account") {
        m_section = Section::Accounts;
        return;
    }
    if (h.rfind("!type:", 0) == 0) {
        std::string type(trim(std::string_view(h).substr(6)));
        if (type == "bank" || type == "cash" || type == "ccard" || type == "oth a" || type == "oth l") {
            m_section = Section::Transactions;
            if (m_currentAccount.empty())
                m_currentAccount = m_defaultAccount;
            return;
        }
        if (type == "cat") {
            m_section = Section::Categories;
            return;
        }
    }
    m_section = Section::Skipped;
    note(line, SectionSkippedId, std::string(trim(text)));
}

// The first field of a record opens it and remembers its line. That line becomes the transaction's
// line, and its record-level errors are reported there.
void QifReader::field(int line, char code, std::string_view value)
{
    if (!m_open) {
        m_open = true;
        m_recordLine = line;
    }
    switch (m_section) {
    case Section::Transactions:
        switch (code) {
        case 'D':
            m_dateText = std::string(trim(value));
            break;
        case 'T':
        case 'U': {
            // U repeats T with more digits in some programs; T wins when both are there.
            if (code == 'U' && m_hasAmount)
                break;
            int64_t cents = 0;
            // An unreadable or too large amount is reported, yet the record still counts as having
            // an amount, so no second error "no amount" follows. An unreadable value leaves cents
            // at 0.
            if (!readAmount(value, cents)) {
                error(line, AmountUnreadableId, std::string(trim(value)));
            } else if (!AmountInRange(cents)) {
                error(line, AmountTooLargeId, std::string(trim(value)));
            }
            m_tx.amount = cents;
            m_hasAmount = true;
            break;
        }
        case 'P':
            m_tx.payee = std::string(trim(value));
            break;
        case 'M':
            m_tx.memo = std::string(trim(value));
            break;
        case 'L':
            m_tx.category = std::string(trim(value));
            break;
        case 'N':
            m_tx.number = std::string(trim(value));
            break;
        case 'C':
            // Only the first character of the untrimmed value is kept; an empty C gives 0.
            m_tx.cleared = value.empty() ? 0 : value.front();
            break;
        case 'S':
            // S starts a new split; E and $ apply to the latest split and are ignored before the
            // first S.
            m_tx.splits.push_back({line, std::string(trim(value)), {}, 0});
            break;
        case 'E':
            if (!m_tx.splits.empty())
                m_tx.splits.back().memo = std::string(trim(value));
            break;
        case '$': {
            if (m_tx.splits.empty())
                break;
            int64_t cents = 0;
            if (!readAmount(value, cents))
                error(line, AmountUnreadableId, std::string(trim(value)));
            else if (!AmountInRange(cents))
                error(line, AmountTooLargeId, std::string(trim(value)));
            m_tx.splits.back().amount = cents;
            break;
        }
        default:
            // Address lines, percentages, flags of other programs: nothing the book keeps.
            break;
        }
        break;
    // An account record keeps only its name and type.
    case Section::Accounts:
        if (code == 'N')
            m_account.name = std::string(trim(value));
        else if (code == 'T')
            m_account.type = std::string(trim(value));
        break;
    case Section::Categories:
        if (code == 'N')
            m_category.name = std::string(trim(value));
        else if (code == 'I')
            m_category.income = true;
        else if (code == 'E')
            m_category.expense = true;
        break;
    default:
        break;
    }
}

// Nothing happens without an open record, so a "^" right after a header or after another "^" adds
// nothing. A transaction needs a date text and either a T/U amount or splits.
void QifReader::endRecord()
{
    if (!m_open)
        return;
    m_open = false;
    switch (m_section) {
    case Section::Transactions: {
        const int first = m_recordLine;
        bool complete = true;
        if (m_dateText.empty()) {
            error(first, NoDateId);
            complete = false;
        }
        if (!m_hasAmount && m_tx.splits.empty()) {
            error(first, NoAmountId);
            complete = false;
        }
        if (complete) {
            // Without T the total is the sum of the splits. Example: $-20.00 and $-5.00 give -2500
            // cents. The range error shows whole units (amount / 100).
            if (!m_hasAmount) {
                for (const QifSplit& split : m_tx.splits)
                    m_tx.amount += split.amount;
                if (!AmountInRange(m_tx.amount))
                    error(first, AmountTooLargeId, std::to_string(m_tx.amount / 100));
            }
            // A zero amount without splits is only noted and dropped; a zero total with splits is
            // kept.
            if (m_tx.amount == 0 && m_tx.splits.empty()) {
                note(first, ZeroAmountId);
            } else {
                m_tx.line = first;
                m_tx.account = m_currentAccount;
                // size() before the push_back is the new transaction's index, which resolveDates
                // uses to find it.
                m_dates.push_back({m_transactions.size(), m_dateText});
                m_transactions.push_back(std::move(m_tx));
            }
        }
        break;
    }
    case Section::Accounts:
        // An account record without N is dropped; a named one becomes the account of the
        // transaction sections that follow.
        if (!m_account.name.empty()) {
            m_account.line = m_recordLine;
            m_currentAccount = m_account.name;
            m_accounts.push_back(m_account);
        }
        break;
    case Section::Categories:
        if (!m_category.name.empty()) {
            m_category.line = m_recordLine;
            m_categories.push_back(m_category);
        }
        break;
    default:
        break;
    }
    // The reset runs for every section, including skipped records and rejected ones.
    m_tx = QifTransaction();
    m_dateText.clear();
    m_hasAmount = false;
    m_account = QifAccountInfo();
    m_category = QifCategoryInfo();
}

// Example: "13/02/2024" proves day first, "02/13/2024" proves month first, and "13/14/2024" proves
// nothing. The larger count wins; a tie, including no proof at all, leaves the caller's
// preference. A date that cannot be split or built becomes an error on its transaction's line.
void QifReader::resolveDates()
{
    // What the file proves about "/" and "-" dates.
    size_t dayFirstProof = 0, monthFirstProof = 0;
    std::vector<DateParts> parts(m_dates.size());
    std::vector<bool> split(m_dates.size(), false);
    for (size_t i = 0; i < m_dates.size(); ++i) {
        split[i] = splitDate(m_dates[i].text, parts[i]);
        const DateParts& p = parts[i];
        if (!split[i] || p.yearFirst || p.separator == '.')
            continue;
        if (p.first > 12 && p.second <= 12)
            ++dayFirstProof;
        else if (p.second > 12 && p.first <= 12)
            ++monthFirstProof;
    }
    bool dayFirst = m_dayFirstPreferred;
    if (dayFirstProof != monthFirstProof)
        dayFirst = dayFirstProof > monthFirstProof;
    for (size_t i = 0; i < m_dates.size(); ++i) {
        QifTransaction& tx = m_transactions[m_dates[i].transaction];
        if (!split[i] || !makeDate(parts[i], dayFirst, tx.date))
            error(tx.line, DateUnreadableId, m_dates[i].text);
    }
    m_dates.clear();
}

bool QifReader::read(std::string_view bytes)
{
    std::string text = decode(bytes);
    // Files of old Macintosh programs end their lines with a carriage return alone.
    if (text.find('\n') == std::string::npos)
        std::replace(text.begin(), text.end(), '\r', '\n');
    std::string_view rest(text);
    int line = 0;
    while (!rest.empty()) {
        ++line;
        const size_t end = rest.find('\n');
        std::string_view raw = rest.substr(0, end);
        // A last line without a line end is still read.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // An over-long line is reported and skipped as a whole, without being parsed.
        if (raw.size() > MaxLineLength) {
            error(line, LineTooLongId, std::to_string(MaxLineLength));
            continue;
        }
        // A NUL byte would end the text where the book stores it: the rest of a payee or memo
        // would go without a word. It becomes a blank, and the user is told.
        std::string cleaned;
        // cleaned lives for this pass of the loop, so raw may point into it until the line is
        // handled.
        if (raw.find('\0') != std::string_view::npos) {
            cleaned.assign(raw);
            std::replace(cleaned.begin(), cleaned.end(), '\0', ' ');
            raw = cleaned;
            note(line, NulReplacedId);
        }
        // Leading blanks are ignored, so indented fields read the same as plain ones; blank lines
        // are skipped.
        const std::string_view content = trim(raw);
        if (content.empty())
            continue;
        if (content.front() == '!') {
            header(line, content);
            continue;
        }
        // A field line before any header is an error; its first 40 characters show which line it
        // is.
        if (m_section == Section::None) {
            error(line, OutsideSectionId, std::string(content.substr(0, 40)));
            continue;
        }
        if (content.front() == '^') {
            endRecord();
            continue;
        }
        // The first character is the field code and the rest its value; field() trims the values
        // it keeps, except for C.
        field(line, content.front(), content.substr(1));
    }
    // The last record may lack its "^".
    endRecord();
    // Dates are resolved only after every record is read, so the order proof covers the whole
    // file.
    resolveDates();
    // Date errors are appended after those found while reading, so the list is put back into line
    // order. The sort is stable, so errors of one line keep their order. The cap applies before
    // sorting, so the texts kept are the first ones recorded.
    std::stable_sort(m_errors.begin(), m_errors.end(),
                     [](const QifProblem& a, const QifProblem& b) { return a.line < b.line; });
    return m_errors.empty();
}
