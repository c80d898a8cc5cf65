/*
 * Draws a ReportTable as rows of cells and lets the user pick and activate rows that have a key.
 * Layout comes from ReportLayout::compute and is cached until relayout() marks it stale. Vertical
 * scrolling is by rows: the scroll bar's value is the index of the first visible row, and rowTop,
 * rowAt and painting sum row heights from there. Horizontal scrolling is in pixels and only
 * allowed when the table asks for it. Clicks, Up/Down and Enter select through setCurrentRow,
 * which refuses keyless rows. A double click or Enter emits rowActivated.
 */
#include "ui/controls/ReportCtrl.h"

#include "ui/Theme.h"
#include "ui/UiText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {

constexpr int MarginX = 20;
constexpr int MarginY = 15;

} // namespace

CReportCtrl::CReportCtrl(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("reportCtrl"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(10);
}

void CReportCtrl::setTable(ReportTable table)
{
    m_table = std::move(table);
    // The current row is reset directly, so no currentRowChanged is emitted for a new table.
    m_current = -1;
    relayout();
}

uint32_t CReportCtrl::currentKey() const
{
    // Key 0 means "no row". Keyless rows can never become current.
    if (m_current < 0 || m_current >= static_cast<int>(m_table.rowCount()))
        return 0;
    return m_table.rows()[static_cast<size_t>(m_current)].key;
}

void CReportCtrl::setCurrentRow(int row)
{
    // A row beyond the table or with key 0 becomes -1, so headings and blank lines cannot be
    // selected.
    if (row >= 0 && (row >= static_cast<int>(m_table.rowCount()) || m_table.rows()[static_cast<size_t>(row)].key == 0))
        row = -1;
    // The signal fires only on a real change, so clicking the current row again is silent.
    if (row == m_current)
        return;
    m_current = row;
    viewport()->update();
    emit currentRowChanged(row);
}

QFont CReportCtrl::fontFor(const ReportCell& cell) const
{
    QFont f = font();
    // fontSize is in tenths of a point: 100 gives 10 pt. Headings get 2 points more and small
    // cells 2 points less, but never under 4.
    double points = m_table.fontSize / 10.0;
    if (cell.heading)
        points += 2;
    else if (cell.small)
        points -= 2;
    f.setPointSizeF(std::max(4.0, points));
    f.setBold(cell.bold);
    return f;
}

ReportMetrics CReportCtrl::screenMetrics() const
{
    QFont normal = font();
    normal.setPointSizeF(m_table.fontSize / 10.0);
    QFont large = normal;
    large.setPointSizeF(m_table.fontSize / 10.0 + 2);
    const QFontMetrics n(normal);
    const QFontMetrics l(large);
    ReportMetrics m;
    // Widths are measured on '0' and kept at least 1, so the layout never divides by zero.
    m.charWidth = std::max(1, n.horizontalAdvance(QLatin1Char('0')));
    m.normalTextHeight = n.height() + n.leading();
    m.largeTextHeight = l.height() + l.leading();
    m.largeZeroHeight = l.boundingRect(QLatin1Char('0')).height();
    return m;
}

const ReportGeometry& CReportCtrl::geometry() const
{
    if (!m_layoutValid) {
        // The layout width is the viewport width less 25 pixels, but at least 50. The cached
        // geometry is refilled from a const method.
        m_geometry = ReportLayout::compute(m_table, screenMetrics(), std::max(50, viewport()->width() - 25),
                                           ReportLayout::Target::Screen);
        m_layoutValid = true;
    }
    return m_geometry;
}

void CReportCtrl::relayout()
{
    m_layoutValid = false;
    // The scroll bars are recomputed at once, which also refreshes the layout cache.
    updateScrollBars();
    viewport()->update();
}

void CReportCtrl::updateScrollBars()
{
    const ReportGeometry& g = geometry();
    const int normal = std::max(1, g.normalHeight);
    int content = 0;
    for (int h : g.rowHeights)
        content += h;
    const int inner = viewport()->height() - 2 * MarginY + 10;
    const int rows = static_cast<int>(g.rowHeights.size());
    // Scrolled by rows: the range covers what does not fit, in normal row heights.
    const int range = content > inner ? std::min(rows, (content - inner + normal - 1) / normal) : 0;
    verticalScrollBar()->setRange(0, range);
    // A page is as many normal-height rows as fit inside the margins.
    verticalScrollBar()->setPageStep(std::max(1, inner / normal));
    const int wide = g.totalWidth + 2 * MarginX - viewport()->width();
    // Without horizontal scrolling the range is 0 and the bar is hidden, whatever the table width.
    horizontalScrollBar()->setRange(0, m_table.horizontalScroll ? std::max(0, wide) : 0);
    horizontalScrollBar()->setPageStep(std::max(30, viewport()->width()));
    setHorizontalScrollBarPolicy(m_table.horizontalScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

int CReportCtrl::rowTop(int row) const
{
    const ReportGeometry& g = geometry();
    int y = MarginY;
    // Heights are summed only from the first visible row. A row above it therefore gets MarginY.
    for (int r = verticalScrollBar()->value(); r < row && r < static_cast<int>(g.rowHeights.size()); ++r)
        y += g.rowHeights[static_cast<size_t>(r)];
    return y;
}

int CReportCtrl::rowAt(const QPoint& pos) const
{
    const ReportGeometry& g = geometry();
    int y = MarginY;
    for (int r = verticalScrollBar()->value(); r < static_cast<int>(g.rowHeights.size()); ++r) {
        const int h = g.rowHeights[static_cast<size_t>(r)];
        if (pos.y() >= y && pos.y() < y + h)
            return r;
        y += h;
        // The search stops at the viewport's bottom, so rows below it and points in the margins
        // give -1.
        if (y > viewport()->height())
            break;
    }
    return -1;
}

void CReportCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Theme::groundOnScreen(Theme::fromRgb(ReportColors::Background)));
    const ReportGeometry& g = geometry();
    const int rows = static_cast<int>(m_table.rowCount());
    const int first = verticalScrollBar()->value();
    const int x0 = MarginX - horizontalScrollBar()->value();
    const int bottom = viewport()->height();

    // Column backgrounds from the top to the last visible row.
    int lastY = MarginY;
    // Column backgrounds stop at the bottom of the last row that shows, not at the viewport's
    // bottom.
    for (int r = first; r < rows && lastY < bottom; ++r)
        lastY += g.rowHeights[static_cast<size_t>(r)];
    int cx = x0;
    for (size_t c = 0; c < g.columnWidths.size(); ++c) {
        const uint32_t bg = m_table.column(c).background;
        // Columns in the default background are not filled; the ground painted above already
        // covers them.
        if (bg != ReportColors::Background)
            p.fillRect(QRect(cx, MarginY, g.columnWidths[c], lastY - MarginY),
                       Theme::groundOnScreen(Theme::fromRgb(bg)));
        cx += g.columnWidths[c];
    }

    const int c = g.charWidth;
    int y = MarginY;
    for (int r = first; r < rows && y < bottom; ++r) {
        const int h = g.rowHeights[static_cast<size_t>(r)];
        const ReportRow& row = m_table.rows()[static_cast<size_t>(r)];
        if (r == m_current) {
            p.setPen(Theme::onScreen(Theme::fromRgb(ReportColors::CurrentFrame), Theme::Role::Line));
            p.setBrush(Theme::groundOnScreen(Theme::fromRgb(ReportColors::CurrentFill)));
            // The current row's frame reaches 3 pixels beyond the table on each side.
            p.drawRect(QRect(x0 - 3, y, g.totalWidth + 6, h - 1));
        }
        const std::vector<std::string_view> cells = ReportLayout::splitCells(row.text);
        int x = x0;
        // A row with empty text draws no cells and only takes up its height.
        for (size_t i = 0; i < cells.size() && !row.text.empty(); ++i) {
            const ReportCell cell = ReportLayout::parseCell(cells[i]);
            const int width = i < g.columnWidths.size() ? g.columnWidths[i] : 0;
            QRect box(x, y, width, h);
            int align = m_table.column(i).align;
            // A row with a single cell spans the whole table width and uses the first column's
            // alignment.
            if (cells.size() == 1) {
                box.setWidth(g.totalWidth);
                align = m_table.column(0).align;
            } else if (cell.span && i + 1 < g.columnWidths.size()) {
                box.setWidth(width + g.columnWidths[i + 1]);
                align = 1;
            }
            // The fill is skipped on the current row so the highlight stays visible.
            if (cell.fill && r != m_current)
                p.fillRect(box, Theme::groundOnScreen(Theme::fromRgb(ReportColors::Background)));
            switch (cell.kind) {
            case ReportCell::Kind::Line:
            case ReportCell::Kind::Dotted: {
                p.setPen(QPen(Theme::onScreen(Theme::fromRgb(ReportColors::Rule), Theme::Role::Line), 1,
                              cell.kind == ReportCell::Kind::Dotted ? Qt::DotLine : Qt::SolidLine));
                const int my = y + h / 2;
                // Rules stop half a character short of each side of the cell.
                p.drawLine(box.left() + c / 2, my, box.right() - c / 2, my);
                break;
            }
            case ReportCell::Kind::Percent: {
                const QRect inner = box.adjusted(5, 2, -5, -2);
                // The bar length is |value| percent of the box width less 10, at least 8. Example:
                // value 50 in a 210-wide box gives 100. Negative values are red.
                const int w = std::max(8, std::abs(cell.value) * (box.width() - 10) / 100);
                p.setPen(Theme::fromRgb(ReportColors::BarOutline));
                p.setBrush(Theme::fromRgb(cell.value < 0 ? ReportColors::BarRed : ReportColors::BarGreen));
                p.drawRect(QRect(inner.left(), inner.top(), w, inner.height() - 1));
                break;
            }
            case ReportCell::Kind::Text: {
                if (cell.text.empty())
                    break;
                QRect textBox = box;
                Qt::Alignment flags = Qt::AlignVCenter;
                if (align == 2) {
                    flags |= Qt::AlignRight;
                    // Right-aligned text keeps two characters clear of the right edge. If the cell
                    // to its left is empty, the text may run into that cell.
                    textBox.setRight(box.right() - 2 * c);
                    if (i > 0 && cells[i - 1].empty())
                        textBox.setLeft(box.left() - g.columnWidths[i - 1]);
                } else if (align == 1) {
                    flags |= Qt::AlignHCenter;
                }
                p.setFont(fontFor(cell));
                p.setPen(Theme::textOnScreen(Theme::fromRgb(cell.hasColor ? cell.color : ReportColors::Text)));
                p.save();
                // Clipping keeps overlong text inside its box, since single-line text is not
                // wrapped.
                p.setClipRect(textBox);
                p.drawText(textBox, static_cast<int>(flags) | Qt::TextSingleLine, fromAnsi(cell.text));
                p.restore();
                break;
            }
            }
            x += width;
        }
        y += h;
    }
}

void CReportCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void CReportCtrl::scrollContentsBy(int, int)
{
    // Painting reads both scroll values itself, so scrolling only needs a repaint.
    viewport()->update();
}

void CReportCtrl::mousePressEvent(QMouseEvent* event)
{
    // Taking the focus lets Up, Down and Enter work after a click.
    setFocus();
    setCurrentRow(rowAt(event->position().toPoint()));
    QAbstractScrollArea::mousePressEvent(event);
}

void CReportCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    setCurrentRow(row);
    // Activation needs the row to have become current, so rows without a key are not activated.
    if (row >= 0 && m_current == row)
        emit rowActivated(row);
}

void CReportCtrl::keyPressEvent(QKeyEvent* event)
{
    const int rows = static_cast<int>(m_table.rowCount());
    auto move = [&](int step) {
        // The search skips keyless rows in the chosen direction. If none is found, the view just
        // scrolls one row that way.
        for (int r = m_current + step; r >= 0 && r < rows; r += step) {
            if (m_table.rows()[static_cast<size_t>(r)].key != 0) {
                setCurrentRow(r);
                // Scroll it into view.
                QScrollBar* bar = verticalScrollBar();
                // A row above the view becomes the first row shown. Then the view steps down one
                // row at a time until the row's bottom fits or the bar is at its maximum.
                if (r < bar->value())
                    bar->setValue(r);
                while (rowTop(r) + geometry().rowHeights[static_cast<size_t>(r)] > viewport()->height() &&
                       bar->value() < bar->maximum())
                    bar->setValue(bar->value() + 1);
                return;
            }
        }
        verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
    };
    switch (event->key()) {
    case Qt::Key_Up:
        move(-1);
        return;
    case Qt::Key_Down:
        move(1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter does nothing while no row is current.
        if (m_current >= 0)
            emit rowActivated(m_current);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}
