#pragma once

#include <QIcon>
#include <cstdint>

// The command-to-icon table: 200 slots of (command id, index into the common icon
// strip). Menus, toolbars and the navigation group draw a command's picture from it.
// Setting a command already in the table replaces its icon; a new command takes the
// first free slot and is ignored once all 200 are taken.
class CommandIcons
{
public:
    static constexpr int SlotCount = 200;
    // Number of pictures in the common icon strip.
    static constexpr int StripCount = 81;

    // The generic entries every program of the family sets at start.
    static void setGenericEntries();
    // This program's entries (a superset that repeats two generic pairs unchanged).
    static void setProgramEntries();
    // Forgets all entries (tests).
    static void clear();

    // Answers false when the table is full and the command is new.
    static bool set(uint16_t command, uint16_t iconIndex);
    // The strip index of a command, or -1 when the table does not know it.
    static int iconIndex(uint16_t command);
    // The command's picture, or a null icon for a command without one.
    static QIcon icon(int command);
    // Picture i of the common icon strip (null outside 0..80).
    static QIcon stripIcon(int index);
    // The icon-font character picture i is drawn from (0 outside 0..80).
    static char16_t stripGlyph(int index);
    static int usedSlots();
};
