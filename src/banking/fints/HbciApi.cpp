#include "banking/fints/HbciApi.h"

#include "banking/fints/BankDirectory.h"
#include "banking/fints/HbciMessage.h"
#include "banking/fints/Mt940Parser.h"

#include <cstdio>
#include <ctime>

namespace {

std::string compactDate(const Date& d)
{
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
    return text;
}

std::string currentTime()
{
    const Time now = Clock::now();
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[48];
    std::snprintf(text, sizeof text, "%02d%02d%02d", now.hour < 0 ? 0 : now.hour, now.minute, local.tm_sec);
    return text;
}

bool inTanRange(int code)
{
    return code >= 900 && code <= 999;
}

bool hasNoSystemId(const std::string& id)
{
    return id.empty() || id == "0";
}

int chooseVersion(int inUse, const std::string& prefix, bool haveIbanAndBic, const CHbciVariables& vars)
{
    auto offered = [&](int v) { return vars.Int(prefix + std::to_string(v)) == 1; };
    if (offered(inUse) && (!haveIbanAndBic || inUse >= 7))
        return inUse;
    if (haveIbanAndBic && offered(7))
        return 7;
    for (const int v : {5, 4, 7, 6})
        if (offered(v))
            return v;
    return 5;
}

} // namespace

CHbciApi::CHbciApi(const FintsConfig& config) : m_config(config), m_log(config.logPath) {}

bool CHbciApi::addressContains(const CHbciKonto& konto, const std::string& domain) const
{
    return !domain.empty() && toLowerAscii(konto.url).find(toLowerAscii(domain)) != std::string::npos;
}

void CHbciApi::FillVariables(const CHbciKonto& konto, CHbciVariables& vars) const
{
    vars.Reset();
    vars.SetText("localblz", konto.bankCode);
    // The HypoVereinsbank expects its central bank code in the key names.
    vars.SetText("bankleitzahl", addressContains(konto, m_config.hypoVereinsbankDomain) ? "70020270" : konto.bankCode);
    vars.SetText("kontonummer", konto.accountNumber);
    vars.SetText("kundenid", konto.customerId.empty() ? konto.userId : konto.customerId);
    vars.SetText("benutzerkennung", konto.userId);
    vars.SetText("pin", konto.pin());
    vars.SetText("kundensystemid", konto.systemId.empty() ? "0" : konto.systemId);
    vars.SetInt("hikazs", konto.statementVersion);
    vars.SetInt("hisals", konto.balanceVersion);
    vars.SetInt("hibpa", konto.bpdVersion);
    vars.SetInt("hiupa", konto.updVersion);
    vars.SetText("produktname", m_config.productName);
    vars.SetInt("apiversion", m_config.productVersion);
    vars.SetInt("hbciversion", konto.hbciVersion == 300 ? 300 : 220);
    vars.SetInt("signaturid", 1);
    vars.SetText("datum", compactDate(Date::today()));
    vars.SetText("uhrzeit", currentTime());
    vars.SetText("url", konto.url);
    const int itan = konto.securityFunction < 900 ? 999 : konto.securityFunction;
    vars.SetInt("itan", itan);
    vars.SetInt(std::to_string(itan), 0);
    vars.SetInt("sicherheitsverfahren", itan == 999 ? 1 : 2);
    // The version-7 jobs name the account by IBAN and BIC.
    if (!konto.iban.empty() && !konto.bic.empty()) {
        vars.SetText("iban", konto.iban);
        vars.SetText("bic", konto.bic);
    }
}

bool CHbciApi::exchange(CHbciTransport& transport, const std::string& message, std::string& reply)
{
    if (m_config.cancelled()) {
        m_transportError = "cancelled";
        transport.Close();
        return false;
    }
    if (transport.Send(message, reply))
        return true;
    m_transportError = transport.errorText();
    transport.Close();
    return false;
}

bool CHbciApi::sendDialogInit(CHbciVariables& vars, CHbciTransport& transport)
{
    m_log.WriteHeader(vars.Int("apiversion"), vars.Text("url"));
    const bool v300 = vars.Int("hbciversion") == 300;
    std::vector<std::string> jobs = {HbciTemplates::Identification,
                                     v300 ? HbciTemplates::Preparation300 : HbciTemplates::Preparation220};
    if (hasNoSystemId(vars.Text("kundensystemid"))) {
        jobs.push_back(v300 ? HbciTemplates::Sync300 : HbciTemplates::Sync220);
        vars.SetInt("hksyn", 5);
    }
    vars.SetInt("nachrichtnr", 1);
    vars.SetText("dialogid", "0");
    std::string message;
    if (!BuildSignedMessage(jobs, vars, message, &m_log)) {
        vars.SetText("hirmg", HbciLocalError::BuildSync);
        return false;
    }
    if (!transport.Open()) {
        vars.SetText("hirmg", HbciLocalError::Internet);
        return false;
    }
    if (!transport.Connect(vars.Text("url"))) {
        vars.SetText("hirmg", HbciLocalError::Connect);
        transport.Close();
        return false;
    }
    std::string reply;
    if (!exchange(transport, message, reply)) {
        // Only here does the connection get made, so a host that cannot be reached shows
        // as the connection failure it is.
        vars.SetText("hirmg", transport.error() == CHbciTransport::NoConnection ? HbciLocalError::Connect
                                                                                : HbciLocalError::Send);
        return false;
    }
    if (!EvaluateSyncReply(reply, vars, &m_log)) {
        vars.SetText("hirmg", HbciLocalError::Evaluate);
        transport.Close();
        return false;
    }
    if (ResultCode(vars.Text("hirmg")) >= 9000) {
        transport.Close();
        return false;
    }
    return true;
}

void CHbciApi::addReplyMessages(CHbciKonto& konto, CHbciVariables& vars) const
{
    konto.messages.push_back(vars.Text("hirmg"));
    const int count = vars.Int("hirmscount");
    bool technicalError = false;
    for (int i = 0; i < count; ++i) {
        const std::string& message = vars.Text("hirms" + std::to_string(i));
        konto.messages.push_back(message);
        if (ResultCode(message) == 9000)
            technicalError = true;
    }
    const bool postbank = ResultCode(vars.Text("hirmg")) == 9050 && addressContains(konto, m_config.postbankDomain);
    vars.SetInt("pb_technikerror", postbank && technicalError ? 1 : 0);
    const std::string& further = vars.Text("weiterekonten");
    if (!further.empty()) {
        konto.furtherAccounts.clear();
        size_t start = 0;
        while (true) {
            const size_t comma = further.find(',', start);
            konto.furtherAccounts.push_back(further.substr(start, comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
}

bool CHbciApi::Synchronize(CHbciKonto& konto, CHbciVariables& vars, CHbciTransport& transport)
{
    if (!ValidateAccount(konto))
        return false;
    konto.changed = false;
    const bool hadNoSystemId = !konto.hasSystemId();
    bool retriedSystemId = false;
    bool retriedRejectedId = false;
    bool retriedAddress = false;
    bool retriedTanMethod = false;
    bool ok = false;
    while (true) {
        FillVariables(konto, vars);
        vars.SetInt("hibpa", 0); // always ask for the full parameter data
        ok = sendDialogInit(vars, transport);
        if (ok)
            break;
        if (ResultCode(vars.Text("hirmg")) > 10000) {
            konto.messages.push_back(vars.Text("hirmg"));
            return false;
        }
        const std::string& replyId = vars.Text("kundensystemid");
        if (!retriedSystemId && !konto.hasSystemId() && replyId.size() >= 2) {
            retriedSystemId = true;
            konto.systemId = replyId;
            continue;
        }
        if (!retriedRejectedId && vars.Int("9210") == 1 && konto.systemId.size() >= 2) {
            retriedRejectedId = true;
            konto.systemId.clear();
            continue;
        }
        const std::string& hikom = vars.Text("hikom");
        if (!retriedAddress && !hikom.empty() && !equalsIgnoreCaseCp1252(hikom, konto.url)) {
            retriedAddress = true;
            konto.url = hikom;
            continue;
        }
        const int newItan = vars.Int("newitan");
        if (!retriedTanMethod && inTanRange(newItan) && newItan != konto.securityFunction) {
            retriedTanMethod = true;
            konto.securityFunction = newItan;
            continue;
        }
        break;
    }
    addReplyMessages(konto, vars);
    if (!ok)
        return false;

    konto.messages.clear();
    konto.bpdVersion = vars.Int("hibpa");
    konto.updVersion = vars.Int("hiupa");
    const std::string& systemId = vars.Text("kundensystemid");
    if (hadNoSystemId && systemId.size() >= 2)
        konto.changed = true;
    konto.systemId = systemId;
    const int newItan = vars.Int("newitan");
    if (vars.Int(vars.Text("itan")) == 0 && inTanRange(newItan) && newItan != konto.securityFunction) {
        konto.securityFunction = newItan;
        konto.changed = true;
    }
    vars.Add("nachrichtnr", 1);
    return true;
}

bool CHbciApi::EndFintsDialog(CHbciTransport& transport, CHbciVariables& vars)
{
    std::string message;
    std::string reply;
    CHbciSegmentList segments;
    bool ok = false;
    if (!BuildSignedMessage({HbciTemplates::DialogEnd}, vars, message, &m_log))
        vars.SetText("hirmg", HbciLocalError::Send);
    else if (!exchange(transport, message, reply))
        vars.SetText("hirmg", HbciLocalError::Send);
    else if (!EvaluateReply(reply, vars, segments, &m_log))
        vars.SetText("hirmg", HbciLocalError::Evaluate);
    else
        ok = true;
    transport.Close();
    return ok;
}

bool CHbciApi::Resynchronize(CHbciKonto& konto)
{
    konto.systemId.clear();
    konto.securityFunction = 999;
    CHbciVariables vars;
    CHbciTransport transport(m_config);
    const bool ok = Synchronize(konto, vars, transport);
    if (ok)
        EndFintsDialog(transport, vars);
    return ok;
}

void CHbciApi::ChooseJobVersions(CHbciKonto& konto, CHbciVariables& vars)
{
    const bool both = !konto.iban.empty() && !konto.bic.empty();
    konto.balanceVersion = chooseVersion(konto.balanceVersion, "hisals", both, vars);
    konto.statementVersion = chooseVersion(konto.statementVersion, "hikazs", both, vars);
    vars.SetInt("hisals", konto.balanceVersion);
    vars.SetInt("hikazs", konto.statementVersion);
}

bool CHbciApi::FetchTurnovers(CHbciKonto& konto, CHbciFetchResult& result)
{
    result = CHbciFetchResult();
    // A second round runs only when the first switched the balance request off.
    for (int round = 0; round < 2; ++round) {
        CBankDirectoryEntry directory;
        LookupBank(m_config.directoryPath, konto.bankCode, directory);
        const bool wantBalance = konto.balanceOff != 1;

        CHbciVariables vars;
        CHbciTransport transport(m_config);
        if (!Synchronize(konto, vars, transport))
            return false;
        if (konto.changed) {
            EndFintsDialog(transport, vars);
            if (!Synchronize(konto, vars, transport))
                return false;
        }
        ChooseJobVersions(konto, vars);

        auto fail = [&](const char* message) {
            konto.messages.push_back(message);
            transport.Close();
            return false;
        };
        std::string message;
        std::string reply;
        if (wantBalance) {
            vars.SetInt("hksal", 3);
            std::vector<std::string> jobs;
            const std::string job = HbciTemplates::Balance(vars.Int("hisals"));
            if (!job.empty())
                jobs.push_back(job);
            if (!BuildSignedMessage(jobs, vars, message, &m_log))
                return fail(HbciLocalError::BuildBalance);
            if (!exchange(transport, message, reply))
                return fail(HbciLocalError::Send);
            if (!EvaluateBalanceReply(reply, vars, &m_log))
                return fail(HbciLocalError::Evaluate);
            addReplyMessages(konto, vars);
            if (ResultCode(vars.Text("hirmg")) >= 9000) {
                transport.Close();
                if (vars.Int("pb_technikerror") == 1) {
                    konto.balanceOff = 1;
                    continue;
                }
                return false;
            }
        }
        konto.balance = wantBalance ? vars.Int("saldo") : 0;
        konto.currency = wantBalance ? vars.Text("waehrung") : std::string();
        result.balance = konto.balance;
        if (wantBalance)
            vars.Add("nachrichtnr", 1);

        std::string statements;
        for (int request = 0;; ++request) {
            if (request >= m_config.maxStatementRequests)
                return fail(HbciLocalError::Evaluate);
            if (konto.fetchFrom.isSet()) {
                vars.SetText("umsatzvon", compactDate(konto.fetchFrom));
                const Date today = Date::today();
                if (!m_config.dresdnerInstitute.empty() &&
                    toLowerAscii(directory.institute).find(toLowerAscii(m_config.dresdnerInstitute)) !=
                        std::string::npos &&
                    konto.fetchFrom < today)
                    vars.SetText("umsatzbis", compactDate(today));
            }
            vars.SetInt("hkkaz", 3);
            if (!BuildSignedMessage({HbciTemplates::Statement(vars)}, vars, message, &m_log))
                return fail(HbciLocalError::BuildStatement);
            if (!exchange(transport, message, reply))
                return fail(HbciLocalError::Send);
            if (!EvaluateStatementReply(reply, vars, &m_log))
                return fail(HbciLocalError::Evaluate);
            addReplyMessages(konto, vars);
            if (ResultCode(vars.Text("hirmg")) >= 9000) {
                transport.Close();
                return false;
            }
            vars.Add("nachrichtnr", 1);
            if (statements.size() + vars.Bytes("umsatz").size() > m_config.maxStatementBytes)
                return fail(HbciLocalError::Evaluate);
            statements += vars.Bytes("umsatz");
            if (vars.Text("aufsetzpunkt").empty())
                break;
        }
        if (!EndFintsDialog(transport, vars)) {
            konto.messages.push_back(vars.Text("hirmg"));
            return false;
        }

        CMt940Parser parser;
        parser.Parse(statements);
        for (const auto& e : parser.entries()) {
            CHbciUmsatz u;
            u.kind = e.kind;
            u.date = e.date;
            u.amount = e.kind == CMt940Eintrag::Balance ? e.balance : e.amount;
            u.credit = e.credit;
            u.amountTooLarge = e.amountTooLarge;
            u.balance = e.balance;
            u.statementNumber = e.statementNumber;
            u.transactionCode = e.transactionCode;
            u.counterAccount = e.counterAccount;
            u.counterBankCode = e.counterBankCode;
            u.currency = e.currency;
            u.purpose = e.purpose;
            u.postingText = e.postingText;
            u.counterName = e.counterName;
            if (e.kind == CMt940Eintrag::Balance && !wantBalance) {
                konto.balance = e.balance;
                konto.currency = e.currency;
                // Without a balance request the statement's last balance is the balance.
                result.balance = e.balance;
            }
            result.entries.push_back(std::move(u));
        }
        return true;
    }
    return false;
}
