/*
 * A modal month calendar that starts on a checked preset date and closes as soon as a day is
 * clicked or activated. PickDate wraps it: it changes the caller's date only when a real day was
 * picked.
 */
#include "ui/dialogs/UniKalenderDlg.h"

#include "ui/UiText.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QVBoxLayout>

CUniKalenderDlg::CUniKalenderDlg(const Date& preset, QWidget* parent)
    : QDialog(parent), m_calendar(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("calendarDialog"));
    setWindowTitle(uiText("Kalender"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_calendar);
    m_calendar->setObjectName(QStringLiteral("calendarWidget"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    // A German locale, with weeks starting on Monday.
    m_calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));

    const Date start = presetDate(preset);
    m_calendar->setSelectedDate(QDate(start.year, start.month, start.day));
    // Both signals accept at once. Moving between months fires neither, so paging leaves the
    // dialog open.
    connect(m_calendar, &QCalendarWidget::clicked, this, &CUniKalenderDlg::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &CUniKalenderDlg::pick);
    m_calendar->setFocus();
}

Date CUniKalenderDlg::presetDate(const Date& date)
{
    Date start = date;
    // A date with a bad day, month or year is replaced by today as a whole.
    if (start.day <= 0 || start.month < 1 || start.month > 12 || start.year < 1900 || start.year > 9999) {
        start = Date::today();
    }
    // A day past the month's end is clamped to the last day, so 31.02.2023 opens on 28.02.2023.
    start.day = std::min(start.day, Date::daysInMonth(start.month, start.year));
    return start;
}

void CUniKalenderDlg::pick(const QDate& date)
{
    if (!date.isValid()) {
        return;
    }
    // Date is built as day, month, year, in the reverse of QDate's order.
    m_picked = Date(date.day(), date.month(), date.year());
    accept();
}

bool PickDate(Date& date, QWidget* parent)
{
    CUniKalenderDlg dialog(date, parent);
    // On Escape, or when no day was picked, the caller's date stays unchanged.
    if (dialog.exec() != QDialog::Accepted || !dialog.pickedDate().isSet()) {
        return false;
    }
    date = dialog.pickedDate();
    return true;
}
