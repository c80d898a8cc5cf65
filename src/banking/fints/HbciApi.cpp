/*
 * Runs a FinTS dialog for one account. Synchronize opens it with a signed init message and retries
 * with corrected account settings. runJob sends one job, adding HKTAN when the bank's TAN
 * parameters ask for it. authenticate and waitForApproval answer the challenge with a TAN or by
 * polling for approval in the bank's app, and EndFintsDialog closes the dialog. FetchTurnovers
 * chains these steps: synchronize, an optional balance request, paged statements in camt or MT940
 * form, dialog end, then MT940 parsing. State shared between the calls lives in CHbciVariables
 * (message number, "hirmg", "hirms%d", continuation point) and in members that hold the TAN and
 * camt parameters and the approval limits.
 */
#include "banking/fints/HbciApi.h"

#include "banking/fints/BankDirectory.h"
#include "banking/fints/HbciMessage.h"
#include "banking/fints/Mt940Parser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {

// Four-digit year followed by two-digit month and day, zero-filled, with no separators.
std::string compactDate(const Date& d)
{
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
    return text;
}

// Six digits HHMMSS: hour and minute from Clock::now, with a negative hour written as 0, and
// seconds from the local time.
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

// Callers use this range to accept a TAN method code from "newitan"; any value outside 900..999 is
// ignored.
bool inTanRange(int code)
{
    return code >= 900 && code <= 999;
}

// The payload of a reply as segments (the reply was evaluated before, so it has a form).
CHbciSegmentList replySegments(const std::string& reply)
{
    // Parsing uses a scratch store, so the caller's variables are not touched. If no payload can
    // be extracted, the list is empty.
    CHbciVariables scratch;
    std::string payload;
    CHbciSegmentList segments;
    if (ExtractPayload(reply, scratch, payload))
        segments.Parse(payload);
    return segments;
}

// Whether the messages of a failed reply ("hirms%d") hold the code.
bool listsCode(const CHbciVariables& vars, int code)
{
    // Reads "hirms0" to "hirms<count-1>" as set by the last evaluated reply.
    const int count = vars.Int("hirmscount");
    for (int i = 0; i < count; ++i)
        if (ResultCode(vars.Text("hirms" + std::to_string(i))) == code)
            return true;
    return false;
}

bool hasNoSystemId(const std::string& id)
{
    // "0" is what FillVariables sends when the account has no system id.
    return id.empty() || id == "0";
}

// Keeps the version in use when the bank offers it, unless IBAN and BIC are known and that version
// is below 7. Then 7 is used if offered; otherwise the first offered of 5, 4, 7, 6, and 5 when
// none is offered. Example: in use 5, IBAN and BIC known, 5 and 7 offered, gives 7. Only 6 offered
// gives 6.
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

// The protocol log is opened from the configured path.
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
    // With no separate customer id, the user id is sent in its place.
    vars.SetText("kundenid", konto.customerId.empty() ? konto.userId : konto.customerId);
    vars.SetText("benutzerkennung", konto.userId);
    vars.SetText("pin", konto.pin());
    // "0" marks a missing system id; sendDialogInit then adds the synchronisation job.
    vars.SetText("kundensystemid", konto.systemId.empty() ? "0" : konto.systemId);
    vars.SetInt("hikazs", konto.statementVersion);
    vars.SetInt("hisals", konto.balanceVersion);
    vars.SetInt("hibpa", konto.bpdVersion);
    vars.SetInt("hiupa", konto.updVersion);
    vars.SetText("produktname", m_config.productName);
    vars.SetInt("apiversion", m_config.productVersion);
    // Any version other than 300 is sent as 220.
    vars.SetInt("hbciversion", konto.hbciVersion == 300 ? 300 : 220);
    vars.SetInt("signaturid", 1);
    vars.SetText("datum", compactDate(Date::today()));
    vars.SetText("uhrzeit", currentTime());
    vars.SetText("url", konto.url);
    // A stored function below 900 becomes 999. That sends security procedure 1, and usesTan then
    // never adds HKTAN.
    const int itan = konto.securityFunction < 900 ? 999 : konto.securityFunction;
    vars.SetInt("itan", itan);
    // A variable named after the method code starts at 0. Synchronize reads it back through "itan"
    // when deciding whether a "newitan" from the bank may replace the method.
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
    // Cancellation is checked before every send, so a cancelled fetch stops at its next message.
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
    // Every init carries identification and preparation. Synchronisation is added only while no
    // system id is known.
    std::vector<std::string> jobs = {HbciTemplates::Identification,
                                     v300 ? HbciTemplates::Preparation300 : HbciTemplates::Preparation220};
    if (hasNoSystemId(vars.Text("kundensystemid"))) {
        jobs.push_back(v300 ? HbciTemplates::Sync300 : HbciTemplates::Sync220);
        vars.SetInt("hksyn", 5);
    }
    // Strong authentication of the login itself.
    const bool twoStep = usesTan(vars);
    // The HKTAN number follows the jobs in the list: 2 jobs give 5, and with synchronisation 3
    // jobs give 6.
    if (twoStep)
        jobs.push_back(HktanProcess4(static_cast<int>(jobs.size()) + 3, hktanVersion(), "HKIDN"));
    // Message number 1 and dialog id "0" start a new dialog.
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
        return transportFailure(vars, transport);
    }
    if (!EvaluateSyncReply(reply, vars, &m_log)) {
        vars.SetText("hirmg", HbciLocalError::Evaluate);
        transport.Close();
        return false;
    }
    // A bank error ends the init with its text left in "hirmg" for Synchronize's retry decisions.
    if (ResultCode(vars.Text("hirmg")) >= 9000) {
        transport.Close();
        return false;
    }
    // The TAN and camt parameters are read from the init reply, where the bank sends its parameter
    // data.
    const CHbciSegmentList segments = replySegments(reply);
    ReadTanParameters(segments, m_tan);
    CamtParameters camt;
    ReadCamtParameters(segments, vars.Text("kontonummer"), camt);
    // camt settings are taken only from a reply that carried HIBPA. Synchronize then keeps the
    // account's stored camt settings when the bank sent none.
    if (camt.known)
        m_camt = camt;
    TanChallenge challenge;
    if (twoStep && ReadTanChallenge(segments, challenge)) {
        // The parameter data came with the first reply; the confirmation only says yes or no.
        auto plain = [&vars](const std::string& r, CHbciProtocolLog* log) {
            CHbciSegmentList s;
            return EvaluateReply(r, vars, s, log);
        };
        if (!authenticate(challenge, vars, transport, plain))
            return false;
        if (ResultCode(vars.Text("hirmg")) >= 9000) {
            transport.Close();
            return false;
        }
    }
    return true;
}

bool CHbciApi::usesTan(const CHbciVariables& vars) const
{
    // HKTAN needs all three: HBCI 3.0, a method other than 999, and a known HKTAN version.
    return vars.Int("hbciversion") == 300 && vars.Int("itan") != 999 && hktanVersion() > 0;
}

int CHbciApi::hktanVersion() const
{
    if (m_tan.hktanVersion > 0)
        return m_tan.hktanVersion;
    // Before the bank has said in this dialog: what it said last time; 0 for a bank that
    // has never offered HKTAN (it would refuse the segment).
    return m_accountHktanVersion;
}

bool CHbciApi::localFailure(CHbciVariables& vars, CHbciTransport& transport, const char* message)
{
    vars.SetText("hirmg", message);
    transport.Close();
    return false;
}

bool CHbciApi::transportFailure(CHbciVariables& vars, CHbciTransport& transport)
{
    // Certificate and no-connection errors get their own texts; every other transport error is
    // reported as a send failure.
    const char* message = HbciLocalError::Send;
    if (transport.error() == CHbciTransport::CertificateFailed)
        message = HbciLocalError::Certificate;
    else if (transport.error() == CHbciTransport::NoConnection)
        message = HbciLocalError::Connect;
    vars.SetText("hirmg", message);
    // What the connection library said stays in the log, where the error report points.
    std::string note = message;
    if (!m_transportError.empty())
        note += "\n(" + m_transportError + ")";
    m_log.WriteNote(note);
    transport.Close();
    return false;
}

CHbciApi::ApprovalLimits CHbciApi::approvalLimits(int method) const
{
    // The bank's limits for the method come first. Next come those kept with the account, but only
    // for the same method. Otherwise zeros are returned, which waitForApproval replaces with its
    // defaults.
    if (const TanMethod* m = m_tan.method(method); m && m->maxPolls > 0)
        return {m->maxPolls, m->firstWaitSeconds, m->nextWaitSeconds};
    if (method == m_keptApprovalMethod)
        return m_keptApproval;
    return {};
}

bool CHbciApi::runJob(CHbciTransport& transport, CHbciVariables& vars, const std::string& job,
                      const std::string& segmentCode, const char* buildError, const Evaluator& evaluate)
{
    std::vector<std::string> jobs;
    if (!job.empty())
        jobs.push_back(job);
    // HKTAN goes with a real job only, and only when the bank's parameters say that segment needs
    // a TAN.
    const bool twoStep = usesTan(vars) && !jobs.empty() && m_tan.jobNeedsTan(segmentCode);
    // The job is segment 3, so HKTAN follows it as segment 4.
    if (twoStep)
        jobs.push_back(HktanProcess4(4, hktanVersion(), segmentCode));
    std::string message;
    std::string reply;
    if (!BuildSignedMessage(jobs, vars, message, &m_log))
        return localFailure(vars, transport, buildError);
    if (!exchange(transport, message, reply))
        return transportFailure(vars, transport);
    if (!twoStep) {
        if (!evaluate(reply, &m_log))
            return localFailure(vars, transport, HbciLocalError::Evaluate);
        return true;
    }
    CHbciSegmentList segments;
    if (!EvaluateReply(reply, vars, segments, &m_log))
        return localFailure(vars, transport, HbciLocalError::Evaluate);
    TanChallenge challenge;
    if (ResultCode(vars.Text("hirmg")) >= 9000 || !ReadTanChallenge(segments, challenge)) {
        // No authentication asked (3076) or a refusal: the reply is the job's answer.
        if (!evaluate(reply, nullptr))
            return localFailure(vars, transport, HbciLocalError::Evaluate);
        return true;
    }
    return authenticate(challenge, vars, transport, evaluate);
}

bool CHbciApi::authenticate(const TanChallenge& challenge, CHbciVariables& vars, CHbciTransport& transport,
                            const Evaluator& evaluate)
{
    // The TAN answer or the first status request is the next message of the dialog.
    vars.Add("nachrichtnr", 1);
    if (!m_config.tanHandler) {
        m_authenticationFailed = true;
        return localFailure(vars, transport, HbciLocalError::NoTan);
    }
    if (challenge.decoupled)
        return waitForApproval(challenge, vars, transport, evaluate);

    std::string tan;
    // Cancellation is checked again after the user answers, since the prompt may have taken a
    // while.
    if (!m_config.tanHandler->askTan(challenge, tan) || tan.empty() || m_config.cancelled()) {
        m_authenticationFailed = true;
        return localFailure(vars, transport, HbciLocalError::NoTan);
    }
    vars.SetText("tan", tan);
    std::string message;
    const bool built =
        BuildSignedMessage({HktanProcess2(3, hktanVersion(), challenge.reference)}, vars, message, &m_log);
    // The TAN is used once; it stays in no variable that a later message or log could show.
    vars.SetText("tan", "");
    // The local copy is overwritten in place as well as the variable.
    std::fill(tan.begin(), tan.end(), '\0');
    if (!built)
        return localFailure(vars, transport, HbciLocalError::BuildSync);
    std::string reply;
    if (!exchange(transport, message, reply))
        return transportFailure(vars, transport);
    if (!evaluate(reply, &m_log))
        return localFailure(vars, transport, HbciLocalError::Evaluate);
    // A refused TAN sets the flag, so Synchronize does not retry the login. The call still returns
    // true so that the caller reads the refusal from "hirmg".
    if (ResultCode(vars.Text("hirmg")) >= 9000)
        m_authenticationFailed = true;
    return true;
}

namespace {

class SystemClock : public FintsClock
{
public:
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    void sleepFor(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

} // namespace

bool CHbciApi::waitForApproval(const TanChallenge& challenge, CHbciVariables& vars, CHbciTransport& transport,
                               const Evaluator& evaluate)
{
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    SystemClock systemClock;
    // The local system clock is used only when no clock is configured; tests supply their own.
    FintsClock& clock = m_config.clock ? *m_config.clock : systemClock;
    TanHandler& handler = *m_config.tanHandler;
    // The bank's limits; where it named none, 100 status requests, 5 s before the first, 2 s
    // between the others.
    const ApprovalLimits limits = approvalLimits(vars.Int("itan"));
    int polls = limits.polls > 0 ? limits.polls : 100;
    const int firstWait = limits.firstWaitSeconds > 0 ? limits.firstWaitSeconds : 5;
    const int nextWait = limits.nextWaitSeconds > 0 ? limits.nextWaitSeconds : 2;
    // Never longer than the program's own limit: fewer status requests then.
    const int cap = std::max(1, m_config.maxApprovalSeconds);
    // Example: first wait 5, next wait 2, 100 polls need 203 s. With a cap of 60 this becomes 1 +
    // (60 - 5) / 2 = 28 polls, ending at 5 + 27 * 2 = 59 s.
    if (firstWait + static_cast<long long>(polls - 1) * nextWait > cap)
        polls = firstWait >= cap ? 1 : 1 + (cap - firstWait) / nextWait;
    const auto start = clock.now();
    // The moment of the last status request the bank allows: the countdown runs to it.
    const auto lastPoll = start + seconds(firstWait + static_cast<long long>(polls - 1) * nextWait);
    // The destructor tells the handler that the wait is over on every return path, including
    // failures.
    struct Ended
    {
        TanHandler& handler;
        ~Ended() { handler.approvalEnded(); }
    } ended{handler};

    // Later status requests are timed from the planned moment, not from when the reply arrived, so
    // slow replies do not stretch the schedule.
    auto next = start + seconds(firstWait);
    for (int poll = 0;; ++poll) {
        // All allowed status requests were answered "not yet", so the wait ends as a timeout.
        if (poll >= polls) {
            m_authenticationFailed = true;
            return localFailure(vars, transport, HbciLocalError::ApprovalTimeout);
        }
        // Wait as the bank asks, telling the user how long the program still waits.
        for (auto now = clock.now(); now < next; now = clock.now()) {
            if (m_config.cancelled()) {
                m_authenticationFailed = true;
                return localFailure(vars, transport, HbciLocalError::NoTan);
            }
            // Seconds are rounded up, e.g. 1500 ms left shows as 2.
            const auto left = std::chrono::duration_cast<milliseconds>(lastPoll - now).count();
            handler.approvalPending(challenge, static_cast<int>((left + 999) / 1000));
            // Sleeps at most 250 ms so that cancellation and the countdown are checked often. The
            // extra millisecond makes the loop pass next instead of waking just before it.
            clock.sleepFor(std::min(milliseconds(250), std::chrono::duration_cast<milliseconds>(next - now) +
                                                            milliseconds(1)));
        }
        next += seconds(nextWait);
        std::string message;
        std::string reply;
        if (!BuildSignedMessage({HktanStatus(3, challenge.reference)}, vars, message, &m_log))
            return localFailure(vars, transport, HbciLocalError::BuildSync);
        if (!exchange(transport, message, reply))
            return transportFailure(vars, transport);
        CHbciSegmentList segments;
        if (!EvaluateReply(reply, vars, segments, &m_log))
            return localFailure(vars, transport, HbciLocalError::Evaluate);
        if (ResultCode(vars.Text("hirmg")) >= 9000) {
            m_authenticationFailed = true;
            return true;
        }
        if (ReplyHasCode(segments, 3956)) { // not yet approved
            // Each further status request needs the next message number.
            vars.Add("nachrichtnr", 1);
            continue;
        }
        // Any reply other than "not yet" is treated as the job's answer.
        if (!evaluate(reply, nullptr))
            return localFailure(vars, transport, HbciLocalError::Evaluate);
        return true;
    }
}

bool CHbciApi::chooseTanMethod(CHbciKonto& konto)
{
    // Asking needs a handler, HBCI 3.0 and a non-empty list of allowed methods from the bank.
    if (!m_config.tanHandler || konto.hbciVersion != 300 || m_tan.allowed.empty())
        return false;
    const std::vector<TanMethod> methods = m_tan.choosable();
    // If the account's current method is still choosable, nothing is asked.
    for (const TanMethod& m : methods)
        if (m.code == konto.securityFunction)
            return false;
    if (methods.size() < 2)
        return false; // the one allowed method is taken without asking
    // A returned code that is not in the list is ignored and leaves the method unchanged.
    const int chosen = m_config.tanHandler->chooseTanMethod(methods);
    for (const TanMethod& m : methods) {
        if (m.code == chosen) {
            konto.securityFunction = chosen;
            konto.changed = true;
            return true;
        }
    }
    return false;
}

void CHbciApi::addReplyMessages(CHbciKonto& konto, CHbciVariables& vars) const
{
    // The account's messages receive "hirmg" first, then each "hirms" text in order.
    konto.messages.push_back(vars.Text("hirmg"));
    const int count = vars.Int("hirmscount");
    bool technicalError = false;
    for (int i = 0; i < count; ++i) {
        const std::string& message = vars.Text("hirms" + std::to_string(i));
        konto.messages.push_back(message);
        if (ResultCode(message) == 9000)
            technicalError = true;
    }
    // The flag is 1 only when "hirmg" is 9050, the address contains the configured domain, and
    // some message is 9000. FetchTurnovers then switches the balance request off and tries again.
    const bool postbank = ResultCode(vars.Text("hirmg")) == 9050 && addressContains(konto, m_config.postbankDomain);
    vars.SetInt("pb_technikerror", postbank && technicalError ? 1 : 0);
    // A comma list such as "12,34" becomes "12" and "34". The stored list is replaced only when
    // the reply named any.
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
    m_authenticationFailed = false;
    // The values kept with the account are loaded before the first init, because hktanVersion and
    // approvalLimits read them.
    m_accountHktanVersion = konto.hktanVersion;
    m_keptApprovalMethod = konto.securityFunction;
    m_keptApproval = {konto.approvalPolls, konto.approvalFirstWait, konto.approvalNextWait};
    m_camt = CamtParameters();
    const bool hadNoSystemId = !konto.hasSystemId();
    bool retriedSystemId = false;
    bool retriedRejectedId = false;
    bool retriedAddress = false;
    bool retriedTanMethod = false;
    bool retriedHktan = false;
    bool ok = false;
    while (true) {
        FillVariables(konto, vars);
        vars.SetInt("hibpa", 0); // always ask for the full parameter data
        ok = sendDialogInit(vars, transport);
        if (ok)
            break;
        // A code above 10000 ends at once, without retries and without addReplyMessages.
        if (ResultCode(vars.Text("hirmg")) > 10000) {
            konto.messages.push_back(vars.Text("hirmg"));
            return false;
        }
        // After a failed authentication the login is not repeated.
        if (m_authenticationFailed)
            break;
        // An account set up before the bank's parameters were kept: the bank asks for strong
        // authentication (9075), so the login is repeated once with HKTAN.
        if (!retriedHktan && m_accountHktanVersion == 0 && konto.hbciVersion == 300 && konto.securityFunction != 999 &&
            listsCode(vars, 9075)) {
            retriedHktan = true;
            m_accountHktanVersion = m_tan.hktanVersion > 0 ? m_tan.hktanVersion : 6;
            continue;
        }
        // A failing reply that still carried a system id is retried once with that id.
        const std::string& replyId = vars.Text("kundensystemid");
        if (!retriedSystemId && !konto.hasSystemId() && replyId.size() >= 2) {
            retriedSystemId = true;
            konto.systemId = replyId;
            continue;
        }
        // When "9210" is set and an id is stored, the id is cleared and the login retried once,
        // which adds the synchronisation job.
        if (!retriedRejectedId && vars.Int("9210") == 1 && konto.systemId.size() >= 2) {
            retriedRejectedId = true;
            konto.systemId.clear();
            continue;
        }
        const std::string& hikom = vars.Text("hikom");
        // A different address in "hikom" is taken and the login retried once.
        if (!retriedAddress && !hikom.empty() && !equalsIgnoreCaseCp1252(hikom, konto.url)) {
            retriedAddress = true;
            konto.url = hikom;
            continue;
        }
        const int newItan = vars.Int("newitan");
        // Each retry sets its own flag and can happen only once, so at most six inits run before
        // the loop ends.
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

    // After a successful login the messages just added are dropped; only the side effects of
    // addReplyMessages remain.
    konto.messages.clear();
    konto.bpdVersion = vars.Int("hibpa");
    konto.updVersion = vars.Int("hiupa");
    const std::string& systemId = vars.Text("kundensystemid");
    // A system id received for the first time marks the account changed, which makes
    // FetchTurnovers open a second dialog with it.
    if (hadNoSystemId && systemId.size() >= 2)
        konto.changed = true;
    konto.systemId = systemId;
    if (m_tan.hktanVersion > 0)
        konto.hktanVersion = m_tan.hktanVersion;
    const bool chosen = chooseTanMethod(konto);
    const int newItan = vars.Int("newitan");
    // The bank's "newitan" replaces the method only if the user was not asked, the method's
    // variable is still 0, and the code is a different TAN code.
    if (!chosen && vars.Int(vars.Text("itan")) == 0 && inTanRange(newItan) && newItan != konto.securityFunction) {
        konto.securityFunction = newItan;
        konto.changed = true;
    }
    // The parameter data are kept with the account: a bank that sends them only now and
    // then is still asked in the form it offers, and awaited within its limits.
    if (m_camt.known) {
        konto.camtVersion = m_camt.version;
        konto.camtFormats = m_camt.formats;
    }
    if (konto.iban.empty() && !m_camt.iban.empty())
        konto.iban = m_camt.iban;
    // Limits are kept only for a decoupled method with a poll count. A method unknown to this
    // reply clears the kept limits if it differs from the last one, and keeps them if it is the
    // same.
    if (const TanMethod* method = m_tan.method(konto.securityFunction)) {
        const bool limits = method->decoupled && method->maxPolls > 0;
        konto.approvalPolls = limits ? method->maxPolls : 0;
        konto.approvalFirstWait = limits ? method->firstWaitSeconds : 0;
        konto.approvalNextWait = limits ? method->nextWaitSeconds : 0;
    } else if (konto.securityFunction != m_keptApprovalMethod) {
        konto.approvalPolls = konto.approvalFirstWait = konto.approvalNextWait = 0;
    }
    m_keptApprovalMethod = konto.securityFunction;
    m_keptApproval = {konto.approvalPolls, konto.approvalFirstWait, konto.approvalNextWait};
    // Advances to the message number of the first job after the init.
    vars.Add("nachrichtnr", 1);
    return true;
}

bool CHbciApi::EndFintsDialog(CHbciTransport& transport, CHbciVariables& vars)
{
    std::string message;
    std::string reply;
    CHbciSegmentList segments;
    bool ok = false;
    // Any failed step records its text in "hirmg"; the transport is closed in every case.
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
    // With no system id and method 999, the init asks for a new id and sends no HKTAN.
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
    // The version-7 preference in chooseVersion needs both IBAN and BIC.
    const bool both = !konto.iban.empty() && !konto.bic.empty();
    konto.balanceVersion = chooseVersion(konto.balanceVersion, "hisals", both, vars);
    konto.statementVersion = chooseVersion(konto.statementVersion, "hikazs", both, vars);
    vars.SetInt("hisals", konto.balanceVersion);
    vars.SetInt("hikazs", konto.statementVersion);
}

bool CHbciApi::fetchStatements(CHbciKonto& konto, CHbciVariables& vars, CHbciTransport& transport, bool camt,
                               const std::string& institute, std::string& mt940, CHbciFetchResult& result)
{
    auto fail = [&](const char* message) {
        konto.messages.push_back(message);
        transport.Close();
        return false;
    };
    // Marks the result as camt before any request, including on failure.
    result.camt = camt;
    if (camt) {
        // The account as international account; IBAN and BIC may be unknown (then empty).
        vars.SetText("ktiiban", konto.iban);
        vars.SetText("ktibic", konto.bic);
        for (size_t i = 0; i < konto.camtFormats.size(); ++i)
            vars.SetText("camtformat" + std::to_string(i), konto.camtFormats[i]);
    }
    const char* job = camt ? "HKCAZ" : "HKKAZ";
    size_t received = 0;
    CamtReplyData page;
    for (int request = 0;; ++request) {
        // The request cap turns an endless continuation into a failure.
        if (request >= m_config.maxStatementRequests)
            return fail(HbciLocalError::Evaluate);
        const Date today = Date::today();
        // The dates are set before each request. "umsatzbis" is added only for a start date before
        // today, and only for camt or an institute name containing the configured text.
        if (konto.fetchFrom.isSet()) {
            vars.SetText("umsatzvon", compactDate(konto.fetchFrom));
            const bool dresdner =
                !m_config.dresdnerInstitute.empty() &&
                toLowerAscii(institute).find(toLowerAscii(m_config.dresdnerInstitute)) != std::string::npos;
            // A camt request names the whole period.
            if ((camt || dresdner) && konto.fetchFrom < today)
                vars.SetText("umsatzbis", compactDate(today));
        }
        Evaluator evaluate;
        std::string requestTemplate;
        if (camt) {
            // Segment 3 is the job number that EvaluateCamtReply uses to find the matching HIRMS
            // and HICAZ.
            vars.SetInt("hkcaz", 3);
            requestTemplate = CamtStatementTemplate(vars, static_cast<int>(konto.camtFormats.size()));
            // EvaluateCamtReply clears page on every reply, so page holds only the current
            // request's documents.
            evaluate = [&vars, &page](const std::string& r, CHbciProtocolLog* log) {
                return EvaluateCamtReply(r, vars, page, log);
            };
        } else {
            vars.SetInt("hkkaz", 3);
            requestTemplate = HbciTemplates::Statement(vars);
            evaluate = [&vars](const std::string& r, CHbciProtocolLog* log) {
                return EvaluateStatementReply(r, vars, log);
            };
        }
        if (!runJob(transport, vars, requestTemplate, job, HbciLocalError::BuildStatement, evaluate))
            return fail(vars.Text("hirmg").c_str());
        addReplyMessages(konto, vars);
        // A bank error in the statement reply closes the transport without adding a local message;
        // the bank's own messages are already in konto.messages.
        if (ResultCode(vars.Text("hirmg")) >= 9000) {
            transport.Close();
            return false;
        }
        vars.Add("nachrichtnr", 1);
        if (camt) {
            // Sizes are summed over all pages before the documents are moved, so the limit covers
            // the whole fetch.
            for (const std::string& d : page.booked)
                received += d.size();
            for (const std::string& d : page.pending)
                received += d.size();
            if (received > m_config.maxStatementBytes)
                return fail(HbciLocalError::Evaluate);
            for (std::string& d : page.booked)
                result.camtBooked.push_back(std::move(d));
            for (std::string& d : page.pending)
                result.camtPending.push_back(std::move(d));
        } else {
            // The MT940 limit is checked before appending, so statements never exceeds
            // maxStatementBytes.
            if (mt940.size() + vars.Bytes("umsatz").size() > m_config.maxStatementBytes)
                return fail(HbciLocalError::Evaluate);
            mt940 += vars.Bytes("umsatz");
        }
        // Paging continues while the reply named a continuation point.
        if (vars.Text("aufsetzpunkt").empty())
            return true;
    }
}

bool CHbciApi::FetchTurnovers(CHbciKonto& konto, CHbciFetchResult& result)
{
    result = CHbciFetchResult();
    // A second round runs only when the first switched the balance request off.
    for (int round = 0; round < 2; ++round) {
        CBankDirectoryEntry directory;
        // The directory supplies only the institute name here; a failed lookup leaves it empty.
        LookupBank(m_config.directoryPath, konto.bankCode, directory);
        const bool wantBalance = konto.balanceOff != 1;

        CHbciVariables vars;
        CHbciTransport transport(m_config);
        if (!Synchronize(konto, vars, transport))
            return false;
        // A changed account (new system id or TAN method) is logged in again, so the jobs run in a
        // dialog that uses the new values.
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
        if (wantBalance) {
            vars.SetInt("hksal", 3);
            auto balance = [&vars](const std::string& r, CHbciProtocolLog* log) {
                return EvaluateBalanceReply(r, vars, log);
            };
            if (!runJob(transport, vars, HbciTemplates::Balance(vars.Int("hisals")), "HKSAL",
                        HbciLocalError::BuildBalance, balance))
                return fail(vars.Text("hirmg").c_str());
            addReplyMessages(konto, vars);
            if (ResultCode(vars.Text("hirmg")) >= 9000) {
                transport.Close();
                // With the flag set, the balance request is switched off for good and the whole
                // fetch repeated without it.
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

        // camt where the bank offers it for the account; MT940 only otherwise.
        const bool camt = konto.camtVersion >= 1 && !konto.camtFormats.empty();
        std::string statements;
        if (!fetchStatements(konto, vars, transport, camt, directory.institute, statements, result))
            return false;
        if (!EndFintsDialog(transport, vars)) {
            konto.messages.push_back(vars.Text("hirmg"));
            return false;
        }

        // camt documents go back unparsed in result; only MT940 is parsed here.
        if (camt)
            return true;
        CMt940Parser parser;
        parser.Parse(statements);
        for (const auto& e : parser.entries()) {
            CHbciUmsatz u;
            u.kind = e.kind;
            u.date = e.date;
            // A balance entry's amount is its balance, so every entry carries one amount.
            u.amount = e.kind == CMt940Eintrag::Balance ? e.balance : e.amount;
            u.credit = e.credit;
            u.amountTooLarge = e.amountTooLarge;
            u.unreadable = e.unreadable;
            u.line = e.line;
            u.balance = e.balance;
            u.statementNumber = e.statementNumber;
            u.transactionCode = e.transactionCode;
            u.counterAccount = e.counterAccount;
            u.counterBankCode = e.counterBankCode;
            u.currency = e.currency;
            u.purpose = e.purpose;
            u.postingText = e.postingText;
            u.counterName = e.counterName;
            // Entries are read in order, so with the balance request off the last balance entry of
            // the statements wins.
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
