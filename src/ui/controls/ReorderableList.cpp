/*
 * Lets the user drag a row to a new place. A left press remembers the row; movement past the
 * system drag distance starts a drag that tracks the insertion point. A dotted line is painted at
 * that point, and the release emits rowMoved, unless the drop would leave the row where it was.
 */
#include "ui/controls/ReorderableList.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

CReorderableList::CReorderableList(QWidget* parent) : CNewListCtrl3(parent)
{
    setSortingEnabled(false);
    horizontalHeader()->setSectionsClickable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

int CReorderableList::insertionAt(const QPoint& pos) const
{
    const int rows = model() ? model()->rowCount() : 0;
    const int row = rowAt(pos.y());
    // A point outside every row maps to 0 above the list and to the row count below it.
    if (row < 0)
        return pos.y() < 0 ? 0 : rows;
    const int top = rowViewportPosition(row);
    // The upper half of a row inserts before it, the lower half after it. Example: row 3 at top 60
    // and height 20 gives 3 for y 65 and 4 for y 75.
    return pos.y() < top + rowHeight(row) / 2 ? row : row + 1;
}

void CReorderableList::mousePressEvent(QMouseEvent* event)
{
    CNewListCtrl3::mousePressEvent(event);
    m_pressRow = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint().y()) : -1;
    m_pressPos = event->position().toPoint();
}

void CReorderableList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_pressRow >= 0 && (event->buttons() & Qt::LeftButton) &&
        (m_dragging || (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())) {
        m_dragging = true;
        const int insert = insertionAt(pos);
        if (insert != m_insertRow) {
            m_insertRow = insert;
            viewport()->update();
        }
        return;
    }
    CNewListCtrl3::mouseMoveEvent(event);
}

void CReorderableList::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        const int from = m_pressRow;
        const int before = m_insertRow;
        endDrag();
        // Dropping before the row itself or before the next row leaves the order unchanged. For
        // example, row 2 dropped before 3 stays in place.
        if (before >= 0 && before != from && before != from + 1)
            emit rowMoved(from, before);
        return;
    }
    m_pressRow = -1;
    CNewListCtrl3::mouseReleaseEvent(event);
}

void CReorderableList::endDrag()
{
    m_dragging = false;
    m_pressRow = -1;
    m_insertRow = -1;
    viewport()->update();
}

void CReorderableList::paintEvent(QPaintEvent* event)
{
    CNewListCtrl3::paintEvent(event);
    if (!m_dragging || m_insertRow < 0)
        return;
    const int rows = model() ? model()->rowCount() : 0;
    int y = 0;
    // In an empty list the line is drawn at y 1. Past the end it is drawn on the last row's bottom
    // pixel.
    if (rows == 0)
        y = 1;
    else if (m_insertRow < rows)
        y = rowViewportPosition(m_insertRow);
    else
        y = rowViewportPosition(rows - 1) + rowHeight(rows - 1) - 1;
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Text), 2, Qt::DotLine);
    painter.setPen(pen);
    painter.drawLine(2, y, viewport()->width() - 3, y);
}
