/*
 * Paints the rows of a table from model roles: a row kind, a raw text with inline style markers, a
 * check state, an image index into an optional pixmap list and a muted flag. Rows other than
 * Normal fill each cell but draw one text measured across the whole row, or a rule for Line rows.
 * Normal cells draw multi-line text, a percentage bar, a row of icons or one styled line. The
 * background comes from selection, group band, a per-row colour callback, column colours or the
 * default. editorEvent toggles the check state through the same checkBoxRect that paint draws.
 */
#include "ui/controls/ListRowDelegate.h"

#include "ui/Theme.h"
#include "ui/controls/ListRowMarkup.h"
#include "ui/controls/ListRowModel.h"
#include "ui/controls/MutedRows.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>

namespace {

// "<gray>" in front of a cell (a transfer between two shown accounts, an expired standing
// order) draws it in the disabled text colour; answers whether it was there and takes it off.
bool takeGray(QString& text)
{
    if (!text.startsWith(QLatin1String("<gray>")))
        return false;
    // Removes the six characters of the tag.
    text.remove(0, 6);
    return true;
}

constexpr int kIconSize = 16;
constexpr int kCheckSize = 13;
constexpr int kIndent = 20;
constexpr int kCellInset = 3;

// The span of the whole row in viewport coordinates, so that group rows draw their text
// once across all columns even though each cell paints itself.
QRect rowSpan(const QStyleOptionViewItem& option)
{
    // Outside a table view the span is just the cell.
    const auto* view = qobject_cast<const QTableView*>(option.widget);
    if (!view) {
        return option.rect;
    }
    const QHeaderView* header = view->horizontalHeader();
    int first = -1;
    // The search runs in visual order, because moved header sections can put another logical
    // column first on screen.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            first = logical;
            break;
        }
    }
    if (first < 0) {
        return option.rect;
    }
    const int left = view->columnViewportPosition(first);
    // It starts at the first visible column's left edge and is as wide as the header's length.
    return QRect(left, option.rect.top(), header->length(), option.rect.height());
}

bool isFirstVisibleColumn(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* view = qobject_cast<const QTableView*>(option.widget);
    if (!view) {
        // Outside a table view, logical column 0 counts as the first.
        return index.column() == 0;
    }
    const QHeaderView* header = view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            return logical == index.column();
        }
    }
    // Reached when every column is hidden.
    return false;
}

} // namespace

ListRowDelegate::ListRowDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    // Selection and group colours come from the theme. The text colours and the background keep
    // their preset values but are adapted through Theme::textOnScreen and groundOnScreen.
    m_colours.selectedBackground = Theme::colour(Theme::SelectionBackground);
    m_colours.selectedText = Theme::colour(Theme::SelectionText);
    m_colours.groupBackground = Theme::colour(Theme::GroupRowBackground);
    m_colours.groupText = Theme::colour(Theme::GroupRowText);
    for (QColor* text : {&m_colours.text, &m_colours.disabledText, &m_colours.green, &m_colours.red})
        *text = Theme::textOnScreen(*text);
    m_colours.background = Theme::groundOnScreen(m_colours.background);
}

QRect ListRowDelegate::checkBoxRect(const QRect& cell)
{
    // The box is 13 px square, 4 px from the cell's left and centred vertically. editorEvent
    // hit-tests the same rectangle, so drawing and clicking stay in step.
    return QRect(cell.left() + 4, cell.top() + (cell.height() - kCheckSize) / 2, kCheckSize, kCheckSize);
}

QColor ListRowDelegate::backgroundOf(const QStyleOptionViewItem& option, const QModelIndex& index, bool group) const
{
    // Priority runs selection, group band, the row callback (an invalid colour passes on), the
    // column colour, then the default.
    if (option.state & QStyle::State_Selected) {
        return m_colours.selectedBackground;
    }
    if (group) {
        return m_colours.groupBackground;
    }
    if (m_rowColour) {
        const QColor colour = m_rowColour(index.data(ListRowModel::KeyRole).toUInt());
        if (colour.isValid()) {
            return colour;
        }
    }
    if (index.column() < m_columnBackgrounds.size() && m_columnBackgrounds.at(index.column()).isValid()) {
        return Theme::groundOnScreen(m_columnBackgrounds.at(index.column()));
    }
    return m_colours.background;
}

// Check box and picture at the left of the first cell; answers the x where text starts.
int ListRowDelegate::drawLeadingParts(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                      const QRect& cell) const
{
    int x = cell.left();
    const QVariant check = index.data(Qt::CheckStateRole);
    // The box is drawn only when the model gives a check state; text then starts 4 px after it.
    if (check.isValid()) {
        QStyleOptionButton box;
        box.rect = checkBoxRect(cell);
        box.state = QStyle::State_Enabled | (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
        x = box.rect.right() + 4;
    }
    const int image = index.data(ListRowModel::ImageRole).toInt();
    // The index is checked against the list, so -1 or an index past the end draws no picture.
    if (m_images && image >= 0 && image < m_images->size()) {
        const QPixmap& pixmap = m_images->at(image);
        const QRect target(x + 2, cell.top() + (cell.height() - kIconSize) / 2, kIconSize, kIconSize);
        painter->drawPixmap(target, pixmap);
        x = target.right() + 2;
    } else if (m_images && m_reserveImageSpace) {
        // No symbol: the text still starts where the others' text does, so a subcategory
        // or an account without symbol keeps its place in the list.
        x += kIconSize + 3;
    }
    return x;
}

void ListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QRect cell = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const auto kind = static_cast<ListRowKind>(index.data(ListRowModel::RowKindRole).toInt());
    // A muted row (a planned booking) reads like a disabled one, but stays selectable.
    const bool enabled = (option.state & QStyle::State_Enabled) && !index.data(MutedRowRole).toBool();
    QFont font = option.font;
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics plainMetrics(font);
    const QString blank = QStringLiteral(" ");

    // Band and line rows fill each cell but measure their text from the whole row, clipped to the
    // cell, so the pieces of every cell join into one line. The text is always column 0's raw text
    // with the kind marker stripped.
    if (kind != ListRowKind::Normal) {
        const bool band = kind == ListRowKind::Group;
        painter->fillRect(cell, backgroundOf(option, index, band));
        painter->setClipRect(cell);
        const QRect row = rowSpan(option);
        QPen pen(selected ? m_colours.selectedText : (band ? m_colours.groupText : m_colours.text));
        painter->setPen(pen);
        if (kind == ListRowKind::Line) {
            const int y = cell.center().y();
            painter->drawLine(cell.left(), y, cell.right(), y);
        } else {
            QString text;
            listRowKind(index.model()->index(index.row(), 0).data(ListRowModel::RawTextRole).toString(), &text);
            int x = row.left();
            if (isFirstVisibleColumn(option, index)) {
                // Only the first visible cell draws the check box and picture, from column 0's
                // data.
                x = drawLeadingParts(painter, option, index.model()->index(index.row(), 0), cell);
            } else {
                // Leave the room the first cell gives its picture, so the text lines up.
                const int image = index.data(ListRowModel::ImageRole).toInt();
                // Other cells leave room for the picture so that their part of the text lines up
                // with the first cell's.
                if (m_images && image >= 0 && image < m_images->size()) {
                    x += kIconSize + 4;
                }
            }
            painter->setFont(bold);
            const QFontMetrics metrics(bold);
            const QRect textRect(x, cell.top(), row.right() - x, cell.height());
            painter->drawText(
                textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                metrics.elidedText(blank + plainListText(text) + blank, Qt::ElideRight, textRect.width()));
        }
        painter->restore();
        return;
    }

    // Normal cells: column 0 carries the leading parts, and other columns are inset 3 px on both
    // sides.
    painter->fillRect(cell, backgroundOf(option, index, false));
    painter->setClipRect(cell);
    QRect textRect = cell;
    const bool first = index.column() == 0;
    if (first) {
        textRect.setLeft(drawLeadingParts(painter, option, index, cell));
    } else {
        textRect.adjust(kCellInset, 0, -kCellInset, 0);
    }
    const bool rowHasIcon = m_images && index.data(ListRowModel::ImageRole).toInt() >= 0;
    const QString raw = index.data(ListRowModel::RawTextRole).toString();
    if (raw.contains(u'\n')) {
        // Lines one below the other, each in its share of the row's height.
        const QStringList lines = raw.split(u'\n');
        // Each line gets an equal share, so a 40 px row with two lines gives 20 px each. Every
        // line has its own gray prefix and style.
        const int lineHeight = textRect.height() / static_cast<int>(lines.size());
        const Qt::Alignment alignment =
            Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        for (int i = 0; i < lines.size(); ++i) {
            QString lineText = lines.at(i);
            const bool gray = takeGray(lineText);
            const ListCellStyle line = parseListCell(lineText, false);
            QColor colour = m_colours.text;
            // Here gray ranks with disabled above green and red.
            if (selected)
                colour = m_colours.selectedText;
            else if (!enabled || gray)
                colour = m_colours.disabledText;
            else if (line.colour == ListCellColour::Green)
                colour = m_colours.green;
            else if (line.colour == ListCellColour::Red)
                colour = m_colours.red;
            painter->setPen(colour);
            painter->setFont(line.bold ? bold : font);
            const QFontMetrics metrics(line.bold ? bold : font);
            const QRect lineRect(textRect.left(), textRect.top() + i * lineHeight, textRect.width(), lineHeight);
            painter->drawText(lineRect, alignment | Qt::AlignVCenter | Qt::TextSingleLine,
                              metrics.elidedText(blank + plainListText(line.text) + blank, Qt::ElideRight,
                                                 lineRect.width()));
        }
        painter->restore();
        return;
    }
    QString cellText = raw;
    const bool gray = takeGray(cellText);
    const ListCellStyle style = parseListCell(cellText, rowHasIcon);
    if (style.indent) {
        textRect.setLeft(textRect.left() + kIndent);
    }
    // The width is |barValue| percent of the cell, at least 5 px and at most width-2. For example,
    // a 120 px cell with -30 gives a 36 px bar in the negative colour. The qint64 product avoids
    // overflow.
    if (style.bar) {
        const int width = cell.width();
        const int barWidth =
            std::min(width - 2, std::max(5, static_cast<int>(qint64(width) * std::abs(style.barValue) / 100)));
        painter->fillRect(QRect(cell.left(), cell.top() + 2, barWidth, cell.height() - 4),
                          style.barValue < 0 ? m_colours.barNegative : m_colours.barPositive);
        painter->restore();
        return;
    }
    // The same image is repeated iconCount times, starting after a blank's width and stopping at
    // the cell's right edge.
    if (style.iconCount >= 0) {
        const int image = index.data(ListRowModel::ImageRole).toInt();
        if (m_images && image < m_images->size()) {
            int x = textRect.left() + plainMetrics.horizontalAdvance(blank);
            for (int i = 0; i < style.iconCount && x < cell.right(); ++i, x += kIconSize) {
                painter->drawPixmap(QRect(x, cell.top() + (cell.height() - kIconSize) / 2, kIconSize, kIconSize),
                                    m_images->at(image));
            }
        }
        painter->restore();
        return;
    }
    QColor colour = m_colours.text;
    // Unlike the multi-line case, gray ranks below green and red, so a gray-marked green cell
    // stays green.
    if (selected) {
        colour = m_colours.selectedText;
    } else if (!enabled) {
        colour = m_colours.disabledText;
    } else if (style.colour == ListCellColour::Green) {
        colour = m_colours.green;
    } else if (style.colour == ListCellColour::Red) {
        colour = m_colours.red;
    } else if (gray) {
        colour = m_colours.disabledText;
    }
    painter->setPen(colour);
    painter->setFont(style.bold ? bold : font);
    const QFontMetrics metrics(style.bold ? bold : font);
    const Qt::Alignment alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    // Padded with a blank on each side and elided at the right to fit.
    const QString text = blank + plainListText(style.text) + blank;
    painter->drawText(textRect, alignment | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Measured in bold, so the width fits either weight. Height is at least the text plus 8 or the
    // icon plus 6, and column 0 adds room for picture, check box and gaps.
    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const QString text = QStringLiteral(" %1 ").arg(plainListText(index.data(ListRowModel::RawTextRole).toString()));
    int width = metrics.horizontalAdvance(text) + 2 * kCellInset;
    if (index.column() == 0) {
        width += kIconSize + kCheckSize + 12;
    }
    return QSize(width, std::max(metrics.height() + 8, kIconSize + 6));
}

bool ListRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    // Only checkable items react; everything else goes to the default handling.
    if (!(model->flags(index) & Qt::ItemIsUserCheckable)) {
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A left release counts only inside the painted check box.
        if (mouse->button() != Qt::LeftButton || !checkBoxRect(option.rect).contains(mouse->position().toPoint())) {
            return false;
        }
    } else if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space) {
            return false;
        }
    } else {
        return false;
    }
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // Any state other than Checked, including partially checked, becomes Checked. setData's result
    // tells the view whether the event was handled.
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
