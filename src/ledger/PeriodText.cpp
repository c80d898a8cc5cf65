/*
 * Turns a period into its display text by trying, in order, an open end with a start, one whole
 * month, one whole calendar year, and last a plain start-to-end range. Only a period whose start
 * and end lie in the same year can take the month or year form.
 */
#include "base/DateFormat.h"
#include "base/StringTable.h"
#include "ledger/Period.h"

#include <cstdio>

namespace {
constexpr int AllFromId = 29067;

} // namespace

std::string Period::text() const
{
    if (m_openEnd && m_start.isSet()) {
        std::string pattern = LoadText(AllFromId);
        const std::string date = FormatDate(m_start);
        const auto at = pattern.find("%s");
        if (at != std::string::npos)
            pattern.replace(at, 2, date);
        return pattern;
    }
    if (m_start.isSet() && m_end.isSet() && m_start.year == m_end.year) {
        const bool wholeMonths =
            m_start.effectiveDay() == 1 && m_end.effectiveDay() == Date::daysInMonth(m_end.month, m_end.year);
        if (wholeMonths && m_start.month == m_end.month) {
            char year[16];
            std::snprintf(year, sizeof year, "%04d", m_start.year);
            return monthName(m_start.month) + " " + year;
        }
        if (wholeMonths && m_start.month == 1 && m_end.month == 12) {
            char year[16];
            std::snprintf(year, sizeof year, "%04d", m_start.year);
            return year;
        }
    }
    return FormatDate(m_start) + " - " + FormatDate(m_end);
}
