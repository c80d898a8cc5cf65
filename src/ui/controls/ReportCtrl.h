#pragma once

#include "output/ReportLayout.h"

#include <QAbstractScrollArea>

class PrintDocument;

// Shows report rows on the screen: the column layout of ReportLayout for the control's
// width, scrolling by rows (sideways by pixels when enabled), a current row that clicks
// and the arrow keys move among the rows with a key, a double-click or Enter that the
// view turns into a drill-down. The rows and column settings live in a ReportTable; the
// same table prints through printReport().
class CReportCtrl : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit CReportCtrl(QWidget* parent = nullptr);

    // Replaces rows and settings; the current row is dropped. Refreshes.
    void setTable(ReportTable table);
    const ReportTable& table() const { return m_table; }

    int currentRow() const { return m_current; }
    uint32_t currentKey() const;
    // A row with key 0 cannot be current; -1 leaves no current row.
    void setCurrentRow(int row);

    // The layout for the present width (computed on demand).
    const ReportGeometry& geometry() const;
    // Row under a viewport point, -1 when none.
    int rowAt(const QPoint& pos) const;

signals:
    void currentRowChanged(int row);
    void rowActivated(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void updateScrollBars();
    int rowTop(int row) const;
    QFont fontFor(const ReportCell& cell) const;
    ReportMetrics screenMetrics() const;

    ReportTable m_table;
    mutable ReportGeometry m_geometry;
    mutable bool m_layoutValid = false;
    int m_current = -1;
};
