#pragma once

#include "output/MarkupTokens.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The layout rules of the three tag-reading renderers, free of any toolkit.
//
// A layout turns a markup text into a display list (text boxes, lines, fills, images)
// plus the active areas (links, button areas) and, for the rich text view, the word
// rectangles that selection works on. The widgets measure text through MarkupMetrics and
// paint the display list; everything else (where a line breaks, where a tab stop puts the
// pen, how tall a heading line is) is decided here, so it is tested without a screen.
//
// Constants are pixels at 96 dots per inch; every layout scales them to params.dpi.
// Widths and heights handed in (the control's width) are device pixels.

using MarkupColor = uint32_t; // 0xRRGGBB

constexpr MarkupColor markupRgb(int r, int g, int b)
{
    return (static_cast<MarkupColor>(r & 0xFF) << 16) | (static_cast<MarkupColor>(g & 0xFF) << 8) |
           static_cast<MarkupColor>(b & 0xFF);
}

// The fixed colours of the markup.
namespace MarkupColors {
constexpr MarkupColor Black = markupRgb(0, 0, 0);
constexpr MarkupColor White = markupRgb(255, 255, 255);
constexpr MarkupColor RichRed = markupRgb(200, 10, 0);
constexpr MarkupColor LabelRed = markupRgb(205, 10, 0);
constexpr MarkupColor Green = markupRgb(0, 100, 0);
constexpr MarkupColor HeadingBlue = markupRgb(0, 51, 153);
constexpr MarkupColor YellowBand = markupRgb(255, 255, 192);
constexpr MarkupColor SelectionBack = markupRgb(36, 112, 174);
constexpr MarkupColor SelectionText = White;
constexpr MarkupColor DisabledLink = markupRgb(192, 192, 192);
constexpr MarkupColor HelpText = markupRgb(50, 50, 50);
constexpr MarkupColor MarkerOutline = markupRgb(160, 160, 160);
constexpr MarkupColor DialogGrayLine = markupRgb(220, 220, 220);
// A background of this value means "the parent paints the background".
constexpr MarkupColor ParentBackground = markupRgb(1, 1, 1);
} // namespace MarkupColors

struct MarkupRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool intersects(const MarkupRect& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool operator==(const MarkupRect&) const = default;
};

// The font a piece of text is drawn in, relative to the control's own font: the widget
// decides what Normal, Big and Heading are for its kind of control.
enum class MarkupFontSize
{
    Normal,
    Big,
    Heading,
};

struct MarkupFont
{
    MarkupFontSize size = MarkupFontSize::Normal;
    bool bold = false;
    bool underline = false;
    bool operator==(const MarkupFont&) const = default;
};

class MarkupMetrics
{
public:
    virtual ~MarkupMetrics() = default;
    // Width of text in device pixels (blanks included).
    virtual int textWidth(std::string_view text, const MarkupFont& font) const = 0;
    // Height of "Abq" in the font, the unit every line height is built from.
    virtual int lineHeight(const MarkupFont& font) const = 0;
};

enum class MarkupItemKind
{
    Text,        // text in rect, single line, clipped to rect, aligned by align
    Line,        // from (rect.left, rect.top) to (rect.right, rect.bottom)
    Fill,        // rect filled with color, outlined with outline when hasOutline
    Image,       // image `number` of the control's image list, top-left at rect, rect is its square
    Bitmap,      // bitmap resource `number` at its own size, top-left at rect
    OwnerBitmap, // the bitmap the owner handed to the control, top-left at rect
};

enum class MarkupAlign
{
    Left,
    Right,
};

struct MarkupItem
{
    MarkupItemKind kind = MarkupItemKind::Text;
    MarkupRect rect;
    std::string text;
    MarkupFont font;
    MarkupColor color = MarkupColors::Black;
    MarkupColor outline = MarkupColors::Black;
    bool hasOutline = false;
    MarkupAlign align = MarkupAlign::Left;
    int number = 0;
    int textWidth = 0;     // Text: the visible width of the text (without trailing blanks)
    bool selected = false; // Text: drawn in the selection text colour; color keeps the markup colour
};

enum class MarkupAreaKind
{
    WebLink = 1,
    MailLink = 2,
    Button = 3,
    Link = 4, // an explicit <link> area of the hypertext label or the help pane
};

struct MarkupArea
{
    MarkupRect rect;
    MarkupAreaKind kind = MarkupAreaKind::Link;
    std::string target; // the address of a web or mail link, the words of a <link> area
};

struct MarkupLayout
{
    std::vector<MarkupItem> items;
    std::vector<MarkupArea> areas;
    // Rich text view only: every word drawn, for selection, and its text without blanks.
    std::vector<MarkupRect> wordRects;
    std::vector<std::string> words;
    int height = 0;
    int width = 0; // the widest line plus the right margin: a control this wide shows every line unbroken
};

// Scales a length at 96 dpi to the device.
int markupScale(int pixelsAt96, int dpi);

// ---- Rich text view (CNewHtmlCtrl) ----

struct RichTextParams
{
    int width = 0; // client width the text is laid out in
    int dpi = 96;
    MarkupColor textColor = MarkupColors::Black;
    int imageSide = 32;             // side of the image list's square images, at 96 dpi
    std::vector<int> selectedWords; // indices into wordRects of an earlier layout of the same text
};

constexpr int RichTextMaxAreas = 20;
constexpr int RichTextMaxAutoLinks = 10;

// Lays the text out; a "\n" counts as a blank. The result's height is the content height.
MarkupLayout layoutRichText(std::string_view text, const MarkupMetrics& metrics, const RichTextParams& params);

// The base line height of the rich text view: "Abq" in the normal font plus a quarter.
int richTextBaseLine(const MarkupMetrics& metrics);

// The words whose rectangles intersect the rectangle spanned by two points.
std::vector<int> wordsInDrag(const MarkupLayout& layout, int x1, int y1, int x2, int y2);
// The selected words joined by single blanks.
std::string selectedText(const MarkupLayout& layout, const std::vector<int>& selection);

// ---- Hypertext label (CHtmlTextCtrl) and help pane (CNewHelpCtrl) ----

struct LabelColors
{
    MarkupColor text = MarkupColors::Black;
    MarkupColor red = MarkupColors::LabelRed;
    MarkupColor blue = MarkupColors::HeadingBlue;
    MarkupColor green = MarkupColors::Green;
    MarkupColor link = MarkupColors::HeadingBlue;
    MarkupColor disabledLink = MarkupColors::DisabledLink;
    MarkupColor line = markupRgb(200, 200, 200);
    MarkupColor grayLine = markupRgb(224, 224, 224);
    // The light marker palette: white, blue, green, yellow, red, violet, grey, orange.
    std::array<MarkupColor, 8> markers = {markupRgb(255, 255, 255), markupRgb(170, 204, 255), markupRgb(194, 255, 204),
                                          markupRgb(245, 245, 170), markupRgb(255, 200, 200), markupRgb(255, 200, 255),
                                          markupRgb(210, 210, 210), markupRgb(245, 170, 120)};
};

struct HyperLabelParams
{
    int width = 0;
    int dpi = 96;
    int iconSide = 0; // at 96 dpi; 0 = no icon
    bool enabled = true;
    LabelColors colors;
};

// Draw, height and width modes share one layout: the items are the drawing, height and
// width its two measures. The icon itself is not an item (the widget draws it centred).
MarkupLayout layoutHyperLabel(std::string_view text, const MarkupMetrics& metrics, const HyperLabelParams& params);

struct HelpPaneParams
{
    int width = 0;
    int dpi = 96;
    bool enabled = true;
    LabelColors colors; // text defaults to the help pane's grey body colour
    HelpPaneParams() { colors.text = MarkupColors::HelpText; }
};

MarkupLayout layoutHelpPane(std::string_view text, const MarkupMetrics& metrics, const HelpPaneParams& params);

// Where the help pane's 16-pixel toggle icon sits: top right, or top left when collapsed.
MarkupRect helpToggleRect(int width, bool collapsed, int dpi);

enum class MarkupVAlign
{
    Top,
    Center,
    Bottom,
};

// The vertical offset of content in a control: bottom alignment ends it one pixel above
// the bottom edge, centre alignment centres it; both only when the content is lower.
int markupVerticalOffset(MarkupVAlign align, int contentHeight, int clientHeight);
