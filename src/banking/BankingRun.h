#pragma once

#include "banking/BankingKonto.h"
#include "banking/TurnoverStore.h"
#include "banking/fints/FintsConfig.h"
#include "banking/fints/HbciKonto.h"
#include "banking/fints/TanSupport.h"

#include <atomic>
#include <string>

// One online run of an HBCI bank account, meant for a worker thread: read and check the
// access parameters, synchronise when the account has no customer system id, then (unless
// only synchronising) fetch balance and turnovers and take them into the book.
//
// While it runs, the worker alone uses the account object and the record store; the
// window that started it talks to it only through the atomic flags and the heading id.
// Cancelling sets the cancel flag, which aborts a transfer under way and stops the run
// before its next step. Nothing is stored before the fetch has fully succeeded, and a
// cancelled run stores nothing, so a cancelled or failed run never loses stored data.
class BankingRun
{
public:
    // Error codes a run reports besides the bank's own (9000 and above).
    static constexpr int ErrorAccountData = 10001; // text 29094
    static constexpr int ErrorConnection = 10002;  // text 29095
    static constexpr int ErrorNoTan = 10006;       // no TAN given, approval refused in the app
    static constexpr int ErrorApprovalTimeout = 10007;
    // A connection that was made but broke, a reply that could not be read, and a bank
    // whose certificate could not be verified: each says so, none blames the Internet.
    static constexpr int ErrorTransfer = 10004;
    static constexpr int ErrorReply = 10005;
    static constexpr int ErrorCertificate = 10008;
    // The heading once the turnovers have arrived (turnoversReceived() tells how many).
    static constexpr int HeadingReceived = 94103;

    BankingRun(CBankingKonto& account, FintsConfig config, bool synchronizeOnly);

    // The work; call once. Clears running() at the end.
    void run();

    // Who answers the bank's demands for strong authentication (not owned).
    void setTanHandler(TanHandler* handler) { m_config.tanHandler = handler; }
    const std::atomic<bool>& cancelFlag() const { return m_cancel; }
    int turnoversReceived() const { return m_received; }

    void requestCancel() { m_cancel = true; }
    bool cancelRequested() const { return m_cancel; }
    bool running() const { return m_running; }
    // The string id of what the run is doing now (29099 synchronising, 29098 fetching,
    // HeadingReceived), 0 while connecting.
    int headingId() const { return m_heading; }

    // After run(): whether it succeeded, and otherwise the error code and markup text.
    bool succeeded() const { return m_succeeded; }
    bool cancelled() const { return m_cancelled; }
    int errorCode() const { return m_errorCode; }
    const std::string& errorText() const { return m_errorText; }
    const TurnoverImport& imported() const { return m_imported; }
    // The bank called the PIN wrong and the kept PIN was that one: it was removed from the
    // secret store, so that it is never sent again and the next fetch asks.
    bool pinForgotten() const { return m_pinForgotten; }
    // The transport's description of the last failure (diagnostics).
    const std::string& transportError() const { return m_transportError; }

private:
    void failWithMessages(const std::vector<std::string>& messages);
    void fail(int code, int textId);
    void forgetRefusedPin(const CHbciKonto& konto);

    CBankingKonto& m_account;
    FintsConfig m_config;
    bool m_synchronizeOnly;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{true};
    std::atomic<int> m_heading{0};
    std::atomic<int> m_received{0};
    bool m_succeeded = false;
    bool m_cancelled = false;
    bool m_pinForgotten = false;
    int m_errorCode = 0;
    std::string m_errorText;
    std::string m_transportError;
    TurnoverImport m_imported;
};

// What a refusal of the bank means and what the user can do (markup), for the codes
// banks commonly answer with; "" for others.
std::string RefusalExplanation(int code);

// Whether the bank's messages say that the PIN is wrong (9340, 9942, 9931).
bool RefusesPin(const std::vector<std::string>& messages);

// The error report's text (29085 with account name and code, followed by the error text).
std::string BankingErrorReport(const std::string& accountName, int code, const std::string& errorText);

// The FinTS settings of a banking run in this book: the protocol log "protokoll.txt" and
// the bank directory of the base folder, the product name and version sent to the bank
// (settings "FinTSProdukt", "FinTSProduktVersion"), and an extra certificate file to trust
// (workplace setting "FinTSZertifikat", for a bank server of one's own).
FintsConfig BankingConfig();
