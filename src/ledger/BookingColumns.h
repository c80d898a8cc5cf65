#pragma once

#include "ledger/BookingRow.h"

#include <array>
#include <cstdint>
#include <string>

// Column layout of the booking list: visible flag, colour index and relative width per
// column, kept in the workplace settings "ListField0", "ListColor0" and "ListWidth0"
// (numbers separated by ","). Datum, Betrag and Notiz are always visible whatever the
// setting says.
class BookingColumns
{
public:
    BookingColumns(); // the defaults

    std::array<bool, BookingColumnCount> visible;
    std::array<int, BookingColumnCount> color;
    std::array<int, BookingColumnCount> width;

    // Reads the three settings; columns an empty or short list does not reach keep their
    // defaults.
    void load();
    // Writes ListField0 and ListColor0 (the column settings dialog's OK).
    void saveFieldsAndColors() const;
    // Writes ListWidth0 (when the view closes).
    void saveWidths() const;

    // Title from the string table (4136..4142).
    static std::string title(BookingColumn column);
    // Colour name (strings 4152..4158) of an index 0..6.
    static std::string colorName(int index);
    // Cell background RGB (0xRRGGBB) of a colour index; any other index gives white.
    static uint32_t colorRgb(int index);
    // Sort kind of the list row markup: Datum 2 (date), Betrag 1 (amount), others 0 (text).
    static int sortKind(BookingColumn column);
    // Betrag is right-aligned, the others left-aligned.
    static bool rightAligned(BookingColumn column);
};
