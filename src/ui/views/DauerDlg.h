#pragma once

#include "ledger/StandingOrderListModel.h"
#include "ui/CsvExportSupport.h"

#include <QWidget>

class CBitmapCombo;
class CButtonBar;
class CHtmlTextCtrl;
class CNewListCtrl3;
class QMenu;

// The standing-order view ("Daueraufträge"): the standing orders of the current account
// with their next dates and ends, and their monthly burden in the navigation panel. Rows
// and texts come from StandingOrderListModel; the view shows them and runs the commands:
// new, edit, delete, copy, paste; print and CSV export go to the main window.
class CDauerDlg : public QWidget, public ExportableView
{
    Q_OBJECT

public:
    // The list as shown, for the CSV export.
    bool csvExportTable(CsvTable& table, CsvExportKind& kind) const override;
    explicit CDauerDlg(QWidget* parent = nullptr);
    ~CDauerDlg() override;

    StandingOrderListModel& model() { return m_model; }
    CNewListCtrl3* list() const { return m_list; }
    std::vector<int> selectedRows() const;

    // 32841 new, 32842 edit, 32843 delete, 32815 copy, 32816 paste; others go to the
    // main window.
    Q_INVOKABLE bool handleCommand(int command);
    Q_INVOKABLE bool isCommandEnabled(int command) const;

    // Refills the list and selects the row of id (0: the model's selection).
    void refill(uint32_t selectId = 0);

signals:
    void commandRequested(int command);

private:
    void buildControls();
    void fillAccountChooser();
    void showRows();
    void showContextMenu(const QPoint& pos);
    void newOrder();
    void editOrder();
    void deleteOrders();
    void pasteOrder();
    // Opens the dialog on the order; answers whether OK was pressed.
    bool editInDialog(CBuchung& order);

    StandingOrderListModel m_model;
    CButtonBar* m_buttons = nullptr;
    CHtmlTextCtrl* m_header = nullptr;
    CBitmapCombo* m_accounts = nullptr;
    CNewListCtrl3* m_list = nullptr;
    QMenu* m_outputMenu = nullptr;
};
