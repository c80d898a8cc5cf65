/*
 * Draws a value chart over positions: numeric axis and grid, series as lines or bars, an optional
 * step line, an optional dashed reference line, and position labels. Setters store data, clamping
 * the type and the amount of data, then schedule a repaint; nothing is cached. positions() gives
 * the column count. chartAxis() gathers the value range according to the type and hands it to
 * ChartScale::axis, and axisLower/axisStep recompute it the same way. paintChart() does all
 * drawing into any painter and rectangle; paintEvent only fills the background and passes an inset
 * rectangle.
 */
#include "ui/controls/LineStatCtrl.h"

#include "output/ChartScale.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

QColor gridColour(const QPalette& palette)
{
    // RGB(224,224,224) on a light background; on a dark one the same distance from it.
    const QColor base = palette.color(QPalette::Base);
    // Lightness above 128 counts as a light background.
    return base.lightness() > 128 ? QColor(224, 224, 224) : base.lighter(180);
}

} // namespace

CLineStatCtrl::CLineStatCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lineChart"));
    setMinimumSize(240, 160);
}

void CLineStatCtrl::setType(int type)
{
    // Out-of-range types clamp: 5 becomes 3 and -1 becomes 0.
    m_type = std::clamp(type, 0, 3);
    update();
}

void CLineStatCtrl::setSeries(const QVector<Series>& series)
{
    // At most ten series, each cut to its first 100 values; labels and the extra row are not cut.
    m_series = series.mid(0, 10);
    for (Series& s : m_series)
        s.values = s.values.mid(0, 100);
    update();
}

void CLineStatCtrl::setLabels(const QStringList& labels)
{
    m_labels = labels;
    update();
}

void CLineStatCtrl::setExtra(const QVector<double>& values, const QColor& colour)
{
    m_extra = values;
    m_extraColour = colour;
    update();
}

void CLineStatCtrl::setReference(double value, const QColor& colour)
{
    // The reference widens the axis and is drawn only for type 3.
    m_hasReference = true;
    m_reference = value;
    m_referenceColour = colour;
    update();
}

void CLineStatCtrl::setHighlight(int position)
{
    m_highlight = position;
    update();
}

int CLineStatCtrl::positions() const
{
    // Columns are as many as the longest of the labels, any series and the extra row.
    int n = static_cast<int>(m_labels.size());
    for (const Series& s : m_series)
        n = std::max(n, static_cast<int>(s.values.size()));
    return std::max(n, static_cast<int>(m_extra.size()));
}

namespace {

ChartScale::Axis chartAxis(int type, const QVector<CLineStatCtrl::Series>& series, const QVector<double>& extra,
                           bool hasReference, double reference, int positions)
{
    double maximum = 0;
    double minimum = 0;
    bool any = false;
    // The first value seeds both bounds, so values between 40 and 90 give the range 40..90. With
    // no value at all, both stay 0.
    auto take = [&](double v) {
        if (!any) {
            maximum = minimum = v;
            any = true;
        }
        maximum = std::max(maximum, v);
        minimum = std::min(minimum, v);
    };
    // Stacked bars need the range of per-position totals, with missing values counted as 0, and
    // the axis always reaches 0. For example, series [3,5] and [4] give totals 7 and 5 and the
    // range 0..7.
    if (type == 1) {
        for (int p = 0; p < positions; ++p) {
            double sum = 0;
            for (const auto& s : series)
                sum += p < s.values.size() ? s.values[p] : 0;
            take(sum);
        }
        take(0);
    } else {
        for (const auto& s : series)
            for (double v : s.values)
                take(v);
    }
    for (double v : extra)
        take(v);
    // Only type 3 draws the reference, so only there does it widen the axis.
    if (type == 3 && hasReference)
        take(reference);
    // The bounds are rounded outward to whole numbers before ChartScale picks the axis, so 7.2 and
    // -0.5 become 8 and -1.
    return ChartScale::axis(static_cast<long long>(std::ceil(maximum)), static_cast<long long>(std::floor(minimum)));
}

} // namespace

long long CLineStatCtrl::axisLower() const
{
    return chartAxis(m_type, m_series, m_extra, m_hasReference, m_reference, positions()).lower;
}

long long CLineStatCtrl::axisStep() const
{
    return chartAxis(m_type, m_series, m_extra, m_hasReference, m_reference, positions()).step;
}

void CLineStatCtrl::paintChart(QPainter& p, const QRect& area, const QString& title) const
{
    // Save and restore return the caller's painter (font, pen, hints) unchanged, which matters
    // when drawing onto a printer page.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPalette pal = palette();
    const QColor text = pal.color(QPalette::Text);
    const QColor grid = gridColour(pal);
    QRect rect = area;
    const QFontMetrics fm(p.font());
    // The title is bold at 1.4 times the size and centred. The plot starts two title heights
    // lower, and the font is then rebuilt from the family and the whole-point base size.
    if (!title.isEmpty()) {
        QFont bold = p.font();
        bold.setBold(true);
        bold.setPointSizeF(p.font().pointSizeF() * 1.4);
        p.setFont(bold);
        p.setPen(text);
        const int h = QFontMetrics(bold).height();
        p.drawText(QRect(rect.left(), rect.top(), rect.width(), h), Qt::AlignCenter, title);
        rect.setTop(rect.top() + h * 2);
        p.setFont(QFont(bold.family(), static_cast<int>(bold.pointSizeF() / 1.4)));
    }
    const QFontMetrics metrics(p.font());
    // At least one column, so the column width below never divides by zero.
    const int n = std::max(1, positions());
    const ChartScale::Axis axis = chartAxis(m_type, m_series, m_extra, m_hasReference, m_reference, n);

    // The label column: as wide as the longest axis value.
    int labelWidth = 0;
    // The label column is as wide as the widest axis value plus two digits of spacing.
    for (int i = 0; i <= axis.steps; ++i)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(QString::number(axis.lower + i * axis.step)));
    labelWidth += metrics.horizontalAdvance(QStringLiteral("00"));
    const int lineHeight = metrics.height() * 5 / 4;
    const double stepHeight = (rect.height() - lineHeight) / (axis.steps + 1.0);
    const double plotHeight = stepHeight * axis.steps;
    const double top = rect.top() + stepHeight / 2;
    const double bottom = top + plotHeight;
    const double left = rect.left() + labelWidth;
    const double column = (rect.right() - left) / n;
    // ChartScale::position places the value on the axis. Scaled by plotHeight and measured up from
    // the bottom line, it gives the pixel y.
    auto yOf = [&](double v) { return bottom - ChartScale::position(axis, v) * plotHeight; };

    // Grid and axis labels.
    for (int i = 0; i <= axis.steps; ++i) {
        const double y = bottom - i * stepHeight;
        p.setPen(QPen(grid, 1));
        p.drawLine(QPointF(left, y), QPointF(rect.right(), y));
        const long long value = axis.lower + i * axis.step;
        const QRectF label(rect.left(), y - metrics.height() / 2.0, labelWidth - metrics.horizontalAdvance('0'),
                           metrics.height());
        // Grid labels within a text height of the reference line are skipped, so the reference's
        // own label stays readable.
        const bool collides = m_type == 3 && m_hasReference && std::abs(yOf(m_reference) - y) < metrics.height();
        if (!collides) {
            p.setPen(text);
            p.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
        }
    }
    p.setPen(QPen(text, 1));
    p.drawLine(QPointF(left, top), QPointF(left, bottom));

    const int count = static_cast<int>(m_series.size());
    if (m_type == 0) {
        for (const Series& s : m_series) {
            QPainterPath path;
            for (int i = 0; i < s.values.size(); ++i) {
                // Type 0 draws one polyline per series through the column centres.
                const QPointF point(left + column * (i + 0.5), yOf(s.values[i]));
                if (i == 0)
                    path.moveTo(point);
                else
                    path.lineTo(point);
            }
            p.setPen(QPen(s.colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
    } else if (count > 0) {
        // Stacked (type 1) draws one bar per column, with each series a segment on a running base.
        // Types 2 and 3 share 80% of the column among count bars side by side, after a 10% left
        // margin.
        const bool stacked = m_type == 1;
        const double barWidth = column * 0.8 / (stacked ? 1 : count);
        for (int pos = 0; pos < n; ++pos) {
            double base = 0;
            for (int k = 0; k < count; ++k) {
                const Series& s = m_series[k];
                const double v = pos < s.values.size() ? s.values[pos] : 0;
                const double x = left + column * pos + column * 0.1 + (stacked ? 0 : barWidth * k);
                // Side-by-side bars grow from 0 clamped into the axis range, so on an axis from 20
                // to 100 they start at the bottom line.
                const double from = stacked ? base
                                            : std::clamp(0.0, static_cast<double>(axis.lower),
                                                         static_cast<double>(axis.lower + axis.steps * axis.step));
                const double to = stacked ? base + v : v;
                double y1 = yOf(from);
                double y2 = yOf(to);
                // A bar that ends right at the bottom stays visible.
                if (std::abs(y2 - bottom) <= 2 && std::abs(y1 - bottom) <= 2)
                    y2 = bottom - 3;
                // Each bar is inset by a sixteenth of its width on both sides, leaving a gap
                // between neighbours. min/max keep negative bars valid.
                const QRectF bar(QPointF(x + barWidth / 16, std::min(y1, y2)),
                                 QPointF(x + barWidth - barWidth / 16, std::max(y1, y2)));
                p.setPen(QPen(Qt::black, 1));
                p.setBrush(s.colour);
                p.drawRect(bar);
                base += v;
            }
        }
    }
    if (!m_extra.isEmpty()) {
        // A step line: a horizontal run across each column at its value, joined by vertical
        // segments at the column edges.
        QPainterPath step;
        for (int i = 0; i < m_extra.size(); ++i) {
            const double y = yOf(m_extra[i]);
            const double x0 = left + column * i;
            if (i == 0)
                step.moveTo(x0, y);
            else
                step.lineTo(x0, y);
            step.lineTo(x0 + column, y);
        }
        p.setPen(QPen(m_extraColour, 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(step);
    }
    // The reference value, rounded to a whole number, takes the label-column place freed by the
    // skipped grid labels.
    if (m_type == 3 && m_hasReference) {
        const double y = yOf(m_reference);
        p.setPen(QPen(m_referenceColour, 2, Qt::DashLine));
        p.drawLine(QPointF(left, y), QPointF(rect.right(), y));
        p.drawText(QRectF(rect.left(), y - metrics.height() / 2.0, labelWidth - metrics.horizontalAdvance('0'),
                          metrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(m_reference, 'f', 0));
    }
    // Position labels under the plot; the highlighted one in red with a yellow ring.
    for (int i = 0; i < n && i < m_labels.size(); ++i) {
        const QRectF box(left + column * i, bottom + 2, column, lineHeight);
        // The ring is an ellipse 1.4 times wider than high around the label's centre.
        if (i == m_highlight) {
            p.setPen(QPen(QColor(255, 255, 0), 2));
            p.setBrush(Qt::NoBrush);
            const double r = metrics.height() * 0.75;
            p.drawEllipse(box.center(), r * 1.4, r);
            p.setPen(QColor(255, 0, 0));
        } else {
            p.setPen(text);
        }
        p.drawText(box, Qt::AlignCenter, m_labels[i]);
    }
    p.restore();
}

void CLineStatCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    // Margins of 6 px left and top, 10 px right and 4 px bottom.
    paintChart(p, rect().adjusted(6, 6, -10, -4));
}
