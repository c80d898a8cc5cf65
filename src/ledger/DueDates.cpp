/*
 * Generates the due dates of one standing order as a pull iterator. The constructor checks the
 * start once and sets m_done. Each next returns the first date unchanged, then one advance step
 * per call, and stops for good at the first step past a limit. all drains next. makeBooking,
 * advance and burdenFactor are static helpers that keep no state.
 */
#include "ledger/DueDates.h"

#include "store/Buchung.h"

DueDates::DueDates(const Date& nextDate, const Date& endDate, int interval, const Date& horizon)
    : m_current(nextDate), m_end(endDate), m_horizon(horizon), m_interval(interval)
{
    // A fixed upper bound of 31 December, 30 years after today's year.
    m_limit = Date(31, 12, Date::today().year + 30);
    m_done = interval < 0 || interval > 7 || !horizon.isSet() || !nextDate.isSet() || nextDate > horizon ||
             (endDate.isSet() && nextDate > endDate) || nextDate < Date(1, 1, 1970) || nextDate > m_limit;
}

DueDates::DueDates(const CBuchung& order, const Date& horizon)
    : DueDates(order.m_nextDue, order.m_endDate, order.m_standingOrder ? order.m_interval : -1, horizon)
{
}

CBuchung DueDates::makeBooking(const CBuchung& order, const Date& dueDate)
{
    CBuchung booking(order);
    booking.m_standingOrder = 0;
    booking.m_date = dueDate;
    return booking;
}

bool DueDates::next(Date& date)
{
    if (m_done)
        return false;
    // The first call returns nextDate itself, without stepping.
    if (m_started) {
        Date stepped = m_current;
        advance(stepped, m_interval);
        // The stepped <= m_current test ends generation when a step leaves the date unchanged,
        // e.g. for an unknown code, so the loop in all always terminates.
        if (stepped <= m_current || stepped > m_limit || stepped > m_horizon || (m_end.isSet() && stepped > m_end)) {
            m_done = true;
            return false;
        }
        m_current = stepped;
    }
    m_started = true;
    date = m_current;
    return true;
}

std::vector<Date> DueDates::all()
{
    std::vector<Date> dates;
    Date date;
    while (next(date))
        dates.push_back(date);
    return dates;
}

void DueDates::advance(Date& date, int interval)
{
    switch (interval) {
    case 0:
        date.addDays(7);
        break;
    case 1:
        date.addDays(14);
        break;
    case 2:
        date.addDays(28);
        break;
    case 3:
        date.addMonths(1);
        break;
    case 4:
        date.addMonths(2);
        break;
    case 5:
        date.addMonths(3);
        break;
    case 6:
        date.addMonths(6);
        break;
    case 7:
        date.addYears(1);
        break;
    default:
        break;
    }
}

int DueDates::burdenFactor(int interval)
{
    // E.g. weekly is ×4 and quarterly (code 5) is ÷3.
    static constexpr int factors[8] = {4, 2, 1, 1, -2, -3, -6, -12};
    return interval >= 0 && interval <= 7 ? factors[interval] : 0;
}
