#pragma once

#include "banking/BankAccountEdit.h"
#include "banking/BankingKonto.h"

#include <QDialog>

class CNewHelpCtrl;
class CNewListCtrl3;
class DateField;
class SymbolField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Bankkonto einrichten": name, symbol, bank code (looked up in the bank directory, which
// fills address and version), account number, user id, customer id, address, PIN (kept in
// the desktop's keyring, never in the book), HBCI version and "Umsätze ab", with the
// bank-specific help beside.
class CUniHbciKontoDlg : public QDialog
{
    Q_OBJECT

public:
    CUniHbciKontoDlg(CBankingKonto& account, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    void bankCodeLeft();
    void accountNumberLeft();
    void updateHelp();
    HbciAccountInput input() const;

    CBankingKonto& m_account;
    std::string m_bankName;
    std::string m_lastBankCode;
    std::string m_bankHelp;
    QLineEdit* m_name = nullptr;
    SymbolField* m_symbol = nullptr;
    QLineEdit* m_bankCode = nullptr;
    QLineEdit* m_accountNumber = nullptr;
    QLineEdit* m_userId = nullptr;
    QLineEdit* m_customerId = nullptr;
    QLineEdit* m_url = nullptr;
    QLineEdit* m_pin = nullptr;
    QLabel* m_pinNote = nullptr;
    QPushButton* m_forgetPin = nullptr;
    QComboBox* m_version = nullptr;
    DateField* m_fetchFrom = nullptr;
    CNewHelpCtrl* m_help = nullptr;
    bool m_canKeepPin = false;
};

// "Bankkonten": the bank accounts with "Neu" (an HBCI account, a PayPal account, or a CSV
// account, which its first file sets up), "Bearbeiten", "Löschen", "Synchronisieren" and "Schliessen".
class CBankKontenDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CBankKontenDlg(QWidget* parent = nullptr);
    bool changed() const { return m_changed; }
    CNewListCtrl3* list() const { return m_list; }

    void newHbciAccount();
    void newPaypalAccount();
    void newFileAccount(int kind);
    void editAccount();
    void deleteAccounts();
    void synchronizeAccount();

private:
    void fill(uint32_t selectId = 0);
    uint32_t selectedId() const;

    CNewListCtrl3* m_list = nullptr;
    class CButtonBar* m_buttons = nullptr;
    bool m_changed = false;
};

// Synchronises an HBCI account through the run dialog (after making sure of the PIN);
// shows the error report when it failed. The caller writes the account.
bool SynchronizeAccount(CBankingKonto& account, QWidget* parent);
