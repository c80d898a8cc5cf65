#pragma once

#include "base/Date.h"

#include <vector>

class CBuchung;

// The due-date generator of standing orders: the dates a standing order produces from
// its next date up to a horizon, one interval step at a time.
//
// Interval codes: 0 weekly, 1 every 2 weeks, 2 every 4 weeks, 3 monthly, 4 every 2
// months, 5 quarterly, 6 half-yearly, 7 yearly. Day steps reduce a stored day beyond
// the month's length first; month and year steps keep the stored day, so an order on
// the 31st falls on the last day of shorter months and comes back to the 31st.
//
// Nothing is generated for an interval outside 0..7, a horizon or next date without
// day, a next date after the horizon or after the end date, or a next date before
// 1 January 1970. Generation stops when a step does not move the date forward, past
// the horizon, past the end date, or past today's year + 30 (so an order without end
// yields a bounded number of dates). Horizon and end date are inclusive.
class DueDates
{
public:
    // endDate without day = no end.
    DueDates(const Date& nextDate, const Date& endDate, int interval, const Date& horizon);
    // From a standing-order record (its next date, end date and interval); a record
    // without the standing-order flag generates nothing.
    DueDates(const CBuchung& order, const Date& horizon);

    // The next due date; false when there is none (and from then on).
    bool next(Date& date);

    // All dates at once.
    std::vector<Date> all();

    // The booking a due date produces: a copy of the standing order with the flag off,
    // dated at the due date.
    static CBuchung makeBooking(const CBuchung& order, const Date& dueDate);

    // Advances a date by one interval step (see class comment); codes outside 0..7
    // leave it unchanged.
    static void advance(Date& date, int interval);

    // Monthly burden factor of an interval: positive = multiply, negative = divide by
    // its absolute value (×4, ×2, ×1, ×1, ÷2, ÷3, ÷6, ÷12); 0 outside 0..7.
    static int burdenFactor(int interval);

private:
    Date m_current;
    Date m_end;
    Date m_horizon;
    Date m_limit;
    int m_interval = -1;
    bool m_started = false;
    bool m_done = true;
};
