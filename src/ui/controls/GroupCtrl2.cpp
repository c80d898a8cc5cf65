/*
 * Builds a navigation column from a menu tree and paints it. fillFromMenu turns each submenu into
 * a header row followed by item rows, layoutRows stacks them from the top, and paintEvent draws a
 * coloured band behind each group before drawing the headers and items. Enabled states come from
 * updateStates, the highlighted command from setCurrentCommand, and the hovered row from mouse
 * tracking in m_hot. A left press on an enabled item emits commandTriggered with its command.
 */
#include "ui/controls/GroupCtrl2.h"

#include "ui/CommandIcons.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kItemText(40, 40, 40);
const QColor kDisabledText(160, 160, 160);
const QColor kHeaderText(0, 51, 153);
const QColor kHotDefault(171, 194, 228);
const QColor kHotTextDefault(30, 30, 30);
const QColor kRedText(205, 10, 0);
const QColor kGreenText(0, 100, 0);

// Maps a colour index to a band fill: 0-7 use Faint, 8-15 Pale and 16-23 Light palette entries,
// with the index reduced to 0-7, e.g. 10 gives Pale entry 2. Anything else falls back to the white
// ground.
QColor bandFill(int k)
{
    if (k >= 0 && k <= 7) {
        return Theme::palette(Theme::Palette::Faint, k);
    }
    if (k >= 8 && k <= 15) {
        return Theme::palette(Theme::Palette::Pale, k - 8);
    }
    if (k >= 16 && k <= 23) {
        return Theme::palette(Theme::Palette::Light, k - 16);
    }
    return Theme::groundOnScreen(Qt::white);
}

// Outlines use the Light palette only for 1-7. Indexes of 0 and below get light grey, and those
// above 7 get white.
QColor bandOutline(int k)
{
    if (k >= 1 && k <= 7) {
        return Theme::palette(Theme::Palette::Light, k);
    }
    return Theme::onScreen(k <= 0 ? QColor(220, 220, 220) : QColor(Qt::white), Theme::Role::Line);
}

} // namespace

CGroupCtrl2::CGroupCtrl2(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("navigationGroup"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CGroupCtrl2::fillFromMenu(const QVector<MenuNode>& menu)
{
    m_rows.clear();
    m_hot = -1;
    // Group colours start at 1 and stop rising at 7, so the eighth and later submenus all share
    // colour 7.
    int group = 1;
    for (const MenuNode& top : menu) {
        // Top-level entries that are not submenus are left out entirely, with no header.
        if (!top.isSubMenu()) {
            continue;
        }
        Row header;
        header.text = top.text;
        header.header = true;
        m_rows.push_back(header);
        for (const MenuNode& child : top.children) {
            // Children without a positive command count as separators.
            if (child.command <= 0) {
                // A separator line goes under the item before it.
                if (!m_rows.isEmpty() && !m_rows.back().header) {
                    // A separator right under a header is dropped, and several in a row mark the
                    // same item only once.
                    m_rows.back().separator = true;
                }
                continue;
            }
            Row item;
            item.text = child.text;
            item.command = child.command;
            item.colour = group;
            m_rows.push_back(item);
        }
        if (group < 7) {
            ++group;
        }
    }
    layoutRows();
    // The widget's height is pinned to the sum of its rows each time the menu is refilled.
    setFixedHeight(neededHeight());
    updateGeometry();
    update();
}

void CGroupCtrl2::setCompact(bool on)
{
    m_compact = on;
    layoutRows();
    update();
}

void CGroupCtrl2::setBoldHeaders(bool on)
{
    m_boldHeaders = on;
    update();
}

void CGroupCtrl2::setIndentedHeaders(bool on)
{
    m_indentedHeaders = on;
    update();
}

void CGroupCtrl2::setFlatBands(bool on)
{
    m_flat = on;
    update();
}

bool CGroupCtrl2::updateStates(const std::function<bool(int)>& isEnabled)
{
    // Headers and rows without a command are skipped. The callback is asked once per item, and the
    // widget repaints only when some state changed, which the return value reports.
    bool changed = false;
    for (Row& row : m_rows) {
        if (row.header || row.command <= 0) {
            continue;
        }
        const bool enabled = isEnabled(row.command);
        if (enabled != row.enabled) {
            row.enabled = enabled;
            changed = true;
        }
    }
    if (changed) {
        update();
    }
    return changed;
}

void CGroupCtrl2::setCurrentCommand(int command)
{
    // Setting the same command again does not repaint.
    if (command != m_current) {
        m_current = command;
        update();
    }
}

int CGroupCtrl2::neededHeight() const
{
    // 2 pixels above the first row plus 5 below the last, matching layoutRows, which starts at y =
    // 2.
    int h = 2;
    for (const Row& row : m_rows) {
        h += row.header ? headerHeight() : itemHeight();
    }
    return h + 5;
}

void CGroupCtrl2::layoutRows()
{
    int y = 2;
    for (Row& row : m_rows) {
        const int h = row.header ? headerHeight() : itemHeight();
        // Rows keep a 5-pixel margin on each side. A widget narrower than 10 pixels gives rows of
        // zero width.
        row.rect = QRect(5, y, qMax(0, width() - 10), h);
        y += h;
    }
}

int CGroupCtrl2::rowAt(const QPoint& pos) const
{
    // Rows are stacked without overlap, so the first hit is the only one.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].rect.contains(pos)) {
            return i;
        }
    }
    return -1;
}

QSize CGroupCtrl2::sizeHint() const
{
    return QSize(200, neededHeight());
}

QSize CGroupCtrl2::minimumSizeHint() const
{
    return QSize(120, neededHeight());
}

// Rows follow the new width. paintEvent lays them out again as well.
void CGroupCtrl2::resizeEvent(QResizeEvent*)
{
    layoutRows();
}

void CGroupCtrl2::paintEvent(QPaintEvent*)
{
    layoutRows(); // the width may have changed since the rows were filled
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Theme::groundOnScreen(Qt::white));

    // Group frames: from 3 pixels above the header's bottom to 3 below the last item.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].header) {
            continue;
        }
        // The group runs to the row before the next header. A header with no items gets no band.
        int last = i;
        while (last + 1 < m_rows.size() && !m_rows[last + 1].header) {
            ++last;
        }
        if (last == i) {
            continue;
        }
        // The band takes the colour of the group's first item, which every item of the group
        // shares.
        const int k = m_rows[i + 1].colour;
        const QRectF band(QPointF(m_rows[i].rect.left(), m_rows[i].rect.bottom() - 3),
                          QPointF(m_rows[i].rect.right(), m_rows[last].rect.bottom() + 3));
        if (m_flat) {
            p.fillRect(band, bandFill(k));
            p.setPen(bandOutline(k));
            p.drawLine(band.topLeft(), band.topRight());
            p.drawLine(band.bottomLeft(), band.bottomRight());
        } else {
            QPainterPath path;
            // Insetting by half a pixel puts the one-pixel antialiased outline on whole pixels.
            // The corners have a 5-pixel radius.
            path.addRoundedRect(band.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
            p.fillPath(path, bandFill(k));
            p.setPen(bandOutline(k));
            p.drawPath(path);
        }
    }
    // Rows are drawn without antialiasing so their fills and lines stay sharp.
    p.setRenderHint(QPainter::Antialiasing, false);

    const QString face = Theme::defaultFace();
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        if (row.header) {
            QFont f(face);
            // Bold headers are one point smaller than plain ones.
            f.setPointSize(m_boldHeaders ? 9 : 10);
            f.setBold(m_boldHeaders);
            p.setFont(f);
            p.setPen(Theme::textOnScreen(kHeaderText));
            // Indented headers are left-aligned 7 pixels in, and others are right-aligned 4 pixels
            // from the right. Both sit 6 pixels above the row bottom, clear of the band, which
            // begins 3 pixels above it.
            const QRect r = row.rect.adjusted(m_indentedHeaders ? 7 : 0, 0, m_indentedHeaders ? 0 : -4, -6);
            p.drawText(r, (m_indentedHeaders ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignBottom | Qt::TextSingleLine,
                       row.text);
            continue;
        }
        QString text = row.text;
        QColor textColour = Theme::textOnScreen(kItemText);
        // Red wins over green when both markers appear. The markers are then stripped, closing
        // tags included.
        if (text.contains(QLatin1String("<red>"))) {
            textColour = Theme::textOnScreen(kRedText);
        } else if (text.contains(QLatin1String("<green>"))) {
            textColour = Theme::textOnScreen(kGreenText);
        }
        // The current command is drawn bold even without "<b>".
        const bool bold = text.contains(QLatin1String("<b>")) || row.command == m_current;
        for (const char* marker : {"<red>", "<green>", "<b>", "</b>", "</red>", "</green>"}) {
            text.remove(QLatin1String(marker));
        }
        const QRect inner = row.rect.adjusted(1, 1, -2, -1); // keeps clear of the band outline
        const int k = row.colour;
        // Only enabled items with a command can be hot, even when m_hot points at another row.
        const bool hot = i == m_hot && row.enabled && row.command > 0;
        // Plain items get their group's Faint colour. A hot or current item uses Pale, except for
        // colours 0 and 6, which take the fixed hot blue. A current item that is not hot instead
        // gets its Light colour brightened to 112 per cent.
        QColor background = k < 0 ? Theme::groundOnScreen(Qt::white) : Theme::palette(Theme::Palette::Faint, k);
        if (hot || row.command == m_current) {
            background =
                (k == 0 || k == 6) ? Theme::groundOnScreen(kHotDefault) : Theme::palette(Theme::Palette::Pale, k);
            if (row.command == m_current && !hot) {
                background = Theme::palette(Theme::Palette::Light, k).lighter(112);
            }
            textColour = (k == 0 || k == 6) ? Theme::textOnScreen(kHotTextDefault) : Theme::textOnScreen(kItemText);
        }
        // Disabled grey overrides every other text colour, hot and current included.
        if (!row.enabled) {
            textColour = Theme::textOnScreen(kDisabledText);
        }
        p.fillRect(inner, background);
        const int iconSide = m_compact ? 16 : 18;
        const QIcon icon = CommandIcons::icon(row.command);
        if (!icon.isNull()) {
            const int y = inner.top() + (inner.height() - iconSide) / 2;
            // The icon sits 5 pixels in and is centred vertically. Disabled items use the icon's
            // disabled mode.
            icon.paint(&p, QRect(row.rect.left() + 5, y, iconSide, iconSide), Qt::AlignCenter,
                       row.enabled ? QIcon::Normal : QIcon::Disabled);
        }
        QFont f(face);
        f.setPointSize(m_compact ? 8 : 9);
        f.setBold(bold);
        p.setFont(f);
        p.setPen(textColour);
        // Text starts past the icon column, 28 pixels in when compact and 33 otherwise, and is
        // elided at the row's right edge. '&' mnemonics are not underlined.
        const QRect textRect(row.rect.left() + (m_compact ? 28 : 33), inner.top(),
                             row.rect.right() - row.rect.left() - (m_compact ? 28 : 33), inner.height());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic,
                   QFontMetrics(f).elidedText(text, Qt::ElideRight, textRect.width()));
        if (row.separator) {
            p.setPen(bandOutline(k));
            // The separator runs from 4 pixels left of the row to 5 pixels short of its right
            // edge, in the group's outline colour.
            p.drawLine(row.rect.left() - 4, row.rect.bottom(), row.rect.right() - 5, row.rect.bottom());
        }
    }
}

void CGroupCtrl2::mouseMoveEvent(QMouseEvent* event)
{
    int row = rowAt(event->position().toPoint());
    // Headers and rows without a command never become hot.
    if (row >= 0 && (m_rows[row].header || m_rows[row].command <= 0)) {
        row = -1;
    }
    if (row != m_hot) {
        m_hot = row;
        update();
    }
    // The hand cursor shows only over enabled items. Disabled items still set m_hot but are drawn
    // plain.
    setCursor(row >= 0 && m_rows[row].enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CGroupCtrl2::leaveEvent(QEvent*)
{
    // Leaving the widget clears the hot row, so no item stays highlighted.
    if (m_hot >= 0) {
        m_hot = -1;
        update();
    }
}

void CGroupCtrl2::mousePressEvent(QMouseEvent* event)
{
    // The command fires on press rather than release, and only for the left button.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int row = rowAt(event->position().toPoint());
    if (row < 0) {
        return;
    }
    const Row& r = m_rows[row];
    if (r.header || r.command <= 0 || !r.enabled) {
        return;
    }
    emit commandTriggered(r.command);
}
