#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

// The line and bar chart of the statistics: up to ten series of values over positions
// (the months), drawn as lines (type 0), stacked totals (1), bars side by side (2) or bars
// with a reference value (3), with an additional row drawn as a step line. The value axis
// follows ChartScale::axis; the chart only scales and draws what the view computed.
// Drawn with vector operations in the palette's colours, so it is sharp at any pixel ratio
// and readable on light and dark palettes; paintChart() draws the same onto a printer.
class CLineStatCtrl : public QWidget
{
    Q_OBJECT

public:
    struct Series
    {
        QString name;
        QColor colour;
        QVector<double> values;
    };

    explicit CLineStatCtrl(QWidget* parent = nullptr);

    void setType(int type);
    int type() const { return m_type; }
    void setSeries(const QVector<Series>& series);
    const QVector<Series>& series() const { return m_series; }
    void setLabels(const QStringList& labels);
    const QStringList& labels() const { return m_labels; }
    void setExtra(const QVector<double>& values, const QColor& colour);
    void setReference(double value, const QColor& colour);
    // -1: none.
    void setHighlight(int position);

    // The axis bounds of the last layout (for tests and the legend).
    long long axisLower() const;
    long long axisStep() const;

    // Draws the chart into rect (a widget, a printer page); title is drawn above when given.
    void paintChart(QPainter& painter, const QRect& rect, const QString& title = QString()) const;

    QSize sizeHint() const override { return {600, 320}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int positions() const;

    int m_type = 2;
    QVector<Series> m_series;
    QStringList m_labels;
    QVector<double> m_extra;
    QColor m_extraColour = Qt::darkGreen;
    bool m_hasReference = false;
    double m_reference = 0;
    QColor m_referenceColour = Qt::red;
    int m_highlight = -1;
};
