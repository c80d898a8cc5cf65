#include "ui/Theme.h"

#include <QApplication>
#include <QFont>

#include <array>

namespace {

constexpr QRgb rgb(int r, int g, int b)
{
    return qRgb(r, g, b);
}

// Start-up colour table. Entries not named in Theme.h are the conventions of the
// owner-drawn controls (list frames, header strips, buttons, hot and pressed states).
constexpr std::array<QRgb, Theme::ColourCount> kStartColours = {
    rgb(255, 255, 255), // 0 tab background
    rgb(0, 0, 0),       // 1 tab selected text
    rgb(240, 240, 240), // 2 dialog background
    rgb(30, 30, 30),    // 3 dialog text
    rgb(255, 255, 255), // 4 panel background
    rgb(40, 40, 40),    // 5 panel text
    rgb(224, 224, 224), // 6 grey line
    rgb(250, 250, 250), // 7 list background
    rgb(30, 30, 30),    // 8 list text
    rgb(128, 128, 128), // 9 list disabled text
    rgb(240, 240, 240), // 10 list row separator
    rgb(245, 245, 245), // 11 list alternate row
    rgb(235, 239, 245), // 12 column header background
    rgb(60, 60, 60),    // 13 column header text
    rgb(200, 205, 215), // 14 column header line
    rgb(255, 255, 255), // 15 edit background
    rgb(30, 30, 30),    // 16 edit text
    rgb(171, 173, 179), // 17 edit frame
    rgb(86, 157, 229),  // 18 edit frame focused
    rgb(225, 225, 225), // 19 button face
    rgb(173, 173, 173), // 20 button frame
    rgb(229, 241, 251), // 21 button hot face
    rgb(0, 120, 215),   // 22 button hot frame
    rgb(204, 228, 247), // 23 button pressed face
    rgb(0, 84, 153),    // 24 button pressed frame
    rgb(30, 30, 30),    // 25 button text
    rgb(160, 160, 160), // 26 button disabled text
    rgb(245, 246, 247), // 27 toolbar background
    rgb(218, 220, 224), // 28 toolbar line
    rgb(240, 240, 240), // 29 status bar background
    rgb(60, 60, 60),    // 30 status bar text
    rgb(255, 255, 255), // 31 navigation bar background
    rgb(200, 200, 200), // 32 navigation bar frame
    rgb(255, 255, 255), // 33 help pane background
    rgb(50, 50, 50),    // 34 help pane text
    rgb(192, 220, 255), // 35 blue text window
    rgb(255, 255, 225), // 36 tooltip background
    rgb(0, 0, 0),       // 37 tooltip text
    rgb(255, 255, 192), // 38 highlight band
    rgb(200, 10, 0),    // 39 red text
    rgb(0, 100, 0),     // 40 green text
    rgb(255, 107, 0),   // 41 orange text
    rgb(40, 77, 130),   // 42 group row background
    rgb(255, 255, 255), // 43 group row text
    rgb(0, 51, 153),    // 44 link text
    rgb(192, 192, 192), // 45 disabled link text
    rgb(0, 110, 18),    // 46 option title
    rgb(60, 60, 60),    // 47 option description
    rgb(237, 233, 217), // 48 button bar background
    rgb(207, 203, 187), // 49 button bar separator
    rgb(247, 243, 227), // 50 button bar hot fill
    rgb(36, 112, 174),  // 51 selection background
    rgb(255, 255, 255), // 52 selection text
    rgb(157, 153, 137), // 53 button bar pressed frame
    rgb(160, 160, 160), // 54 tab frame
    rgb(160, 160, 160), // 55 tab separator
    rgb(237, 233, 217), // 56 tab unselected fill
    rgb(40, 40, 40),    // 57 tab unselected text
    rgb(200, 200, 200), // 58 separator line
    rgb(171, 194, 228), // 59 hot row background
    rgb(30, 30, 30),    // 60 hot row text
    rgb(220, 220, 220), // 61 group outline
    rgb(20, 200, 80),   // 62 income bar
    rgb(200, 40, 20),   // 63 expense bar
    rgb(224, 224, 224), // 64 chart axis
    rgb(50, 50, 50),    // 65 chart label
    rgb(100, 100, 100), // 66 chart empty label
    rgb(0, 51, 153),    // 67 blue text
    rgb(230, 236, 245), // 68 selection inactive background
    rgb(30, 30, 30),    // 69 selection inactive text
    rgb(255, 255, 255), // 70 preview page
    rgb(128, 128, 128), // 71 preview background
    rgb(80, 80, 80),    // 72 grey text
};

// Image-strip resource ids; entry 8 is the symbol strip, 6 and 12 the navigation pictures.
constexpr std::array<int, Theme::ResourceCount> kStartResources = {
    24591, 24660, 24579, 24597, 24607, 24617, 24621, 24644, 198, 24646, 24648, 24649, 24650, 24651, 24652, 24657,
    24658,
};

constexpr std::array<int, Theme::SettingCount> kStartSettings = {
    90,  // 0 normal font size of lists, tenths of a point
    80,  // 1 small font size
    110, // 2 heading size
    1,   // 3 rounded frames
    1,   // 4 gradient panels
    0,   // 5 flat style
};

constexpr std::array<QRgb, Theme::PaletteSize> kLight = {
    rgb(255, 255, 255), rgb(170, 204, 255), rgb(194, 255, 204), rgb(245, 245, 170),
    rgb(255, 200, 200), rgb(255, 200, 255), rgb(210, 210, 210), rgb(245, 170, 120),
};
constexpr std::array<QRgb, Theme::PaletteSize> kPale = {
    rgb(245, 245, 245), rgb(214, 224, 255), rgb(214, 255, 224), rgb(255, 255, 194),
    rgb(255, 214, 214), rgb(255, 210, 255), rgb(235, 235, 235), rgb(245, 150, 100),
};
constexpr std::array<QRgb, Theme::PaletteSize> kFaint = {
    rgb(255, 255, 255), rgb(234, 244, 255), rgb(234, 255, 244), rgb(255, 255, 234),
    rgb(255, 234, 234), rgb(255, 230, 255), rgb(245, 245, 245), rgb(255, 219, 176),
};

// How each entry of the colour table behaves in the dark look: T text, G ground, L line,
// K kept (grounds dark enough for the light text drawn on them, the chart bars, the
// preview's paper).
constexpr char kRoles[Theme::ColourCount + 1] =
    "GTGTGTLGTTLGGTLGTLKGLGKGKTTGLGTGLGTGGTGTTTKKTTTTGLGKKLLLGTLGTLKKLTTTGTKGT";
static_assert(sizeof(kRoles) == Theme::ColourCount + 1, "one role per colour");

Theme::Role roleOf(size_t index)
{
    switch (kRoles[index]) {
    case 'T':
        return Theme::Role::Text;
    case 'L':
        return Theme::Role::Line;
    default:
        return Theme::Role::Ground;
    }
}

bool g_dark = false;
int g_paper = 0;

std::array<QRgb, Theme::ColourCount> startColours()
{
    std::array<QRgb, Theme::ColourCount> colours = kStartColours;
    if (g_dark) {
        for (size_t i = 0; i < colours.size(); ++i) {
            if (kRoles[i] != 'K')
                colours[i] = Theme::onScreen(QColor(colours[i]), roleOf(i)).rgb();
        }
    }
    return colours;
}

struct State
{
    std::array<QRgb, Theme::ColourCount> colours = startColours();
    std::array<int, Theme::SettingCount> settings = kStartSettings;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

namespace Theme {

void init()
{
    state() = State{};
}

void setDark(bool dark)
{
    g_dark = dark;
    state().colours = startColours();
}

bool isDark()
{
    return g_dark && g_paper == 0;
}

PaperLook::PaperLook()
{
    ++g_paper;
}

PaperLook::~PaperLook()
{
    --g_paper;
}

QColor onScreen(const QColor& colour, Role role)
{
    if (!isDark() || !colour.isValid())
        return colour;
    float h = 0, s = 0, l = 0, a = 0;
    colour.getHslF(&h, &s, &l, &a);
    const bool mirror = role == Role::Line || (role == Role::Text && l < 0.5f) || (role == Role::Ground && l > 0.5f);
    if (!mirror)
        return colour;
    // Text lands in 0.5..0.95 and grounds in 0.1..0.35, so that black text meets the dark
    // palette's light text and white grounds its base, and every text stays readable on every
    // marker ground; grounds lose some colour so that tinted rows stay calm. Lines spread over
    // 0.1..0.9 and stay as faint against the ground as on white. Whatever is mirrored lands on
    // the other side of 0.5, so mapping a text or a ground twice changes nothing.
    float mirrored = 0.1f + 0.8f * (1.0f - l);
    if (role == Role::Text)
        mirrored = 0.5f + 0.45f * (1.0f - l);
    else if (role == Role::Ground)
        mirrored = 0.1f + 0.5f * (1.0f - l);
    return QColor::fromHslF(h, role == Role::Ground ? s * 0.6f : s, mirrored, a);
}

QColor colour(int index)
{
    if (index < 0 || index >= ColourCount) {
        return QColor(Qt::white);
    }
    if (g_dark && g_paper > 0) {
        return QColor(kStartColours[static_cast<size_t>(index)]);
    }
    return QColor(state().colours[static_cast<size_t>(index)]);
}

void setColour(int index, const QColor& c)
{
    if (index >= 0 && index < ColourCount) {
        state().colours[static_cast<size_t>(index)] = c.rgb();
    }
}

int resource(int index)
{
    if (index < 0 || index >= ResourceCount) {
        return 0;
    }
    return kStartResources[static_cast<size_t>(index)];
}

int setting(int index)
{
    if (index < 0 || index >= SettingCount) {
        return 0;
    }
    return state().settings[static_cast<size_t>(index)];
}

void setSetting(int index, int value)
{
    if (index >= 0 && index < SettingCount) {
        state().settings[static_cast<size_t>(index)] = value;
    }
}

QColor palette(Palette which, int index)
{
    if (index < 0 || index >= PaletteSize) {
        return groundOnScreen(QColor(Qt::white));
    }
    const auto i = static_cast<size_t>(index);
    switch (which) {
    case Palette::Light:
        return groundOnScreen(QColor(kLight[i]));
    case Palette::Pale:
        return groundOnScreen(QColor(kPale[i]));
    case Palette::Faint:
        return groundOnScreen(QColor(kFaint[i]));
    }
    return groundOnScreen(QColor(Qt::white));
}

QString defaultFace()
{
    if (qApp) {
        return QApplication::font().family();
    }
    return QStringLiteral("DejaVu Sans");
}

} // namespace Theme
