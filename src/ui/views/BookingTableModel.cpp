/*
 * Adapts BookingListModel to Qt's table interface without keeping any data of its own: row counts
 * and cell texts are read from the core on every call. One column is added after the
 * BookingColumnCount layout columns for the running balance. Display and tooltip roles get plain
 * text, RawTextRole gets the core's marked-up text, and custom roles give the list control the row
 * id, muted planned rows and the row kind. reload() and sort() just wrap a change of the core in a
 * model reset.
 */
#include "ui/views/BookingTableModel.h"

#include "ui/controls/ListRowMarkup.h"
#include "ui/controls/ListRowModel.h"
#include "ui/controls/MutedRows.h"
#include "ui/UiText.h"
#include "ledger/BookingListModel.h"

namespace {

// The running balance follows the seven columns of the layout; it has no setting of its own.
constexpr int BalanceColumn = BookingColumnCount;
constexpr int BalanceTitleId = 99701;

// Any column at BalanceColumn reads the core's balance cell; lower columns index the row's cell
// texts directly.
QString cellText(const BookingListModel& list, int row, int column)
{
    if (column == BalanceColumn)
        return fromAnsi(list.balanceCell(row));
    return fromAnsi(list.row(row).cells[static_cast<size_t>(column)]);
}

} // namespace

BookingTableModel::BookingTableModel(BookingListModel& list, QObject* parent) : QAbstractTableModel(parent), m_list(list)
{
}

void BookingTableModel::reload()
{
    // Nothing is cached here, so an empty reset is enough to make every view read the core again.
    beginResetModel();
    endResetModel();
}

int BookingTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_list.rowCount();
}

int BookingTableModel::columnCount(const QModelIndex& parent) const
{
    // With seven layout columns this gives eight, and the balance is column 7.
    return parent.isValid() ? 0 : BookingColumnCount + 1;
}

QVariant BookingTableModel::data(const QModelIndex& index, int role) const
{
    // checkIndex rejects indices outside the current row and column counts before the core is
    // asked for a row.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const BookingRow& row = m_list.row(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return plainListText(cellText(m_list, index.row(), index.column()));
    case ListRowModel::RawTextRole:
        return cellText(m_list, index.row(), index.column());
    case ListRowModel::KeyRole:
        return row.id;
    case ListRowModel::ImageRole:
        return -1;
    case MutedRowRole:
        return row.kind == BookingRowKind::Planned;
    case ListRowModel::RowKindRole:
        // The row kind is derived from the first cell's text, not from the row's own kind field.
        return static_cast<int>(listRowKind(fromAnsi(row.cells[0])));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue((index.column() == BalanceColumn ||
                                            BookingColumns::rightAligned(static_cast<BookingColumn>(index.column()))
                                        ? Qt::AlignRight
                                        : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant BookingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections past the balance column get no data.
    if (orientation != Qt::Horizontal || section < 0 || section > BalanceColumn) {
        return {};
    }
    if (section == BalanceColumn) {
        if (role == Qt::DisplayRole) {
            return plainText(idText(BalanceTitleId));
        }
        return role == Qt::TextAlignmentRole ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    const auto column = static_cast<BookingColumn>(section);
    if (role == Qt::DisplayRole) {
        return plainText(BookingColumns::title(column));
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue((BookingColumns::rightAligned(column) ? Qt::AlignRight : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags BookingTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void BookingTableModel::sort(int column, Qt::SortOrder order)
{
    // Out-of-range columns are ignored without a reset.
    if (column < 0 || column > BalanceColumn) {
        return;
    }
    // Balances run in date order, so sorting by them is sorting by date.
    const auto by = column == BalanceColumn ? BookingColumn::Datum : static_cast<BookingColumn>(column);
    // The reset wraps the core's sort because any row may move, and every index held by a view
    // becomes stale.
    beginResetModel();
    m_list.sort(by, order == Qt::AscendingOrder);
    endResetModel();
}
