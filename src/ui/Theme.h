#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

// The program's look in one place: the colour table every owner-drawn control reads,
// the table of image strips, a few integer settings and the three marker palettes.
// Filled once at start-up by Theme::init(); reading before that gives the same
// defaults, so tests and tools can draw controls without an application object.
namespace Theme {

constexpr int ColourCount = 73;
constexpr int ResourceCount = 17;
constexpr int SettingCount = 6;
constexpr int PaletteSize = 8;

// Indices with a fixed meaning; the rest of the table belongs to the controls.
enum ColourIndex : int
{
    TabBackground = 0,
    TabSelectedText = 1,
    PanelBackground = 4,
    PanelText = 5,
    GreyLine = 6,
    GroupRowBackground = 42,
    GroupRowText = 43,
    LinkText = 44,
    SelectionBackground = 51,
    SelectionText = 52,
    TabFrame = 54,
    TabSeparator = 55,
    TabUnselectedFill = 56,
    TabUnselectedText = 57,
    SeparatorLine = 58,
    BlueText = 67,
};

// Entries of the resource table that controls ask for.
enum ResourceIndex : int
{
    NavigationIcons = 6,  // 18 x 18 command pictures of the navigation group
    SymbolStripIcons = 8, // the 32 x 32 symbol strip
    CompactNavigationIcons = 12,
};

// Theme settings; HeadingSize is in tenths of a point.
enum SettingIndex : int
{
    HeadingSize = 2,
};

enum class Palette
{
    Light,
    Pale,
    Faint,
};

// Marker colours by index: 0 white, 1 blue, 2 green, 3 yellow, 4 red, 5 violet, 6 grey, 7 orange.
enum Marker : int
{
    White = 0,
    Blue = 1,
    Green = 2,
    Yellow = 3,
    Red = 4,
    Violet = 5,
    Grey = 6,
    Orange = 7,
};

// Sets the start-up values of all tables (idempotent), light or dark as setDark last chose.
void init();

// Chooses the tables for a dark desktop palette (light text on dark ground) or the light
// ones, and refills the colour table.
void setDark(bool dark);
bool isDark();

// What a colour of the light look becomes on screen in the current look: unchanged in the
// light one; in the dark one a text or ground on the wrong side of mid-grey is mirrored in
// lightness (hue kept), and a line is always mirrored so it stays as faint as on white.
// The core's fixed colours (markup, report rows, charts) pass through this before they
// reach the screen; print output never does.
enum class Role
{
    Text,
    Ground,
    Line,
};
QColor onScreen(const QColor& colour, Role role);

// While one lives, the tables answer the light look: what is drawn for paper (chart
// pictures of the print document) is dark on white whatever the screen shows.
class PaperLook
{
public:
    PaperLook();
    ~PaperLook();
    PaperLook(const PaperLook&) = delete;
    PaperLook& operator=(const PaperLook&) = delete;
};
inline QColor textOnScreen(const QColor& colour)
{
    return onScreen(colour, Role::Text);
}
inline QColor groundOnScreen(const QColor& colour)
{
    return onScreen(colour, Role::Ground);
}

// Colour i of the table; an index outside 0..72 gives white.
QColor colour(int index);
void setColour(int index, const QColor& colour);

// Resource id of entry i of the image-strip table (0 when out of range).
int resource(int index);

// Integer setting i (0 when out of range).
int setting(int index);
void setSetting(int index, int value);

// A colour of the core's 0xRRGGBB form (print document, charts) as Qt's.
inline QColor fromRgb(uint32_t rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Marker colour i of a palette, as the screen shows it (dark tints in the dark look); an
// index above 7 (or below 0) gives the palette's white.
QColor palette(Palette which, int index);

// The interface face used by all owner-drawn controls (the system's default UI face).
QString defaultFace();

} // namespace Theme
