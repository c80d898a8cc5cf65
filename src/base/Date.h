#pragma once

#include <cstdint>

// The book's calendar date: three ints, day 0 meaning "no date".
//
// The stored day may exceed the month's length (a standing order on the 31st keeps
// 31); showing, comparing, ordering and adding days use the effective day
// min(day, days in month), while adding months or years keeps the stored day so that
// the 31st comes back in the long months. February has 29 days in every year divisible
// by 4 (the book never reaches 1900 or 2100 in a way where that matters).
struct Date
{
    int day = 0;
    int month = 0;
    int year = 0;

    constexpr Date() = default;
    constexpr Date(int d, int m, int y) : day(d), month(m), year(y) {}

    bool isSet() const { return day > 0; }
    void clear() { day = month = year = 0; }

    static int daysInMonth(int month, int year);
    int effectiveDay() const;

    // Days since a fixed epoch, by the effective day; only meaningful for set dates.
    int64_t dayNumber() const;
    static Date fromDayNumber(int64_t n);
    // 0 Monday ... 6 Sunday.
    int weekday() const;

    void addDays(int days);
    void addMonths(int months); // keeps the stored day
    void addYears(int years);   // keeps the stored day

    // The disk form: year * 65536 + month * 256 + day, 0 for no date (a day <= 0).
    uint32_t toDisk() const;
    // The record reader's rule: 0 clears; other values are accepted when day 1..31,
    // month 1..12 and year <= 2100 (a year below 100 becomes 2000+ below 40, else
    // 1900+); a value that fails leaves the date unchanged. Answers whether it changed.
    bool fromDisk(uint32_t value);

    // The common setter used for entry, periods, settings and imports. Rejects (answers
    // false, leaves the date) a day below 1, a month outside 1..12 or a year above 2100;
    // a day beyond the month's length becomes its last day. A two-digit year (0..99)
    // is completed on a window that follows the calendar: up to the current year + 20
    // it lies in this century, above in the last one.
    bool set(int day, int month, int year);
    static int completeTwoDigitYear(int year);

    // Today from the injectable clock.
    static Date today();
};

// Compare by year, month and effective day; an unset date sorts first.
int compareDates(const Date& a, const Date& b);
inline bool operator==(const Date& a, const Date& b)
{
    return compareDates(a, b) == 0;
}
inline bool operator!=(const Date& a, const Date& b)
{
    return compareDates(a, b) != 0;
}
inline bool operator<(const Date& a, const Date& b)
{
    return compareDates(a, b) < 0;
}
inline bool operator<=(const Date& a, const Date& b)
{
    return compareDates(a, b) <= 0;
}
inline bool operator>(const Date& a, const Date& b)
{
    return compareDates(a, b) > 0;
}
inline bool operator>=(const Date& a, const Date& b)
{
    return compareDates(a, b) >= 0;
}

// Time of day: hour -1 means "no time". On disk two bytes, hour 255 for no time.
struct Time
{
    int hour = -1;
    int minute = 0;

    bool isSet() const { return hour >= 0; }
};

// The clock behind Date::today() and the current time. Tests fix it to a known day.
namespace Clock {
void setToday(const Date& date); // an unset date returns to the system clock
Date systemToday();
Time now();                    // the fixed time when one is set, else the local time
void setNow(const Time& time); // a time without an hour returns to the system clock
} // namespace Clock
