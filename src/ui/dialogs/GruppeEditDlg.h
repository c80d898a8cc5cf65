#pragma once

#include <QDialog>

#include <functional>

class CBitmapCombo;
class CGruppen;
class LinkButton;
class QLabel;
class QLineEdit;
class SymbolField;

// The category dialog: name, symbol, default note, kind (both, income, expense or
// subcategory) with the main category of a subcategory, and the budget link for
// expense categories. OK writes the category through the master-data maintenance,
// which checks it; the dialog stays open when the check fails.
class CGruppeEditDlg : public QDialog
{
    Q_OBJECT

public:
    CGruppeEditDlg(CGruppen& category, QWidget* parent = nullptr);

    // The budget dialog of the budget view, when the program has one (it edits the
    // category's monthly budgets in memory and answers whether OK was pressed).
    using BudgetEditor = std::function<bool(CGruppen&, QWidget*)>;
    static void setBudgetEditor(BudgetEditor editor);

public slots:
    void accept() override;

private:
    void kindChanged();
    void takeFields(CGruppen& category) const;

    CGruppen& m_category;
    QLineEdit* m_name;
    SymbolField* m_symbol;
    QLineEdit* m_note;
    CBitmapCombo* m_kind;
    QLabel* m_parentLabel;
    CBitmapCombo* m_parent;
    QLabel* m_budgetTitle;
    LinkButton* m_budget;
};
