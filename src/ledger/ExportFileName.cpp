/*
 * Builds file-name parts from dates and periods and joins them into file names. periodStamp picks
 * the shortest form a Period allows: a month, a year, a span of years, or a loaded text filled by
 * fill with one or two ISO dates. make joins a subject, such a stamp and an extension, and
 * replaces characters a file name cannot hold. backupName feeds make with a loaded stem and a
 * local timestamp.
 */
#include "ledger/ExportFileName.h"

#include "base/StringTable.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int BackupNameId = 326;
constexpr int FromId = 99703;
constexpr int RangeId = 99704;

std::string isoDate(const Date& date)
{
    char buffer[16];
    // Clamps the day to the month's length, so day 31 of April 2026 prints as 2026-04-30.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month,
                  std::min(date.day, Date::daysInMonth(date.month, date.year)));
    return buffer;
}

std::string fill(std::string pattern, const std::string& first, const std::string& second = {})
{
    size_t at = pattern.find("%s");
    if (at != std::string::npos) {
        pattern.replace(at, 2, first);
        // Searches again only after the inserted text, so a "%s" inside first is never filled with
        // second; "%s - %s" with "A" and "B" gives "A - B".
        at = pattern.find("%s", at + first.size());
        if (at != std::string::npos)
            pattern.replace(at, 2, second);
    }
    return pattern;
}

bool wholeMonth(const Date& start, const Date& end)
{
    return start.day == 1 && end.year == start.year && end.month == start.month &&
           end.day >= Date::daysInMonth(end.month, end.year);
}

} // namespace

namespace ExportFileName {

std::string periodStamp(const Period& period)
{
    const Date& start = period.start();
    const Date& end = period.end();
    if (!start.isSet())
        return {};
    if (period.isOpenEnd() || !end.isSet())
        return fill(LoadText(FromId), isoDate(start));
    char buffer[32];
    if (wholeMonth(start, end)) {
        std::snprintf(buffer, sizeof buffer, "%04d-%02d", start.year, start.month);
        return buffer;
    }
    // Whole years across a span: 2025-01-01 to 2026-12-31 prints "2025-2026".
    if (start.day == 1 && start.month == 1 && end.month == 12 && end.day >= 31) {
        if (start.year == end.year)
            std::snprintf(buffer, sizeof buffer, "%04d", start.year);
        else
            std::snprintf(buffer, sizeof buffer, "%04d-%04d", start.year, end.year);
        return buffer;
    }
    return fill(LoadText(RangeId), isoDate(start), isoDate(end));
}

std::string make(const std::string& what, const std::string& when, const std::string& extension)
{
    std::string name = when.empty() ? what : what + " " + when;
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|' || static_cast<unsigned char>(c) < 32)
            c = '-';
    }
    return extension.empty() ? name : name + "." + extension;
}

std::string backupName(const std::tm& local)
{
    std::string stem = LoadText(BackupNameId);
    // Cuts from the last dot only, so "Book.v2.bk3" keeps "Book.v2".
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos)
        stem.erase(dot);
    char when[64];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return make(stem, when, "bk3");
}

} // namespace ExportFileName
