/*
 * Implements the report list as a table view over its own row model or over another model set from
 * outside, with cells drawn by a row delegate that is given the address of the list's image
 * vector. Column widths live as relative shares in m_relative. applyRelativeWidths turns those
 * shares into pixel widths after a resize, a visibility change or a model change, and
 * sectionResized turns a user's drag back into shares; m_applyingWidths stops the two from feeding
 * each other. Sorting goes through sortRows, which holds m_keepSortIndicator while the model
 * sorts, so the modelReset handler added by connectSelection keeps the header indicator.
 */
#include "ui/controls/NewListCtrl3.h"

#include "ui/Theme.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

CNewListCtrl3::CNewListCtrl3(QWidget* parent)
    : QTableView(parent), m_model(new ListRowModel(this)), m_delegate(new ListRowDelegate(this))
{
    QFont listFont = font();
    listFont.setPointSize(9);
    setFont(listFont);
    // m_current must be set before connectSelection runs at the end, because that call connects to
    // m_current's modelReset.
    m_current = m_model;
    setModel(m_model);
    setItemDelegate(m_delegate);
    // The delegate receives the address of m_images, not a copy, so setImages only has to repaint.
    m_delegate->setImages(&m_images);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Fixed row heights: the view never measures rows, so 100 000 rows show at once.
    const QFontMetrics metrics(listFont);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    // The row height is the font height plus 8, but never below 22: a 15-pixel font gives 23 and a
    // 12-pixel font gives 22.
    verticalHeader()->setDefaultSectionSize(std::max(metrics.height() + 8, 22));
    verticalHeader()->hide();

    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(20);
    connect(header, &QHeaderView::sectionClicked, this, &CNewListCtrl3::headerClicked);
    connect(header, &QHeaderView::sectionResized, this, &CNewListCtrl3::sectionResized);

    connectSelection();
}

void CNewListCtrl3::setLinesPerRow(int lines)
{
    const QFontMetrics metrics(font());
    // A count below 1 counts as one line. For example, a line spacing of 16 with 3 lines gives
    // 16*3+8 = 56.
    verticalHeader()->setDefaultSectionSize(std::max(metrics.lineSpacing() * std::max(lines, 1) + 8, 22));
}

void CNewListCtrl3::connectSelection()
{
    // setModel replaces the view's selection model, so this connection has to be made again after
    // every model switch.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit selectionCountChanged(static_cast<int>(selectionModel()->selectedRows().size())); });
    // A reset that did not come from sortRows forgets the sort column and hides the indicator,
    // because the new rows need not follow that order.
    connect(m_current, &QAbstractItemModel::modelReset, this, [this] {
        if (!m_keepSortIndicator) {
            m_sortColumn = -1;
            horizontalHeader()->setSortIndicatorShown(false);
        }
    });
}

void CNewListCtrl3::setListModel(QAbstractItemModel* model)
{
    if (!model) {
        model = m_model;
    }
    if (model == m_current) {
        return;
    }
    // Cuts every connection from the old model to this list, including the reset handler, so that
    // the old model's resets no longer touch the header.
    disconnect(m_current, nullptr, this, nullptr);
    m_current = model;
    setModel(model);
    connectSelection();
    // The shares are cut or zero-padded to the new model's column count before they are applied.
    m_relative.resize(model->columnCount());
    applyRelativeWidths();
}

void CNewListCtrl3::setColumns(const QVector<ListColumn>& columns, const QVector<int>& relativeWidths)
{
    m_model->setColumns(columns);
    QVector<int> widths = relativeWidths;
    widths.resize(columns.size());
    // Missing or non-positive shares become 10. For example, three columns with {50} give {50, 10,
    // 10}.
    for (int& w : widths) {
        if (w <= 0) {
            w = 10;
        }
    }
    setRelativeWidths(widths);
}

void CNewListCtrl3::setRelativeWidths(const QVector<int>& widths)
{
    m_relative = widths;
    // The shares are sized to the shown model's column count, and each one is raised to at least
    // 1.
    m_relative.resize(m_current->columnCount());
    for (int& w : m_relative) {
        w = std::max(w, 1);
    }
    applyRelativeWidths();
}

QVector<int> CNewListCtrl3::relativeWidths() const
{
    return m_relative;
}

void CNewListCtrl3::setColumnVisible(int column, bool visible)
{
    setColumnHidden(column, !visible);
    applyRelativeWidths();
}

void CNewListCtrl3::applyRelativeWidths()
{
    // Each visible column gets available*share/total, rounded down, and the last visible column
    // takes the rounding remainder. For example, shares {1,1,1} on a 301-pixel viewport give 100,
    // 100 and 101.
    const int columns = m_current->columnCount();
    int total = 0;
    for (int c = 0; c < columns && c < m_relative.size(); ++c) {
        if (!isColumnHidden(c)) {
            total += m_relative[c];
        }
    }
    if (total <= 0) {
        return;
    }
    // setColumnWidth emits sectionResized; this flag makes that handler skip the widths set here.
    m_applyingWidths = true;
    // A viewport narrower than 100 pixels is spread as if it were 100 wide.
    const int available = std::max(viewport()->width(), 100);
    int used = 0;
    int lastVisible = -1;
    for (int c = 0; c < columns && c < m_relative.size(); ++c) {
        if (isColumnHidden(c)) {
            continue;
        }
        // The product is computed in 64 bits so that large widths times large shares cannot
        // overflow int.
        const int width = static_cast<int>(qint64(available) * m_relative[c] / total);
        setColumnWidth(c, width);
        used += width;
        lastVisible = c;
    }
    if (lastVisible >= 0 && used < available) {
        setColumnWidth(lastVisible, columnWidth(lastVisible) + available - used);
    }
    m_applyingWidths = false;
}

int CNewListCtrl3::contentWidthHint(int rowsLooked) const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int columns = m_current->columnCount();
    int total = 0;
    for (int c = 0; c < columns && c < m_relative.size(); ++c) {
        total += isColumnHidden(c) ? 0 : m_relative[c];
    }
    if (total <= 0) {
        return 0;
    }
    // Only the first rowsLooked rows are measured, together with each column's header text.
    const int rows = std::min(m_current->rowCount(), rowsLooked);
    int needed = 0;
    for (int c = 0; c < columns && c < m_relative.size(); ++c) {
        if (isColumnHidden(c)) {
            continue;
        }
        int widest = metrics.horizontalAdvance(m_current->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < rows; ++r) {
            const QString text = m_current->index(r, c).data(Qt::DisplayRole).toString();
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        // Blanks and insets around the text; the first column also its picture and indent.
        widest += 2 * metrics.horizontalAdvance(QLatin1Char(' ')) + 12 + (c == 0 ? 48 : 0);
        // Scales the column's need up to a whole list width at its share. For example, 80 pixels
        // at share 25 of 100 needs a list 320 wide. The largest such width over the visible
        // columns is kept.
        needed = std::max<int>(needed, static_cast<int>(qint64(widest) * total / m_relative[c]));
    }
    // The columns share only the viewport, so both frame edges and the vertical scroll bar's
    // hinted width are added.
    return needed + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

void CNewListCtrl3::sectionResized(int column, int, int)
{
    // Skips widths that applyRelativeWidths sets and columns that have no share.
    if (m_applyingWidths || column < 0 || column >= m_relative.size()) {
        return;
    }
    // The user dragged a divider: the visible columns' shares follow the new widths.
    int total = 0;
    for (int c = 0; c < m_relative.size(); ++c) {
        if (!isColumnHidden(c)) {
            total += columnWidth(c);
        }
    }
    if (total <= 0) {
        return;
    }
    for (int c = 0; c < m_relative.size(); ++c) {
        if (!isColumnHidden(c)) {
            // Each visible column's share becomes its percent of the total visible width, at least
            // 1. For example, widths 150 and 50 become shares 75 and 25. Hidden columns keep their
            // old share.
            m_relative[c] = std::max(1, static_cast<int>(qint64(columnWidth(c)) * 100 / total));
        }
    }
}

void CNewListCtrl3::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The base class resizes the viewport first, so the shares are spread over the new viewport
    // width.
    applyRelativeWidths();
}

void CNewListCtrl3::setRowColouring(std::function<int(quint32)> colourIndex, bool pale)
{
    if (!colourIndex) {
        // An empty function gives the delegate an empty colouring, which switches the colouring
        // off.
        m_delegate->setRowColour({});
    } else {
        m_delegate->setRowColour([colourIndex = std::move(colourIndex), pale](quint32 key) {
            const int index = colourIndex(key);
            if (index < 0) {
                // A negative index maps plain white through the theme's screen mapping.
                return Theme::groundOnScreen(QColor(Qt::white));
            }
            return Theme::palette(pale ? Theme::Palette::Pale : Theme::Palette::Light, index);
        });
    }
    viewport()->update();
}

void CNewListCtrl3::setImages(const QVector<QPixmap>& images)
{
    m_images = images;
    viewport()->update();
}

QVector<int> CNewListCtrl3::selectedRowNumbers() const
{
    QVector<int> rows;
    const QModelIndexList selected = selectionModel()->selectedRows();
    rows.reserve(selected.size());
    for (const QModelIndex& index : selected) {
        rows.append(index.row());
    }
    // selectedRows comes back in the order of selection, so it is sorted into list order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

quint32 CNewListCtrl3::rowKey(int row) const
{
    if (row < 0 || row >= m_current->rowCount()) {
        return 0;
    }
    // The key is read from column 0 through KeyRole.
    return m_current->index(row, 0).data(ListRowModel::KeyRole).toUInt();
}

void CNewListCtrl3::selectOnly(int row)
{
    if (row < 0 || row >= m_current->rowCount()) {
        clearSelection();
        return;
    }
    const QModelIndex index = m_current->index(row, 0);
    // ClearAndSelect with Rows drops every other selection and selects the whole row, and it also
    // makes this row the current one.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

void CNewListCtrl3::sortRows(int column, Qt::SortOrder order)
{
    // A model's sort may emit modelReset; this flag keeps that handler from hiding the indicator
    // that is set just below.
    m_keepSortIndicator = true;
    m_current->sort(column, order);
    m_keepSortIndicator = false;
    m_sortColumn = column;
    m_sortOrder = order;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);
}

void CNewListCtrl3::headerClicked(int column)
{
    // A click on the current sort column while it is ascending sorts descending. Any other click,
    // including the current column while descending, sorts ascending.
    const Qt::SortOrder order =
        (column == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortRows(column, order);
    if (currentIndex().isValid()) {
        scrollTo(currentIndex());
    }
}

void CNewListCtrl3::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return with no current row emits nothing, but the key is still consumed.
        if (currentIndex().isValid()) {
            emit rowActivated(currentIndex().row());
        }
        event->accept();
        return;
    case Qt::Key_Delete:
        emit deletePressed();
        event->accept();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

void CNewListCtrl3::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class handles selection first. A double-click on the empty area below the rows hits
    // no index and emits nothing.
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        emit rowActivated(index.row());
    }
}
