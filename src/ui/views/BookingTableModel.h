#pragma once

#include <QAbstractTableModel>

class BookingListModel;

// The booking list's rows for CNewListCtrl3: a thin adapter over BookingListModel, which
// computed the rows and their cell texts. Row numbers are the core's row indices, so a
// selection can be handed back to it as it stands. After the core changed its rows, call
// reload().
class BookingTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit BookingTableModel(BookingListModel& list, QObject* parent = nullptr);

    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Sorts through the core (the opening balance stays on top).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    BookingListModel& m_list;
};
