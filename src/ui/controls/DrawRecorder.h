#pragma once

#include "output/MarkupLayout.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QVector>

// A record of every word the rich text view drew, as text items ready for the print
// display list: the rectangle in tenths of a millimetre, the display list's face, 10
// points, the bold state and the markup colour. The print view replays it; tests read
// it to see what was drawn where.
class DrawRecorder
{
public:
    struct Item
    {
        QString text;
        QRect pixels;     // where the view drew it, in content coordinates
        QRect tenthsOfMm; // pixel value * 254 / d, d the device dpi but at most 72
        QString face;
        int pointSize = 10;
        bool bold = false;
        QColor colour;
    };

    void clear() { m_items.clear(); }
    // Records the text items of a fresh layout (the recorder is emptied first).
    void record(const MarkupLayout& layout, int deviceDpi);

    const QVector<Item>& items() const { return m_items; }
    // The first item whose text starts with the given text (nullptr when none).
    const Item* find(const QString& start) const;

    void setFace(const QString& face) { m_face = face; }
    QString face() const { return m_face; }

    static int toTenthsOfMm(int pixels, int deviceDpi);

private:
    QVector<Item> m_items;
    QString m_face = QStringLiteral("Arial");
};
