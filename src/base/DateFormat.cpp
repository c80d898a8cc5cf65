/*
 * Turns dates into text and typed text into dates in six layouts, chosen by a process-wide atomic
 * setting. Writing uses one printf pattern per layout and the effective day. Reading trims the
 * text first. The dd.mm.yyyy layout goes to a period, dotted or digits-only reader, and the other
 * layouts split at a separator. Each path ends in Date::set, which completes two-digit years and
 * clips an overlong day. A thread-local flag, reset by the three-argument ReadDate, notes such
 * clipping for one text.
 */
#include "base/DateFormat.h"
#include "base/TypedDate.h"

#include <atomic>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// Written only through SetDateFormat, which normalises the value first; it is atomic so any thread
// may read or change it.
std::atomic<int> g_dateFormat{0};

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Splits at every separator, keeping empty parts ("1.3." gives "1", "3", "").
std::vector<std::string_view> split(std::string_view text, char sep)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(sep, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// The number a part stands for; an empty part is 0. Anything but digits (and blanks around them)
// makes the whole text unreadable, so "1.3.20x" is rejected instead of read as 2020.
bool number(std::string_view part, int& value)
{
    part = trim(part);
    value = 0;
    // More than six characters is refused before summing, which keeps value at most 999999.
    if (part.size() > 6)
        return false;
    for (const char c : part) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool numbers(const std::vector<std::string_view>& parts, std::vector<int>& values)
{
    // split always yields at least one part, so v[0] exists for every caller.
    values.assign(parts.size(), 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!number(parts[i], values[i]))
            return false;
    }
    return true;
}

// Set while one text is read: whether the typed day lay beyond its month's end.
thread_local bool t_dayBeyondMonth = false;

// The common setter, noting a day it moves back to the month's last day.
bool setTyped(Date& date, int day, int month, int year)
{
    if (!date.set(day, month, year))
        return false;
    // set has lowered the day to the month's last: "31.04.2021" stores 30, and 31 > 30 raises the
    // flag.
    if (day > date.day)
        t_dayBeyondMonth = true;
    return true;
}

// A triple of a typed date is taken when day, month and year are in range; the common setter
// then completes a two-digit year and moves a day beyond the month's end to its last day.
Date acceptTriple(int day, int month, int year)
{
    Date date;
    // Years 100..1799 are refused here; 0..99 pass on so Date::set can complete them on its
    // window.
    const bool yearOk = (year >= 1800 && year <= 2100) || (year >= 0 && year <= 99);
    if (day >= 1 && day <= 31 && month >= 1 && month <= 12 && yearOk)
        setTyped(date, day, month, year);
    return date;
}

Date readRange(std::string_view text)
{
    const auto halves = split(text, '-');
    // Exactly one '-' is needed; a text with two gives three halves and no period.
    if (halves.size() != 2)
        return {};
    const auto first = split(halves[0], '.');
    const auto second = split(halves[1], '.');
    std::vector<int> a, b;
    if (!numbers(first, a))
        return {};
    // A full start date is taken as it stands, and the end is not read.
    if (first.size() >= 3)
        return acceptTriple(a[0], a[1], a[2]);
    // A start of day and month borrows the end's year: "15.12-15.01.2011" gives a = 15,12 and b =
    // 15,1,2011, hence 15.12.2010, while "01.03-31.03.2011" keeps 2011. A one-number start gives
    // no date here.
    if (first.size() == 2 && second.size() >= 3 && numbers(second, b)) {
        // "15.12-15.01.2011" runs over the turn of the year: the start lies in the year before.
        const int year = b[2] - (a[1] == 12 && b[1] == 1 ? 1 : 0);
        return acceptTriple(a[0], a[1], year);
    }
    return {};
}

Date readDotted(std::string_view text)
{
    const auto parts = split(text, '.');
    std::vector<int> v;
    if (!numbers(parts, v))
        return {};
    const Date today = Date::today();
    const int day = v[0];
    const int month = parts.size() > 1 ? v[1] : today.month;
    // An empty trailing part ("1.3.") reads as 0 and becomes today's year; "5.6.250" turns into
    // 2050, while "5.6.150" falls back to today's year.
    int year = parts.size() > 2 ? v[2] : today.year;
    // Two-digit years are left to the setter's window, like every other typed date; "199" is
    // the typist's "1999" missing a digit.
    if (year == 0)
        year = today.year;
    else if (year >= 190 && year <= 299)
        year += 1800;
    else if (year >= 100 && year < 1000)
        year = today.year;
    Date date;
    // Unlike the other readers this skips acceptTriple, so only Date::set's own limits apply;
    // parts after the third are ignored.
    if (!setTyped(date, day, month, year))
        return {};
    return date;
}

Date readDigits(std::string_view text)
{
    int a = 0, b = 0, c = 0;
    const Date today = Date::today();
    // By length: "7" is the 7th of this month, "0103" is 1 March this year, "010330" is 1 March of
    // year 30, and "01032030" is 1 March 2030. Three, five, seven or more digits give no date.
    switch (text.size()) {
    case 1:
    case 2:
        if (!number(text, a))
            return {};
        return acceptTriple(a, today.month, today.year);
    case 4:
        if (!number(text.substr(0, 2), a) || !number(text.substr(2, 2), b))
            return {};
        return acceptTriple(a, b, today.year);
    case 6:
        if (!number(text.substr(0, 2), a) || !number(text.substr(2, 2), b) || !number(text.substr(4, 2), c))
            return {};
        return acceptTriple(a, b, c);
    case 8:
        if (!number(text.substr(0, 2), a) || !number(text.substr(2, 2), b) || !number(text.substr(4, 4), c))
            return {};
        return acceptTriple(a, b, c);
    default:
        return {};
    }
}

Date readDayMonthYearDot(std::string_view text)
{
    // When no period comes out, the dotted or digits reader still gets the whole text.
    if (text.find('-') != std::string_view::npos) {
        const Date range = readRange(text);
        if (range.isSet())
            return range;
    }
    if (text.find('.') != std::string_view::npos)
        return readDotted(text);
    return readDigits(text);
}

Date readSeparated(std::string_view text, int format)
{
    // The first of '/', '-' and ',' found wins whatever the format, so "15-3-2021" is read in a
    // slash format too. With none of them the text is split at '.', and plain digits stay one
    // part.
    char sep = '.';
    if (text.find('/') != std::string_view::npos)
        sep = '/';
    else if (text.find('-') != std::string_view::npos)
        sep = '-';
    else if (text.find(',') != std::string_view::npos)
        sep = ',';
    const auto parts = split(text, sep);
    std::vector<int> v;
    if (!numbers(parts, v))
        return {};
    const Date today = Date::today();
    const auto part = [&](size_t i, int missing) { return i < v.size() ? v[i] : missing; };
    int day, month, year;
    // For mm/dd/yyyy, "3/15" gives month 3, day 15 and today's year; in a day-first format "15"
    // alone takes today's month.
    switch (format) {
    case DateFormat::DayMonthYearDash:
    case DateFormat::DayMonthYearSlash:
        day = v[0];
        month = part(1, today.month);
        year = part(2, 0);
        break;
    case DateFormat::MonthDayYearSlash:
    case DateFormat::MonthDayYearDash:
        month = v[0];
        day = part(1, today.day);
        year = part(2, 0);
        break;
    default: // year, month, day
        // Year-first text needs all three parts; nothing is taken from today.
        if (v.size() < 3)
            return {};
        year = v[0];
        month = v[1];
        day = v[2];
        break;
    }
    // A missing year and a typed 0 both become today's year.
    if (year == 0)
        year = today.year;
    return acceptTriple(day, month, year);
}

int normalisedFormat(int format)
{
    return format >= 0 && format < DateFormat::Count ? format : 0;
}

} // namespace

int GetDateFormat()
{
    return normalisedFormat(g_dateFormat.load());
}

void SetDateFormat(int format)
{
    g_dateFormat.store(normalisedFormat(format));
}

std::string FormatDate(const Date& date)
{
    return FormatDate(date, GetDateFormat());
}

std::string FormatDate(const Date& date, int format)
{
    if (!date.isSet())
        return {};
    const int d = date.effectiveDay(), m = date.month, y = date.year;
    // Three ints at full width plus two separators need at most 35 characters, so nothing is cut.
    char buf[48];
    switch (normalisedFormat(format)) {
    case DateFormat::DayMonthYearDash:
        std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d, m, y);
        break;
    case DateFormat::DayMonthYearSlash:
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
        break;
    case DateFormat::MonthDayYearSlash:
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y);
        break;
    case DateFormat::MonthDayYearDash:
        std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", m, d, y);
        break;
    case DateFormat::YearMonthDay:
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
        break;
    default:
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
        break;
    }
    return buf;
}

Date ReadDate(const std::string& text)
{
    return ReadDate(text, GetDateFormat());
}

Date ReadDate(const std::string& text, int format, bool& dayBeyondMonth)
{
    // Cleared first so a flag from an earlier text on this thread cannot carry over; it counts
    // only when a date came out.
    t_dayBeyondMonth = false;
    const Date date = ReadDate(text, format);
    dayBeyondMonth = date.isSet() && t_dayBeyondMonth;
    return date;
}

Date ReadDate(const std::string& text, int format)
{
    const std::string_view t = trim(text);
    if (t.empty())
        return {};
    format = normalisedFormat(format);
    if (format == DateFormat::DayMonthYearDot)
        return readDayMonthYearDot(t);
    return readSeparated(t, format);
}

int dateFormatFromPattern(const std::string& pattern)
{
    if (pattern.size() <= 3)
        return DateFormat::DayMonthYearDot;
    char sep = '.';
    if (pattern.find('/') != std::string::npos)
        sep = '/';
    else if (pattern.find('-') != std::string::npos)
        sep = '-';
    // Only the first letter fixes the order: "yyyy-MM-dd" gives 5, "M/d/yyyy" gives 3 and
    // "MM-dd-yyyy" gives 4. Any other start means day first, so "dd/MM/yyyy" gives 2 and
    // "d.M.yyyy" gives 0.
    const char first = pattern[0];
    if (first == 'y' || first == 'Y')
        return DateFormat::YearMonthDay;
    if (first == 'm' || first == 'M')
        return sep == '-' ? DateFormat::MonthDayYearDash : DateFormat::MonthDayYearSlash;
    if (sep == '-')
        return DateFormat::DayMonthYearDash;
    if (sep == '/')
        return DateFormat::DayMonthYearSlash;
    return DateFormat::DayMonthYearDot;
}
