#pragma once

#include "ledger/BudgetModel.h"

#include <QDialog>
#include <array>

class AmountField;
class CGruppen;
class QPushButton;
class QRadioButton;

// The budget dialog ("Budget festlegen") of one category: no budget, or twelve monthly
// amounts with "Monatlich:" and "Festlegen" to fill them all at once. It edits the
// category in memory; the caller writes it.
class CBudgetEditDlg : public QDialog
{
    Q_OBJECT

public:
    CBudgetEditDlg(CGruppen& category, QWidget* parent = nullptr);

    // Opens the dialog on the category; answers whether OK was pressed (the budget flag
    // and the twelve amounts are then the category's new ones).
    static bool edit(CGruppen& category, QWidget* parent);

    AmountField* monthField(int month) const { return m_months[static_cast<size_t>(month - 1)]; }
    AmountField* monthlyField() const { return m_monthly; }

public slots:
    void accept() override;

private:
    void updateEnabled();
    void applyMonthly();
    // Reads the fields into m_edit; false (the field focused) when one does not read.
    bool readFields();

    CGruppen& m_category;
    BudgetEdit m_edit;
    QRadioButton* m_none;
    QRadioButton* m_budget;
    std::array<AmountField*, 12> m_months{};
    AmountField* m_monthly;
    QPushButton* m_apply;
};
