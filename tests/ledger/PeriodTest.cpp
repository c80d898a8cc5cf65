/*
 * Tests Period, a date range with an open-end and a follow-today flag that builds its own display
 * text, checks membership and steps by month or year. Each test pins today to 15.03.2024 and dates
 * to day.month.year with dots. The texts and LedgerSession's shared periods depend on both.
 */
#include "ledger/Period.h"

#include "base/DateFormat.h"
#include "ledger/LedgerSession.h"

#include <gtest/gtest.h>

namespace {

class PeriodTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setToday(Date(15, 3, 2024));
        SetDateFormat(DateFormat::DayMonthYearDot);
    }
    void TearDown() override { Clock::setToday(Date()); }
};

TEST_F(PeriodTest, TextByShape)
{
    // From the 1st to a month's last day reads as month and year, and 1 January to 31 December as
    // the year. Any other range shows both dates, and an open end shows Alles ab with the start.
    struct Case
    {
        Period period;
        bool openEnd;
        const char* text;
    } cases[] = {
        {Period(Date(1, 3, 2024), Date(31, 3, 2024)), false, "M\xE4rz 2024"},
        {Period(Date(1, 2, 2024), Date(31, 2, 2024)), false, "Februar 2024"}, // day 31 = last day
        {Period(Date(1, 1, 2024), Date(31, 12, 2024)), false, "2024"},
        {Period(Date(2, 3, 2024), Date(31, 3, 2024)), false, "02.03.2024 - 31.03.2024"},
        {Period(Date(1, 1, 2023), Date(31, 12, 2024)), false, "01.01.2023 - 31.12.2024"},
        {Period(Date(1, 3, 2024), Date(30, 4, 2024)), false, "01.03.2024 - 30.04.2024"},
        {Period(Date(5, 3, 2024), Date(31, 3, 2024)), true, "Alles ab 05.03.2024"},
    };
    for (auto& c : cases) {
        c.period.setOpenEnd(c.openEnd);
        EXPECT_EQ(c.period.text(), c.text);
    }
}

TEST_F(PeriodTest, MembershipIsInclusiveAndUsesEffectiveDay)
{
    Period april = Period::month(4, 2024); // ends on stored day 31
    EXPECT_TRUE(april.contains(Date(1, 4, 2024)));
    EXPECT_TRUE(april.contains(Date(30, 4, 2024)));
    EXPECT_TRUE(april.contains(Date(31, 4, 2024))); // a stored 31 is the 30th
    EXPECT_FALSE(april.contains(Date(31, 3, 2024)));
    EXPECT_FALSE(april.contains(Date(1, 5, 2024)));
    EXPECT_FALSE(april.contains(Date(0, 4, 2024)));
    // An open end keeps the start as lower bound but accepts any later date.
    april.setOpenEnd(true);
    EXPECT_TRUE(april.contains(Date(1, 1, 2090)));
    EXPECT_FALSE(april.contains(Date(31, 3, 2024)));
}

TEST_F(PeriodTest, Stepping)
{
    // Stepping keeps a month or year shape and moves it by one. Back from January 1990 or from the
    // year 1990 it returns false and leaves the period unchanged.
    struct Case
    {
        Period from;
        bool forward;
        bool changed;
        Date start;
        Date end;
    } cases[] = {
        {Period::month(1, 2024), true, true, Date(1, 2, 2024), Date(29, 2, 2024)},
        {Period::month(2, 2023), true, true, Date(1, 3, 2023), Date(31, 3, 2023)},
        {Period::month(1, 2024), false, true, Date(1, 12, 2023), Date(31, 12, 2023)},
        {Period::month(12, 2023), true, true, Date(1, 1, 2024), Date(31, 1, 2024)},
        {Period::year(2024), true, true, Date(1, 1, 2025), Date(31, 12, 2025)},
        {Period::year(2024), false, true, Date(1, 1, 2023), Date(31, 12, 2023)},
        {Period::month(1, 1990), false, false, Date(1, 1, 1990), Date(31, 1, 1990)},
        {Period::year(1990), false, false, Date(1, 1, 1990), Date(31, 12, 1990)},
        {Period::month(2, 1990), false, true, Date(1, 1, 1990), Date(31, 1, 1990)},
        // an odd period (15th to 20th) steps by month from the first of its start month
        {Period(Date(15, 3, 2024), Date(20, 3, 2024)), true, true, Date(1, 4, 2024), Date(30, 4, 2024)},
    };
    for (auto& c : cases) {
        Period p = c.from;
        EXPECT_EQ(p.step(c.forward), c.changed);
        EXPECT_EQ(p.start(), c.start);
        EXPECT_EQ(p.end(), c.end);
        // Compares the stored day too, so February 2024 must end on day 29, not on a stored 31
        // shown as 29.
        EXPECT_EQ(p.end().day, c.end.day); // the end is the month's real last day
    }
}

TEST_F(PeriodTest, StepFromYearGivesNextYearText)
{
    Period p = Period::year(2024);
    EXPECT_EQ(p.text(), "2024");
    p.step(true);
    EXPECT_EQ(p.text(), "2025");
}

TEST_F(PeriodTest, FollowTodayOpensThePeriodWhenTheEndIsToday)
{
    // With follow-today set, an end equal to today marks the end open and any other end clears it.
    // Stepping into March gives the end 31.03, which counts only once today is moved to 31.03.
    Period p = Period::month(2, 2024);
    p.setFollowToday(true);
    p.setEnd(Date(15, 3, 2024));
    EXPECT_TRUE(p.isOpenEnd());
    p.setEnd(Date(14, 3, 2024));
    EXPECT_FALSE(p.isOpenEnd());
    p.step(true); // to March; its end is the 31st, not today
    EXPECT_FALSE(p.isOpenEnd());

    Clock::setToday(Date(31, 3, 2024));
    Period q = Period::month(2, 2024);
    q.setFollowToday(true);
    q.step(true);
    EXPECT_TRUE(q.isOpenEnd());

    // Without follow-today, an end on today does not open the period.
    Period plain = Period::month(2, 2024);
    plain.setEnd(Date(31, 3, 2024));
    EXPECT_FALSE(plain.isOpenEnd());
}

TEST_F(PeriodTest, SharedPeriodsStartAsTheCurrentMonth)
{
    // After reset both shared periods are March 2024, the pinned today's month, and stepping one
    // leaves the other.
    LedgerSession::reset();
    for (Period* p : {&LedgerSession::currentPeriod(), &LedgerSession::reportPeriod()}) {
        EXPECT_EQ(p->start(), Date(1, 3, 2024));
        EXPECT_EQ(p->end(), Date(31, 3, 2024));
        EXPECT_FALSE(p->isOpenEnd());
        EXPECT_FALSE(p->followsToday());
    }
    LedgerSession::currentPeriod().step(true);
    EXPECT_EQ(LedgerSession::reportPeriod().start(), Date(1, 3, 2024)); // two separate periods
    LedgerSession::reset();
}

} // namespace

namespace {

TEST_F(PeriodTest, DialogMonthMenuAndOk)
{
    // recentMonths lists the twelve months up to the current one, oldest first, with command ids
    // from 53267 for the oldest to 53278 for the newest. A separator appears only before January.
    const auto months = Period::recentMonths();
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months.front().text, "April 2023");
    EXPECT_EQ(months.front().command, 53267);
    EXPECT_EQ(months.back().text, "M\xE4rz 2024");
    EXPECT_EQ(months.back().command, 53278);
    for (const auto& m : months)
        EXPECT_EQ(m.separatorBefore, m.text == "Januar 2024") << m.text;

    Period p = Period::month(3, 2024);
    p.applyDialog(Date(), Date(10, 3, 2024), false); // no "Von:" keeps the start
    EXPECT_EQ(p.start(), Date(1, 3, 2024));
    EXPECT_EQ(p.end(), Date(10, 3, 2024));
    // An open end clears the end date; membership then has no upper bound.
    p.applyDialog(Date(5, 2, 2024), Date(), true);
    EXPECT_EQ(p.start(), Date(5, 2, 2024));
    EXPECT_FALSE(p.end().isSet());
    EXPECT_TRUE(p.isOpenEnd());
    EXPECT_EQ(p.text(), "Alles ab 05.02.2024");
    EXPECT_TRUE(p.contains(Date(1, 1, 2030)));
}

} // namespace
