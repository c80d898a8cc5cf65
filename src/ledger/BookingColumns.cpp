/*
 * Loads, stores and describes the booking list's column layout. The constructor sets the defaults.
 * load() resets to them, overlays the three comma-separated settings lists, then forces Datum,
 * Betrag and Notiz visible. The two save methods write the same keys back. The static helpers map
 * a column or colour index to its string-table title, colour name, background RGB, sort kind and
 * alignment.
 */
#include "ledger/BookingColumns.h"

#include "base/StringTable.h"
#include "store/Stammdaten.h"

#include <vector>

namespace {

constexpr int TitleFirstId = 4136;
constexpr int ColorNameFirstId = 4152;
constexpr uint32_t Palette[7] = {0xFFFFFF, 0xEAF4FF, 0xEAFFF4, 0xFFFFEA, 0xFFEAEA, 0xFFE6FF, 0xF5F5F5};

// load() applies this after reading, and saveFieldsAndColors() applies it to a copy before
// writing, so a stored 0 for these three columns is read as visible and written back as 1.
void forceVisible(std::array<bool, BookingColumnCount>& visible)
{
    visible[static_cast<int>(BookingColumn::Datum)] = true;
    visible[static_cast<int>(BookingColumn::Betrag)] = true;
    visible[static_cast<int>(BookingColumn::Notiz)] = true;
}

std::vector<int> toVector(const std::array<int, BookingColumnCount>& values)
{
    return std::vector<int>(values.begin(), values.end());
}

} // namespace

BookingColumns::BookingColumns()
    : visible{true, false, true, true, true, false, true}, color{0, 0, 1, 0, 3, 0, 0}, width{14, 12, 17, 20, 16, 10, 20}
{
}

void BookingColumns::load()
{
    *this = BookingColumns();
    CStammdaten settings;
    // A list shorter than the columns sets the columns it names; the rest keep their
    // defaults. Numbers beyond the seventh are ignored.
    const std::vector<int> fields = settings.GetIntList("ListField0");
    for (size_t i = 0; i < fields.size() && i < static_cast<size_t>(BookingColumnCount); ++i)
        visible[i] = fields[i] != 0;
    const std::vector<int> colors = settings.GetIntList("ListColor0");
    for (size_t i = 0; i < colors.size() && i < static_cast<size_t>(BookingColumnCount); ++i)
        color[i] = colors[i];
    const std::vector<int> widths = settings.GetIntList("ListWidth0");
    for (size_t i = 0; i < widths.size() && i < static_cast<size_t>(BookingColumnCount); ++i) {
        // Zero or negative widths are skipped; for example, "14,0,17" keeps the default 12 for the
        // second column.
        if (widths[i] > 0)
            width[i] = widths[i];
    }
    forceVisible(visible);
}

void BookingColumns::saveFieldsAndColors() const
{
    std::array<int, BookingColumnCount> fields{};
    // A copy, because the method is const and must not change visible itself.
    std::array<bool, BookingColumnCount> shown = visible;
    forceVisible(shown);
    for (int i = 0; i < BookingColumnCount; ++i)
        fields[i] = shown[i] ? 1 : 0;
    CStammdaten settings;
    settings.WriteIntList("ListField0", toVector(fields));
    settings.WriteIntList("ListColor0", toVector(color));
}

void BookingColumns::saveWidths() const
{
    CStammdaten settings;
    settings.WriteIntList("ListWidth0", toVector(width));
}

std::string BookingColumns::title(BookingColumn column)
{
    // Titles are consecutive strings indexed by the column's position; column 2 reads string 4138.
    return LoadText(TitleFirstId + static_cast<int>(column));
}

std::string BookingColumns::colorName(int index)
{
    // Indexes outside 0..6 give an empty name rather than reading past the colour strings.
    return index >= 0 && index < 7 ? LoadText(ColorNameFirstId + index) : std::string();
}

uint32_t BookingColumns::colorRgb(int index)
{
    return index >= 0 && index < 7 ? Palette[index] : 0xFFFFFF;
}

int BookingColumns::sortKind(BookingColumn column)
{
    switch (column) {
    case BookingColumn::Datum:
        return 2;
    case BookingColumn::Betrag:
        return 1;
    default:
        return 0;
    }
}

bool BookingColumns::rightAligned(BookingColumn column)
{
    return column == BookingColumn::Betrag;
}
