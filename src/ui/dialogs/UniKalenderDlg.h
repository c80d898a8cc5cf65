#pragma once

#include "base/Date.h"

#include <QDialog>

class QCalendarWidget;

// The calendar (dialog "Kalender") that the date buttons open. Picking a day - a click,
// or Return after moving with the arrow keys - closes it with that day; paging through
// the months does not. Escape closes it without a result.
class CUniKalenderDlg : public QDialog
{
    Q_OBJECT

public:
    // preset: the date to show; no day (or a year before 1900) shows today.
    explicit CUniKalenderDlg(const Date& preset, QWidget* parent = nullptr);

    Date pickedDate() const { return m_picked; }
    QCalendarWidget* calendar() const { return m_calendar; }
    // The date the calendar opens on: today for no day, a day beyond the month's end
    // reduced to its last day.
    static Date presetDate(const Date& date);

private:
    void pick(const QDate& date);

    QCalendarWidget* m_calendar;
    Date m_picked;
};

// Lets the user pick a day for date; true (and date set) when a day was picked.
bool PickDate(Date& date, QWidget* parent);
