#pragma once

#include <QDialog>

class AmountField;
class CBitmapCombo;
class CStandardBuchung;
class QComboBox;
class QLabel;

// The standard booking dialog ("Standardbuchung bearbeiten"): kind, account, category,
// note, amount, person and, for a transfer, the target account. OK writes the record.
class CStandardEditDlg : public QDialog
{
    Q_OBJECT

public:
    CStandardEditDlg(CStandardBuchung& standard, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    void fillAccounts();
    void fillPersons();
    void fillCategories();
    void kindChanged();

    CStandardBuchung& m_standard;
    CBitmapCombo* m_kind;
    CBitmapCombo* m_account;
    CBitmapCombo* m_category;
    QComboBox* m_note;
    AmountField* m_amount;
    CBitmapCombo* m_person;
    QLabel* m_targetLabel;
    CBitmapCombo* m_target;
};
