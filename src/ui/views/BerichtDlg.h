#pragma once

#include "ledger/ReportModel.h"
#include "output/ReportLayout.h"
#include "ui/PrintSupport.h"

#include <QWidget>

class CBitmapCombo;
class CButtonBar;
class CHtmlTextCtrl;
class CMyTabCtrl;
class CReportCtrl;
class QComboBox;
class QToolButton;

// The report view ("Berichte"): five reports on tabs, the header with the year or period
// link, the spinner, the account and person choosers and the report itself. The rows come
// from ReportModel; double-clicking a month opens that month's income and expense report.
class CBerichtDlg : public QWidget, public PrintableView
{
    Q_OBJECT

public:
    explicit CBerichtDlg(QWidget* parent = nullptr);

    ReportModel& model() { return m_model; }
    CReportCtrl* report() const { return m_report; }

    void setTab(int tab);
    // Rebuilds the report from the book.
    void rebuild();

    // 32796 period or average options, 32928 balance column, 32904 previous tab, 32818 print.
    Q_INVOKABLE bool handleCommand(int command);
    Q_INVOKABLE bool isCommandEnabled(int command) const;

    // The report as printed: the title block and the rows, upright and across the page; the
    // category report, fourteen columns wide, opens across.
    bool fillPrintDocument(PrintDocument& document) override;
    bool fillLandscapeDocument(PrintDocument& document) override;
    bool opensAcross() const override;
    ReportTable currentTable() const;

    // What a double-click on a category or person row would search for; the booking
    // list's search takes it once it can be driven from here.
    void activateRow(int row);

signals:
    void commandRequested(int command);

private:
    bool fillDocument(PrintDocument& document, bool landscape);
    void buildControls();
    void fillChoosers();
    void updatePanel();
    void chooseTime();
    void chooseAverage();

    ReportModel m_model;
    CMyTabCtrl* m_tabs = nullptr;
    CButtonBar* m_buttons = nullptr;
    CHtmlTextCtrl* m_header = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    CBitmapCombo* m_accounts = nullptr;
    QComboBox* m_persons = nullptr;
    CReportCtrl* m_report = nullptr;
    QVector<int> m_tabHistory;
};
