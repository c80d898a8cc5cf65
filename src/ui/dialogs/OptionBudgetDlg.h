#pragma once

#include <QDialog>

class QRadioButton;

// The budget view's options ("Optionen Budget"): what a double-click on a category does
// ("BudgetDblclk") and which categories the view shows ("NurMitBudget"). OK stores both.
class COptionBudgetDlg : public QDialog
{
    Q_OBJECT

public:
    explicit COptionBudgetDlg(QWidget* parent = nullptr);

    // Opens the dialog; answers whether the options were stored.
    static bool run(QWidget* parent);

public slots:
    void accept() override;

private:
    QRadioButton* m_editBudget;
    QRadioButton* m_showBookings;
    QRadioButton* m_all;
    QRadioButton* m_onlyWithBudget;
};
