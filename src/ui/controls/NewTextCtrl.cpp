/*
 * Paints a one-block label from a small markup. parseSimpleLabel reduces the text to plain text
 * plus big, bold and alignment flags, and the static drawLabel paints the result onto any painter.
 * paintEvent maps the stored colours to screen colours and greys the text when the widget is
 * disabled. sizeHint and heightForWidth repeat the same parse and font choice, so measuring agrees
 * with drawing. Setters that change the text or the style call updateGeometry, while the colour
 * setters only repaint.
 */
#include "ui/controls/NewTextCtrl.h"

#include "ui/Theme.h"
#include "ui/UiText.h"
#include "ui/controls/MarkupRenderer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CNewTextCtrl::CNewTextCtrl(QWidget* parent) : QWidget(parent) {}

void CNewTextCtrl::setMarkup(const std::string& ansiText)
{
    setText(fromAnsi(ansiText));
}

void CNewTextCtrl::setText(const QString& text)
{
    // An unchanged text returns early, so no new layout or repaint is requested.
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void CNewTextCtrl::setStyle(const Style& style)
{
    m_style = style;
    updateGeometry();
    update();
}

void CNewTextCtrl::setTextColour(const QColor& colour)
{
    m_style.text = colour;
    update();
}

void CNewTextCtrl::setBackgroundColour(const QColor& colour)
{
    m_style.background = colour;
    update();
}

QFont CNewTextCtrl::labelFont(const SimpleLabelText& parsed, const Style& style)
{
    QFont font = markupControlFont(style.font, 80);
    // A big label is drawn at 10 points, whatever the size of the base font.
    if (parsed.big)
        font.setPointSizeF(10.0);
    if (parsed.bold)
        font.setWeight(QFont::Bold);
    return font;
}

void CNewTextCtrl::drawLabel(QPainter& painter, const QRect& rect, const QString& text, const Style& style, int dpi)
{
    const SimpleLabelText parsed = parseSimpleLabel(markupBytes(text));
    const QString shown = QString::fromUtf8(parsed.text.c_str());

    // A background equal to the ParentBackground marker fills nothing, so whatever is beneath
    // shows through.
    if (toMarkupColor(style.background) != MarkupColors::ParentBackground) {
        if (style.roundedFrame) {
            // Rounded corners at the top only: the frame sits on what is below it.
            const qreal radius = markupScale(5, dpi);
            QPainterPath path;
            const QRectF r(rect);
            // QRect's right() and bottom() are one pixel short of left+width and top+height, so
            // the path adds 1 to cover the last column and row.
            path.moveTo(r.left(), r.bottom() + 1);
            path.lineTo(r.left(), r.top() + radius);
            path.quadTo(r.left(), r.top(), r.left() + radius, r.top());
            path.lineTo(r.right() + 1 - radius, r.top());
            path.quadTo(r.right() + 1, r.top(), r.right() + 1, r.top() + radius);
            path.lineTo(r.right() + 1, r.bottom() + 1);
            path.closeSubpath();
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.fillPath(path, style.background);
            painter.restore();
        } else {
            painter.fillRect(rect, style.background);
        }
    }

    QRect textRect = rect;
    Qt::Alignment align;
    switch (parsed.align) {
    case LabelAlign::Center:
        align = Qt::AlignHCenter;
        break;
    case LabelAlign::Right:
        align = Qt::AlignRight;
        break;
    // Only the default alignment uses the style's alignment and indent; centred and right-aligned
    // labels ignore the indent.
    case LabelAlign::Default:
        align = style.defaultAlign & Qt::AlignHorizontal_Mask;
        // A style alignment without horizontal bits falls back to left.
        if (!align)
            align = Qt::AlignLeft;
        textRect.setLeft(textRect.left() + markupScale(style.indent, dpi));
        break;
    }
    const QFont font = labelFont(parsed, style);
    const QFontMetrics metrics(font);
    // The label wraps when it holds a line break or is wider than its text area. Otherwise it
    // stays on one line, centred vertically only when centreSingleLine is set.
    const bool wrap = shown.contains(QLatin1Char('\n')) || metrics.horizontalAdvance(shown) > textRect.width();
    int flags = static_cast<int>(align);
    if (wrap) {
        flags |= Qt::TextWordWrap | Qt::AlignTop;
    } else {
        flags |= Qt::TextSingleLine;
        flags |= style.centreSingleLine ? Qt::AlignVCenter : Qt::AlignTop;
    }
    painter.setFont(font);
    painter.setPen(style.text);
    painter.drawText(textRect, flags, shown);
}

void CNewTextCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Style style = m_style;
    // The colours are kept as given and mapped to screen colours on each paint.
    style.text = Theme::textOnScreen(style.text);
    style.background = Theme::groundOnScreen(style.background);
    if (!isEnabled())
        style.text = palette().color(QPalette::Disabled, QPalette::WindowText);
    drawLabel(painter, rect(), m_text, style, markupDpi(this));
}

QSize CNewTextCtrl::sizeHint() const
{
    const SimpleLabelText parsed = parseSimpleLabel(markupBytes(m_text));
    const QFontMetrics metrics(labelFont(parsed, m_style));
    const QString shown = QString::fromUtf8(parsed.text.c_str());
    // The huge box keeps the text from wrapping, so the hint is the text's natural size plus the
    // scaled indent and 2 pixels.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, shown);
    return QSize(bounds.width() + markupScale(m_style.indent, markupDpi(this)) + 2, bounds.height());
}

int CNewTextCtrl::heightForWidth(int width) const
{
    const SimpleLabelText parsed = parseSimpleLabel(markupBytes(m_text));
    const QFontMetrics metrics(labelFont(parsed, m_style));
    const QString shown = QString::fromUtf8(parsed.text.c_str());
    // Subtracts the scaled indent, keeping at least 1 pixel so that the wrap always has a positive
    // width.
    const int textWidth = std::max(1, width - markupScale(m_style.indent, markupDpi(this)));
    return metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, shown).height();
}

void CNewTextCtrl::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are ignored, so they pass on to the parent widget.
    if (event->button() == Qt::LeftButton)
        emit clicked();
    else
        event->ignore();
}

void CNewTextCtrl::changeEvent(QEvent* event)
{
    // paintEvent picks the disabled text colour, so a change in enabled state needs a repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
