#pragma once

#include "ui/controls/ListRowMarkup.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

// One row of a report-style list: the cell texts with their markers, the record id the
// view keeps with it (the row key), its picture and its check state.
struct ListRow
{
    QStringList cells;
    quint32 key = 0;
    int image = -1; // index into the list's pictures, -1 none
    bool checked = false;
};

struct ListColumn
{
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft;
    int sortKind = 0;
};

// The table behind CNewListCtrl3 and the card list: rows of marked-up cell texts, kept
// in the order the view put them (or the last sort). The display role gives the text
// without markers; RawTextRole the text as set; the delegates draw from the raw text.
class ListRowModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role
    {
        RawTextRole = Qt::UserRole + 1,
        KeyRole,
        ImageRole,
        RowKindRole,
    };

    explicit ListRowModel(QObject* parent = nullptr);

    void setColumns(const QVector<ListColumn>& columns);
    const QVector<ListColumn>& columns() const { return m_columns; }
    void setCheckable(bool on);
    bool isCheckable() const { return m_checkable; }
    void setDateReader(ListDateReader reader) { m_readDate = std::move(reader); }

    // Replaces all rows at once (one reset, the fast way to fill a long list).
    void setRows(QVector<ListRow> rows);
    void clear();
    // Inserts at position (clamped to 0..rowCount) and answers the row number.
    int insertListRow(int position, ListRow row);
    void removeListRow(int row);
    void setCellText(int row, int column, const QString& text);
    void setRowKey(int row, quint32 key);
    const ListRow& listRow(int row) const { return m_rows.at(row); }
    // The first row with this key, or -1.
    int findKey(quint32 key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Sorts by the column's sort kind; rows that compare equal keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QVector<ListColumn> m_columns;
    QVector<ListRow> m_rows;
    ListDateReader m_readDate;
    bool m_checkable = false;
};
