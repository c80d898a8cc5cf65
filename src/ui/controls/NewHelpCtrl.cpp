/*
 * Runs the collapsible help pane. The markup is laid out by layoutHelpPane and cached until the
 * text, the width or the enabled state changes. The toggle's rectangle comes from helpToggleRect,
 * and the laid-out text and its link areas sit just below it, offset by textTop. A left click on
 * the toggle flips the collapsed state and emits collapsedChanged, while a click on a link stores
 * its index and emits clicked.
 */
#include "ui/controls/NewHelpCtrl.h"

#include "ui/Theme.h"
#include "ui/UiText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CNewHelpCtrl::CNewHelpCtrl(QWidget* parent)
    : QWidget(parent), m_colors(themeLabelColors()), m_separator(Theme::colour(Theme::GreyLine))
{
    // Replaces the text colour taken from themeLabelColors with the help text colour.
    m_colors.text = MarkupColors::HelpText;
    setMouseTracking(true);
    setObjectName(QStringLiteral("helpPane"));
}

void CNewHelpCtrl::setMarkup(const std::string& ansiMarkup)
{
    setText(fromAnsi(ansiMarkup));
}

void CNewHelpCtrl::setText(const QString& markup)
{
    // Unchanged text keeps the cached layout and skips the repaint.
    if (markup == m_text)
        return;
    m_text = markup;
    m_layoutValid = false;
    update();
}

void CNewHelpCtrl::setCollapsed(bool collapsed)
{
    // Only a real change repaints and emits collapsedChanged.
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    update();
    emit collapsedChanged(collapsed);
}

MarkupFontSet CNewHelpCtrl::fonts() const
{
    QFont normal(Theme::defaultFace());
    normal.setPointSizeF(9.0);
    // Big and Heading both use the theme's heading size setting, in tenths of a point.
    return MarkupFontSet(normal, Theme::setting(Theme::HeadingSize), Theme::setting(Theme::HeadingSize));
}

const MarkupLayout& CNewHelpCtrl::layout() const
{
    // Also lays out again when the width differs from the last layout, even while the flag is
    // still set.
    if (!m_layoutValid || m_layoutWidth != width()) {
        HelpPaneParams params;
        params.width = width();
        params.dpi = markupDpi(this);
        params.enabled = isEnabled();
        params.colors = m_colors;
        const QtMarkupMetrics metrics(fonts());
        m_layout = layoutHelpPane(markupBytes(m_text), metrics, params);
        m_layoutValid = true;
        m_layoutWidth = width();
    }
    return m_layout;
}

int CNewHelpCtrl::textTop() const
{
    // The text starts below the toggle so that a long heading never runs under it.
    return toggleRect().bottom() + 1;
}

int CNewHelpCtrl::contentHeight() const
{
    return textTop() + layout().height;
}

QRect CNewHelpCtrl::toggleRect() const
{
    const MarkupRect r = helpToggleRect(width(), m_collapsed, markupDpi(this));
    return QRect(r.left, r.top, r.width(), r.height());
}

int CNewHelpCtrl::linkCount() const
{
    // When collapsed there are no links, so linkAt and linkRect find none.
    return m_collapsed ? 0 : static_cast<int>(layout().areas.size());
}

QRect CNewHelpCtrl::linkRect(int index) const
{
    if (index < 0 || index >= linkCount())
        return {};
    const MarkupRect& r = layout().areas[static_cast<size_t>(index)].rect;
    // Area rectangles have exclusive right and bottom edges. The QRect is made inclusive and moved
    // down below the toggle.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)).translated(0, textTop());
}

int CNewHelpCtrl::linkAt(const QPoint& pos) const
{
    for (int i = 0; i < linkCount(); ++i) {
        if (linkRect(i).contains(pos))
            return i;
    }
    return -1;
}

QSize CNewHelpCtrl::sizeHint() const
{
    const int dpi = markupDpi(this);
    // Sizes are given at 96 dpi and scaled by markupScale.
    return m_collapsed ? QSize(markupScale(20, dpi), markupScale(100, dpi))
                       : QSize(markupScale(180, dpi), markupScale(200, dpi));
}

void CNewHelpCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(rect(), Theme::groundOnScreen(Qt::white));
    const int dpi = markupDpi(this);

    // The toggle: a chevron pointing the way the pane will move.
    const QRect toggle = toggleRect();
    QPainterPath chevron;
    const double cx = toggle.center().x() + 0.5;
    const double cy = toggle.center().y() + 0.5;
    // The chevron is two strokes side by side. A 20-pixel toggle gives s = 4, with strokes 3.2
    // pixels left and right of centre, each 4 wide and 8 tall.
    const double s = toggle.width() / 5.0;
    const double dir = m_collapsed ? -1.0 : 1.0; // expanded: points right (collapse), collapsed: left
    for (int k = -1; k <= 1; k += 2) {
        const double ox = k * s * 0.8;
        chevron.moveTo(cx + ox - dir * s * 0.5, cy - s);
        chevron.lineTo(cx + ox + dir * s * 0.5, cy);
        chevron.lineTo(cx + ox - dir * s * 0.5, cy + s);
    }
    // The pen is 1.5 pixels wide at 96 dpi and 3 at 192 dpi.
    painter.setPen(QPen(Theme::textOnScreen(toQColor(m_colors.blue)), std::max(1.5, dpi / 64.0), Qt::SolidLine,
                        Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
    // The separator and the markup are drawn without antialiasing.
    painter.setRenderHint(QPainter::Antialiasing, false);

    if (m_collapsed)
        return;
    painter.setPen(QPen(m_separator, 1));
    painter.drawLine(0, 0, 0, height());
    MarkupImages images;
    // An empty image set, so pictures in help markup draw nothing.
    paintMarkup(painter, layout(), fonts(), images, QPoint(0, textTop()), dpi);
}

void CNewHelpCtrl::mousePressEvent(QMouseEvent* event)
{
    // Ignored clicks go on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    // The toggle accepts clicks up to two pixels outside its rectangle.
    if (toggleRect().adjusted(-2, -2, 2, 2).contains(pos)) {
        setCollapsed(!m_collapsed);
        return;
    }
    const int link = linkAt(pos);
    if (link < 0) {
        event->ignore();
        return;
    }
    m_lastLink = link;
    emit clicked();
}

void CNewHelpCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (toggleRect().adjusted(-2, -2, 2, 2).contains(pos) || linkAt(pos) >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CNewHelpCtrl::resizeEvent(QResizeEvent*)
{
    m_layoutValid = false;
}

void CNewHelpCtrl::changeEvent(QEvent* event)
{
    // The enabled state is part of the layout parameters, so a change forces a new layout.
    if (event->type() == QEvent::EnabledChange)
        m_layoutValid = false;
    QWidget::changeEvent(event);
}
