#pragma once

#include "base/Date.h"

#include <string>
#include <vector>

// A date range that a view evaluates ("Zeitraum"): a start, an end, and two flags.
//
// Membership compares by year, month and effective day, so a period ending on the
// 31st of a 30-day month still ends on its last day. An open-ended period takes
// everything from its start on; "follow today" makes setting the end to today open the
// period (the "Alles bis heute anzeigen" choice of the period dialog).
//
// The program keeps two shared periods for the whole run (see LedgerSession): the one of
// the booking list, budget and cheque book, and the one of the reports.
class Period
{
public:
    Period() = default;
    Period(const Date& start, const Date& end) : m_start(start), m_end(end) {}

    // The whole calendar month: first day to day 31 (the effective day gives the
    // month's last day), both flags off.
    static Period month(int month, int year);
    // 1 January to 31 December.
    static Period year(int year);
    // The month of Date::today(): the start value of both shared periods.
    static Period currentMonth();

    const Date& start() const { return m_start; }
    const Date& end() const { return m_end; }
    bool isOpenEnd() const { return m_openEnd; }
    bool followsToday() const { return m_followToday; }

    void setStart(const Date& start) { m_start = start; }
    // Sets the end; with follow today the open-end flag becomes "end equals today".
    void setEnd(const Date& end);
    void setOpenEnd(bool openEnd) { m_openEnd = openEnd; }
    void setFollowToday(bool follow) { m_followToday = follow; }

    // A date with a day of 1 or more that is not before the start and, unless the
    // period is open-ended, not after the end. Both ends are inclusive; a start or end
    // without day does not limit.
    bool contains(const Date& date) const;

    // Year mode: the start month is January and the end month December.
    bool isYearMode() const;

    // One click of the period spinner: forwards (down arrow) or backwards (up arrow) by
    // a month, or by a year in year mode. A step back to before 1 January 1990 changes
    // nothing; answers whether the period changed.
    bool step(bool forward);

    // The text shown in headers and titles (Windows-1252 markup): "Alles ab <start>" for
    // an open end, "<month name> <year>" for one whole month, "<year>" for one whole
    // year, otherwise "<start> - <end>" in the user's date format.
    std::string text() const;

    // The period dialog's "Monat wählen" menu: the last twelve months, from eleven months
    // ago to the current month, each "<month name> <year>", with a separator before the
    // first month of a new year (commands 53267..53278, the last the current month).
    struct MonthChoice
    {
        int month = 0;
        int year = 0;
        std::string text;
        bool separatorBefore = false;
        int command = 0;
    };
    static std::vector<MonthChoice> recentMonths();

    // OK of the period dialog: a "Von:" with a day becomes the start; a "Bis:" without day
    // clears the end, otherwise it becomes the end; the open-end flag takes the state of
    // "Alles bis heute anzeigen".
    void applyDialog(const Date& from, const Date& to, bool allUntilToday);

    // The German month name 1..12 from the string table ("" outside).
    static std::string monthName(int month);

    bool operator==(const Period& other) const;
    bool operator!=(const Period& other) const { return !(*this == other); }

private:
    Date m_start;
    Date m_end;
    bool m_openEnd = false;
    bool m_followToday = false;
};
