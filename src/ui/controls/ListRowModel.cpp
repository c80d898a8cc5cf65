/*
 * Holds the rows and columns of a report-style list as a Qt table model. Changing the columns, the
 * check setting or all rows resets the model. Single inserts, removals and cell edits send
 * fine-grained signals, keeping views and persistent indexes in step. data derives every role on
 * request from the stored raw cell text. sort reorders the stored rows themselves, so row numbers
 * change after a sort.
 */
#include "ui/controls/ListRowModel.h"

#include <algorithm>
#include <numeric>

ListRowModel::ListRowModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListRowModel::setColumns(const QVector<ListColumn>& columns)
{
    // A reset, since a new column count changes the answer for every index.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void ListRowModel::setCheckable(bool on)
{
    beginResetModel();
    m_checkable = on;
    endResetModel();
}

void ListRowModel::setRows(QVector<ListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ListRowModel::clear()
{
    setRows({});
}

int ListRowModel::insertListRow(int position, ListRow row)
{
    // A negative position inserts at the top; any position at or past the end appends.
    position = std::clamp(position, 0, static_cast<int>(m_rows.size()));
    beginInsertRows({}, position, position);
    m_rows.insert(position, std::move(row));
    endInsertRows();
    return position;
}

void ListRowModel::removeListRow(int row)
{
    if (row < 0 || row >= m_rows.size()) {
        return;
    }
    beginRemoveRows({}, row, row);
    m_rows.remove(row);
    endRemoveRows();
}

void ListRowModel::setCellText(int row, int column, const QString& text)
{
    if (row < 0 || row >= m_rows.size() || column < 0) {
        return;
    }
    QStringList& cells = m_rows[row].cells;
    // Missing cells are padded with empty strings, so a row may hold fewer cells than there are
    // columns until they are set.
    while (cells.size() <= column) {
        cells.append(QString());
    }
    cells[column] = text;
    // A first cell can change the kind of the whole row.
    const int first = column == 0 ? 0 : column;
    // Column 0 reports every column of the row as changed so that full-width rows are redrawn; any
    // other column reports only itself.
    const int last = column == 0 ? std::max(0, columnCount() - 1) : column;
    emit dataChanged(index(row, first), index(row, last));
}

void ListRowModel::setRowKey(int row, quint32 key)
{
    // Only the stored key changes; no signal is sent.
    if (row >= 0 && row < m_rows.size()) {
        m_rows[row].key = key;
    }
}

int ListRowModel::findKey(quint32 key) const
{
    // Linear search; keys need not be unique, and the lowest matching row wins.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].key == key) {
            return i;
        }
    }
    return -1;
}

int ListRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ListRowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ListRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const ListRow& row = m_rows.at(index.row());
    // Rows may hold fewer cells than columns; a missing cell reads as empty text.
    const QString raw = index.column() < row.cells.size() ? row.cells.at(index.column()) : QString();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return plainListText(raw);
    case RawTextRole:
        return raw;
    case KeyRole:
        return row.key;
    case ImageRole:
        return row.image;
    case RowKindRole:
        // Every column of a row reports the kind taken from its first cell.
        return static_cast<int>(listRowKind(row.cells.value(0)));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns.at(index.column()).alignment | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        if (m_checkable && index.column() == 0) {
            return row.checked ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    default:
        return {};
    }
}

bool ListRowModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return false;
    }
    if (role == Qt::CheckStateRole && m_checkable && index.column() == 0) {
        // Only Qt::Checked checks the row; any other value, partially checked included, unchecks
        // it.
        m_rows[index.row()].checked = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    if (role == RawTextRole) {
        // setCellText pads missing cells and sends dataChanged itself.
        setCellText(index.row(), index.column(), value.toString());
        return true;
    }
    return false;
}

Qt::ItemFlags ListRowModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return Qt::NoItemFlags;
    }
    // No item is editable.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_checkable && index.column() == 0) {
        f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

QVariant ListRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return m_columns.at(section).title;
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(m_columns.at(section).alignment | Qt::AlignVCenter);
    }
    return {};
}

void ListRowModel::sort(int column, Qt::SortOrder order)
{
    // An out-of-range column or fewer than two rows leave the order and persistent indexes as they
    // are.
    if (column < 0 || column >= m_columns.size() || m_rows.size() < 2) {
        return;
    }
    const int kind = m_columns.at(column).sortKind;
    // Each cell is parsed once; the comparisons then only look at the keys.
    QVector<ListSortKey> keys;
    keys.reserve(m_rows.size());
    for (const ListRow& row : m_rows) {
        keys.append(makeListSortKey(kind, row.cells.value(column), m_readDate));
    }
    // Sorts row numbers rather than rows so that keys stay aligned with m_rows. Descending flips
    // only strict comparisons, so equal rows keep their current order either way.
    QVector<int> order_(m_rows.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int c = compareListSortKeys(kind, keys.at(a), keys.at(b));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });

    // Persistent indexes are collected after layoutAboutToBeChanged and remapped before
    // layoutChanged, as the model protocol requires.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QVector<int> newPosition(m_rows.size());
    QVector<ListRow> sorted;
    sorted.reserve(m_rows.size());
    for (int i = 0; i < order_.size(); ++i) {
        // Maps each old row to its new one: with order_ = {2, 0, 1}, old row 2 becomes 0, row 0
        // becomes 1 and row 1 becomes 2.
        newPosition[order_[i]] = i;
        sorted.append(std::move(m_rows[order_[i]]));
    }
    m_rows = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        // Each persistent index keeps its column and follows its row to the new place.
        after.append(index(newPosition.at(old.row()), old.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
