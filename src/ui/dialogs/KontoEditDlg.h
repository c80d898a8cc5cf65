#pragma once

#include <QDialog>

class AmountField;
class CKonto;
class QLineEdit;
class SymbolField;

// The account dialog: name, symbol (the account type) and opening balance. With
// saveOnOk the dialog writes the account through the master-data maintenance (which
// checks the name); without it, it only checks the name and leaves storing to the caller.
class CKontoEditDlg : public QDialog
{
    Q_OBJECT

public:
    CKontoEditDlg(CKonto& account, bool saveOnOk, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    CKonto& m_account;
    bool m_saveOnOk;
    QLineEdit* m_name;
    SymbolField* m_symbol;
    AmountField* m_opening;
};
