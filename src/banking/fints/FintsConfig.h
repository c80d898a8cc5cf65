#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

class TanHandler;

// The time a dialog waits by: while an approval in the bank's app is awaited, the dialog
// asks it for the time and sleeps through it. Tests put in a clock whose sleeping only
// moves its time on.
class FintsClock
{
public:
    virtual ~FintsClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
};

// The settings the FinTS client reads; the defaults are the program's own values. The
// settings store fills this before a fetch; the command-line tool and the tests set what
// they need.
struct FintsConfig
{
    // Sent in HKVVB. A distributor registered with the German banking industry enters its
    // product id here.
    std::string productName = "BrelMor HbciApi";
    int productVersion = 310;

    // Recognising banks that need special handling: a text the PIN/TAN address contains,
    // and for the Dresdner Bank a text its institute name contains (lower case).
    std::string postbankDomain = "postbank.de";
    std::string hypoVereinsbankDomain = "hypovereinsbank.de";
    std::string dresdnerInstitute = "dresdner";

    // Files: the protocol log (empty: none) and the bank directory.
    std::string logPath;
    std::string directoryPath;

    // Transport. caFile names an extra certificate file to trust (a test's own server);
    // certificate and host are always verified.
    std::string caFile;
    long connectTimeoutSeconds = 30;
    long transferTimeoutSeconds = 300;
    long stallSeconds = 60;           // abort when nothing arrives for this long
    size_t maxReplyBytes = 64u << 20; // a larger reply is refused
    // A fetch asks for continuation at most this many times (a bank repeating the same
    // continuation point would otherwise keep the fetch running for ever).
    int maxStatementRequests = 1000;
    // The statement data of one fetch are refused beyond this size.
    size_t maxStatementBytes = 256u << 20;
    // Set by the banking run's "Abbrechen": a transfer under way is aborted and the
    // dialog stops before its next message. Not owned; nullptr = cannot be cancelled.
    const std::atomic<bool>* cancel = nullptr;
    bool cancelled() const { return cancel && cancel->load(); }

    // Strong customer authentication: who chooses the TAN method, asks for a TAN and tells
    // the user to approve in the bank's app (not owned; nullptr = no one can answer a
    // challenge, so a dialog that needs one fails with a clear message). A decoupled
    // approval is awaited within the bank's limits (its number of status requests and
    // waits), and never longer than this, however many rounds the bank would allow.
    TanHandler* tanHandler = nullptr;
    int maxApprovalSeconds = 300;
    // Not owned; nullptr = the system's steady clock and real sleeping.
    FintsClock* clock = nullptr;
};
