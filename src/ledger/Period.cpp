/*
 * Handles date ranges for the views: factories for a month, a year and the current month, stepping
 * by month or year, membership tests and menu entries for the last twelve months. A start and an
 * end date may each be unset, and m_openEnd lifts the upper bound. When m_followToday is set,
 * setEnd and step turn m_openEnd on exactly when the end is today.
 */
#include "ledger/Period.h"

#include "base/StringTable.h"

#include <cstdio>

namespace {

constexpr int MonthNameFirstId = 29001;

// Spinner years below 100 come from two-digit entries; they are read on a fixed window
// (21..99 the last century) so that stepping never jumps by a century.
int fullYear(int year)
{
    if (year >= 0 && year < 100)
        return year > 20 ? 1900 + year : 2000 + year;
    return year;
}

} // namespace

Period Period::month(int month, int year)
{
    // The end day is 31 for every month, which still covers every day of a shorter month in
    // contains.
    return Period(Date(1, month, year), Date(31, month, year));
}

Period Period::year(int year)
{
    return Period(Date(1, 1, year), Date(31, 12, year));
}

Period Period::currentMonth()
{
    const Date today = Date::today();
    return month(today.month, today.year);
}

void Period::setEnd(const Date& end)
{
    m_end = end;
    if (m_followToday)
        m_openEnd = end.isSet() && end == Date::today();
}

bool Period::contains(const Date& date) const
{
    if (!date.isSet())
        return false;
    if (m_start.isSet() && date < m_start)
        return false;
    if (!m_openEnd && m_end.isSet() && date > m_end)
        return false;
    return true;
}

bool Period::isYearMode() const
{
    return m_start.month == 1 && m_end.month == 12;
}

bool Period::step(bool forward)
{
    // Year mode needs only a January start and a December end; stepping then moves a whole year,
    // so 2025 becomes 2026-01-01 to 2026-12-31.
    const bool yearMode = isYearMode();
    Date start = m_start;
    start.day = 1;
    if (yearMode) {
        start.year = fullYear(start.year + (forward ? 1 : -1));
        start.month = 1;
    } else {
        start.addMonths(forward ? 1 : -1);
        start.year = fullYear(start.year);
    }
    // Stepping back before 1 January 1990 is refused and leaves the period unchanged.
    if (!forward && start < Date(1, 1, 1990))
        return false;

    Date end =
        yearMode ? Date(31, 12, start.year) : Date(Date::daysInMonth(start.month, start.year), start.month, start.year);
    m_start = start;
    m_end = end;
    if (m_followToday)
        m_openEnd = m_end == Date::today();
    return true;
}

std::vector<Period::MonthChoice> Period::recentMonths()
{
    constexpr int FirstCommand = 53267;
    std::vector<MonthChoice> choices;
    Date month = Date::today();
    month.day = 1;
    month.addMonths(-11);
    // Oldest first: with today in March 2026, the entries run from April 2025 to March 2026, with
    // a separator before January 2026.
    for (int i = 0; i < 12; ++i, month.addMonths(1)) {
        MonthChoice choice;
        choice.month = month.month;
        choice.year = month.year;
        char year[16];
        std::snprintf(year, sizeof year, "%04d", month.year);
        choice.text = monthName(month.month) + " " + year;
        choice.separatorBefore = i > 0 && month.month == 1;
        choice.command = FirstCommand + i;
        choices.push_back(std::move(choice));
    }
    return choices;
}

void Period::applyDialog(const Date& from, const Date& to, bool allUntilToday)
{
    // An unset from keeps the old start, while an unset to clears the end.
    if (from.isSet())
        m_start = from;
    if (to.isSet())
        m_end = to;
    else
        m_end.clear();
    m_openEnd = allUntilToday;
}

std::string Period::monthName(int month)
{
    if (month < 1 || month > 12)
        return {};
    return LoadText(MonthNameFirstId + month - 1);
}

bool Period::operator==(const Period& other) const
{
    // Two unset dates count as equal whatever else they hold.
    auto sameDate = [](const Date& a, const Date& b) { return a.isSet() == b.isSet() && (!a.isSet() || a == b); };
    return sameDate(m_start, other.m_start) && sameDate(m_end, other.m_end) && m_openEnd == other.m_openEnd &&
           m_followToday == other.m_followToday;
}
