#pragma once

#include "ledger/ChequeListModel.h"
#include "ui/CsvExportSupport.h"

#include <QWidget>

class CBitmapCombo;
class CButtonBar;
class CHtmlTextCtrl;
class CMyTabCtrl;
class CNewListCtrl3;
class QLabel;
class QMenu;
class QToolButton;

// The cheque book ("Scheckbuch"): the open cheques of the current account on the first
// tab, the cheques the bank cleared in the current period on the second. Rows, totals and
// texts come from ChequeListModel; the view shows them and runs the commands: new cheque
// (the booking entry dialog with its cheque controls), edit, delete, copy, paste, cleared,
// period; print, CSV export and search go to the main window.
class CScheckDlg : public QWidget, public ExportableView
{
    Q_OBJECT

public:
    // The list as shown, for the CSV export.
    bool csvExportTable(CsvTable& table, CsvExportKind& kind) const override;
    explicit CScheckDlg(QWidget* parent = nullptr);

    ChequeListModel& model() { return m_model; }
    CNewListCtrl3* list() const { return m_list; }
    std::vector<int> selectedRows() const;
    void setTab(int tab);

    // 32931 new, 32932 edit, 32933 delete, 32815 copy, 32816 paste, 32935 cleared, 32796
    // period; others go to the main window.
    Q_INVOKABLE bool handleCommand(int command);
    Q_INVOKABLE bool isCommandEnabled(int command) const;

    void refill(uint32_t selectId = 0);

signals:
    void commandRequested(int command);

private:
    void buildControls();
    void fillAccountChooser();
    void showRows();
    void updateStatus();
    void showContextMenu(const QPoint& pos);
    void newCheque();
    void editCheque();
    void pasteCheque();
    void stepPeriod(bool forward);

    ChequeListModel m_model;
    CButtonBar* m_buttons = nullptr;
    CMyTabCtrl* m_tabs = nullptr;
    CHtmlTextCtrl* m_header = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    CBitmapCombo* m_accounts = nullptr;
    CNewListCtrl3* m_list = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_statusValue = nullptr;
    QMenu* m_outputMenu = nullptr;
};
