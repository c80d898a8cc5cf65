#pragma once

#include <QIcon>
#include <QListView>
#include <QVector>

class QStandardItemModel;

// One row of the card list: lines separated by "\n", each with markers anywhere in it
// ("<b>" bold; "<green>", "<red>", "<blue>", "<orange>", "<gray>" colours); "<x>"
// strikes the whole row out.
struct CardRow
{
    QString text;
    QIcon icon;
    quint32 key = 0;
};

// The multi-line card list (CMultiListCtrl): the standard bookings panel and similar
// lists whose rows stack a few lines beside a picture.
class CCardList : public QListView
{
    Q_OBJECT

public:
    explicit CCardList(QWidget* parent = nullptr);

    void setRows(const QVector<CardRow>& rows);
    int rowCount() const;
    quint32 rowKey(int row) const;
    QString rowText(int row) const;
    // Keys of the selected rows in list order.
    QVector<quint32> selectedKeys() const;
    int currentRowNumber() const;
    void selectRow(int row);

signals:
    // Return or a double-click on a row.
    void rowActivated(int row);
    void deletePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStandardItemModel* m_model;
};
