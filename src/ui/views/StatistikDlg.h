#pragma once

#include "ledger/StatisticsModel.h"
#include "ui/PrintSupport.h"

#include <QWidget>

class CBitmapCombo;
class CHtmlTextCtrl;
class CLineStatCtrl;
class CMyTabCtrl;
class QComboBox;
class QToolButton;

// The statistics view ("Statistiken"): twelve months of the report year as a chart on six
// tabs, with the header link to the year, the year spinner, the account and person
// choosers (a category chooser in the person chooser's place on "Budget") and the legend
// line. The values come from StatisticsModel.
class CStatistikDlg : public QWidget, public PrintableView
{
    Q_OBJECT

public:
    explicit CStatistikDlg(QWidget* parent = nullptr);

    StatisticsModel& model() { return m_model; }
    CLineStatCtrl* chart() const { return m_chart; }
    void setTab(int tab);
    void rebuild();

    // 32904 previous tab. Printing (32818) goes through the print preview like every
    // view's: the chart across a page of its own.
    Q_INVOKABLE bool handleCommand(int command);
    bool fillPrintDocument(PrintDocument& document) override;
    bool fillLandscapeDocument(PrintDocument& document) override;
    bool opensAcross() const override { return true; }
    Q_INVOKABLE bool isCommandEnabled(int command) const;

signals:
    void commandRequested(int command);

private:
    bool fillDocument(PrintDocument& document, bool landscape);
    void buildControls();
    void fillChoosers();
    void stepYear(bool forward);

    StatisticsModel m_model;
    CMyTabCtrl* m_tabs = nullptr;
    CHtmlTextCtrl* m_header = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    CBitmapCombo* m_accounts = nullptr;
    QComboBox* m_persons = nullptr;
    QComboBox* m_categories = nullptr;
    CLineStatCtrl* m_chart = nullptr;
    CHtmlTextCtrl* m_legend = nullptr;
    QVector<int> m_tabHistory;
};
