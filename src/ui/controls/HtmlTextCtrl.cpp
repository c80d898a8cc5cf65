/*
 * Implements the hypertext label. Setters that can change the laid-out text call invalidate(),
 * while those that only affect the background or alignment just repaint. layout() keeps one
 * MarkupLayout for the current width in mutable members and rebuilds it lazily. Other widths, such
 * as heightForWidth, sizeHint and right alignment, run a fresh layout on each call and leave that
 * cache alone. Painting, link rectangles and hit-testing all read layout() shifted by
 * contentOffset(), so drawn links and clickable areas share one coordinate space.
 */
#include "ui/controls/HtmlTextCtrl.h"

#include "ui/Theme.h"
#include "ui/UiText.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

CHtmlTextCtrl::CHtmlTextCtrl(QWidget* parent)
    : QWidget(parent), m_font(markupControlFont(QFont(QString()), 90)), m_colors(themeLabelColors())
{
    // Tracking lets mouseMoveEvent run without a pressed button, so the cursor can change over
    // links.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts then ask heightForWidth(), which lays the text out at the offered width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CHtmlTextCtrl::setMarkup(const std::string& ansiMarkup)
{
    setText(fromAnsi(ansiMarkup));
}

void CHtmlTextCtrl::setText(const QString& markup)
{
    // Equal text keeps the cached layout and the last clicked link.
    if (markup == m_text)
        return;
    m_text = markup;
    // Link indices belong to the old text's layout, so the previous click no longer refers to
    // anything.
    m_lastLink = -1;
    invalidate();
}

void CHtmlTextCtrl::setMarkupFont(const QFont& font)
{
    m_font = markupControlFont(font, 90);
    invalidate();
}

void CHtmlTextCtrl::setBackgroundColour(const QColor& colour)
{
    // Background and gradient do not affect the layout, so a repaint is enough.
    m_background = colour;
    update();
}

void CHtmlTextCtrl::setGradient(const QColor& top, const QColor& bottom)
{
    m_gradientTop = top;
    m_gradientBottom = bottom;
    update();
}

void CHtmlTextCtrl::setTextColour(const QColor& colour)
{
    m_colors.text = toMarkupColor(colour);
    invalidate();
}

void CHtmlTextCtrl::setBlueColour(const QColor& colour)
{
    m_colors.blue = toMarkupColor(colour);
    invalidate();
}

void CHtmlTextCtrl::setLinkColour(const QColor& colour)
{
    m_colors.link = toMarkupColor(colour);
    invalidate();
}

void CHtmlTextCtrl::setLineColour(const QColor& colour)
{
    m_colors.line = toMarkupColor(colour);
    invalidate();
}

void CHtmlTextCtrl::setIcon(const QPixmap& icon, int side)
{
    m_icon = icon;
    m_iconSide = side;
    invalidate();
}

void CHtmlTextCtrl::setVerticalAlignment(MarkupVAlign align)
{
    m_valign = align;
    update();
}

void CHtmlTextCtrl::setAlignRight(bool right)
{
    m_alignRight = right;
    update();
}

void CHtmlTextCtrl::invalidate()
{
    // The next layout() call rebuilds the cache; updateGeometry tells the parent layout that the
    // size hints may have changed.
    m_layoutValid = false;
    updateGeometry();
    update();
}

MarkupFontSet CHtmlTextCtrl::fonts() const
{
    return MarkupFontSet(m_font, 100, Theme::setting(Theme::HeadingSize));
}

MarkupLayout CHtmlTextCtrl::runLayout(int width) const
{
    HyperLabelParams params;
    params.width = width;
    params.dpi = markupDpi(this);
    // A null pixmap takes no room, whatever side was set.
    params.iconSide = m_icon.isNull() ? 0 : m_iconSide;
    params.enabled = isEnabled();
    params.colors = m_colors;
    const QtMarkupMetrics metrics(fonts());
    return layoutHyperLabel(markupBytes(m_text), metrics, params);
}

const MarkupLayout& CHtmlTextCtrl::layout() const
{
    // Rebuilt when invalidated or when the width differs from the one the cache was built for. The
    // mutable members let const callers such as paintEvent fill it.
    if (!m_layoutValid || m_layoutWidth != width()) {
        m_layout = runLayout(width());
        m_layoutValid = true;
        m_layoutWidth = width();
    }
    return m_layout;
}

int CHtmlTextCtrl::contentHeight(int width) const
{
    // A negative or current width reuses the cache. Any other width gets a throwaway layout, so
    // size queries do not disturb what is painted.
    if (width < 0 || width == this->width())
        return layout().height;
    return runLayout(width).height;
}

int CHtmlTextCtrl::contentWidth() const
{
    // Laid out unbounded, the widest line is the width the text needs.
    return runLayout(QWIDGETSIZE_MAX / 2).width;
}

QPoint CHtmlTextCtrl::contentOffset() const
{
    const MarkupLayout& l = layout();
    const int dy = markupVerticalOffset(m_valign, l.height, height());
    int dx = 0;
    if (m_alignRight) {
        // The block is shifted so it ends a dpi-scaled 8 px before the right edge. For example,
        // width 300, margin 8 and needed width 200 give dx 92. A text wider than the room keeps dx
        // 0.
        const int needed = runLayout(QWIDGETSIZE_MAX / 2).width;
        dx = std::max(0, width() - markupScale(8, markupDpi(this)) - needed);
    }
    return QPoint(dx, dy);
}

int CHtmlTextCtrl::linkCount() const
{
    return static_cast<int>(layout().areas.size());
}

QRect CHtmlTextCtrl::linkRect(int index) const
{
    const MarkupLayout& l = layout();
    if (index < 0 || index >= static_cast<int>(l.areas.size()))
        return {};
    const MarkupRect& r = l.areas[static_cast<size_t>(index)].rect;
    // Markup rectangles have exclusive right and bottom edges, while QRect(QPoint, QPoint) takes
    // inclusive corners, hence the minus one.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)).translated(contentOffset());
}

QString CHtmlTextCtrl::linkText(int index) const
{
    const MarkupLayout& l = layout();
    if (index < 0 || index >= static_cast<int>(l.areas.size()))
        return {};
    return QString::fromUtf8(l.areas[static_cast<size_t>(index)].target.c_str());
}

int CHtmlTextCtrl::linkAt(const QPoint& pos) const
{
    // The first link whose rectangle contains the point wins; linkCount and linkRect both read the
    // cached layout.
    for (int i = 0; i < linkCount(); ++i) {
        if (linkRect(i).contains(pos))
            return i;
    }
    return -1;
}

QSize CHtmlTextCtrl::sizeHint() const
{
    const int dpi = markupDpi(this);
    // Width is the unbounded text width capped at a dpi-scaled 400 px, and height is the layout at
    // that width, so long text wraps rather than widening the control.
    const int w = std::min(contentWidth(), markupScale(400, dpi));
    return QSize(w, runLayout(w).height);
}

QSize CHtmlTextCtrl::minimumSizeHint() const
{
    return QSize(markupScale(20, markupDpi(this)), 0);
}

void CHtmlTextCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The gradient wins only when both colours are valid. Otherwise the plain colour is filled
    // unless it is the parent-background marker, in which case nothing is filled.
    if (m_gradientTop.isValid() && m_gradientBottom.isValid()) {
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, Theme::groundOnScreen(m_gradientTop));
        gradient.setColorAt(1, Theme::groundOnScreen(m_gradientBottom));
        painter.fillRect(rect(), gradient);
    } else if (toMarkupColor(m_background) != MarkupColors::ParentBackground) {
        painter.fillRect(rect(), Theme::groundOnScreen(m_background));
    }
    const int dpi = markupDpi(this);
    if (!m_icon.isNull()) {
        // The side is given at 96 dpi and scaled; the icon sits at x 0, centred vertically.
        const int side = markupScale(m_iconSide, dpi);
        painter.drawPixmap(QRect(0, (height() - side) / 2, side, side), m_icon);
    }
    MarkupImages images;
    paintMarkup(painter, layout(), fonts(), images, contentOffset(), dpi);
}

void CHtmlTextCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Ignored so the event can reach the parent.
        event->ignore();
        return;
    }
    // Without links, any left click counts as clicked(), with lastClickedLink() at -1.
    if (linkCount() == 0) {
        m_lastLink = -1;
        emit clicked();
        return;
    }
    const int link = linkAt(event->position().toPoint());
    if (link < 0) {
        // A click beside the links of a label that has links means nothing.
        event->ignore();
        return;
    }
    // Stored before the signals, so a clicked() handler that asks lastClickedLink() sees this
    // link.
    m_lastLink = link;
    emit linkActivated(link, linkText(link));
    emit clicked();
}

void CHtmlTextCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (isEnabled() && linkAt(event->position().toPoint()) >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CHtmlTextCtrl::changeEvent(QEvent* event)
{
    // The enabled state is a layout parameter and the font changes the metrics, so both need a new
    // layout.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        invalidate();
    QWidget::changeEvent(event);
}

void CHtmlTextCtrl::resizeEvent(QResizeEvent*)
{
    // Forces a rebuild on the next layout() call even if only the height changed.
    m_layoutValid = false;
}
