#pragma once

#include "base/Date.h"

#include <string>

// The six date formats of the workplace (setting "DateFormat") and the one way every date field
// writes and reads its text.
namespace DateFormat {
constexpr int DayMonthYearDot = 0;   // "dd.mm.yyyy"
constexpr int DayMonthYearDash = 1;  // "dd-mm-yyyy"
constexpr int DayMonthYearSlash = 2; // "dd/mm/yyyy"
constexpr int MonthDayYearSlash = 3; // "mm/dd/yyyy"
constexpr int MonthDayYearDash = 4;  // "mm-dd-yyyy"
constexpr int YearMonthDay = 5;      // "yyyy-mm-dd"
constexpr int Count = 6;
// String-table id of the text shown in the choice: 29500 + format.
constexpr int FirstTextId = 29500;
} // namespace DateFormat

// The current date format of the program (0 when never set). Out-of-range values read as 0.
// Thread-safe.
int GetDateFormat();
void SetDateFormat(int format);

// The date in the current (or the given) format with the effective day; no date gives "".
std::string FormatDate(const Date& date);
std::string FormatDate(const Date& date, int format);

// Reads a typed date in the current (or the given) format; an empty or rejected text gives no
// date (an unset Date). In "dd.mm.yyyy" a period "15.12-15.01.2011" gives its first day, and the
// digits-only forms "1", "15", "0103", "010330" and "01032030" are understood. Missing parts are
// taken from Date::today(); two-digit years go through Date::set's window.
Date ReadDate(const std::string& text);
Date ReadDate(const std::string& text, int format);

// The date format a short-date pattern of the regional settings stands for ("dd.MM.yyyy" -> 0,
// "M/d/yyyy" -> 3, "yyyy-MM-dd" -> 5 ...); 0 for a pattern of 3 characters or fewer.
int dateFormatFromPattern(const std::string& shortDatePattern);
