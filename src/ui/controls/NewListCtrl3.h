#pragma once

#include "ui/controls/ListRowDelegate.h"
#include "ui/controls/ListRowModel.h"

#include <QTableView>

// The program's standard report-style list. The view fills rows of marked-up cell texts
// (ListRowModel) with the record id as row key; the list draws them (ListRowDelegate),
// sorts by a header click with the column's sort kind, keeps fixed row heights so long
// lists stay quick, and gives its columns relative widths that follow the list's width.
class CNewListCtrl3 : public QTableView
{
    Q_OBJECT

public:
    explicit CNewListCtrl3(QWidget* parent = nullptr);

    // The list's own row model; views with a model of their own set it instead.
    ListRowModel* rowModel() const { return m_model; }
    // Shows another model that answers the roles of ListRowModel (not owned). nullptr
    // goes back to the list's own model.
    void setListModel(QAbstractItemModel* model);
    QAbstractItemModel* listModel() const { return m_current; }
    ListRowDelegate* rowDelegate() const { return m_delegate; }

    // Columns with their relative widths (any positive numbers; the list shares its width
    // among the visible columns in these proportions).
    void setColumns(const QVector<ListColumn>& columns, const QVector<int>& relativeWidths = {});
    void setRelativeWidths(const QVector<int>& widths);
    // The relative widths in percent of the visible width; hidden columns keep theirs.
    QVector<int> relativeWidths() const;
    void setColumnVisible(int column, bool visible);
    // The list width at which, with the relative widths, every visible column shows its
    // widest cell whole (bold, as a group row would draw it). Looks at the first rows
    // only, so that long lists stay quick.
    int contentWidthHint(int rowsLooked = 500) const;

    // Rows tall enough for this many text lines (cells with line breaks); still one fixed
    // height for every row, so long lists stay quick.
    void setLinesPerRow(int lines);
    void setImages(const QVector<QPixmap>& images);
    const QVector<QPixmap>& images() const { return m_images; }
    void setCheckBoxes(bool on) { m_model->setCheckable(on); }
    // Row colouring: each row's key gives a colour index into the light marker palette,
    // or with pale into the pale one; an index below 0 leaves the row white. An empty
    // function switches the colouring off.
    void setRowColouring(std::function<int(quint32)> colourIndex, bool pale = false);

    // Rows in list order that are selected.
    QVector<int> selectedRowNumbers() const;
    // The key of a row; 0 outside the list.
    quint32 rowKey(int row) const;
    // Makes this row the only selected one, focused and visible.
    void selectOnly(int row);
    // Sorts as a header click would and shows the indicator.
    void sortRows(int column, Qt::SortOrder order);

signals:
    // Return or a double-click on a row.
    void rowActivated(int row);
    void deletePressed();
    void selectionCountChanged(int count);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void applyRelativeWidths();
    void headerClicked(int column);
    void sectionResized(int column, int oldSize, int newSize);

    void connectSelection();

    ListRowModel* m_model;
    QAbstractItemModel* m_current = nullptr;
    ListRowDelegate* m_delegate;
    QVector<QPixmap> m_images;
    QVector<int> m_relative;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_applyingWidths = false;
    bool m_keepSortIndicator = false;
};
