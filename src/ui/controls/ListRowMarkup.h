#pragma once

#include "base/Date.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The leading markers of list cells: what kind of row a first cell makes, how an
// ordinary cell is drawn, and how two cells of a column compare for sorting. The views
// put plain strings with these markers into the cells; the list controls draw them.

enum class ListRowKind
{
    Normal,
    Group,    // "<group>": bold band across the row in the group colours
    Subgroup, // "<subgroup>": bold text across the row on the row's background
    Line,     // "<line>": a horizontal separator
};

// The kind of row a first cell makes; rest receives the text after the marker.
ListRowKind listRowKind(const QString& firstCell, QString* rest = nullptr);

enum class ListCellColour
{
    Normal,
    Green,
    Red,
};

// An ordinary cell taken apart. Markers come off the front in a fixed order: "<b>",
// "<tab>", then one of "<green>", "<red>", "<icon>"; a remaining "<proz>" makes a bar.
struct ListCellStyle
{
    bool bold = false;
    bool indent = false;
    ListCellColour colour = ListCellColour::Normal;
    int iconCount = -1; // >= 0: draw the row's icon this many times instead of text
    bool bar = false;
    int barValue = 0; // percent, negative draws red
    QString text;
};

// rowHasIcon: "<icon>" only counts on rows with an icon; elsewhere it stays visible text.
ListCellStyle parseListCell(const QString& cell, bool rowHasIcon);

// The text a reader sees in a cell: every row and cell marker removed. Used for sorting,
// accessibility and copying.
QString plainListText(const QString& cell);

// How a sort kind reads a date: the user's date format. Answers an unset Date when the
// text holds no valid date.
using ListDateReader = std::function<Date(const QString&)>;
// The default reader: three runs of digits; a four-digit first run means year-month-day,
// a "/" between them month/day/year, otherwise day.month.year.
Date readListDate(const QString& text);

// A cell reduced to what its sort kind compares, so a long list parses each cell once.
struct ListSortKey
{
    bool valid = false;  // the cell held a value of the kind (a date, a time ...)
    qint64 primary = 0;  // the number, date or time
    qint64 secondary = 0;
    QByteArray bytes;    // the plain text in the program's code page
};
ListSortKey makeListSortKey(int sortKind, const QString& cell, const ListDateReader& readDate);
int compareListSortKeys(int sortKind, const ListSortKey& a, const ListSortKey& b);

// Compares two cell texts by a column's sort kind (0 text, 1 amount, 2 date, 3 time,
// 4 month and day, 5 amount descending, 6 date descending, 7/8 trailing number, 9/10
// date and time); answers < 0 when a comes first. Unknown kinds compare equal.
int compareListCells(int sortKind, const QString& a, const QString& b, const ListDateReader& readDate);

// The byte a character has in the program's code page (Windows-1252); characters the
// code page lacks give '?'. Text columns sort by these bytes.
unsigned char ansiByte(QChar c);
