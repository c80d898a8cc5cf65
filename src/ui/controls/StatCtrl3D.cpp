/*
 * Draws the pie as vector paths in three passes over the shares that ChartScale computes: the side
 * wall under the front half, then the top of each slice, then share labels placed largest first.
 * paintEvent fills the widget with the palette's base colour and hands an inset rectangle to
 * paintPie, which a printer page can also call with its own painter and rectangle. setTitle and
 * setValues only store their input and schedule a repaint, so the whole geometry is worked out
 * again from the current size on every paint.
 */
#include "ui/controls/StatCtrl3D.h"

#include "output/ChartScale.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Every colour stands out from the white ground (the seventh was white, so its slice
// vanished on the screen and on paper).
constexpr QRgb FaceColours[C3DStatCtrl::MaxValues] = {
    qRgb(0, 230, 120),   qRgb(255, 100, 100), qRgb(0, 120, 240),   qRgb(224, 0, 224),   qRgb(0, 224, 224),
    qRgb(255, 200, 160), qRgb(150, 210, 70), qRgb(192, 192, 192), qRgb(128, 128, 255), qRgb(255, 255, 0),
    qRgb(0, 224, 128),   qRgb(224, 128, 128), qRgb(0, 128, 224),   qRgb(164, 0, 0),     qRgb(255, 255, 200),
    qRgb(64, 164, 255),  qRgb(255, 164, 64),  qRgb(230, 230, 230), qRgb(160, 160, 160), qRgb(164, 0, 164),
};

} // namespace

C3DStatCtrl::C3DStatCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pieChart"));
    setMinimumSize(200, 160);
}

void C3DStatCtrl::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void C3DStatCtrl::setValues(const QVector<double>& values)
{
    // Values beyond the twentieth are dropped, not added into the last slice, which keeps every
    // slice index inside the colour table.
    m_values = values.mid(0, MaxValues);
    update();
}

QString C3DStatCtrl::shareText(double share)
{
    return QString::fromStdString(ChartScale::shareText(share));
}

QVector<double> C3DStatCtrl::shares() const
{
    // The rules for what each value counts as live in ChartScale::shares; this only converts
    // between Qt and standard containers.
    const std::vector<double> s = ChartScale::shares(std::vector<double>(m_values.begin(), m_values.end()));
    return QVector<double>(s.begin(), s.end());
}

QColor C3DStatCtrl::faceColour(int index)
{
    // An index outside the table takes the nearest end colour: -3 gives colour 0, 25 gives colour
    // 19.
    return QColor(FaceColours[std::clamp(index, 0, MaxValues - 1)]);
}

QColor C3DStatCtrl::sideColour(int index)
{
    const QColor face = faceColour(index);
    // Each component is darkened by 64 and floored at 0, so (0, 230, 120) becomes (0, 166, 56).
    return QColor(std::max(0, face.red() - 64), std::max(0, face.green() - 64), std::max(0, face.blue() - 64));
}

void C3DStatCtrl::paintPie(QPainter& p, const QRect& area) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor text = palette().color(QPalette::Text);
    QRect rect = area;
    if (!m_title.isEmpty()) {
        QFont bold = p.font();
        bold.setBold(true);
        bold.setPointSizeF(14);
        p.setFont(bold);
        p.setPen(text);
        const int h = QFontMetrics(bold).height();
        p.drawText(QRect(rect.left(), rect.top(), rect.width(), h), Qt::AlignCenter, m_title);
        // The title takes its line height plus half again: with h = 20 the pie area starts 30
        // pixels lower.
        rect.setTop(rect.top() + h + h / 2);
        p.setFont(font());
    }
    if (m_values.isEmpty()) {
        p.restore();
        return;
    }
    const QFontMetrics fm(p.font());
    // The ellipse is as wide as the shorter side and two fifths as high: a 300-pixel side gives a
    // 300 x 120 top. The wall depth is five thirds of a digit's height, so it follows the font.
    const int side = std::min(rect.width(), rect.height());
    const double width = side;
    const double height = side * 2.0 / 5.0;
    const double wall = fm.boundingRect(QLatin1Char('0')).height() * 5.0 / 3.0;
    // Raising the centre by half the wall keeps the top plus the wall centred in the area as a
    // whole.
    const QPointF centre(rect.center().x() + 0.5, rect.center().y() - wall / 2);
    const QRectF ellipse(centre.x() - width / 2, centre.y() - height / 2, width, height);
    const double rx = width / 2;
    const double ry = height / 2;
    // Screen y grows downward, so angle 0 is the right end, pi/2 the bottom and angles run
    // clockwise; dy shifts a point down onto the wall's lower edge.
    auto pointAt = [&](double angle, double dy = 0) {
        return QPointF(centre.x() + std::cos(angle) * rx, centre.y() + std::sin(angle) * ry + dy);
    };
    // Qt angles are counter-clockwise in sixteenths of a degree; ours run clockwise.
    auto qtAngle = [](double radians) { return -radians * 180.0 / std::numbers::pi; };

    const QVector<double> s = shares();
    const double twoPi = 2 * std::numbers::pi;
    // The side wall under the front half (angles 0 to pi run through the bottom).
    double start = 0;
    for (int i = 0; i < s.size(); ++i) {
        const double a0 = start * twoPi;
        const double a1 = (start + s[i]) * twoPi;
        start += s[i];
        // Each slice's range is clipped to the front half: a slice from 0.8 pi to 1.4 pi keeps
        // only 0.8 pi to pi, and a slice wholly at the back ends with to <= from and draws no
        // wall.
        const double from = std::max(a0, 0.0);
        const double to = std::min(a1, std::numbers::pi);
        if (s[i] <= 0 || to <= from)
            continue;
        // Along the top edge forward, down the wall at the end angle, back along the lower edge
        // and closed, giving one band per visible slice.
        QPainterPath path;
        path.moveTo(pointAt(from));
        path.arcTo(ellipse, qtAngle(from), qtAngle(to) - qtAngle(from));
        path.lineTo(pointAt(to, wall));
        path.arcTo(ellipse.translated(0, wall), qtAngle(to), qtAngle(from) - qtAngle(to));
        path.closeSubpath();
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(sideColour(i));
        p.drawPath(path);
    }
    // The top of every slice.
    start = 0;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] <= 0)
            continue;
        const double a0 = start * twoPi;
        const double span = s[i] * twoPi;
        start += s[i];
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QBrush(faceColour(i)));
        // A slice holding the whole share is drawn as a plain ellipse. drawPie takes sixteenths of
        // a degree, hence the factor 16 on the converted angles.
        if (s[i] >= 1.0)
            p.drawEllipse(ellipse);
        else
            p.drawPie(ellipse, static_cast<int>(std::lround(qtAngle(a0) * 16)),
                      static_cast<int>(std::lround(qtAngle(a0 + span) * 16 - qtAngle(a0) * 16)));
    }
    // Labels at two thirds of the radii, in black on the light slice colours. On a dark
    // ground the label of a thin slice reaches beyond it: a rim in the slice's colour keeps
    // it readable there.
    const bool darkGround = palette().color(QPalette::Base).lightness() < 128;
    // Larger slices are labelled first; a label that would cover one already placed is left
    // out (thin neighbouring slices), the list beside the pie names every share.
    std::vector<double> middles(static_cast<size_t>(s.size()), 0.0);
    start = 0;
    for (int i = 0; i < s.size(); ++i) {
        // Negative shares count as 0 here, so they do not shift the slices after them. Shares 0.5,
        // 0.25, 0.25 give middles pi/2 (the bottom), 1.25 pi and 1.75 pi.
        middles[static_cast<size_t>(i)] = (start + std::max(0.0, s[i]) / 2) * twoPi;
        start += std::max(0.0, s[i]);
    }
    std::vector<int> order;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] > 0)
            order.push_back(i);
    }
    // stable_sort keeps equal shares in index order, so which of two equal thin slices gets its
    // label does not change between paints.
    std::stable_sort(order.begin(), order.end(), [&s](int a, int b) { return s[a] > s[b]; });
    std::vector<QRectF> placed;
    p.setPen(Qt::black);
    for (const int i : order) {
        const double middle = middles[static_cast<size_t>(i)];
        const QPointF at(centre.x() + std::cos(middle) * rx * 2 / 3, centre.y() + std::sin(middle) * ry * 2 / 3);
        const QString label = shareText(s[i]);
        const int w = fm.horizontalAdvance(label);
        // The text is centred on the point: half its advance to the left, and the baseline lowered
        // by half the ascent.
        const QPointF origin(at.x() - w / 2.0, at.y() + fm.ascent() / 2.0 - 1);
        // The box, one pixel wider on each side than the text, is what the overlap test compares.
        const QRectF box(origin.x() - 1, origin.y() - fm.ascent() - 1, w + 2, fm.height() + 2);
        if (std::any_of(placed.begin(), placed.end(), [&box](const QRectF& other) { return other.intersects(box); }))
            continue;
        placed.push_back(box);
        // The rim comes from four copies shifted one pixel left, right, up and down, drawn before
        // the black text on top.
        if (darkGround) {
            p.setPen(faceColour(i));
            for (const QPointF step : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
                p.drawText(origin + step, label);
            p.setPen(Qt::black);
        }
        p.drawText(origin, label);
    }
    p.restore();
}

void C3DStatCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    // An 8-pixel margin on every side keeps the outline and wall off the widget's edge.
    paintPie(p, rect().adjusted(8, 8, -8, -8));
}
