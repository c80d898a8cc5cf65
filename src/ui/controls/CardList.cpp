/*
 * Shows CardRow values as a list of cards. setRows puts each row's text, icon and key into a
 * QStandardItemModel, and the file-local CardDelegate paints each item by splitting its text at
 * newlines and stripping the markers with parseLine. Keys live in a custom item role, so rowKey
 * and selectedKeys read them back by row number. Return, Enter and double-clicks become
 * rowActivated, Delete becomes deletePressed, and every other key goes on to QListView.
 */
#include "ui/controls/CardList.h"

#include "ui/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {

constexpr int kPad = 4;
constexpr int kIcon = 32;
// Item data role that holds a row's key, one past Qt::UserRole.
constexpr int KeyRole = Qt::UserRole + 1;

struct CardLine
{
    QString text;
    bool bold = false;
    QColor colour;
};

// Turns one line into its text and style. A "<b>" anywhere makes the whole line bold and is
// removed with "</b>". Each colour marker found sets the colour, so with two markers the later one
// in the table wins. "<x>" is only removed here, because the delegate decides strike-out for the
// whole row. An invalid colour means the line had no marker.
CardLine parseLine(QString text)
{
    CardLine line;
    struct Marker
    {
        const char* tag;
        QColor colour;
    };
    const Marker colours[] = {{"<green>", QColor(0, 129, 0)},
                              {"<red>", QColor(192, 0, 0)},
                              {"<blue>", Theme::colour(Theme::BlueText)},
                              {"<orange>", QColor(255, 107, 0)},
                              {"<gray>", QColor(80, 80, 80)}};
    if (text.contains(QLatin1String("<b>"))) {
        line.bold = true;
        text.remove(QLatin1String("<b>")).remove(QLatin1String("</b>"));
    }
    for (const Marker& marker : colours) {
        const QLatin1String tag(marker.tag);
        if (text.contains(tag)) {
            line.colour = marker.colour;
            text.remove(tag);
        }
    }
    text.remove(QLatin1String("<x>"));
    line.text = text;
    return line;
}

// Paints an item as a card: a background, a divider on its bottom edge, an optional 32-pixel icon,
// and one elided line per text line stacked from the top.
class CardDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        painter->fillRect(r, selected ? Theme::colour(Theme::SelectionBackground) : Theme::groundOnScreen(Qt::white));
        painter->setPen(Theme::onScreen(QColor(240, 240, 240), Theme::Role::Line));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        int left = r.left() + 5;
        if (!icon.isNull()) {
            icon.paint(painter, QRect(r.left() + 5, r.top() + 5, kIcon, kIcon));
            // Text then starts 6 pixels after the icon's square, 43 pixels in, instead of 5 pixels
            // from the edge.
            left += kIcon + 6;
        }
        const QString raw = index.data(Qt::DisplayRole).toString();
        // A "<x>" in any line strikes out every line of the row.
        const bool struck = raw.contains(QLatin1String("<x>"));
        const QStringList lines = raw.split(u'\n');
        int y = r.top() + kPad;
        for (const QString& text : lines) {
            const CardLine line = parseLine(text);
            QFont font = option.font;
            font.setBold(line.bold);
            font.setStrikeOut(struck);
            painter->setFont(font);
            const QFontMetrics metrics(font);
            QColor colour = Theme::textOnScreen(line.colour.isValid() ? line.colour : QColor(30, 30, 30));
            // Selected rows draw every line in the selection text colour, whatever the markers
            // say.
            if (selected) {
                colour = Theme::colour(Theme::SelectionText);
            }
            painter->setPen(colour);
            const QRect lineRect(left, y, r.right() - left - kPad, metrics.height());
            painter->drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              metrics.elidedText(line.text, Qt::ElideRight, lineRect.width()));
            // Each line advances by the height of its own font, so a bold line can be taller than
            // a plain one.
            y += metrics.height();
        }
        painter->restore();
    }

    // The height fits at least two lines and the icon. With a font 16 pixels high and three lines
    // it is max(42, 16 * 3 + 8 + 2) = 58.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int lines = std::max<int>(2, static_cast<int>(index.data(Qt::DisplayRole).toString().count(u'\n')) + 1);
        const int height = std::max(kIcon + 10, QFontMetrics(option.font).height() * lines + 2 * kPad + 2);
        return QSize(200, height);
    }
};

} // namespace

// The model and the delegate are children of the list and are deleted with it.
CCardList::CCardList(QWidget* parent) : QListView(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setItemDelegate(new CardDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double-click reports only the row; callers read the key with rowKey.
    connect(this, &QListView::doubleClicked, this, [this](const QModelIndex& index) { emit rowActivated(index.row()); });
}

void CCardList::setRows(const QVector<CardRow>& rows)
{
    // Replaces every row, so earlier selection and current index are gone with the old items.
    m_model->clear();
    for (const CardRow& row : rows) {
        auto* item = new QStandardItem(row.icon, row.text);
        item->setData(row.key, KeyRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
}

int CCardList::rowCount() const
{
    return m_model->rowCount();
}

quint32 CCardList::rowKey(int row) const
{
    const QStandardItem* item = m_model->item(row);
    // An out-of-range row gives 0, which cannot be told apart from a row whose key is 0.
    return item ? item->data(KeyRole).toUInt() : 0;
}

QString CCardList::rowText(int row) const
{
    const QStandardItem* item = m_model->item(row);
    return item ? item->text() : QString();
}

QVector<quint32> CCardList::selectedKeys() const
{
    QVector<int> rows;
    // selectedIndexes comes in selection order. Sorting the row numbers gives list order, e.g.
    // rows picked as 5 then 2 come back as the keys of 2 and 5.
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    QVector<quint32> keys;
    for (int row : rows) {
        keys.append(rowKey(row));
    }
    return keys;
}

int CCardList::currentRowNumber() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        return -1;
    }
    // The current row counts only while it is selected. Otherwise the first selected index is
    // used, which need not be the topmost row.
    return currentIndex().isValid() && selectionModel()->isSelected(currentIndex()) ? currentIndex().row()
                                                                                    : selected.first().row();
}

void CCardList::selectRow(int row)
{
    // An out-of-range row, including -1, just clears the selection and leaves the current index
    // alone.
    if (row < 0 || row >= m_model->rowCount()) {
        clearSelection();
        return;
    }
    setCurrentIndex(m_model->index(row, 0));
}

void CCardList::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit rowActivated(currentIndex().row());
        event->accept();
        return;
    }
    // Delete is reported even when nothing is selected, so the receiver has to check selectedKeys.
    if (event->key() == Qt::Key_Delete) {
        emit deletePressed();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
