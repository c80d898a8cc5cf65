#pragma once

#include "banking/fints/CamtStatements.h"
#include "banking/fints/FintsConfig.h"
#include "banking/fints/HbciKonto.h"
#include "banking/fints/HbciProtocolLog.h"
#include "banking/fints/HbciTransport.h"
#include "banking/fints/HbciVariables.h"
#include "banking/fints/TanSupport.h"
#include "base/Date.h"

#include <functional>
#include <string>
#include <vector>

// One statement line of a fetch result.
struct CHbciUmsatz
{
    int kind = 0;                // 1 balance line, 2 turnover
    Date date;                   // booking date; unset marks an entry to be skipped
    int amount = 0;              // turnovers: signed cents; balance lines: the balance
    bool amountTooLarge = false; // the amount does not fit 32-bit cents; refuse the entry
    bool unreadable = false;     // amount or date could not be read with certainty; refuse it
    int line = 0;                // its line in the statement data, for the message
    int credit = 1;
    int balance = 0; // balance lines: the balance; turnovers: the running balance
    int statementNumber = 0;
    int transactionCode = 0;
    std::string counterAccount;
    std::string counterBankCode;
    std::string currency;
    std::string purpose; // lines joined by "\n"
    std::string postingText;
    std::string counterName;
};

struct CHbciFetchResult
{
    int balance = 0; // cents
    // MT940 statements parsed into lines; a camt fetch leaves this empty.
    std::vector<CHbciUmsatz> entries;
    // The statements were fetched in camt form (HKCAZ): the documents of every reply, in the
    // order they came, the booked turnovers' and the pending ones' apart.
    bool camt = false;
    std::vector<std::string> camtBooked;
    std::vector<std::string> camtPending;
};

// The FinTS PIN/TAN dialogs with one bank: dialog initialisation with synchronisation of
// the customer system id and its retries, the balance and statement requests with
// continuation points, the dialog end, and the protocol log. Every failure leaves its
// reason in the account's message list (the bank's result messages or the client's own
// codes 10001..10005); what a dialog learns from the bank (system id, TAN method,
// parameter versions, job versions, the balance switch) is stored in the account's
// entries, which the caller writes back after a successful run.
//
// Statements come in camt form (HKCAZ) when the bank's parameter data offer that for the
// account, and as MT940 (HKKAZ) only otherwise.
//
// With a two-step TAN method (FinTS 3.0) the dialog initialisation and every job that the
// bank's HIPINS marks carry HKTAN process 4; a reply that asks for authentication is
// answered through the configured TanHandler: a TAN goes back with HKTAN process 2, a
// decoupled approval is awaited with HKTAN process S within the bank's limits. A wrong
// TAN or a refused approval ends the dialog with the bank's messages and no further retry.
//
// Runs on the banking run's worker thread; an object serves one fetch at a time.
class CHbciApi
{
public:
    explicit CHbciApi(const FintsConfig& config = FintsConfig());

    const FintsConfig& config() const { return m_config; }
    CHbciProtocolLog& log() { return m_log; }

    // Dialog initialisation with the retries; true when the bank accepted it. The dialog
    // stays open on success.
    bool Synchronize(CHbciKonto& konto, CHbciVariables& vars, CHbciTransport& transport);
    // Forgets the system id and TAN method, synchronises anew and ends that dialog.
    bool Resynchronize(CHbciKonto& konto);
    // Balance and turnovers in full; true on success.
    bool FetchTurnovers(CHbciKonto& konto, CHbciFetchResult& result);
    // HKEND; true when it was sent and its reply evaluated, whatever the bank answered.
    // The connection is closed in every case.
    bool EndFintsDialog(CHbciTransport& transport, CHbciVariables& vars);

    // The store as a dialog initialisation needs it (reset first).
    void FillVariables(const CHbciKonto& konto, CHbciVariables& vars) const;
    // Job versions from the bank's parameter data into the account and the store.
    static void ChooseJobVersions(CHbciKonto& konto, CHbciVariables& vars);

    // The transport's description of the last failure, for diagnostics.
    const std::string& lastTransportError() const { return m_transportError; }
    // What the last dialog learnt about the bank's TAN methods.
    const TanParameters& tanParameters() const { return m_tan; }

    // The bank's limits for awaiting an approval with one method: this dialog's parameter
    // data, else what the account kept from an earlier dialog.
    struct ApprovalLimits
    {
        int polls = 0;
        int firstWaitSeconds = 0;
        int nextWaitSeconds = 0;
    };

private:
    using Evaluator = std::function<bool(const std::string& reply, CHbciProtocolLog* log)>;
    bool usesTan(const CHbciVariables& vars) const;
    int hktanVersion() const;
    bool runJob(CHbciTransport& transport, CHbciVariables& vars, const std::string& job, const std::string& segmentCode,
                const char* buildError, const Evaluator& evaluate);
    bool authenticate(const TanChallenge& challenge, CHbciVariables& vars, CHbciTransport& transport,
                      const Evaluator& evaluate);
    bool waitForApproval(const TanChallenge& challenge, CHbciVariables& vars, CHbciTransport& transport,
                         const Evaluator& evaluate);
    bool localFailure(CHbciVariables& vars, CHbciTransport& transport, const char* message);
    // A message that could not be sent or whose reply did not come: the local error that
    // says why (no connection, an unverifiable certificate, a broken transfer).
    bool transportFailure(CHbciVariables& vars, CHbciTransport& transport);
    ApprovalLimits approvalLimits(int method) const;
    bool fetchStatements(CHbciKonto& konto, CHbciVariables& vars, CHbciTransport& transport, bool camt,
                         const std::string& institute, std::string& mt940, CHbciFetchResult& result);
    bool chooseTanMethod(CHbciKonto& konto);

    bool sendDialogInit(CHbciVariables& vars, CHbciTransport& transport);
    bool exchange(CHbciTransport& transport, const std::string& message, std::string& reply);
    void addReplyMessages(CHbciKonto& konto, CHbciVariables& vars) const;
    bool addressContains(const CHbciKonto& konto, const std::string& domain) const;

    FintsConfig m_config;
    CHbciProtocolLog m_log;
    std::string m_transportError;
    TanParameters m_tan;
    int m_accountHktanVersion = 0;
    CamtParameters m_camt;
    // The limits the account kept, for dialogs whose replies carry no parameter data.
    int m_keptApprovalMethod = 0;
    ApprovalLimits m_keptApproval;
    // The bank refused a TAN or an approval, or none was given: no retry asks again.
    bool m_authenticationFailed = false;
};
