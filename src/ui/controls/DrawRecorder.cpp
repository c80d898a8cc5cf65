/*
 * Turns a MarkupLayout into DrawRecorder items. record keeps only the text items that are not
 * blank, measures each word from its own width and alignment, and stores both the pixel rectangle
 * and the same rectangle converted with toTenthsOfMm. find then looks items up by a text prefix.
 */
#include "ui/controls/DrawRecorder.h"

#include "ui/controls/MarkupRenderer.h"

#include <algorithm>

int DrawRecorder::toTenthsOfMm(int pixels, int deviceDpi)
{
    // The dpi is clamped to 1..72, so 96 dpi counts as 72. 100 pixels then give 100 * 254 / 72 =
    // 352, truncated.
    const int d = std::clamp(deviceDpi, 1, 72);
    return static_cast<int>(static_cast<long long>(pixels) * 254 / d);
}

void DrawRecorder::record(const MarkupLayout& layout, int deviceDpi)
{
    m_items.clear();
    for (const MarkupItem& item : layout.items) {
        if (item.kind != MarkupItemKind::Text)
            continue;
        const QString text = QString::fromUtf8(item.text.data(), static_cast<qsizetype>(item.text.size())).trimmed();
        if (text.isEmpty())
            continue;
        Item out;
        out.text = text;
        // The word's own extent, not the box it was clipped to.
        const int left = item.align == MarkupAlign::Right ? item.rect.right - item.textWidth : item.rect.left;
        const int right = left + item.textWidth;
        // QRect corners are inclusive, so one is taken off the right and bottom edges.
        out.pixels = QRect(QPoint(left, item.rect.top), QPoint(right - 1, item.rect.bottom - 1));
        out.tenthsOfMm =
            QRect(QPoint(toTenthsOfMm(left, deviceDpi), toTenthsOfMm(item.rect.top, deviceDpi)),
                  QPoint(toTenthsOfMm(right, deviceDpi) - 1, toTenthsOfMm(item.rect.bottom, deviceDpi) - 1));
        out.face = m_face;
        out.bold = item.font.bold;
        out.colour = toQColor(item.color);
        m_items.push_back(out);
    }
}

const DrawRecorder::Item* DrawRecorder::find(const QString& start) const
{
    for (const Item& item : m_items) {
        if (item.text.startsWith(start))
            return &item;
    }
    return nullptr;
}
