#pragma once

#include "base/Date.h"

#include <array>
#include <cstdint>
#include <string>

// The seven columns of the booking list, in their fixed order.
enum class BookingColumn : int
{
    Datum = 0,
    Typ = 1,
    Konto = 2,
    Rubrik = 3,
    Betrag = 4,
    Person = 5,
    Notiz = 6
};
constexpr int BookingColumnCount = 7;

// What a row of the booking list stands for.
enum class BookingRowKind
{
    Group,          // "<group>" header row (first cell starts with "<group>")
    Separator,      // "<line>" row
    OpeningBalance, // "Anfangssaldo": id 0, empty date, the balance before the period
    Planned,        // a future date of a standing order; id = the standing order's id
    Booking         // an ordinary booking; id = its record id
};

// One row of the booking list as the view shows it. The cell texts are Windows-1252
// strings with the list row markup ("<red>" for negative amounts, "<gray>" for a
// transfer in the all-accounts view); the view draws them as they stand.
struct BookingRow
{
    uint32_t id = 0; // the row's item data
    BookingRowKind kind = BookingRowKind::Booking;
    Date date;             // sort key of Datum; no day for the opening balance
    int64_t amount = 0;    // sort key of Betrag: the value the Betrag cell shows
    bool inSum = true;     // false when the Betrag cell is "<gray>" (left out of the status sum)
    int effectiveKind = 0; // 1 income, 2 expense, 0 neither (for the totals)
    // The account's balance after this row, bookings taken in date order (equal dates in
    // the order of entry); meaningful only while the list shows one account.
    int64_t balance = 0;
    std::array<std::string, BookingColumnCount> cells;

    const std::string& cell(BookingColumn column) const { return cells[static_cast<int>(column)]; }
};
