// Strong customer authentication: reading the bank's TAN parameters and challenges, the
// challenge text's formatting, the TAN's masking in the log, and whole dialogs against the
// mock bank behaving as banks under PSD2 do (TAN, app approval, refusals, 90 days).

#include "FintsTestSupport.h"
#include "banking/BankingRun.h"
#include "banking/TanExchange.h"
#include "banking/fints/HbciApi.h"
#include "banking/fints/HbciMessage.h"
#include "banking/fints/TanSupport.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// PIN put into each account the fixture builds; the account reloaded in the limits test gets it
// set again by hand after Load.
const char* kPin = "Geh31m!x";
// Also the default answer of ScriptedTan, so the log checks can search for it to show that the TAN
// never appears in clear.
const char* kTan = "739251"; // the mock bank's good TAN

// Answers as a user would and records what the program asked.
class ScriptedTan : public TanHandler
{
public:
    // Keeps the offered list so a test can see whether a choice was asked at all. It returns the
    // method code held in chosen, not an index into the list: 0 unless a test sets it, as the
    // new-account test does with 946.
    int chooseTanMethod(const std::vector<TanMethod>& methods) override
    {
        offered = methods;
        return chosen;
    }
    // Each question is recorded, so challenges.size() counts the TANs asked. The question succeeds
    // only for a non-empty answer, so setting answer to an empty string makes it fail.
    bool askTan(const TanChallenge& challenge, std::string& tan) override
    {
        challenges.push_back(challenge);
        tan = answer;
        return !answer.empty();
    }
    // Keeps the latest approval text and every secondsLeft in call order, so a test can compare
    // the first value of the countdown with the last.
    void approvalPending(const TanChallenge& challenge, int secondsLeft) override
    {
        approvalText = challenge.text;
        countdown.push_back(secondsLeft);
    }
    // Counts finished approval waits; the app test expects one for the login and one for the older
    // statements.
    void approvalEnded() override { ++approvalsEnded; }

    int chosen = 0;
    std::string answer = kTan;
    std::vector<TanMethod> offered;
    std::vector<TanChallenge> challenges;
    std::string approvalText;
    std::vector<int> countdown;
    int approvalsEnded = 0;
};

// Time that passes only by sleeping: the approval waits take no real time.
class FakeClock : public FintsClock
{
public:
    // Time moves only when the code under test calls sleepFor, so the fake time that passes is the
    // sum of its waits. In the limits test that is 3 + 3 × 2 = 9 seconds.
    std::chrono::steady_clock::time_point now() override { return m_now; }
    void sleepFor(std::chrono::milliseconds duration) override { m_now += duration; }
    std::chrono::steady_clock::time_point m_now{};
};

class FintsTan : public ::testing::Test
{
protected:
    // A fixed today makes the 90-day rule decide the same way on every run; TearDown sets it back
    // to an unset Date so it does not carry over into other tests.
    void SetUp() override { Clock::setToday(Date(15, 12, 2026)); }
    void TearDown() override { Clock::setToday(Date()); }

    // Each call builds a fresh config, but each one points at the same user and clock. An API and
    // a transport built from two calls therefore share one ScriptedTan and one FakeClock. The log
    // goes into the test's own directory, where the login test reads it back.
    FintsConfig config()
    {
        FintsConfig c;
        c.caFile = MockBank::caFile();
        c.logPath = dir.file("protokoll.txt");
        c.connectTimeoutSeconds = 5;
        c.transferTimeoutSeconds = 20;
        c.stallSeconds = 10;
        c.tanHandler = &user;
        c.clock = &clock;
        return c;
    }

    // A synchronised account that uses the given method.
    static CHbciKonto konto(const MockBank& bank, int method, const Date& from = Date(1, 12, 2026))
    {
        // The system id and HKTAN version are set as after a first synchronisation. Tests clear
        // systemId, or zero hktanVersion, to take the paths of a new or older account.
        CHbciKonto k;
        k.bankCode = "12030000";
        k.accountNumber = "1234567";
        k.userId = "tester";
        k.typedPin = kPin;
        k.url = bank.url();
        k.hbciVersion = 300;
        k.systemId = "SYS0";
        // Holds the TAN method code. The new-account test passes 999, a code that is not among the
        // two methods the mock bank offers.
        k.securityFunction = method;
        k.hktanVersion = 7; // as the first synchronisation with the bank left it
        // The default start lies 14 days before the fixed today, inside 90 days, so statements
        // need no second TAN. Passing a start about six months back leaves that window.
        k.fetchFrom = from;
        return k;
    }

    // Joins the job codes of one request with spaces and the requests with " | ". For example, a
    // login with TAN followed by the TAN answer gives "HKIDN HKVVB HKTAN | HKTAN".
    static std::string jobs(const std::vector<MockBank::Request>& requests)
    {
        std::string text;
        for (const auto& r : requests) {
            if (!text.empty())
                text += " | ";
            for (size_t i = 0; i < r.jobs.size(); ++i)
                text += (i ? " " : "") + r.jobs[i];
        }
        return text;
    }

    static int turnovers(const CHbciFetchResult& result)
    {
        int n = 0;
        for (const auto& e : result.entries)
            n += e.kind == 2;
        return n;
    }

    // Counts only requests whose sole job is HKTAN. A login or statement request that carries
    // HKTAN beside another job is not counted, so in the app tests this is the number of status
    // polls.
    static int statusRequests(const std::vector<MockBank::Request>& requests)
    {
        int n = 0;
        for (const auto& r : requests)
            n += r.jobs == std::vector<std::string>{"HKTAN"};
        return n;
    }

    // The config stores pointers to user and clock, so both must live as long as any API the test
    // builds; as fixture members they do.
    TempDir dir;
    ScriptedTan user;
    FakeClock clock;
};

} // namespace

// Each case gives the input, the expected HTML and the expected plain text. The HTML keeps b, i,
// u, br, ul and li, writes every br form as <br>, and escapes other tags, tags with attributes and
// bare "&". The plain text drops the allowed tags, turns br into a newline and li into "- " items,
// and decodes entities. Each control character becomes a space, so "\x01\x1b" turns into two
// blanks.
TEST(ChallengeText, KeepsOnlyTheFormattingFintsAllows)
{
    const struct
    {
        const char* in;
        const char* html;
        const char* plain;
    } cases[] = {
        {"<b>TAN</b> f\xFCr <i>Auftrag</i> <u>1</u>", "<b>TAN</b> f\xFCr <i>Auftrag</i> <u>1</u>",
         "TAN f\xFCr Auftrag 1"},
        {"Zeile<br>zwei<BR/>drei<br />", "Zeile<br>zwei<br>drei<br>", "Zeile\nzwei\ndrei\n"},
        {"<ul><li>eins</li><li>zwei</li></ul>", "<ul><li>eins</li><li>zwei</li></ul>", "\n- eins\n- zwei\n"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;", "<script>alert(1)</script>"},
        {"<b onclick=\"x\">fett</b>", "&lt;b onclick=&quot;x&quot;&gt;fett</b>", "<b onclick=\"x\">fett"},
        {"<img src=x>", "&lt;img src=x&gt;", "<img src=x>"},
        {"A &amp; B &lt;5 & C", "A &amp; B &lt;5 &amp; C", "A & B <5 & C"},
        {"Ende\x01\x1b[2J", "Ende\x01\x1b[2J", "Ende  [2J"},
    };
    // Streaming c.in names the failing case in the report.
    for (const auto& c : cases) {
        EXPECT_EQ(ChallengeHtml(c.in), c.html) << c.in;
        EXPECT_EQ(ChallengePlainText(c.in), c.plain) << c.in;
    }
}

TEST(TanParametersRead, MethodsAllowedMethodsAndJobsFromTheBankParameters)
{
    // HITANS 6 lists one method, HITANS 7 two (the second decoupled with its limits).
    auto method = [](const std::string& code, const std::string& name, const std::string& decoupled) {
        // Builds one method element. The tail shapes the decoupled part: empty for version 6,
        // ":::::" for a non-decoupled method in version 7, and ":10:5:2:J:J" for the app. That
        // tail is read back as 10 polls, a 5 s first wait and a 2 s wait after that.
        return code + ":2:ID:::" + name + ":6:1:TAN:2048:N:1:N:0:0:N:J:00:0:N:" + decoupled;
    };
    const std::string payload = "HIRMG:2:2+0010::ok'HIRMS:3:2:4+3920::Zugelassen:942:946+0020::ok'"
                                "HIPINS:4:1:4+1+1+0+5:20:6:Kennung::HKSAL:N:HKKAZ:J'"
                                "HITANS:5:6:4+1+1+1+J:N:0:" +
                                method("942", "Bild-TAN", "") +
                                "'"
                                "HITANS:6:7:4+1+1+1+J:N:0:" +
                                method("942", "Bild-TAN", ":::::") + ":" + method("946", "App", ":10:5:2:J:J") + "'";
    CHbciSegmentList segments;
    segments.Parse(payload);
    TanParameters p;
    // With HITANS in versions 6 and 7, the higher version sets hktanVersion and the method list,
    // which gives two methods. The allowed codes come from the HIRMS message that lists 942 and
    // 946. HIPINS sets HKSAL to N and HKKAZ to J, and the lookup ignores case.
    ReadTanParameters(segments, p);
    EXPECT_EQ(p.hktanVersion, 7);
    ASSERT_EQ(p.methods.size(), 2u);
    EXPECT_EQ(p.methods[0].code, 942);
    EXPECT_EQ(p.methods[0].name, "Bild-TAN");
    EXPECT_FALSE(p.methods[0].decoupled);
    EXPECT_EQ(p.methods[1].code, 946);
    EXPECT_TRUE(p.methods[1].decoupled);
    EXPECT_EQ(p.methods[1].maxPolls, 10);
    EXPECT_EQ(p.methods[1].firstWaitSeconds, 5);
    EXPECT_EQ(p.methods[1].nextWaitSeconds, 2);
    EXPECT_EQ(p.allowed, (std::vector<int>{942, 946}));
    EXPECT_FALSE(p.jobNeedsTan("HKSAL"));
    EXPECT_TRUE(p.jobNeedsTan("hkkaz"));
    EXPECT_FALSE(p.jobNeedsTan("HKCCS")) << "a job HIPINS does not list needs no TAN";
    EXPECT_TRUE(TanParameters().jobNeedsTan("HKSAL")) << "without HIPINS every job is authenticated";
}

TEST(TanChallengeRead, TanApprovalPictureAndNoAuthentication)
{
    const std::string png = "\x89PNG\r\n\x1a\nDATA";
    std::string hhd = std::string("\x00\x09", 2) + "image/png" + std::string("\x00", 1) + char(png.size()) + png;
    CHbciSegmentList tan;
    // In FinTS "?" escapes the next character, so the reference "R?+1" reads as "R+1". "@n@"
    // introduces n bytes of binary data; here those bytes hold the picture's MIME type and the
    // picture itself.
    tan.Parse("HIRMG:2:2+0010::ok'HIRMS:3:2:5+0030::TAN erforderlich'HITAN:4:6:5+4++R?+1+Bitte <b>TAN</b>+@" +
              std::to_string(hhd.size()) + "@" + hhd + "'");
    TanChallenge c;
    ASSERT_TRUE(ReadTanChallenge(tan, c));
    EXPECT_EQ(c.reference, "R+1");
    EXPECT_EQ(c.text, "Bitte <b>TAN</b>");
    EXPECT_EQ(c.imageMime, "image/png");
    EXPECT_EQ(c.image, png);
    EXPECT_FALSE(c.decoupled);
    // Both builders escape the reference again. Process 2 answers a challenge in the given
    // version; the status request uses version 7 with "S".
    EXPECT_EQ(HktanProcess2(3, 6, c.reference), "HKTAN:3:6+2++++R?+1+N'");
    EXPECT_EQ(HktanStatus(3, "R1"), "HKTAN:3:7+S++++R1+N'");

    CHbciSegmentList app;
    app.Parse("HIRMG:2:2+0010::ok'HIRMS:3:2:5+3955::In der App freigeben'HITAN:4:7:5+4++R2+Freigabe'");
    // c is reused, so the empty image also shows that reading clears the picture left from the
    // previous challenge.
    ASSERT_TRUE(ReadTanChallenge(app, c));
    EXPECT_TRUE(c.decoupled);
    EXPECT_TRUE(c.image.empty());

    // A chipTAN flicker code is no picture.
    CHbciSegmentList flicker;
    flicker.Parse("HIRMG:2:2+0010::ok'HITAN:4:6:5+4++R3+Text+@8@0388A014'");
    ASSERT_TRUE(ReadTanChallenge(flicker, c));
    EXPECT_TRUE(c.image.empty());

    // Each of these is rejected: a HITAN whose HIRMS says no authentication is needed, a HITAN
    // that ends after its reference with no challenge text, and an answer with no HITAN at all.
    for (const char* none : {"HIRMG:2:2+0010::ok'HIRMS:3:2:5+3076::Keine SCA'HITAN:4:6:5+4++noref+x'",
                             "HIRMG:2:2+0010::ok'HITAN:4:6:5+4++noref'", "HIRMG:2:2+0010::ok'"}) {
        CHbciSegmentList list;
        list.Parse(none);
        EXPECT_FALSE(ReadTanChallenge(list, c)) << none;
    }
}

TEST(TanLog, TheTanIsMaskedLikeThePin)
{
    const std::string message = "HNSHA:5:2+1++Pin?+1:73?+9'HKTAN:3:6+2++++R1+N'";
    // The PIN and TAN are given unescaped but are found in their escaped form. "Pin?+1" is six
    // characters and becomes six P's; "73?+9" is five and becomes five T's.
    const std::string printable = CHbciProtocolLog::Printable(message, "Pin+1", "73+9");
    EXPECT_EQ(printable.find("73"), std::string::npos) << printable;
    EXPECT_NE(printable.find("PPPPPP:TTTTT'"), std::string::npos) << printable;
}

TEST_F(FintsTan, LoginAndStatementsWithAPictureTan)
{
    MockBank bank("psd2");
    ASSERT_TRUE(bank.isRunning());
    CHbciApi api(config());
    CHbciKonto k = konto(bank, 942);
    CHbciFetchResult result;
    ASSERT_TRUE(api.FetchTurnovers(k, result)) << (k.messages.empty() ? "" : k.messages.back());
    EXPECT_EQ(turnovers(result), 3);
    const auto requests = bank.requests();
    // The login carries HKTAN, and a lone HKTAN then sends the TAN. HKSAL and HKKAZ each carry
    // HKTAN but draw no challenge.
    EXPECT_EQ(jobs(requests), "HKIDN HKVVB HKTAN | HKTAN | HKSAL HKTAN | HKKAZ HKTAN | HKEND");
    ASSERT_EQ(user.challenges.size(), 1u) << "statements of the last 90 days need no second TAN";
    EXPECT_EQ(user.challenges[0].imageMime, "image/png");
    EXPECT_NE(user.challenges[0].text.find("<b>TAN</b>"), std::string::npos);
    EXPECT_EQ(k.hktanVersion, 7) << "the account keeps the HKTAN version the bank offers";

    CHbciSegmentList inner;
    inner.Parse(requests[0].inner);
    // At login, HKTAN's third element names the job it authorises, HKIDN, and the segment sits at
    // number 5 of the inner message.
    EXPECT_EQ(inner.ByCode("HKTAN")->Get(3, 1), "HKIDN");
    EXPECT_EQ(inner.ByCode("HKTAN")->number, 5);
    inner.Parse(requests[1].inner);
    // The second message is process 2, and the TAN travels in the second part of HNSHA's fourth
    // element.
    EXPECT_EQ(inner.ByCode("HKTAN")->Get(2, 1), "2");
    EXPECT_EQ(inner.ByCode("HNSHA")->Get(4, 2), kTan);
    inner.Parse(requests[2].inner);
    EXPECT_EQ(inner.ByCode("HNSHA")->Get(4, 2), "") << "a TAN is used once";

    const std::string log = ReadFile(dir.file("protokoll.txt"));
    EXPECT_EQ(log.find(kTan), std::string::npos);
    EXPECT_NE(log.find("TTTTTT"), std::string::npos);
}

// A zero HKTAN version makes the first login go without HKTAN. The bank's answer leads to a second
// login with HKTAN, which is why HKIDN HKVVB appears twice, and the account then keeps version 7.
TEST_F(FintsTan, AnAccountSetUpBeforeLearnsThatTheBankWantsAuthentication)
{
    MockBank bank("psd2");
    ASSERT_TRUE(bank.isRunning());
    CHbciApi api(config());
    CHbciKonto k = konto(bank, 942);
    k.hktanVersion = 0;
    CHbciFetchResult result;
    ASSERT_TRUE(api.FetchTurnovers(k, result)) << (k.messages.empty() ? "" : k.messages.back());
    EXPECT_EQ(jobs(bank.requests()), "HKIDN HKVVB | HKIDN HKVVB HKTAN | HKTAN | HKSAL HKTAN | HKKAZ HKTAN | HKEND");
    EXPECT_EQ(k.hktanVersion, 7);
}

TEST_F(FintsTan, StatementsOlderThan90DaysAskAgain)
{
    MockBank bank("psd2");
    ASSERT_TRUE(bank.isRunning());
    CHbciApi api(config());
    CHbciKonto k = konto(bank, 942, Date(1, 6, 2026));
    CHbciFetchResult result;
    ASSERT_TRUE(api.FetchTurnovers(k, result)) << (k.messages.empty() ? "" : k.messages.back());
    EXPECT_EQ(user.challenges.size(), 2u);
    EXPECT_EQ(turnovers(result), 3) << "the statements arrive with the answer to the TAN";
    // HKKAZ for the older period draws a second challenge. Its TAN goes in the lone HKTAN after
    // HKKAZ.
    EXPECT_EQ(jobs(bank.requests()), "HKIDN HKVVB HKTAN | HKTAN | HKSAL HKTAN | HKKAZ HKTAN | HKTAN | HKEND");
}

TEST_F(FintsTan, ApprovalInTheAppIsAwaitedWithACountdown)
{
    MockBank bank("psd2");
    ASSERT_TRUE(bank.isRunning());
    CHbciApi api(config());
    CHbciKonto k = konto(bank, 946, Date(1, 6, 2026));
    CHbciFetchResult result;
    ASSERT_TRUE(api.FetchTurnovers(k, result)) << (k.messages.empty() ? "" : k.messages.back());
    EXPECT_EQ(turnovers(result), 3);
    EXPECT_TRUE(user.challenges.empty()) << "no TAN is typed for an app approval";
    // Login and the old statements, each approved on the third status request.
    EXPECT_EQ(jobs(bank.requests()), "HKIDN HKVVB HKTAN | HKTAN | HKTAN | HKTAN | HKSAL HKTAN | HKKAZ HKTAN | "
                                     "HKTAN | HKTAN | HKTAN | HKEND");
    EXPECT_NE(user.approvalText.find("Banking-App"), std::string::npos);
    ASSERT_FALSE(user.countdown.empty());
    // The countdown is checked only to end no higher than it starts and to start at 300 seconds or
    // less; the fake clock sets how it steps.
    EXPECT_LE(user.countdown.back(), user.countdown.front());
    EXPECT_LE(user.countdown.front(), 300);
    EXPECT_EQ(user.approvalsEnded, 2);
}

TEST_F(FintsTan, ApprovalKeepsToTheBanksLimitsInDialogsWithoutParameterData)
{
    // The bank sends its parameter data (4 status requests, 3 s before the first, 2 s
    // between) only when the account synchronises, and ends the dialog with 9951 when asked
    // a fifth time. The limits are kept with the account and count in every later dialog;
    // before they were kept, a later fetch asked up to 100 times every 2 s.
    MockBank syncing("psd2-syncbpd");
    ASSERT_TRUE(syncing.isRunning());
    CHbciKonto k = konto(syncing, 946);
    // Without a system id the account must synchronise, and the synchronising dialog is the only
    // one in which this bank sends its limits.
    k.systemId.clear();
    {
        CHbciApi api(config());
        CHbciVariables vars;
        CHbciTransport transport(config());
        ASSERT_TRUE(api.Synchronize(k, vars, transport)) << (k.messages.empty() ? "" : k.messages.back());
        api.EndFintsDialog(transport, vars);
    }
    EXPECT_EQ(k.approvalPolls, 4);
    EXPECT_EQ(k.approvalFirstWait, 3);
    EXPECT_EQ(k.approvalNextWait, 2);
    EXPECT_EQ(statusRequests(syncing.requests()), 3) << "approved on the third status request";
    ASSERT_FALSE(user.countdown.empty());
    // The countdown runs from the 3 s first wait plus 2 s before each of the three later polls: 3
    // + 3 × 2 = 9.
    EXPECT_EQ(user.countdown.front(), 3 + 3 * 2) << "the countdown runs to the last status request allowed";

    CHbciKonto later;
    // Save and Load carry the limits over to a fresh account, so the later dialog has no parameter
    // data of its own.
    ASSERT_TRUE(later.Load(k.Save()));
    MockBank never("psd2-syncbpd-never");
    ASSERT_TRUE(never.isRunning());
    later.url = never.url();
    later.typedPin = kPin;
    user.countdown.clear();
    CHbciApi api(config());
    CHbciFetchResult result;
    const auto start = clock.now();
    // This bank never approves. After the fourth poll the fetch stops on its own with
    // ApprovalTimeout instead of polling a fifth time. The fake clock has then moved 9 s, and the
    // countdown has fallen from 9 to 1.
    EXPECT_FALSE(api.FetchTurnovers(later, result));
    EXPECT_EQ(statusRequests(never.requests()), 4);
    ASSERT_FALSE(later.messages.empty());
    EXPECT_EQ(later.messages.back(), HbciLocalError::ApprovalTimeout);
    for (const auto& m : later.messages)
        EXPECT_NE(ResultCode(m), 9951) << m;
    ASSERT_FALSE(user.countdown.empty());
    EXPECT_EQ(user.countdown.front(), 9);
    EXPECT_EQ(user.countdown.back(), 1);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(clock.now() - start).count(), 9);
}

TEST_F(FintsTan, RefusalsEndTheDialogWithTheBanksMessage)
{
    // Each case gives the mock scenario, the method, the user's answer, and the code that one of
    // the account's messages must start with.
    const struct
    {
        const char* scenario;
        int method;
        const char* answer;
        const char* code;
    } cases[] = {
        {"psd2", 942, "000000", "9941"},       // wrong TAN
        {"psd2-reject", 946, kTan, "9955"},    // approval refused in the app
        {"psd2-badproduct", 942, kTan, "9078"} // product id not registered
    };
    for (const auto& c : cases) {
        MockBank bank(c.scenario);
        ASSERT_TRUE(bank.isRunning());
        user.answer = c.answer;
        CHbciApi api(config());
        CHbciKonto k = konto(bank, c.method);
        CHbciFetchResult result;
        EXPECT_FALSE(api.FetchTurnovers(k, result)) << c.scenario;
        bool found = false;
        for (const auto& m : k.messages)
            found = found || m.rfind(c.code, 0) == 0;
        EXPECT_TRUE(found) << c.scenario;
        int logins = 0;
        for (const auto& r : bank.requests())
            logins += !r.jobs.empty() && r.jobs[0] == "HKIDN";
        EXPECT_EQ(logins, 1) << c.scenario << ": a refused authentication is not retried";
    }
}

TEST_F(FintsTan, NewAccountChoosesItsMethodOnceAndKeepsIt)
{
    MockBank bank("psd2");
    ASSERT_TRUE(bank.isRunning());
    // The choice is given by method code. A cleared system id and the unknown method 999 make
    // Resynchronize offer both methods.
    user.chosen = 946;
    CHbciApi api(config());
    CHbciKonto k = konto(bank, 999);
    k.systemId.clear();
    ASSERT_TRUE(api.Resynchronize(k)) << (k.messages.empty() ? "" : k.messages.back());
    ASSERT_EQ(user.offered.size(), 2u);
    EXPECT_EQ(user.offered[0].name, "Bild-TAN");
    EXPECT_EQ(user.offered[1].name, "App-Freigabe");
    EXPECT_EQ(k.securityFunction, 946);

    user.offered.clear();
    CHbciFetchResult result;
    ASSERT_TRUE(api.FetchTurnovers(k, result)) << (k.messages.empty() ? "" : k.messages.back());
    EXPECT_TRUE(user.offered.empty()) << "the stored choice is not asked again";
    EXPECT_EQ(k.securityFunction, 946);
}

TEST_F(FintsTan, WithoutAnyoneToAskTheRunReportsIt)
{
    MockBank bank("psd2");
    ASSERT_TRUE(bank.isRunning());
    FintsConfig c = config();
    // With no handler the TAN asked at login cannot be answered, so the run fails and reports this
    // in its last message, checked by result code.
    c.tanHandler = nullptr;
    CHbciApi api(c);
    CHbciKonto k = konto(bank, 942);
    CHbciFetchResult result;
    EXPECT_FALSE(api.FetchTurnovers(k, result));
    ASSERT_FALSE(k.messages.empty());
    EXPECT_EQ(ResultCode(k.messages.back()), 10006);
}

TEST(TanExchangeThreads, TheWorkerWaitsForTheWindowsAnswerOrTheCancel)
{
    std::atomic<bool> cancel{false};
    TanExchange exchange(cancel);
    std::string tan;
    bool answered = false;
    // askTan blocks the worker until answerTan is called. tan and answered are read only after
    // join, which orders those accesses.
    std::thread worker([&] {
        TanChallenge c;
        c.text = "Bitte TAN";
        answered = exchange.askTan(c, tan);
    });
    // Spin until the worker has posted its question; otherwise challenge() and answerTan could run
    // before the question exists.
    while (exchange.pendingQuestion() != TanExchange::Question::Tan)
        std::this_thread::yield();
    EXPECT_EQ(exchange.challenge().text, "Bitte TAN");
    exchange.answerTan("4711");
    worker.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(tan, "4711");
    EXPECT_EQ(exchange.pendingQuestion(), TanExchange::Question::None);

    int chosen = -1;
    std::thread chooser([&] { chosen = exchange.chooseTanMethod({TanMethod{942, "Bild-TAN"}}); });
    while (exchange.pendingQuestion() != TanExchange::Question::ChooseMethod)
        std::this_thread::yield();
    // Setting the flag given to the exchange wakes the waiting chooser, which returns 0.
    cancel = true;
    chooser.join();
    EXPECT_EQ(chosen, 0) << "a cancelled run chooses nothing";
}
