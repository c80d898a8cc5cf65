/*
 * Checks DueDates, which lists a standing order's due dates from its next date up to a horizon,
 * stepping by an interval code from 0 to 7. A generator is built either from next date, end,
 * interval and horizon or from a booking record. It is then read whole with all() or one date at a
 * time with next(). SetUp pins today to 15.03.2024, which also limits how far ahead dates run.
 */
#include "ledger/DueDates.h"

#include "store/Buchung.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class DueDatesTest : public ::testing::Test
{
protected:
    void SetUp() override { Clock::setToday(Date(15, 3, 2024)); }
    void TearDown() override { Clock::setToday(Date()); }
};

TEST_F(DueDatesTest, IntervalsAndStoredDay)
{
    // The cases fix each code's step: 0 is 7 days, 1 is 14, 2 is 28, 3 one month, 4 two, 5 three,
    // 6 six and 7 twelve. A month step keeps the stored day and shows the month's last day when
    // the month is shorter, so 31.01 gives 29.02 and then 31.03 again.
    struct Case
    {
        Date next;
        int interval;
        Date horizon;
        std::vector<Date> dates;
    } cases[] = {
        // monthly on the 31st: last day of the short months, back to the 31st
        {Date(31, 1, 2024),
         3,
         Date(31, 5, 2024),
         {Date(31, 1, 2024), Date(29, 2, 2024), Date(31, 3, 2024), Date(30, 4, 2024), Date(31, 5, 2024)}},
        {Date(28, 2, 2024),
         0,
         Date(20, 3, 2024),
         {Date(28, 2, 2024), Date(6, 3, 2024), Date(13, 3, 2024), Date(20, 3, 2024)}},
        {Date(1, 1, 2024), 1, Date(1, 2, 2024), {Date(1, 1, 2024), Date(15, 1, 2024), Date(29, 1, 2024)}},
        {Date(1, 1, 2024), 2, Date(28, 2, 2024), {Date(1, 1, 2024), Date(29, 1, 2024), Date(26, 2, 2024)}},
        {Date(30, 11, 2023),
         4,
         Date(31, 5, 2024),
         {Date(30, 11, 2023), Date(30, 1, 2024), Date(30, 3, 2024), Date(30, 5, 2024)}},
        {Date(31, 1, 2024),
         5,
         Date(31, 12, 2024),
         {Date(31, 1, 2024), Date(30, 4, 2024), Date(31, 7, 2024), Date(31, 10, 2024)}},
        {Date(31, 8, 2023), 6, Date(1, 12, 2024), {Date(31, 8, 2023), Date(29, 2, 2024), Date(31, 8, 2024)}},
        // yearly on 29 February: the 28th in common years, the 29th again in the leap year
        {Date(29, 2, 2024),
         7,
         Date(1, 3, 2028),
         {Date(29, 2, 2024), Date(28, 2, 2025), Date(28, 2, 2026), Date(28, 2, 2027), Date(29, 2, 2028)}},
        // a weekly step from a stored 31st of a 30-day month starts from the 30th
        {Date(31, 4, 2024), 0, Date(7, 5, 2024), {Date(30, 4, 2024), Date(7, 5, 2024)}},
    };
    for (auto& c : cases) {
        // An unset end lets the order run to the horizon, which counts inclusively: 20.03 is still
        // listed in the weekly case.
        DueDates gen(c.next, Date(), c.interval, c.horizon);
        const std::vector<Date> got = gen.all();
        ASSERT_EQ(got.size(), c.dates.size()) << "interval " << c.interval;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.dates[i]) << "interval " << c.interval << " #" << i;
    }
}

TEST_F(DueDatesTest, ThirtyFirstIsKeptInStorage)
{
    // Monthly from 31.01: the first next() yields 31.01, the second the February date checked
    // below.
    DueDates gen(Date(31, 1, 2024), Date(), 3, Date(31, 3, 2024));
    Date d;
    ASSERT_TRUE(gen.next(d));
    ASSERT_TRUE(gen.next(d));
    EXPECT_EQ(d.day, 31); // shown as 29.02., stored as 31
    EXPECT_EQ(d.effectiveDay(), 29);
}

TEST_F(DueDatesTest, NothingOrStop)
{
    // Each case gives the number of dates all() returns. A bad interval, a missing horizon or next
    // date, a next date after horizon or end, or one before 1970 give none. Monthly from 01.05 to
    // an end of 01.08 gives 4.
    struct Case
    {
        const char* what;
        Date next;
        Date end;
        int interval;
        Date horizon;
        size_t count;
    } cases[] = {
        {"interval above 7", Date(1, 1, 2024), Date(), 8, Date(1, 12, 2024), 0},
        {"negative interval", Date(1, 1, 2024), Date(), -1, Date(1, 12, 2024), 0},
        {"horizon without day", Date(1, 1, 2024), Date(), 3, Date(), 0},
        {"next after horizon", Date(2, 12, 2024), Date(), 3, Date(1, 12, 2024), 0},
        {"next after end", Date(1, 5, 2024), Date(30, 4, 2024), 3, Date(1, 12, 2024), 0},
        {"no next date", Date(), Date(), 3, Date(1, 12, 2024), 0},
        {"next before 1970", Date(1, 12, 1969), Date(), 3, Date(1, 12, 2024), 0},
        {"next on 1970-01-01", Date(1, 1, 1970), Date(), 7, Date(1, 1, 1971), 2},
        {"end date inclusive", Date(1, 5, 2024), Date(1, 8, 2024), 3, Date(1, 12, 2024), 4},
        {"horizon inclusive", Date(1, 5, 2024), Date(), 3, Date(1, 8, 2024), 4},
        {"30 years from today", Date(1, 1, 2024), Date(), 7, Date(1, 1, 2099), 31}, // 2024..2054
    };
    // The last case stops 30 years past today, at 15.03.2054, not at the 2099 horizon, so yearly
    // dates 01.01.2024 to 01.01.2054 make 31.
    for (const auto& c : cases) {
        DueDates gen(c.next, c.end, c.interval, c.horizon);
        EXPECT_EQ(gen.all().size(), c.count) << c.what;
    }
}

TEST_F(DueDatesTest, RecordFormNeedsTheStandingOrderFlag)
{
    // Without m_standingOrder set the record yields no dates; with it, monthly from 01.03 to 31.05
    // gives 3.
    CBuchung order;
    order.m_id = 77;
    order.m_nextDue = Date(1, 3, 2024);
    order.m_interval = 3;
    order.m_amount = 1234;
    order.m_note = "Miete";
    EXPECT_TRUE(DueDates(order, Date(31, 5, 2024)).all().empty());

    order.m_standingOrder = 1;
    DueDates gen(order, Date(31, 5, 2024));
    EXPECT_EQ(gen.all().size(), 3u);

    // makeBooking keeps amount and note, takes the given date and clears the standing-order flag,
    // while m_nextDue stays the order's.
    const CBuchung posted = DueDates::makeBooking(order, Date(1, 4, 2024));
    EXPECT_EQ(posted.m_standingOrder, 0);
    EXPECT_EQ(posted.m_date, Date(1, 4, 2024));
    EXPECT_EQ(posted.m_amount, 1234);
    EXPECT_EQ(posted.m_note, "Miete");
    EXPECT_EQ(posted.m_nextDue, Date(1, 3, 2024));
}

TEST_F(DueDatesTest, BurdenFactors)
{
    // Codes shorter than a month get positive factors. Longer ones get negative factors sized by
    // the interval's months: two-monthly -2, yearly -12. An unknown code gives 0.
    const int expected[8] = {4, 2, 1, 1, -2, -3, -6, -12};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(DueDates::burdenFactor(i), expected[i]);
    EXPECT_EQ(DueDates::burdenFactor(8), 0);
}

} // namespace
