/*
 * Checks the Date value type: the stored day against the effective day clamped to the month
 * length, ordering, day, month and year arithmetic, day numbers and weekdays. It also covers the
 * packed disk form with its own two-digit year rule, the common setter's sliding two-digit window,
 * and the injectable clock. Tests that depend on today fix it with ScopedToday, so results do not
 * change with the real date.
 */
#include "base/Date.h"

#include "BaseTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Date, EffectiveDayFollowsMonthLengthAndLeapRule)
{
    struct Case
    {
        Date date;
        int effective;
    };
    // A stored day past the month's end shows as the month's last day, so 31 in April shows as 30
    // and in February 2011 as 28.
    const Case cases[] = {
        {{31, 1, 2011}, 31}, {{31, 4, 2011}, 30}, {{31, 2, 2011}, 28},
        {{31, 2, 2012}, 29}, {{30, 2, 2100}, 29}, // every year divisible by 4 has a 29th February on the book's
                                                  // calendar
        {{29, 2, 1900}, 29}, {{15, 6, 2020}, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.date.effectiveDay(), c.effective) << c.date.day << "." << c.date.month << "." << c.date.year;
}

TEST(Date, ComparesByYearMonthAndEffectiveDay)
{
    // Equality and order use year, month and effective day, so two stored days that show alike
    // compare equal. An unset date comes before any set one.
    EXPECT_EQ(Date(31, 4, 2011), Date(30, 4, 2011)); // same effective day
    EXPECT_LT(Date(31, 2, 2011), Date(1, 3, 2011));
    EXPECT_LT(Date(31, 12, 2010), Date(1, 1, 2011));
    EXPECT_GT(Date(2, 2, 2011), Date(28, 1, 2011));
    EXPECT_LT(Date(), Date(1, 1, 1800)); // no date sorts first
    EXPECT_EQ(Date(), Date());
}

TEST(Date, AddDaysUsesEffectiveDay)
{
    struct Case
    {
        Date start;
        int days;
        Date expected;
    };
    // Days count from the effective day. The 36525 days from 1.1.2000 are 100 years of 365 days
    // plus 25 leap days (2000 through 2096 under the divisible-by-4 rule), which lands on
    // 1.1.2100.
    const Case cases[] = {
        {{31, 4, 2011}, 1, {1, 5, 2011}}, // 31.4 counts as 30.4
        {{28, 2, 2012}, 1, {29, 2, 2012}},   {{28, 2, 2011}, 1, {1, 3, 2011}},    {{31, 12, 2010}, 1, {1, 1, 2011}},
        {{1, 1, 2011}, -1, {31, 12, 2010}},  {{1, 3, 2012}, -1, {29, 2, 2012}},   {{15, 1, 2011}, 365, {15, 1, 2012}},
        {{1, 1, 2000}, 36525, {1, 1, 2100}}, {{10, 10, 2020}, 0, {10, 10, 2020}},
    };
    for (const auto& c : cases) {
        Date d = c.start;
        d.addDays(c.days);
        EXPECT_EQ(d.day, c.expected.day) << c.start.day << "." << c.start.month << "." << c.start.year << " + "
                                         << c.days;
        EXPECT_EQ(d.month, c.expected.month);
        EXPECT_EQ(d.year, c.expected.year);
    }
}

TEST(Date, AddMonthsAndYearsKeepStoredDay)
{
    // Month and year steps keep the stored day, so a month-end day returns in longer months. The
    // month rolls the year over in both directions: 11 + 3 gives February of the next year.
    Date d(31, 1, 2011);
    d.addMonths(1);
    EXPECT_EQ(d.day, 31); // stored day stays; shows as 28.2
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.effectiveDay(), 28);
    d.addMonths(1);
    EXPECT_EQ(d.effectiveDay(), 31); // the 31st comes back in March
    EXPECT_EQ(d.month, 3);

    Date n(15, 11, 2011);
    n.addMonths(3);
    EXPECT_EQ(n, Date(15, 2, 2012));
    n.addMonths(-14);
    EXPECT_EQ(n, Date(15, 12, 2010));

    Date leap(29, 2, 2012);
    leap.addYears(1);
    EXPECT_EQ(leap.day, 29);
    EXPECT_EQ(leap.effectiveDay(), 28);
    leap.addYears(3);
    EXPECT_EQ(leap.effectiveDay(), 29);

    // An unset date stays unset under every kind of step.
    Date none;
    none.addDays(5);
    none.addMonths(1);
    none.addYears(1);
    EXPECT_FALSE(none.isSet());
}

TEST(Date, DayNumberRoundTripsAndWeekday)
{
    // Each 37-day step moves the sampled day within the month, across forty-one years.
    for (Date d(1, 1, 1990); d < Date(1, 1, 2031); d.addDays(37)) {
        const Date back = Date::fromDayNumber(d.dayNumber());
        EXPECT_EQ(back.day, d.day);
        EXPECT_EQ(back.month, d.month);
        EXPECT_EQ(back.year, d.year);
    }
    EXPECT_EQ(Date(5, 1, 2026).weekday(), 0);   // Monday
    EXPECT_EQ(Date(24, 12, 2026).weekday(), 3); // Thursday
    EXPECT_EQ(Date(1, 1, 2000).weekday(), 5);   // Saturday
}

TEST(Date, DiskForm)
{
    // The disk form packs year * 65536 + month * 256 + day, so 15.3.2011 is 2011 * 65536 + 3 * 256
    // + 15. An unset date packs as 0, and reading 0 succeeds with an unset date.
    EXPECT_EQ(Date(15, 3, 2011).toDisk(), 2011u * 65536 + 3 * 256 + 15);
    EXPECT_EQ(Date(31, 2, 2011).toDisk(), 2011u * 65536 + 2 * 256 + 31); // the stored day, not the effective one
    EXPECT_EQ(Date().toDisk(), 0u);

    Date d(1, 1, 2000);
    EXPECT_TRUE(d.fromDisk(2011u * 65536 + 3 * 256 + 15));
    EXPECT_EQ(d, Date(15, 3, 2011));
    EXPECT_TRUE(d.fromDisk(0));
    EXPECT_FALSE(d.isSet());
}

TEST(Date, RecordReaderKeepsItsOwnYearRule)
{
    // Stored two-digit years come from old files: below 40 is 20xx, else 19xx, whatever today is.
    ScopedToday today(Date(1, 6, 2026));
    struct Case
    {
        uint32_t value;
        bool accepted;
        Date expected;
    };
    // Besides the year rule, the reader refuses a year past 2100, month 0 or 13, and day 32.
    const Case cases[] = {
        {39u * 65536 + 1 * 256 + 1, true, {1, 1, 2039}}, {40u * 65536 + 1 * 256 + 1, true, {1, 1, 1940}},
        {45u * 65536 + 1 * 256 + 1, true, {1, 1, 1945}}, {2100u * 65536 + 12 * 256 + 31, true, {31, 12, 2100}},
        {2101u * 65536 + 1 * 256 + 1, false, {}},        {2011u * 65536 + 13 * 256 + 1, false, {}},
        {2011u * 65536 + 1 * 256 + 32, false, {}},       {2011u * 65536 + 0 * 256 + 5, false, {}},
    };
    for (const auto& c : cases) {
        Date d(9, 9, 2009);
        EXPECT_EQ(d.fromDisk(c.value), c.accepted) << c.value;
        EXPECT_EQ(d, c.accepted ? c.expected : Date(9, 9, 2009)) << c.value; // rejected leaves the date
    }
}

TEST(Date, CommonSetterWindowFollowsCalendar)
{
    struct Case
    {
        Date today;
        int twoDigits;
        int year;
    };
    // Two digits up to today's two-digit year plus 20 go to the current century and the rest to
    // the previous one. In 2026 the cut is 46; in 2040 it is 60.
    const Case cases[] = {
        {{1, 6, 2026}, 0, 2000},  {{1, 6, 2026}, 20, 2020}, {{1, 6, 2026}, 30, 2030},
        {{1, 6, 2026}, 46, 2046}, {{1, 6, 2026}, 47, 1947}, {{1, 6, 2026}, 99, 1999},
        {{1, 1, 2040}, 60, 2060}, {{1, 1, 2040}, 61, 1961}, {{31, 12, 2026}, 46, 2046},
    };
    for (const auto& c : cases) {
        ScopedToday today(c.today);
        Date d;
        ASSERT_TRUE(d.set(1, 1, c.twoDigits));
        EXPECT_EQ(d.year, c.year) << c.twoDigits << " in " << c.today.year;
    }
}

TEST(Date, CommonSetterClampsDayAndRejects)
{
    ScopedToday today(Date(1, 6, 2026));
    Date d(5, 5, 2005);
    // set rejects a day below 1, a month outside 1 to 12 and a year past 2100. A refused call
    // leaves the date as it was.
    EXPECT_TRUE(d.set(31, 2, 2011));
    EXPECT_EQ(d.day, 28); // the setter moves the day, unlike the stored standing-order day
    EXPECT_TRUE(d.set(31, 2, 2012));
    EXPECT_EQ(d.day, 29);
    EXPECT_TRUE(d.set(31, 12, 2100));

    const int rejected[][3] = {{0, 1, 2011}, {-1, 1, 2011}, {1, 0, 2011}, {1, 13, 2011}, {1, 1, 2101}};
    for (const auto& r : rejected) {
        Date keep(5, 5, 2005);
        EXPECT_FALSE(keep.set(r[0], r[1], r[2])) << r[0] << "." << r[1] << "." << r[2];
        EXPECT_EQ(keep, Date(5, 5, 2005));
    }
}

TEST(Date, InjectableClock)
{
    {
        ScopedToday today(Date(29, 2, 2028));
        // Once the ScopedToday is gone, Date::today falls back to the system clock. An unset Time
        // given to setNow likewise returns now() to a real, set time.
        EXPECT_EQ(Date::today(), Date(29, 2, 2028));
    }
    EXPECT_EQ(Date::today(), Clock::systemToday());

    Clock::setNow(Time{23, 59});
    EXPECT_EQ(Clock::now().hour, 23);
    EXPECT_EQ(Clock::now().minute, 59);
    Clock::setNow(Time{});
    EXPECT_TRUE(Clock::now().isSet());
}

} // namespace
