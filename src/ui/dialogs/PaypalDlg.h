#pragma once

#include "banking/BankingKonto.h"
#include "banking/paypal/PaypalNvp.h"

#include <QDialog>

class DateField;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class SymbolField;

// "Paypal-Konto": name and symbol, whether the turnovers are fetched online or imported from
// PayPal's files, and for the online way e-mail address, API user, API password and signature
// (masked; kept in the desktop's keyring, never in the book), "Umsätze holen ab:" and the
// sandbox. Without a keyring the dialog says so and password and signature are asked at each
// fetch. The caller writes (or adds) the account after OK.
class CUniPaypalDlg : public QDialog
{
    Q_OBJECT

public:
    CUniPaypalDlg(CBankingKonto& account, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    void showMode();

    CBankingKonto& m_account;
    bool m_secretsKept = false;
    QFormLayout* m_form = nullptr;
    QLineEdit* m_name = nullptr;
    SymbolField* m_symbol = nullptr;
    QComboBox* m_mode = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_signature = nullptr;
    QLabel* m_keyringNote = nullptr;
    DateField* m_fetchFrom = nullptr;
    QCheckBox* m_sandbox = nullptr;
};

// "Paypal-Zugangsdaten": asks the API user, password and signature for one fetch, with the
// choice to keep them in the keyring when one is reachable.
class CUniPaypalZugangDlg : public QDialog
{
    Q_OBJECT

public:
    CUniPaypalZugangDlg(const std::string& accountName, const PaypalNvp::Credentials& known, bool canKeep,
                        QWidget* parent = nullptr);
    PaypalNvp::Credentials credentials() const;
    bool keep() const;

public slots:
    void accept() override;

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_signature = nullptr;
    QCheckBox* m_keep = nullptr;
};

// The credentials for an online fetch of a PayPal account: from the keyring (moving what an
// older book kept in the record there and writing the account), else asked for this fetch.
// False when the e-mail address is missing (29134 shown) or the user cancelled.
bool EnsurePaypalCredentials(CBankingKonto& account, PaypalNvp::Credentials& credentials, QWidget* parent);
// Test seam for the prompt: fills the credentials and answers false for a cancel.
void SetPaypalCredentialsPrompt(bool (*prompt)(const std::string& accountName, PaypalNvp::Credentials& credentials));
