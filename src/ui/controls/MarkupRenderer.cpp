/*
 * Bridges the platform-neutral markup layout to Qt. Colours convert between packed RGB values and
 * QColor, MarkupFontSet turns abstract fonts into QFonts, and QtMarkupMetrics measures text for
 * the layout through cached QFontMetrics. Once a control has laid out its markup with those
 * metrics, paintMarkup walks the display list. It draws each item in the theme's on-screen colours
 * and takes pictures from a MarkupImages set.
 */
#include "ui/controls/MarkupRenderer.h"

#include "ui/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <algorithm>

QColor toQColor(MarkupColor color)
{
    // Red comes from bits 16 to 23, green from 8 to 15 and blue from 0 to 7. For example, 0x3366CC
    // gives red 0x33, green 0x66 and blue 0xCC.
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

MarkupColor toMarkupColor(const QColor& color)
{
    return markupRgb(color.red(), color.green(), color.blue());
}

int markupDpi(const QWidget* widget)
{
    // No widget counts as 96 dpi, and a widget reporting 72 dpi is raised to 96 as well.
    const int dpi = widget ? widget->logicalDpiX() : 96;
    return std::max(96, dpi);
}

MarkupFontSet::MarkupFontSet(const QFont& normal, int bigTenths, int headingTenths)
    : m_normal(normal), m_big(normal), m_heading(normal)
{
    if (bigTenths > 0)
        m_big.setPointSizeF(bigTenths / 10.0);
    if (headingTenths > 0)
        m_heading.setPointSizeF(headingTenths / 10.0);
}

QFont MarkupFontSet::font(const MarkupFont& f) const
{
    QFont result = f.size == MarkupFontSize::Big ? m_big : f.size == MarkupFontSize::Heading ? m_heading : m_normal;
    if (f.bold)
        result.setWeight(QFont::Bold);
    if (f.underline)
        result.setUnderline(true);
    return result;
}

QFont markupControlFont(const QFont& description, int defaultTenths)
{
    // A description that names a face is used unchanged. Otherwise the default face is used at
    // defaultTenths, so 90 gives 9.0 points.
    if (!description.family().isEmpty())
        return description;
    QFont font(Theme::defaultFace());
    font.setPointSizeF(defaultTenths / 10.0);
    return font;
}

QtMarkupMetrics::QtMarkupMetrics(const MarkupFontSet& fonts) : m_fonts(fonts) {}

const QFontMetrics& QtMarkupMetrics::metrics(const MarkupFont& font) const
{
    // Slot = size value × 4, plus 2 for bold, plus 1 for underline, so the twelve slots cover
    // three size values. Size value 1, bold and underlined, lands in slot 7. Each entry is built
    // on first use and then reused.
    const size_t index = static_cast<size_t>(font.size) * 4 + (font.bold ? 2 : 0) + (font.underline ? 1 : 0);
    if (!m_cache[index])
        m_cache[index].emplace(m_fonts.font(font));
    return *m_cache[index];
}

int QtMarkupMetrics::textWidth(std::string_view text, const MarkupFont& font) const
{
    return metrics(font).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

int QtMarkupMetrics::lineHeight(const MarkupFont& font) const
{
    return metrics(font).height();
}

QPixmap standardMessageImage(int index, int side)
{
    static constexpr QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion,
                                                       QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning};
    // An index outside 0 to 3, or no application to ask for a style, gives a null pixmap, and
    // paintMarkup draws nothing for it.
    if (index < 0 || index > 3 || !qApp)
        return {};
    // Drawn at the screen's pixel ratio so that the icon stays sharp on dense screens.
    return QApplication::style()->standardIcon(icons[index]).pixmap(QSize(side, side), qApp->devicePixelRatio());
}

void paintMarkup(QPainter& painter, const MarkupLayout& layout, const MarkupFontSet& fonts, const MarkupImages& images,
                 const QPoint& offset, int dpi)
{
    // The pen gets one whole pixel per 96 dpi: 96 and 144 dpi give 1, and 192 gives 2.
    const int penWidth = std::max(1, dpi / 96);
    for (const MarkupItem& item : layout.items) {
        // Item rectangles have exclusive right and bottom edges, while QRect(QPoint, QPoint) takes
        // inclusive corners, hence the minus one. Left 10 and right 50 give a QRect 40 pixels
        // wide.
        const QRect rect =
            QRect(QPoint(item.rect.left, item.rect.top), QPoint(item.rect.right - 1, item.rect.bottom - 1))
                .translated(offset);
        switch (item.kind) {
        case MarkupItemKind::Text: {
            if (item.rect.right <= item.rect.left)
                break;
            painter.setFont(fonts.font(item.font));
            // Selected text keeps the fixed selection colour, while other text is passed through
            // the theme for the current look.
            painter.setPen(item.selected ? toQColor(MarkupColors::SelectionText)
                                         : Theme::textOnScreen(toQColor(item.color)));
            const int align =
                Qt::AlignTop | Qt::TextSingleLine | (item.align == MarkupAlign::Right ? Qt::AlignRight : Qt::AlignLeft);
            painter.drawText(rect, align,
                             QString::fromUtf8(item.text.data(), static_cast<qsizetype>(item.text.size())));
            break;
        }
        case MarkupItemKind::Line:
            painter.setPen(QPen(Theme::onScreen(toQColor(item.color), Theme::Role::Line), penWidth));
            painter.drawLine(QPoint(item.rect.left, item.rect.top) + offset,
                             QPoint(item.rect.right, item.rect.bottom) + offset);
            break;
        case MarkupItemKind::Fill:
            // The selection keeps its blue: its white text stays readable on it in either look.
            painter.fillRect(rect, item.color == MarkupColors::SelectionBack
                                       ? toQColor(item.color)
                                       : Theme::groundOnScreen(toQColor(item.color)));
            if (item.hasOutline) {
                painter.setPen(QPen(Theme::onScreen(toQColor(item.outline), Theme::Role::Line), 1));
                painter.setBrush(Qt::NoBrush);
                // A pen-drawn rectangle reaches one pixel further right and down, so it is shrunk
                // by one to keep the outline inside the fill.
                painter.drawRect(rect.adjusted(0, 0, -1, -1));
            }
            break;
        case MarkupItemKind::Image:
            if (images.image) {
                // The source gets the item's width as its side, and the pixmap is scaled into the
                // item's rectangle.
                const QPixmap pixmap = images.image(item.number, item.rect.width());
                if (!pixmap.isNull())
                    painter.drawPixmap(QRect(rect.topLeft(), QSize(item.rect.width(), item.rect.height())), pixmap);
            }
            break;
        case MarkupItemKind::Bitmap:
            if (images.bitmap) {
                const QPixmap pixmap = images.bitmap(item.number);
                if (!pixmap.isNull())
                    painter.drawPixmap(rect.topLeft(), pixmap);
            }
            break;
        case MarkupItemKind::OwnerBitmap:
            if (!images.ownerBitmap.isNull())
                painter.drawPixmap(rect.topLeft(), images.ownerBitmap);
            break;
        }
    }
}

LabelColors themeLabelColors()
{
    LabelColors colors;
    colors.blue = toMarkupColor(Theme::colour(Theme::BlueText));
    colors.link = toMarkupColor(Theme::colour(Theme::LinkText));
    colors.line = toMarkupColor(Theme::colour(Theme::SeparatorLine));
    colors.grayLine = toMarkupColor(Theme::colour(Theme::GreyLine));
    for (int i = 0; i < Theme::PaletteSize; ++i)
        colors.markers[static_cast<size_t>(i)] = toMarkupColor(Theme::palette(Theme::Palette::Light, i));
    return colors;
}

std::string markupBytes(const QString& text)
{
    return text.toUtf8().toStdString();
}
