#pragma once

#include "banking/BankingKonto.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class SymbolField;

// A CSV bank account's own settings: name, symbol, the ledger account its turnovers are booked
// to, and its stored column mapping (shown, and reset on request; a file sets it up again).
// The caller adds or writes the record on OK.
class CsvAccountDlg : public QDialog
{
    Q_OBJECT

public:
    CsvAccountDlg(CBankingKonto& account, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    CBankingKonto& m_account;
    CsvImportSettings m_mapping;
    QLineEdit* m_name = nullptr;
    SymbolField* m_symbol = nullptr;
    QComboBox* m_bookingAccount = nullptr;
    QLabel* m_summary = nullptr;
};
