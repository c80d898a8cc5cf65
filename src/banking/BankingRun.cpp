#include "banking/BankingRun.h"

#include "banking/BankHelp.h"
#include "banking/BankingText.h"
#include "banking/fints/HbciApi.h"
#include "banking/fints/HbciMessage.h"
#include "base/Folders.h"
#include "base/StringTable.h"
#include "store/UniStammdaten.h"

#include <algorithm>

BankingRun::BankingRun(CBankingKonto& account, FintsConfig config, bool synchronizeOnly)
    : m_account(account), m_config(std::move(config)), m_synchronizeOnly(synchronizeOnly)
{
    m_config.cancel = &m_cancel;
}

void BankingRun::fail(int code, int textId)
{
    m_errorCode = code;
    m_errorText = LoadText(textId);
}

void BankingRun::failWithMessages(const std::vector<std::string>& messages)
{
    if (m_cancel) {
        m_cancelled = true;
        return;
    }
    const int first = messages.empty() ? 0 : ResultCode(messages.front());
    if (first < 9000 || first >= 10000) {
        fail(ErrorConnection, 29095);
        return;
    }
    m_errorCode = first;
    m_errorText.clear();
    std::vector<std::string> shown;
    for (const std::string& message : messages) {
        // The global message often repeats as a detail message; it is listed once.
        if (std::find(shown.begin(), shown.end(), message) != shown.end())
            continue;
        shown.push_back(message);
        // "code,text" as the dialog keeps it; shown as "code text", never as markup.
        const size_t comma = message.find(',');
        std::string line =
            comma == std::string::npos ? message : message.substr(0, comma) + " " + message.substr(comma + 1);
        m_errorText += PlainInMarkup(line) + "<br>";
    }
}

void BankingRun::run()
{
    struct Done
    {
        std::atomic<bool>& flag;
        ~Done() { flag = false; }
    } done{m_running};

    if (m_account.m_kind != BankKind::Hbci) {
        fail(ErrorAccountData, 29094);
        return;
    }
    CHbciKonto konto;
    if (!TurnoverStore::LoadHbciParams(m_account, konto) || !ValidateAccount(konto)) {
        fail(ErrorAccountData, 29094);
        return;
    }
    CHbciApi api(m_config);
    if (!konto.hasSystemId()) {
        m_heading = 29099;
        CHbciVariables vars;
        CHbciTransport transport(m_config);
        if (!api.Synchronize(konto, vars, transport)) {
            m_transportError = api.lastTransportError();
            failWithMessages(konto.messages);
            return;
        }
        api.EndFintsDialog(transport, vars);
        TurnoverStore::SaveHbciParams(m_account, konto);
    }
    if (m_cancel) {
        m_cancelled = true;
        return;
    }
    if (m_synchronizeOnly) {
        m_succeeded = true;
        return;
    }
    m_heading = 29098;
    CHbciFetchResult result;
    if (!api.FetchTurnovers(konto, result)) {
        m_transportError = api.lastTransportError();
        failWithMessages(konto.messages);
        return;
    }
    // A cancel that came while the last reply arrived still wins: nothing is stored and the
    // next fetch asks for the same days.
    if (m_cancel) {
        m_cancelled = true;
        return;
    }
    m_imported = TurnoverStore::ImportHbciResult(m_account, konto, result);
    m_succeeded = true;
}

std::string BankingErrorReport(const std::string& accountName, int code, const std::string& errorText)
{
    return FillText(29085, {PlainInMarkup(accountName), std::to_string(code)}) + errorText;
}

FintsConfig BankingConfig()
{
    FintsConfig config;
    CUniStammdaten settings;
    config.productName = settings.GetString("FinTSProdukt", config.productName);
    config.productVersion = settings.GetGlobalInt("FinTSProduktVersion", config.productVersion);
    config.caFile = settings.GetLocalString("FinTSZertifikat");
    config.logPath = GetBaseFolder() + "/protokoll.txt";
    config.directoryPath = BankingDataFile("fints_institute.csv");
    return config;
}
