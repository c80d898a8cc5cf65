#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

// The three-dimensional pie of the distribution: up to 20 values as slices of a flat
// ellipse with a side wall under its front half, each labelled with its share. Negative
// values count as 0; with nothing positive every slice gets the same share. Drawn with
// vector operations (sharp at any pixel ratio, text in the palette's colour); paintPie()
// draws the same onto a printer page.
class C3DStatCtrl : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxValues = 20;

    explicit C3DStatCtrl(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setValues(const QVector<double>& values);
    // What each value stands for; not drawn (the view's list beside the pie names them),
    // but read out with the value's share.
    void setLabels(const QStringList& labels) { m_labels = labels; }
    const QStringList& labels() const { return m_labels; }
    QString title() const { return m_title; }
    // A share (0..1) as its slice is labelled: whole percent and "%".
    static QString shareText(double share);
    const QVector<double>& values() const { return m_values; }
    QVector<double> shares() const;

    // The default face colour of slice i (0..19); the side wall is each component - 64.
    static QColor faceColour(int index);
    static QColor sideColour(int index);

    void paintPie(QPainter& painter, const QRect& rect) const;

    QSize sizeHint() const override { return {360, 300}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QVector<double> m_values;
    QStringList m_labels;
};
