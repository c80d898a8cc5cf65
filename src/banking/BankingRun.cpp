#include "banking/BankingRun.h"

#include "banking/BankHelp.h"
#include "banking/BankingText.h"
#include "banking/PinStore.h"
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
    // The bank's refusal is its first message of 9000 or above; what comes before it are
    // the answers of the dialog's earlier, successful replies.
    size_t refusal = messages.size();
    for (size_t i = 0; i < messages.size(); ++i) {
        const int code = ResultCode(messages[i]);
        if (code >= 9000 && code < 10000) {
            refusal = i;
            break;
        }
    }
    if (refusal == messages.size()) {
        // The client's own failure: the last one is the reason the dialog ended.
        int local = 0;
        for (const std::string& message : messages)
            if (ResultCode(message) > 10000)
                local = ResultCode(message);
        switch (local) {
        case ErrorAccountData:
            fail(local, 29094);
            break;
        case ErrorNoTan:
            fail(local, 94110);
            break;
        case ErrorApprovalTimeout:
            fail(local, 94111);
            break;
        case ErrorCertificate:
            fail(local, 99103);
            break;
        case ErrorTransfer:
            fail(local, 99104);
            break;
        case ErrorReply:
            fail(local, 99105);
            break;
        default:
            // No connection could be made (10002, 10003), or nothing at all is known.
            fail(ErrorConnection, 29095);
            break;
        }
        return;
    }
    m_errorCode = ResultCode(messages[refusal]);
    m_errorText.clear();
    std::vector<std::string> shown;
    for (size_t i = refusal; i < messages.size(); ++i) {
        const std::string& message = messages[i];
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
    // What the codes mean, once each, in the order the bank listed them.
    std::vector<int> explained;
    for (size_t i = refusal; i < messages.size(); ++i) {
        const int code = ResultCode(messages[i]);
        const std::string text = RefusalExplanation(code);
        if (text.empty() || std::find(explained.begin(), explained.end(), code) != explained.end())
            continue;
        if (explained.empty())
            m_errorText += "<br>" + LoadText(94119) + "<br>";
        explained.push_back(code);
        m_errorText += text + "<br>";
    }
}

bool RefusesPin(const std::vector<std::string>& messages)
{
    for (const std::string& message : messages) {
        const int code = ResultCode(message);
        if (code == 9340 || code == 9942 || code == 9931)
            return true;
    }
    return false;
}

void BankingRun::forgetRefusedPin(const CHbciKonto& konto)
{
    if (m_cancelled || !RefusesPin(konto.messages))
        return;
    PinStore& store = GetPinStore();
    std::string kept;
    // Only the PIN that was sent: a PIN typed in for this run leaves a kept one alone.
    if (!store.lookup(konto.bankCode, konto.userId, kept) || kept != konto.pin())
        return;
    std::fill(kept.begin(), kept.end(), '\0');
    if (!store.remove(konto.bankCode, konto.userId))
        return;
    m_pinForgotten = true;
    m_errorText += "<br>" + LoadText(99102) + "<br>";
}

std::string RefusalExplanation(int code)
{
    // 9340 comes first of all from a mistyped PIN, so its explanation says that first.
    static const std::pair<int, int> texts[] = {{9010, 94120}, {9078, 94121}, {9800, 94122}, {9340, 99101},
                                                {9942, 94124}, {9931, 94125}, {3938, 94126}, {9210, 94127},
                                                {9075, 94128}, {9941, 94129}};
    for (const auto& [bankCode, textId] : texts)
        if (bankCode == code)
            return LoadText(textId);
    return "";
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
            forgetRefusedPin(konto);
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
        forgetRefusedPin(konto);
        return;
    }
    // A cancel that came while the last reply arrived still wins: nothing is stored and the
    // next fetch asks for the same days.
    if (m_cancel) {
        m_cancelled = true;
        return;
    }
    int turnovers = 0;
    for (const CHbciUmsatz& entry : result.entries)
        turnovers += entry.kind == 2 ? 1 : 0;
    // Statements in camt form are read whole before anything is stored: a document the
    // reader cannot take fails the run, and the next fetch asks for the same days.
    FetchedCamt camt;
    if (result.camt) {
        std::string error;
        if (!TurnoverStore::ReadFetchedCamt(result, konto.currency, camt, error)) {
            m_errorCode = ErrorReply;
            m_errorText = FillText(99110, {PlainInMarkup(error)});
            return;
        }
        turnovers = static_cast<int>(camt.booked.size() + camt.pending.size());
    }
    m_received = turnovers;
    m_heading = HeadingReceived;
    m_imported = TurnoverStore::ImportHbciResult(m_account, konto, result, result.camt ? &camt : nullptr);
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
