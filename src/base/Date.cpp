/*
 * Calendar arithmetic for Date, a day-month-year value whose day may exceed its month's length and
 * is clamped only when read through effectiveDay. Dates convert to a day count from 1.1.0001 and
 * back, which addDays and weekday rely on. They also pack into a 32-bit disk word, and two-digit
 * years are completed around the current year. setToday and setNow store a fixed date and time in
 * atomics that today and now answer instead of the system clock, with 0 and -1 meaning no fixed
 * value.
 */
#include "base/Date.h"

#include <atomic>
#include <ctime>

namespace {

std::atomic<uint32_t> g_fixedToday{0};
std::atomic<int> g_fixedNow{-1}; // hour * 256 + minute, -1 for the system clock

bool isLeap(int year)
{
    // Every year divisible by four is a leap year here, with no century rule; daysBeforeMonth and
    // fromDayNumber count the same way, so they stay inverse.
    return year % 4 == 0;
}

// Days from 1.1.0001 to the first of the given month, on the book's calendar.
int64_t daysBeforeMonth(int month, int year)
{
    const int64_t y = year - 1;
    // y / 4 counts the leap years before the given one: before year 5 there is exactly one, year
    // 4.
    int64_t days = y * 365 + y / 4;
    for (int m = 1; m < month; ++m)
        days += Date::daysInMonth(m, year);
    return days;
}

} // namespace

int Date::daysInMonth(int month, int year)
{
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 31;
    if (month == 2 && isLeap(year))
        return 29;
    return lengths[month - 1];
}

int Date::effectiveDay() const
{
    const int last = daysInMonth(month, year);
    return day > last ? last : day;
}

int64_t Date::dayNumber() const
{
    return daysBeforeMonth(month, year) + effectiveDay() - 1;
}

Date Date::fromDayNumber(int64_t n)
{
    // 1461 days per 4-year cycle on this calendar.
    int64_t cycles = n / 1461;
    int64_t rest = n % 1461;
    // A negative day number leaves a negative remainder; borrowing one cycle brings rest into
    // 0..1460.
    if (rest < 0) {
        rest += 1461;
        --cycles;
    }
    int year = static_cast<int>(cycles * 4) + 1;
    // A cycle begins with three 365-day years and ends with a 366-day one, so this walks at most
    // three years.
    while (true) {
        const int len = isLeap(year) ? 366 : 365;
        if (rest < len)
            break;
        rest -= len;
        ++year;
    }
    int month = 1;
    while (rest >= daysInMonth(month, year)) {
        rest -= daysInMonth(month, year);
        ++month;
    }
    return Date(static_cast<int>(rest) + 1, month, year);
}

int Date::weekday() const
{
    // 1.1.0001 is taken as a Monday on this calendar; anchor on a known Monday instead.
    static const int64_t anchor = Date(5, 1, 2026).dayNumber(); // Monday
    // 0 on the anchor day and on every seventh day from it, before or after.
    int64_t diff = (dayNumber() - anchor) % 7;
    if (diff < 0)
        diff += 7;
    return static_cast<int>(diff);
}

void Date::addDays(int days)
{
    // An unset date stays unset; adding days would otherwise turn it into a real date.
    if (!isSet())
        return;
    *this = fromDayNumber(dayNumber() + days);
}

void Date::addMonths(int months)
{
    if (!isSet())
        return;
    // The day is kept, so 31 January plus one month holds day 31 in February, and effectiveDay
    // reads it as 28 or 29. For example, month 11 plus 3 gives total year*12+13, so the result is
    // month 2 of the next year.
    int total = year * 12 + (month - 1) + months;
    year = total / 12;
    month = total % 12 + 1;
}

void Date::addYears(int years)
{
    if (isSet())
        year += years;
}

uint32_t Date::toDisk() const
{
    // A day of zero or less marks an unset date and packs as 0. Otherwise the year takes the bits
    // from 16 up, the month bits 8-15 and the day bits 0-7.
    if (day <= 0)
        return 0;
    return static_cast<uint32_t>(year) * 65536u + static_cast<uint32_t>(month) * 256u + static_cast<uint32_t>(day);
}

bool Date::fromDisk(uint32_t value)
{
    if (value == 0) {
        clear();
        return true;
    }
    const int d = static_cast<int>(value & 0xFF);
    const int m = static_cast<int>((value >> 8) & 0xFF);
    int y = static_cast<int>(value >> 16);
    if (d < 1 || d > 31 || m < 1 || m > 12 || y > 2100)
        return false;
    // Years stored with two digits read as 2000-2039 below 40, else as 1900-1999: 24 becomes 2024,
    // 85 becomes 1985.
    if (y < 100)
        y += y < 40 ? 2000 : 1900;
    day = d;
    month = m;
    year = y;
    return true;
}

int Date::completeTwoDigitYear(int year)
{
    if (year < 0 || year > 99)
        return year;
    const int current = today().year;
    const int century = current / 100 * 100;
    // Two-digit years up to 20 years ahead of the current one land in this century and later ones
    // in the previous century. With the current year ending in 25, the pivot is 45: 30 lands in
    // this century, 50 in the one before.
    const int pivot = current % 100 + 20;
    return year <= pivot ? century + year : century - 100 + year;
}

bool Date::set(int d, int m, int y)
{
    // The year is completed before the month length is taken, so a day in February is clamped with
    // the right leap year.
    if (y >= 0 && y < 100)
        y = completeTwoDigitYear(y);
    if (d < 1 || m < 1 || m > 12 || y > 2100)
        return false;
    const int last = daysInMonth(m, y);
    day = d > last ? last : d;
    month = m;
    year = y;
    return true;
}

Date Date::today()
{
    const uint32_t fixed = g_fixedToday.load();
    // A fixed date packed by setToday takes over; setting an unset date stores 0 and returns to
    // the system clock.
    if (fixed != 0) {
        Date d;
        d.fromDisk(fixed);
        return d;
    }
    return Clock::systemToday();
}

int compareDates(const Date& a, const Date& b)
{
    if (a.year != b.year)
        return a.year < b.year ? -1 : 1;
    if (a.month != b.month)
        return a.month < b.month ? -1 : 1;
    // Clamped days compare, so 30 February and 28 February of a common year are equal.
    const int da = a.effectiveDay(), db = b.effectiveDay();
    if (da != db)
        return da < db ? -1 : 1;
    return 0;
}

namespace Clock {

void setToday(const Date& date)
{
    g_fixedToday.store(date.toDisk());
}

Date systemToday()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return Date(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
}

void setNow(const Time& time)
{
    // The hour goes above bit 8 and the minute in the low byte; -1 marks an unset time.
    g_fixedNow.store(time.isSet() ? (time.hour << 8 | (time.minute & 0xFF)) : -1);
}

Time now()
{
    if (const int fixed = g_fixedNow.load(); fixed >= 0)
        return Time{fixed >> 8, fixed & 0xFF};
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return Time{tm.tm_hour, tm.tm_min};
}

} // namespace Clock
