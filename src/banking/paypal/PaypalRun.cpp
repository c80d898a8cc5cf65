#include "banking/paypal/PaypalRun.h"

#include "base/Folders.h"
#include "store/UniStammdaten.h"

#include <utility>

PaypalRun::PaypalRun(CBankingKonto& account, PaypalNvp::Credentials credentials, PaypalNvp::Config config)
    : m_account(account), m_credentials(std::move(credentials)), m_config(std::move(config))
{
    m_config.cancel = &m_cancel;
    m_config.progress = [this](int stored) {
        m_stored = stored;
        m_heading = HeadingReceived;
    };
}

void PaypalRun::run()
{
    m_heading = HeadingFetching;
    m_result = PaypalNvp::Fetch(m_account, m_credentials, m_config);
    // A request broken off by the cancel is a cancelled run, not a failed one.
    if (!m_result.ok && m_cancel)
        m_result.cancelled = true;
    // The secrets are not needed any more; the worker's copy goes now.
    for (std::string* secret : {&m_credentials.password, &m_credentials.signature})
        secret->assign(secret->size(), '\0');
    m_running = false;
}

PaypalNvp::Config PaypalConfig()
{
    PaypalNvp::Config config;
    CUniStammdaten settings;
    // Workplace settings, so that a book or backup brought from elsewhere cannot send the
    // credentials to another server.
    if (std::string url = settings.GetLocalString("PaypalAdresse"); !url.empty())
        config.liveUrl = url;
    if (std::string url = settings.GetLocalString("PaypalSandboxAdresse"); !url.empty())
        config.sandboxUrl = url;
    config.caFile = settings.GetLocalString("FinTSZertifikat");
    config.logPath = GetBaseFolder() + "/protokoll.txt";
    return config;
}
