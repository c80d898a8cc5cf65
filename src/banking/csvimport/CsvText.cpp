/*
 * Turns raw bank-export bytes into text and then into records, amounts, dates and column keys.
 * decode runs first: it strips a byte order mark, chooses between UTF-8 and single-byte reading,
 * and blanks NUL bytes. splitRecords then cuts that text into trimmed fields per record, keeping
 * each record's starting line. readAmount, readDate and columnKey each read one field on its own.
 * None of them keeps state between calls.
 */
#include "banking/csvimport/CsvText.h"

#include "base/Cp1252.h"

#include <algorithm>
#include <cctype>

namespace CsvText {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Text of only bytes below 0x80 reads the same either way, so automatic detection only treats text
// as UTF-8 when some byte is at or above 0x80.
bool hasMultiByteCharacter(std::string_view bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// The digits of text as a number; false when anything else is in it. A number of more
// digits than any amount has saturates at 10^15 (still far beyond what a booking holds, so
// the caller refuses it as too large): it used to wrap around in 64 bits once multiplied
// into cents, and "184467440737095517,00" became 0,84.
bool digitsValue(std::string_view text, int64_t& value)
{
    // The cap is tested before multiplying, so value never exceeds 10^16 + 9 inside the loop, and
    // min() brings it back down to the cap.
    constexpr int64_t Saturated = 1000000000000000;
    // Empty text gives 0 and true; readAmount relies on this for amounts such as ",50".
    value = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return false;
        if (value < Saturated)
            value = value * 10 + (c - '0');
    }
    value = std::min(value, Saturated);
    return true;
}

// Whether units groups its digits by the group mark correctly: no mark at all, or a first
// group of one to three digits followed by groups of exactly three ("1.234.567").
bool groupedThousands(std::string_view units, char group)
{
    // With no group mark at all, a stray opposite mark still fails: "1,234" checked for '.'
    // grouping is refused.
    if (units.find(group) == std::string_view::npos)
        return units.find(group == '.' ? ',' : '.') == std::string_view::npos;
    size_t start = 0;
    bool first = true;
    while (true) {
        const size_t end = units.find(group, start);
        const size_t length = (end == std::string_view::npos ? units.size() : end) - start;
        // Tracing "12.345.678": lengths are 2, then 3, then 3, so it passes. A leading mark
        // (".123") or a doubled mark gives a group of length 0 and fails.
        if (first ? (length < 1 || length > 3) : length != 3)
            return false;
        for (size_t i = start; i < start + length; ++i)
            if (!isDigit(units[i]))
                return false;
        if (end == std::string_view::npos)
            return true;
        first = false;
        start = end + 1;
    }
}

} // namespace

// forcedEncoding 1 always reads UTF-8 and 0 only when a byte order mark is present. Any other
// value detects: a mark, or a high byte in text that is valid UTF-8.
Decoded decode(std::string_view bytes, int forcedEncoding)
{
    Decoded out;
    bool bom = false;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
        bom = true;
    }
    if (forcedEncoding == 1)
        out.utf8 = true;
    else if (forcedEncoding == 0)
        out.utf8 = bom;
    else
        out.utf8 = bom || (hasMultiByteCharacter(bytes) && isValidUtf8(bytes));
    out.text = out.utf8 ? utf8ToCp1252(bytes) : std::string(bytes);
    // NUL bytes become blanks, so later string handling never sees an embedded terminator.
    for (char& c : out.text)
        if (c == '\0')
            c = ' ';
    return out;
}

// Strips blanks, tabs and carriage returns at both ends. Line feeds stay, so a quoted field keeps
// its inner line breaks.
std::string trimmed(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// Each record's line is the text line where it starts, counting breaks inside quoted fields.
// Records whose line had only blanks are dropped, but a line holding only separators still yields
// a record of empty fields.
std::vector<Record> splitRecords(std::string_view text, char separator)
{
    // A quoted field may span at most this many line breaks before its quote counts as stray.
    constexpr int MaxQuotedLines = 100;

    std::vector<Record> records;
    Record record;
    std::string field;
    int line = 1;
    record.line = 1;
    size_t i = 0;
    const size_t n = text.size();
    bool lineHasContent = false;

    // Every field is trimmed as it ends, quoted ones included, so blanks at the edges of a quoted
    // value are lost.
    auto endField = [&] {
        record.fields.push_back(trimmed(field));
        field.clear();
    };
    auto endRecord = [&] {
        endField();
        if (lineHasContent)
            records.push_back(std::move(record));
        record = Record();
        lineHasContent = false;
    };

    while (i < n) {
        const char c = text[i];
        // A quote opens a quoted field only when nothing but blanks came before it in the field.
        // In a"b the quote is an ordinary character.
        if (c == '"' && trimmed(field).empty()) {
            // A quoted field: find its end, "" standing for one quote.
            size_t j = i + 1;
            std::string quoted;
            int breaks = 0;
            bool closed = false;
            while (j < n) {
                // Ordinary characters are taken a run at a time.
                size_t k = j;
                while (k < n && text[k] != '"' && text[k] != '\n')
                    ++k;
                quoted.append(text.data() + j, k - j);
                j = k;
                if (j == n)
                    break;
                if (text[j] == '"') {
                    if (j + 1 < n && text[j + 1] == '"') {
                        quoted += '"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                // The cap keeps one unmatched quote from swallowing the rest of a large file as a
                // single field.
                if (text[j] == '\n' && ++breaks > MaxQuotedLines)
                    break;
                quoted += text[j];
                ++j;
            }
            if (!closed) {
                // A stray quote: the field is the rest of its line, taken as it stands.
                field += '"';
                ++i;
                lineHasContent = true;
                continue;
            }
            for (const char q : quoted)
                if (q == '\n')
                    ++line;
            // Blanks before the opening quote are replaced. Characters after the closing quote are
            // appended by the ordinary path, so "ab"cd yields abcd.
            field = std::move(quoted);
            lineHasContent = true;
            i = j + 1;
            continue;
        }
        if (c == separator) {
            endField();
            lineHasContent = true;
            ++i;
            continue;
        }
        if (c == '\n') {
            endRecord();
            ++line;
            record.line = line;
            ++i;
            continue;
        }
        if (c != '\r' && c != ' ' && c != '\t')
            lineHasContent = true;
        field += c;
        ++i;
    }
    // Text that does not end in a line break still closes its last record.
    if (lineHasContent || !field.empty())
        endRecord();
    return records;
}

// Tracing "(1.234,56 EUR)" with Auto: the parenthesis marks it negative, EUR becomes the currency,
// the later comma is the decimal mark, and cents is -123456. Any failure returns an Amount whose
// valid flag stays unset.
Amount readAmount(std::string_view field, DecimalMark mark)
{
    Amount result;
    std::string text;
    bool parenthesised = false;
    for (const char c : field) {
        // Other characters are dropped, such as currency symbols and parentheses. Letters are kept
        // so a currency word can be split off below.
        if (isDigit(c) || isLetter(c) || c == '-' || c == '+' || c == ' ' || c == '.' || c == ',')
            text += c;
        else if (c == '(')
            parenthesised = true;
    }
    text = trimmed(text);
    if (text.empty())
        return result;

    // Split off a currency word before or after the number (with or without a blank).
    std::string number;
    std::string words;
    {
        size_t begin = 0;
        while (begin < text.size() && (isLetter(text[begin]) || text[begin] == ' '))
            ++begin;
        size_t end = text.size();
        while (end > begin && (isLetter(text[end - 1]) || text[end - 1] == ' '))
            --end;
        number = trimmed(text.substr(begin, end - begin));
        const std::string before = trimmed(text.substr(0, begin));
        const std::string after = trimmed(text.substr(end));
        // Only a three-letter word counts as a currency, checked before the number first. Other
        // words are dropped without making the amount invalid.
        if (before.size() == 3)
            result.currency = before;
        else if (after.size() == 3)
            result.currency = after;
    }
    // Blanks inside the number group thousands ("1 234,56").
    std::string compact;
    for (const char c : number)
        if (c != ' ')
            compact += c;
    number = compact;

    bool negative = parenthesised;
    if (!number.empty() && (number.front() == '-' || number.front() == '+')) {
        negative = number.front() == '-' || negative;
        number.erase(0, 1);
    } else if (!number.empty() && number.back() == '-') { // "12,00-" as some banks write debits
        negative = true;
        number.pop_back();
    }
    if (number.empty())
        return result;

    const size_t comma = number.rfind(',');
    const size_t point = number.rfind('.');
    char decimal = 0;
    switch (mark) {
    case DecimalMark::Comma:
        decimal = ',';
        break;
    case DecimalMark::Point:
        decimal = '.';
        break;
    case DecimalMark::Cents:
    case DecimalMark::Auto:
        // With neither mark fixed, whichever of comma or point comes last is the decimal mark:
        // "1,234.5" uses the point, and "1.234,5" the comma.
        if (comma != std::string::npos && (point == std::string::npos || comma > point))
            decimal = ',';
        else if (point != std::string::npos)
            decimal = '.';
        break;
    }
    std::string units = number;
    std::string fraction;
    bool hasFraction = false;
    if (decimal != 0) {
        const size_t at = number.rfind(decimal);
        if (at != std::string::npos) {
            units = number.substr(0, at);
            fraction = number.substr(at + 1);
            hasFraction = true;
        }
        // With the decimal mark known, anything else is not a number of this file: the
        // other mark only groups thousands, and cents have at most two digits. Read
        // loosely, "-180.00" in a file of decimal commas would become 18 000,00.
        if (mark == DecimalMark::Comma || mark == DecimalMark::Point) {
            // The test runs on units, the part before the last decimal mark. Another decimal mark
            // left in there fails, as in "1,2,34" read with commas.
            if (!groupedThousands(units, decimal == ',' ? '.' : ','))
                return result;
            if (hasFraction && fraction.size() > 2)
                return result;
        }
        std::string cleaned;
        for (const char c : units)
            if (c != ',' && c != '.')
                cleaned += c;
        units = cleaned;
    }
    int64_t unitValue = 0;
    if (!units.empty() && !digitsValue(units, unitValue))
        return result;
    if (units.empty() && !hasFraction)
        return result;
    int64_t centValue = 0;
    if (hasFraction) {
        if (fraction.empty() || !isDigit(fraction[0]))
            return result;
        for (const char c : fraction)
            if (!isDigit(c))
                return result;
        // Only the first two fraction digits count, so ",5" gives 50 cents. In Auto or Cents mode
        // any further digits are ignored.
        centValue = (fraction[0] - '0') * 10 + (fraction.size() > 1 ? fraction[1] - '0' : 0);
    }
    // In Cents mode a bare number is already in cents: "1234" gives 12,34. With a decimal mark
    // present it is read like Auto.
    if (mark == DecimalMark::Cents && !hasFraction)
        result.cents = unitValue;
    else
        result.cents = unitValue * 100 + centValue;
    if (negative)
        result.cents = -result.cents;
    result.valid = true;
    return result;
}

// Text may follow the date if it does not start with a digit, as in "31.12.2023 10:00". Two
// groups, or a fourth group joined by the separator, are refused.
bool readDate(std::string_view field, DateOrder order, Date& date)
{
    const std::string text = trimmed(field);
    // Up to three groups of digits at the start, split by one kind of separator.
    int values[3] = {0, 0, 0};
    size_t lengths[3] = {0, 0, 0};
    size_t i = 0;
    int groups = 0;
    char separator = 0;
    while (groups < 3) {
        const size_t start = i;
        int64_t v = 0;
        // Each group holds at most eight digits, so v fits in an int. A longer run leaves a digit
        // behind and fails the check below.
        while (i < text.size() && isDigit(text[i]) && i - start < 8)
            v = v * 10 + (text[i++] - '0');
        if (i == start)
            return false;
        values[groups] = static_cast<int>(v);
        lengths[groups] = i - start;
        ++groups;
        if (groups == 3 || i >= text.size())
            break;
        const char c = text[i];
        if (c != '.' && c != '-' && c != '/')
            break;
        if (separator != 0 && c != separator)
            return false;
        separator = c;
        ++i;
    }
    if (i < text.size() && isDigit(text[i]))
        return false;
    int day = 0, month = 0, year = 0;
    size_t yearLength = 0;
    // An unseparated eight-digit date is split by position: 31122023 as DayFirst gives day 31,
    // month 12, year 2023, and 20231231 as YearFirst gives 2023-12-31.
    if (groups == 1 && lengths[0] == 8) {
        const int v = values[0];
        const int a = v / 1000000, b = v / 10000 % 100, c = v % 10000;
        switch (order) {
        case DateOrder::YearFirst:
            year = v / 10000;
            month = v / 100 % 100;
            day = v % 100;
            break;
        case DateOrder::DayFirst:
            day = a, month = b, year = c;
            break;
        case DateOrder::MonthFirst:
            month = a, day = b, year = c;
            break;
        }
        yearLength = 4;
    } else if (groups == 3 && lengths[0] <= 4 && lengths[1] <= 2 && lengths[2] <= 4) {
        switch (order) {
        case DateOrder::YearFirst:
            if (lengths[0] != 4)
                return false;
            year = values[0], month = values[1], day = values[2];
            yearLength = lengths[0];
            break;
        case DateOrder::DayFirst:
            if (lengths[0] > 2)
                return false;
            day = values[0], month = values[1], year = values[2];
            yearLength = lengths[2];
            break;
        case DateOrder::MonthFirst:
            if (lengths[0] > 2)
                return false;
            month = values[0], day = values[1], year = values[2];
            yearLength = lengths[2];
            break;
        }
        // Only two- or four-digit years count. Two digits are completed by
        // Date::completeTwoDigitYear.
        if (yearLength != 2 && yearLength != 4)
            return false;
    } else {
        return false;
    }
    if (yearLength == 2)
        year = Date::completeTwoDigitYear(year);
    // The year range and the month's real length refuse values such as 31.02.2024 or year 0300.
    if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1 || day > Date::daysInMonth(month, year))
        return false;
    date = Date(day, month, year);
    return true;
}

// Builds a loose key for a header name. It lowercases, keeps only ASCII letters and digits, and
// writes four listed single-byte letters as two-letter spellings. "Booking Date" and
// "booking-date" both become bookingdate.
std::string columnKey(const std::string& name)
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

} // namespace CsvText
