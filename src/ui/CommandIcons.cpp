#include "ui/CommandIcons.h"

#include "ui/Theme.h"
#include "ui/controls/SymbolStrip.h"

#include <QColor>
#include <array>
#include <utility>

namespace {

struct Slot
{
    uint16_t command = 0;
    uint16_t icon = 0;
};

std::array<Slot, CommandIcons::SlotCount>& slotTable()
{
    static std::array<Slot, CommandIcons::SlotCount> table{};
    return table;
}

enum Tint : int
{
    Slate,
    Green,
    Red,
    Blue,
    Orange,
};

struct StripEntry
{
    char16_t glyph;
    Tint tint;
};

// The common icon strip. Indices are what the command table refers to; unused indices
// carry neutral pictures so that a later command can point at them.
constexpr std::array<StripEntry, CommandIcons::StripCount> kStrip = {{
    {0xf060, Slate},  // 0 back
    {0xf03a, Blue},   // 1 bookings
    {0xf067, Green},  // 2 new
    {0xf040, Slate},  // 3 edit
    {0xf1f8, Red},    // 4 delete
    {0xf0d0, Orange}, // 5 automatic
    {0xf00c, Green},  // 6 confirm
    {0xf073, Blue},   // 7 calendar
    {0xf0b0, Slate},  // 8 filter
    {0xf01e, Blue},   // 9 standing orders
    {0xf002, Slate},  // 10 search
    {0xf0c5, Slate},  // 11 copy (Kopieren)
    {0xf0ea, Slate},  // 12 paste (Einfügen)
    {0xf0db, Slate},  // 13 columns
    {0xf021, Slate},  // 14 rotate page
    {0xf0c7, Blue},   // 15 save
    {0xf0e2, Slate},  // 16 undo
    {0xf0ce, Slate},  // 17 table
    {0xf00d, Red},    // 18 cancel
    {0xf05a, Blue},   // 19 information
    {0xf059, Blue},   // 20 help
    {0xf019, Green},  // 21 fetch
    {0xf093, Slate},  // 22 upload
    {0xf00e, Slate},  // 23 zoom in
    {0xf010, Slate},  // 24 zoom out
    {0xf0e0, Blue},   // 25 mail
    {0xf1c1, Red},    // 26 pdf file
    {0xf1c3, Green},  // 27 spreadsheet
    {0xf15b, Slate},  // 28 file
    {0xf07c, Orange}, // 29 open folder
    {0xf0c6, Slate},  // 30 attachment
    {0xf02c, Orange}, // 31 tags
    {0xf02f, Slate},  // 32 print
    {0xf073, Blue},   // 33 calendar (date buttons, period)
    {0xf02d, Blue},   // 34 manual
    {0xf0a1, Orange}, // 35 announce
    {0xf0f3, Orange}, // 36 reminder
    {0xf023, Slate},  // 37 lock
    {0xf09c, Slate},  // 38 unlock
    {0xf084, Orange}, // 39 key
    {0xf132, Blue},   // 40 shield
    {0xf0ac, Blue},   // 41 globe
    {0xf1da, Slate},  // 42 history
    {0xf0e8, Slate},  // 43 structure
    {0xf08b, Red},    // 44 quit
    {0xf0c9, Slate},  // 45 list options
    {0xf0ca, Slate},  // 46 bullet list
    {0xf02c, Orange}, // 47 categories
    {0xf0ad, Slate},  // 48 tools
    {0xf085, Slate},  // 49 settings cogs
    {0xf1de, Slate},  // 50 sliders
    {0xf0c1, Blue},   // 51 link
    {0xf0ed, Green},  // 52 internet update
    {0xf1ab, Blue},   // 53 language
    {0xf0ec, Blue},   // 54 transfer
    {0xf1e0, Slate},  // 55 share
    {0xf19c, Blue},   // 56 online banking
    {0xf1f4, Blue},   // 57 paypal
    {0xf0f6, Slate},  // 58 text file
    {0xf080, Blue},   // 59 statistics
    {0xf200, Orange}, // 60 distribution
    {0xf1ec, Green},  // 61 budget
    {0xf1c0, Slate},  // 62 data
    {0xf09d, Blue},   // 63 accounts
    {0xf0eb, Orange}, // 64 tip
    {0xf118, Green},  // 65 smile
    {0xf11c, Slate},  // 66 auto completion
    {0xf153, Green},  // 67 currency
    {0xf0a0, Slate},  // 68 drive
    {0xf187, Slate},  // 69 archive
    {0xf15c, Blue},   // 70 reports
    {0xf013, Slate},  // 71 settings
    {0xf0c0, Blue},   // 72 persons
    {0xf0fe, Green},  // 73 add square
    {0xf146, Red},    // 74 remove square
    {0xf062, Slate},  // 75 up
    {0xf063, Slate},  // 76 down
    {0xf061, Slate},  // 77 forward
    {0xf00c, Slate},  // 78 check
    {0xf071, Orange}, // 79 warning
    {0xf145, Green},  // 80 cheque book
}};

QColor tintColour(Tint t)
{
    switch (t) {
    case Green:
        return QColor(30, 130, 70);
    case Red:
        return QColor(190, 45, 35);
    case Blue:
        return QColor(30, 85, 160);
    case Orange:
        return QColor(205, 110, 20);
    case Slate:
        break;
    }
    return QColor(70, 80, 95);
}

constexpr std::pair<uint16_t, uint16_t> kGeneric[] = {
    {53262, 0}, {57664, 19}, {53294, 23}, {53296, 14}, {53290, 1}, {53292, 25}, {53288, 32}, {53301, 19},
};

constexpr std::pair<uint16_t, uint16_t> kProgram[] = {
    {53252, 53}, {32904, 0},  {53256, 44}, {32806, 33}, {32807, 33}, {32808, 61}, {32804, 2},  {32810, 3},  {32812, 4},
    {32815, 11}, {32816, 12}, {32830, 10}, {32794, 54}, {32820, 45}, {32818, 32}, {32823, 15}, {32845, 48}, {32857, 49},
    {32859, 50}, {32847, 67}, {32849, 10}, {32841, 2},  {32842, 3},  {32843, 4},  {32890, 56}, {32865, 21}, {32881, 10},
    {32883, 3},  {32885, 4},  {32896, 55}, {32894, 5},  {32892, 2},  {32796, 33}, {32912, 68}, {32910, 69}, {32826, 34},
    {32776, 1},  {32777, 61}, {32801, 9},  {32802, 56}, {32800, 70}, {32908, 60}, {32778, 59}, {32779, 71}, {32914, 71},
    {32788, 67}, {32784, 47}, {32790, 63}, {32792, 72}, {32916, 15}, {32828, 66}, {32839, 3},  {32918, 52}, {32931, 2},
    {32932, 3},  {32933, 4},  {32935, 6},  {32930, 80}, {32937, 71}, {53262, 0},  {57664, 19},
};

} // namespace

void CommandIcons::setGenericEntries()
{
    for (const auto& [command, icon] : kGeneric) {
        set(command, icon);
    }
}

void CommandIcons::setProgramEntries()
{
    for (const auto& [command, icon] : kProgram) {
        set(command, icon);
    }
}

void CommandIcons::clear()
{
    slotTable().fill(Slot{});
}

bool CommandIcons::set(uint16_t command, uint16_t iconIndex)
{
    if (command == 0) {
        return false;
    }
    Slot* freeSlot = nullptr;
    for (Slot& s : slotTable()) {
        if (s.command == command) {
            s.icon = iconIndex;
            return true;
        }
        if (s.command == 0 && !freeSlot) {
            freeSlot = &s;
        }
    }
    if (!freeSlot) {
        return false;
    }
    freeSlot->command = command;
    freeSlot->icon = iconIndex;
    return true;
}

int CommandIcons::iconIndex(uint16_t command)
{
    if (command == 0) {
        return -1;
    }
    for (const Slot& s : slotTable()) {
        if (s.command == command) {
            return s.icon;
        }
    }
    return -1;
}

QIcon CommandIcons::icon(int command)
{
    if (command <= 0 || command > 0xFFFF) {
        return QIcon();
    }
    return stripIcon(iconIndex(static_cast<uint16_t>(command)));
}

char16_t CommandIcons::stripGlyph(int index)
{
    return index >= 0 && index < StripCount ? kStrip[static_cast<size_t>(index)].glyph : char16_t(0);
}

QIcon CommandIcons::stripIcon(int index)
{
    if (index < 0 || index >= StripCount) {
        return QIcon();
    }
    static std::array<QIcon, StripCount> cache;
    QIcon& cached = cache[static_cast<size_t>(index)];
    if (cached.isNull()) {
        const StripEntry& e = kStrip[static_cast<size_t>(index)];
        cached = IconFont::glyphIcon(e.glyph, Theme::textOnScreen(tintColour(e.tint)));
    }
    return cached;
}

int CommandIcons::usedSlots()
{
    int n = 0;
    for (const Slot& s : slotTable()) {
        n += s.command != 0 ? 1 : 0;
    }
    return n;
}
