#pragma once

#include "ledger/BookingListModel.h"
#include "ui/CsvExportSupport.h"

#include <QWidget>

#include <functional>
#include <memory>

class BookingSearch;
class BookingTableModel;
class CBitmapCombo;
class CButtonBar;
class CHtmlTextCtrl;
class CNewListCtrl3;
class CBuchung;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

// The booking list ("Buchungen"), the main working view: the bookings of the current
// account and period (or of a search), the header with the period link, the period
// spinner, the account chooser, the closing figure and the income/expense chart. The
// rows, totals and texts come from BookingListModel; the view shows them and runs the
// commands: new (a series of bookings), edit, delete, copy, paste, period, columns. A
// filter field narrows the rows as the user types; with one account shown a running
// balance stands right of the columns.
class CBuchenDlg : public QWidget, public ExportableView
{
    Q_OBJECT

public:
    // With a search the view opens in search mode (the search result view).
    explicit CBuchenDlg(QWidget* parent = nullptr, std::shared_ptr<BookingSearch> search = nullptr);
    ~CBuchenDlg() override;

    // Search mode (the search's result); nullptr leaves it. Refills.
    void setSearch(std::shared_ptr<BookingSearch> search);

    BookingListModel& model() { return m_model; }
    // The list as shown: its visible columns, every row in the current order.
    bool csvExportTable(CsvTable& table, CsvExportKind& kind) const override;
    CNewListCtrl3* list() const { return m_list; }
    // The row numbers selected in the list (the core's row indices).
    std::vector<int> selectedRows() const;

    // The standing-order dialog of the standing-order view, when the program has one:
    // edits the order in memory and answers whether OK was pressed.
    using StandingOrderEditor = std::function<bool(CBuchung&, QWidget*)>;
    static void setStandingOrderEditor(StandingOrderEditor editor);

    // Whether the main window can run print (32818), CSV export (32823) and search
    // (32830). Until it says so they show as disabled with a note that they are not
    // available yet.
    using CommandAvailability = std::function<bool(int)>;
    static void setOutsideCommandAvailability(CommandAvailability available);

    // Menu and toolbar commands (32804 new, 32810 edit, 32812 delete, 32815 copy, 32816
    // paste, 32796 period, 32794 columns); others go to the main window.
    Q_INVOKABLE bool handleCommand(int command);
    Q_INVOKABLE bool isCommandEnabled(int command) const;

    // Refills the list from the book and selects the row of id (0: none).
    void refill(uint32_t selectId = 0);

signals:
    void commandRequested(int command);

private:
    void buildControls();
    void fillAccountChooser();
    void applyColumns();
    void afterChange();
    void updateHeader();
    void updateStatus();
    void updateChart();
    void showContextMenu(const QPoint& pos);

    void newBookings();
    void editBookings();
    void deleteBookings();
    void copyBooking();
    void pasteBooking();
    void choosePeriod();
    void chooseColumns();
    void stepPeriod(bool forward);

    BookingListModel m_model;
    BookingTableModel* m_table = nullptr;
    CHtmlTextCtrl* m_header = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    CBitmapCombo* m_accounts = nullptr;
    CButtonBar* m_buttons = nullptr;
    QMenu* m_outputMenu = nullptr;
    CNewListCtrl3* m_list = nullptr;
    QLineEdit* m_filter = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_statusValue = nullptr;
    int m_lastSelectionCount = 0;
};
