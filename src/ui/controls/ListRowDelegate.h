#pragma once

#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QVector>
#include <functional>

// Colours of the report-style lists; the defaults are the program's list colours.
struct ListColours
{
    QColor text{30, 30, 30};
    QColor disabledText{128, 128, 128};
    QColor background{Qt::white};
    QColor selectedBackground{36, 112, 174};
    QColor selectedText{Qt::white};
    QColor groupBackground{40, 77, 130};
    QColor groupText{Qt::white};
    QColor green{0, 129, 0};
    QColor red{192, 0, 0};
    QColor barNegative{224, 80, 80};
    QColor barPositive{50, 224, 100};
};

// Draws the rows of CNewListCtrl3 from their marked-up cell texts: group, subgroup and
// separator rows across the whole width, bold, indented and coloured cells, repeated
// icons, percentage bars, the check box and the row's picture in the first cell.
class ListRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ListRowDelegate(QObject* parent = nullptr);

    void setColours(const ListColours& colours) { m_colours = colours; }
    const ListColours& colours() const { return m_colours; }
    void setImages(const QVector<QPixmap>* images) { m_images = images; }
    // Rows without a picture keep its room (lists of records that may have a symbol).
    void setReserveImageSpace(bool on) { m_reserveImageSpace = on; }
    // Background of a row by its key; an invalid colour leaves the column's or white.
    void setRowColour(std::function<QColor(quint32)> colour) { m_rowColour = std::move(colour); }
    void setColumnBackgrounds(const QVector<QColor>& colours) { m_columnBackgrounds = colours; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where the check box of a first cell lies.
    static QRect checkBoxRect(const QRect& cell);

private:
    QColor backgroundOf(const QStyleOptionViewItem& option, const QModelIndex& index, bool group) const;
    int drawLeadingParts(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                         const QRect& cell) const;

    ListColours m_colours;
    const QVector<QPixmap>* m_images = nullptr;
    bool m_reserveImageSpace = false;
    std::function<QColor(quint32)> m_rowColour;
    QVector<QColor> m_columnBackgrounds;
};
