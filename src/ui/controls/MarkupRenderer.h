#pragma once

#include "output/MarkupLayout.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPixmap>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QPainter;
class QWidget;

// What the four text controls share on the Qt side: turning the core's abstract fonts
// into QFonts, measuring through QFontMetrics, painting a display list, and the image
// sources of the markup. The layout rules themselves live in output/MarkupLayout.h.

QColor toQColor(MarkupColor color);
MarkupColor toMarkupColor(const QColor& color);

// The dots per inch the 96-dpi constants are scaled to: the widget's logical dpi, never
// less than 96 so that nothing shrinks below its designed size.
int markupDpi(const QWidget* widget);

// The control's fonts: Normal is the control's own description; Big and Heading share
// its face. Bold and underline are applied per piece of text.
class MarkupFontSet
{
public:
    MarkupFontSet() = default;
    // sizes in tenths of a point; a size of 0 leaves that font at the normal size
    MarkupFontSet(const QFont& normal, int bigTenths, int headingTenths);

    QFont font(const MarkupFont& f) const;
    const QFont& normal() const { return m_normal; }

private:
    QFont m_normal;
    QFont m_big;
    QFont m_heading;
};

// A control's font description: the given font, or the default face at the given size
// when it names no face.
QFont markupControlFont(const QFont& description, int defaultTenths);

// Measures with QFontMetrics; texts reach the layout as UTF-8.
class QtMarkupMetrics : public MarkupMetrics
{
public:
    explicit QtMarkupMetrics(const MarkupFontSet& fonts);
    int textWidth(std::string_view text, const MarkupFont& font) const override;
    int lineHeight(const MarkupFont& font) const override;

private:
    const QFontMetrics& metrics(const MarkupFont& font) const;
    MarkupFontSet m_fonts;
    mutable std::array<std::optional<QFontMetrics>, 12> m_cache;
};

// Where images of the markup come from: the image list of "<imgx>", bitmap resources of
// "<bmpx>" and the owner's bitmap of "<hbmp>". A missing image draws nothing.
struct MarkupImages
{
    std::function<QPixmap(int index, int side)> image;
    std::function<QPixmap(int id)> bitmap;
    QPixmap ownerBitmap;
};

// The message icons the rich text view's default image list holds: 0 information,
// 1 question, 2 stop, 3 exclamation (the system style's standard icons).
QPixmap standardMessageImage(int index, int side);

// Paints the display list with its origin at offset.
void paintMarkup(QPainter& painter, const MarkupLayout& layout, const MarkupFontSet& fonts, const MarkupImages& images,
                 const QPoint& offset, int dpi);

// The hypertext label's and help pane's colours as the theme sets them.
LabelColors themeLabelColors();

// A markup text as the layout reads it (UTF-8).
std::string markupBytes(const QString& text);
