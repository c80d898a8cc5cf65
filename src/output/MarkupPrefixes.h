#pragma once

#include <string>
#include <string_view>
#include <vector>

// The prefix conventions around the markup: the simple label's leading prefixes, the
// prefixes that choose a dialog control, and the message box's text and buttons.

// ---- Simple label (CNewTextCtrl and every plain dialog label) ----

enum class LabelAlign
{
    Default, // the caller's default alignment, moved in by its indent
    Center,
    Right,
};

struct SimpleLabelText
{
    bool big = false;  // "<big>": 10 points
    bool bold = false; // "<b>": weight 700
    LabelAlign align = LabelAlign::Default;
    std::string text; // the rest; tags in it are plain characters
};

// Takes "<big>", "<b>" and then "<c>" or "<r>" off the very start, in that order, each
// compared exactly. Anything else stays text: "<b>x</b>" shows "x</b>" in bold.
SimpleLabelText parseSimpleLabel(std::string_view text);

// ---- Control text prefixes of dialog templates ----

enum class ControlKind
{
    Plain,         // no prefix: the control keeps its own kind
    RichText,      // <html>
    Text,          // <text>
    Head,          // <head>
    HyperText,     // <htext>
    BottomText,    // <btext>
    CenterText,    // <ctext>
    IconText,      // <itext>, 32-pixel icon
    SmallIconText, // <stext>, 16-pixel icon
    ExtraIconText, // <xtext>, 16-pixel icon
    PictureText,   // <ptext>, 24-pixel icon
    Colored,       // <colored>
    Group,         // <group>
    OptionCtrl,    // <optionctrl>
    ColumnHeader,  // <colwnd>
    ColumnHeader2, // <colwnd2>
    Tab,           // <tab>
    TextWindow,    // <textwnd>
    BlueWindow,    // <bluewnd>
    HeadWindow,    // <headwnd>
    ButtonBar,     // <buttonbar>
    Line,          // <line>n
    GrayLine,      // <grayline>n
    ImageButton,   // <img>
    ImageButton24, // <imgbt>
    Help,          // <help>, the help pane of control 49321
};

struct ControlText
{
    ControlKind kind = ControlKind::Plain;
    std::string text;     // what the control shows, prefix removed
    int number = 0;       // the parameter of <line>n and <grayline>n
    int iconSide = 0;     // icon side of the icon labels (at 96 dpi)
    int symbol = -1;      // image index after "sym:" (-1 none)
    int markerColor = -1; // marker palette index of a coloured button (-1 none)
    bool bold = false;    // <headwnd><b>
};

// Reads the leading prefix (case-insensitive) of a push button's template text.
ControlText parseControlText(std::string_view text);

// The id of the control that holds a dialog's help pane.
constexpr int HelpPaneControlId = 49321;

// The text a translated label is measured by when it is widened: the markup words that
// change nothing in width are removed.
std::string stripForMeasure(std::string_view text);

// ---- Message box ----

struct MessageButton
{
    int controlId = 0;     // 49159, 49160 or 3
    int textId = 0;        // string-table id of its text, 0 when fixedText applies
    std::string fixedText; // the template's own text ("OK", "Abbrechen", ...)
    int result = 0;
};

struct MessageBoxLayout
{
    std::vector<MessageButton> buttons; // in their order from left to right
    int defaultIndex = 0;               // into buttons
    int escapeResult = 2;               // what Escape and the close box answer
    int image = 3;                      // image of the icon list: 0 information, 1 question, 2 stop, 3 other
};

// What a box of this style shows and answers.
MessageBoxLayout describeMessageBox(unsigned style);

// The rich text the box's view shows: a "<strong>" title in the first "<br>" part becomes
// a heading with an empty line after it, the icon image comes first and every line starts
// at the 45-pixel tab beside it.
std::string messageBoxViewText(std::string_view text, int image);
