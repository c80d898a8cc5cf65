#pragma once

#include "banking/BankingKonto.h"
#include "banking/TurnoverStore.h"
#include "banking/paypal/PaypalNvp.h"

#include <QDialog>
#include <memory>
#include <string>

class CHtmlTextCtrl;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
struct BankingRunShared;

// What a banking run ended with.
struct BankingRunResult
{
    bool ok = false;       // the dialog closed with OK (not cancelled)
    int errorCode = 0;     // 0: success
    std::string errorText; // markup
    TurnoverImport imported;
};

// The run dialog ("Onlinebanking..."): runs the fetch or synchronisation of one HBCI
// account, or the online fetch of a PayPal account, on a worker thread while the window stays responsive, shows what
// the worker is doing with a moving progress bar, and offers "Abbrechen". When the bank asks for strong authentication
// it asks the user for the TAN method or the TAN on the worker's behalf, and while an approval in the bank's app is
// awaited it shows the bank's text with a countdown. The worker works on its own copy of the account; only a run that
// succeeded hands it back. When the dialog goes while the worker still runs, it cancels and waits at most 5 s for it.
class CUniBankingRunDlg : public QDialog
{
    Q_OBJECT

public:
    CUniBankingRunDlg(const CBankingKonto& account, bool synchronizeOnly, QWidget* parent = nullptr);
    // The online fetch of a PayPal account with these credentials.
    CUniBankingRunDlg(const CBankingKonto& account, const PaypalNvp::Credentials& credentials,
                      QWidget* parent = nullptr);
    ~CUniBankingRunDlg() override;

    int exec() override;
    const BankingRunResult& result() const { return m_result; }
    // The account as the run left it (after success: parameters, balance, fetch date).
    const CBankingKonto& account() const;
    // Whether the worker has ended (false only for one that hangs after the dialog gave up).
    bool workerFinished() const;

public slots:
    void reject() override;

private:
    void buildControls(const std::string& accountName);
    void poll();
    bool answerQuestion();
    void showApproval(int secondsLeft);
    void setHeading(const std::string& markup);
    void waitForWorker(int maxMilliseconds);

    std::shared_ptr<BankingRunShared> m_shared;
    BankingRunResult m_result;
    CHtmlTextCtrl* m_heading = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_timer = nullptr;
    int m_shownHeading = -1;
    int m_shownReceived = -1;
    bool m_started = false;
    bool m_asking = false;
    int m_approvalSeconds = 0;
    QLabel* m_detail = nullptr;
};

// Runs the dialog for the account (kind 0). On success the account object takes what the
// run changed; the caller writes it. A seam lets tests replace the dialog.
using BankingRunner = BankingRunResult (*)(CBankingKonto& account, bool synchronizeOnly, QWidget* parent);
BankingRunResult RunBanking(CBankingKonto& account, bool synchronizeOnly, QWidget* parent);
void SetBankingRunner(BankingRunner runner);
// Runs the dialog for the online fetch of a PayPal account. The account object takes what the
// fetch left in the store (fetch-from point, balances, currencies), also after a cancel.
BankingRunResult RunPaypal(CBankingKonto& account, const PaypalNvp::Credentials& credentials, QWidget* parent);

// The error report ("Fehler beim Banking"): the account, the code and the error text, with
// "Protokoll anzeigen" (the protocol log of the base folder in the desktop's text viewer)
// and "per Mail senden" (the desktop's mail program with the log attached).
class CUniBankingErrorDlg : public QDialog
{
    Q_OBJECT

public:
    CUniBankingErrorDlg(const std::string& accountName, int code, const std::string& errorText,
                        QWidget* parent = nullptr);
    // Shows the report modally (tests answer it through the message box's seam).
    static void Show(const std::string& accountName, int code, const std::string& errorText, QWidget* parent);

private:
    void showLog();
    void mailLog();
};

// Test seam: the report's text goes here instead of into a window.
void SetErrorReportSeam(void (*seam)(const std::string& report));

// "PIN erforderlich": asks the PIN of a bank account for this run, with the choice to keep
// it in the desktop's keyring (or a note why it cannot be kept).
class CUniPinDlg : public QDialog
{
    Q_OBJECT

public:
    CUniPinDlg(const std::string& accountName, bool canKeep, QWidget* parent = nullptr);
    std::string pin() const;
    bool keep() const;

public slots:
    void accept() override;

private:
    class QLineEdit* m_pin = nullptr;
    class QCheckBox* m_keep = nullptr;
};

// Makes sure a PIN is at hand for a run of an HBCI account: the PIN typed in for the run,
// the kept one, or the prompt (whose PIN is kept in the keyring when the user asks). False
// when the user cancelled. Other kinds answer true.
bool EnsurePin(CBankingKonto& account, QWidget* parent);
// Test seam for the prompt: answers the PIN (empty = cancel) instead of showing it.
void SetPinPrompt(std::string (*prompt)(const std::string& accountName));
