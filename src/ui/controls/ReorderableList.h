#pragma once

#include "ui/controls/NewListCtrl3.h"

// A list whose rows the user puts in order by dragging: while a row is dragged, a dotted
// line between two rows shows where it will land; on release the list reports the move
// (it does not move the row itself: the view reorders its data and refills). Sorting by
// a header click is off, since the order is the data.
class CReorderableList : public CNewListCtrl3
{
    Q_OBJECT

public:
    explicit CReorderableList(QWidget* parent = nullptr);

    // The row before which a dragged row would land (rowCount for the end), -1 when no row
    // is being dragged.
    int insertionRow() const { return m_insertRow; }
    bool isDragging() const { return m_dragging; }

signals:
    // The row was dropped before row `before` (rowCount: at the end); never for a drop
    // that leaves it where it is.
    void rowMoved(int row, int before);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int insertionAt(const QPoint& pos) const;
    void endDrag();

    int m_pressRow = -1;
    QPoint m_pressPos;
    bool m_dragging = false;
    int m_insertRow = -1;
};
