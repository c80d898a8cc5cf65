#pragma once

#include "ledger/DistributionModel.h"
#include "ui/PrintSupport.h"

#include <QWidget>

class C3DStatCtrl;
class CBitmapCombo;
class CHtmlTextCtrl;
class CMyTabCtrl;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The distribution view ("Verteilung"): how the incomes or expenses of the report period
// divide among categories or persons, as a pie and a list of the entries with their pie
// colours, a total, a drill-down into a main category's sub-categories and "Zurück" out of
// it. The entries come from DistributionModel.
class CStatProzentDlg : public QWidget, public PrintableView
{
    Q_OBJECT

public:
    explicit CStatProzentDlg(QWidget* parent = nullptr);

    DistributionModel& model() { return m_model; }
    C3DStatCtrl* pie() const { return m_pie; }
    QTreeWidget* list() const { return m_list; }
    void setTab(int tab);
    void rebuild();
    // Double-click on a list row: into a main category, else nothing yet (the booking
    // list's search takes it once it can be driven from here).
    void activateRow(int row);

    // 32796 period, 32904 out of the drill-down. Printing (32818) goes through the print
    // preview like every view's: the pie and the list on one page.
    Q_INVOKABLE bool handleCommand(int command);
    bool fillPrintDocument(PrintDocument& document) override;
    bool fillLandscapeDocument(PrintDocument& document) override;
    Q_INVOKABLE bool isCommandEnabled(int command) const;

signals:
    void commandRequested(int command);

private:
    bool fillDocument(PrintDocument& document, bool landscape);
    void buildControls();
    void fillChoosers();

    DistributionModel m_model;
    CMyTabCtrl* m_tabs = nullptr;
    CHtmlTextCtrl* m_header = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    CBitmapCombo* m_accounts = nullptr;
    QComboBox* m_persons = nullptr;
    C3DStatCtrl* m_pie = nullptr;
    QTreeWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_up = nullptr;
};
