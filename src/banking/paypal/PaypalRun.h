#pragma once

#include "banking/BankingKonto.h"
#include "banking/paypal/PaypalNvp.h"

#include <atomic>
#include <string>

// One online fetch of a PayPal account, meant for the banking run's worker thread.
//
// While it runs, the worker alone uses the account object and the record store; the window
// that started it reads only the atomic flags, the heading id and the count of stored
// turnovers. Cancelling aborts a request under way and stops the run before its next step;
// what was stored before stays, and a run stopped while storing keeps the old fetch-from
// point, so nothing fetched is skipped next time.
class PaypalRun
{
public:
    // The heading while the turnovers are requested (29098) and once they are being stored
    // (storedTurnovers() tells how many).
    static constexpr int HeadingFetching = 29098;
    static constexpr int HeadingReceived = 94103;

    PaypalRun(CBankingKonto& account, PaypalNvp::Credentials credentials, PaypalNvp::Config config);

    // The work; call once. Clears running() at the end.
    void run();

    void requestCancel() { m_cancel = true; }
    bool cancelRequested() const { return m_cancel; }
    bool running() const { return m_running; }
    int headingId() const { return m_heading; }
    int storedTurnovers() const { return m_stored; }

    // After run(): whether it succeeded, and otherwise the error code and markup text.
    bool succeeded() const { return m_result.ok && !m_result.cancelled; }
    bool cancelled() const { return m_result.cancelled; }
    int errorCode() const { return m_result.errorCode; }
    const std::string& errorText() const { return m_result.errorText; }
    const PaypalNvp::FetchResult& result() const { return m_result; }

private:
    CBankingKonto& m_account;
    PaypalNvp::Credentials m_credentials;
    PaypalNvp::Config m_config;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{true};
    std::atomic<int> m_heading{0};
    std::atomic<int> m_stored{0};
    PaypalNvp::FetchResult m_result;
};

// Where this book's PayPal requests go: the live and sandbox addresses (workplace settings
// "PaypalAdresse" and "PaypalSandboxAdresse", PayPal's own by default), an extra certificate
// to trust (workplace setting "FinTSZertifikat", shared with online banking) and the
// protocol log of the base folder.
PaypalNvp::Config PaypalConfig();
