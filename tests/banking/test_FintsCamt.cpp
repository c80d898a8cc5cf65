// Statements in camt form over FinTS: what the bank's parameter data offer, the HKCAZ request
// byte for byte, the HICAZ reply with its documents, and whole fetches against the mock bank
// behaving as German banks do since November 2025 (camt only, HKKAZ refused), with pages and
// with a TAN for the first page only.

#include "FintsTestSupport.h"
#include "banking/fints/CamtStatements.h"
#include "banking/fints/HbciApi.h"
#include "banking/fints/HbciMessage.h"

#include <gtest/gtest.h>

namespace {

// Prefix that, joined with a format name, gives the unescaped descriptor that parameter reading
// and the account keep; kWire08 and kWire02 are the same strings as they go over the wire.
const std::string kUrn = "urn:iso:std:iso:20022:tech:xsd:";
// The descriptors as they go over the wire: every ":" escaped.
const std::string kWire08 = "urn?:iso?:std?:iso?:20022?:tech?:xsd?:camt.052.001.08";
const std::string kWire02 = "urn?:iso?:std?:iso?:20022?:tech?:xsd?:camt.052.001.02";

// Parses a raw segment payload and reads the camt parameters for one account number. The default
// number also matches the UPD entry "0001234567", so leading zeros do not stop the match (see the
// HIUPD cases below), while "7654321" does not match.
CamtParameters readFrom(const std::string& payload, const std::string& account = "1234567")
{
    CHbciSegmentList segments;
    segments.Parse(payload);
    CamtParameters params;
    ReadCamtParameters(segments, account, params);
    return params;
}

// Wraps bytes as a FinTS binary element "@length@bytes", e.g. "<b>2</b>" (8 bytes) becomes
// "@8@<b>2</b>". The reader takes exactly that many bytes, so delimiters inside stay unescaped.
std::string binary(const std::string& bytes)
{
    return "@" + std::to_string(bytes.size()) + "@" + bytes;
}

} // namespace

TEST(FintsCamt, ParametersOfferCamtOnlyWithAFormatReadHereAndTheAccountsConsent)
{
    const std::string bpa = "HIBPA:10:3:4+7+280:12030000+Testbank+1+1+300'";
    // The bank lists .02 before .08, yet the expected format list puts .08 first, which is the
    // order the request later sends.
    const std::string both = "HICAZS:11:1:4+1+1+0+450:N:N:" + kWire02 + ":" + kWire08 + "'";
    // Per case: the expected camt version (0 where camt is not usable), the formats in request
    // order, and the IBAN taken from a matching UPD entry (empty when none matches).
    const struct
    {
        const char* what;
        std::string payload;
        int version;
        std::vector<std::string> formats;
        std::string iban;
    } cases[] = {
        {"both formats, .08 asked first", bpa + both, 1, {kUrn + "camt.052.001.08", kUrn + "camt.052.001.02"}, ""},
        {"only .02", bpa + "HICAZS:11:1:4+1+1+0+450:N:N:" + kWire02 + "'", 1, {kUrn + "camt.052.001.02"}, ""},
        {"short descriptor", bpa + "HICAZS:11:1:4+1+1+0+450:N:N:camt.052.001.08.xsd'", 1, {"camt.052.001.08.xsd"},
         ""},
        {"only formats not read here", bpa + "HICAZS:11:1:4+1+1+0+450:N:N:camt.053.001.02:camt.052.001.080'", 0, {},
         ""},
        {"a version not spoken", bpa + "HICAZS:11:2:4+1+1+0+450:N:N:" + kWire08 + "'", 0, {}, ""},
        {"no HICAZS", bpa + "HIKAZS:11:5:4+1+1+90:N'", 0, {}, ""},
        {"the account's jobs lack HKCAZ",
         bpa + both + "HIUPD:17:6:4+0001234567::280:12030000+DE02120300000001234567+tester+1+EUR+A++G++HKSAL:1+HKKAZ:1'",
         0,
         {},
         "DE02120300000001234567"},
        {"the account's jobs name HKCAZ",
         bpa + both + "HIUPD:17:6:4+0001234567::280:12030000+DE02120300000001234567+tester+1+EUR+A++G++HKCAZ:1'", 1,
         {kUrn + "camt.052.001.08", kUrn + "camt.052.001.02"}, "DE02120300000001234567"},
        {"another account's jobs do not count", bpa + both + "HIUPD:17:6:4+7654321::280:12030000+DE8+t+1+EUR+A++G++HKSAL:1'",
         1, {kUrn + "camt.052.001.08", kUrn + "camt.052.001.02"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case parses its own payload, so nothing carries over between cases.
        const CamtParameters p = readFrom(c.payload);
        // known is true even where version is 0: it follows the presence of HIBPA, not camt
        // support, as the check after the loop shows.
        EXPECT_TRUE(p.known);
        EXPECT_EQ(p.version, c.version);
        EXPECT_EQ(p.formats, c.formats);
        EXPECT_EQ(p.iban, c.iban);
    }
    EXPECT_FALSE(readFrom(both).known) << "without HIBPA the reply carries no parameter data";
}

TEST(FintsCamt, RequestBytes)
{
    // Each tail starts at the element after the format list. "N" is always sent. Trailing empty
    // elements are dropped, but empty dates before a continuation point keep their places, so the
    // point always lands in element 8. Its "+" is escaped to "?+".
    const struct
    {
        const char* from;
        const char* to;
        const char* resume;
        std::string tail;
    } cases[] = {
        {"20261201", "20261215", "", "+N+20261201+20261215'"},
        {"20261201", "20261215", "A+1", "+N+20261201+20261215++A?+1'"},
        {"20261201", "", "", "+N+20261201'"},
        {"", "", "A+1", "+N++++A?+1'"},
        {"", "", "", "+N'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        // Fresh variables per case, so dates or a continuation point from one case cannot leak
        // into the next.
        CHbciVariables v;
        v.SetText("ktiiban", "DE02120300000001234567");
        v.SetText("ktibic", "BYLADEM1001");
        v.SetText("kontonummer", "1234567");
        v.SetText("localblz", "12030000");
        v.SetText("camtformat0", kUrn + "camt.052.001.08");
        v.SetText("camtformat1", kUrn + "camt.052.001.02");
        v.SetText("umsatzvon", c.from);
        v.SetText("umsatzbis", c.to);
        v.SetText("aufsetzpunkt", c.resume);
        std::string out;
        // The second argument matches the number of camtformat variables set (2 here, 1 below).
        ASSERT_TRUE(ExpandTemplate(CamtStatementTemplate(v, 2), v, out));
        // Segment number 3, version 1. The account element holds IBAN, BIC, number, an empty
        // sub-account, country 280 and bank code. The formats follow in camtformat0, camtformat1
        // order, with ":" escaped.
        EXPECT_EQ(out, "HKCAZ:3:1+DE02120300000001234567:BYLADEM1001:1234567::280:12030000+" + kWire08 + ":" + kWire02 +
                           c.tail);
    }
    // Without IBAN and BIC the account still goes by number and bank code.
    CHbciVariables v;
    // All optional inputs are set empty. IBAN and BIC leave empty places ("::") before the number,
    // and nothing follows "N" after the single format.
    for (const char* name : {"ktiiban", "ktibic", "umsatzvon", "umsatzbis", "aufsetzpunkt"})
        v.SetText(name, "");
    v.SetText("kontonummer", "1234567");
    v.SetText("localblz", "12030000");
    v.SetText("camtformat0", "camt.052.001.02");
    std::string out;
    ASSERT_TRUE(ExpandTemplate(CamtStatementTemplate(v, 1), v, out));
    EXPECT_EQ(out, "HKCAZ:3:1+::1234567::280:12030000+camt.052.001.02+N'");
}

TEST(FintsCamt, ReplyDocumentsAndContinuationPoint)
{
    // Document bytes hold every FinTS delimiter; binary elements are taken unscanned.
    const std::string doc1 = "<a x='1'>+:?@</a>";
    const std::string doc2 = "<b>2</b>";
    const std::string pending = "<p>vorgemerkt</p>";
    // The account element as the bank echoes it in HICAZ, shared by every case.
    const std::string account = "DE02120300000001234567::1234567::280:12030000";
    // Per case: the booked and pending documents expected, the continuation point after unescaping
    // ("A?+B" becomes "A+B"), and the HIRMG code as ResultCode reads it ("0010" gives 10).
    const struct
    {
        const char* what;
        std::string payload;
        std::vector<std::string> booked;
        std::vector<std::string> pending;
        std::string resume;
        int code;
    } cases[] = {
        {"two booked documents, a pending one and more to come",
         "HIRMG:2:2+3060::Hinweise'HIRMS:3:2:3+0020::ok+3040::mehr:A?+B'HICAZ:4:1:3+" + account + "+" + kWire08 + "+" +
             binary(doc1) + ":" + binary(doc2) + "+" + binary(pending) + "'",
         {doc1, doc2},
         {pending},
         "A+B",
         3060},
        {"the last page", "HIRMG:2:2+0010::ok'HICAZ:4:1:3+" + account + "+" + kWire08 + "+" + binary(doc2) + "'", {doc2},
         {}, "", 10},
        {"an HICAZ of another job is not this one's",
         "HIRMG:2:2+0010::ok'HIRMS:3:2:4+3040::mehr:X'HICAZ:4:1:4+" + account + "+" + kWire08 + "+" + binary(doc1) + "'",
         {}, {}, "", 10},
        {"a refusal brings no documents",
         "HIRMG:2:2+9050::Fehler'HIRMS:3:2:3+9010::nicht unterst\xFCtzt'HICAZ:4:1:3+" + account + "+" + kWire08 + "+" +
             binary(doc1) + "'",
         {}, {}, "", 9050},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHbciVariables v;
        // hkcaz 3 is the segment number of the request. HICAZ and HIRMS count only when they refer
        // to segment 3, so the case whose segments point at 4 yields neither documents nor the
        // 3040 continuation point.
        v.SetInt("itan", 999);
        v.SetInt("hkcaz", 3);
        // Stale values are preset to prove that evaluation replaces them. A reply without a
        // continuation point leaves aufsetzpunkt empty, and booked is replaced rather than
        // appended to.
        v.SetText("aufsetzpunkt", "OLD");
        CamtReplyData data;
        data.booked = {"stale"};
        // The refusal case still parses successfully; with the error codes it carries, the HICAZ
        // document is simply not taken.
        ASSERT_TRUE(EvaluateCamtReply(MakeReply(c.payload), v, data));
        EXPECT_EQ(ResultCode(v.Text("hirmg")), c.code);
        EXPECT_EQ(data.booked, c.booked);
        EXPECT_EQ(data.pending, c.pending);
        EXPECT_EQ(v.Text("aufsetzpunkt"), c.resume);
    }
    CHbciVariables v;
    CamtReplyData data;
    // Text that is not a reply fails. A reply that has HICAZ but lacks HIRMG fails too.
    EXPECT_FALSE(EvaluateCamtReply("not a reply", v, data));
    EXPECT_FALSE(EvaluateCamtReply(MakeReply("HICAZ:4:1:3+x'"), v, data)) << "no HIRMG";
}

namespace {

class FintsCamtDialog : public ::testing::Test
{
protected:
    // Pins today so the range end the code fills in is known; the HKCAZ checks expect this day as
    // the end date. TearDown puts back the default Date().
    void SetUp() override { Clock::setToday(Date(15, 12, 2026)); }
    void TearDown() override { Clock::setToday(Date()); }

    // Points TLS verification at the mock bank's CA file and writes the log into the temporary
    // directory, so tests can read it.
    FintsConfig config()
    {
        FintsConfig c;
        c.caFile = MockBank::caFile();
        c.logPath = dir.file("protokoll.txt");
        c.connectTimeoutSeconds = 5;
        c.transferTimeoutSeconds = 20;
        c.stallSeconds = 10;
        return c;
    }
    // A preset system id means no synchronisation step: the expected job lists below start without
    // HKSYN. fetchFrom gives the start of the requested range.
    static CHbciKonto konto(const MockBank& bank)
    {
        CHbciKonto k;
        k.bankCode = "12030000";
        k.accountNumber = "1234567";
        k.userId = "tester";
        k.typedPin = "Geh31m!x";
        k.url = bank.url();
        k.hbciVersion = 300;
        k.systemId = "SYS0";
        k.fetchFrom = Date(1, 12, 2026);
        return k;
    }
    // Joins each request's job codes with spaces and the requests with " | ", e.g. [HKIDN, HKVVB]
    // and [HKEND] give "HKIDN HKVVB | HKEND".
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
    // Returns a copy of the first segment with the code, or a default segment when absent, so Get
    // and Exists can be called on it without a null check.
    static CHbciSegment inner(const MockBank::Request& r, const char* code)
    {
        CHbciSegmentList list;
        list.Parse(r.inner);
        const CHbciSegment* seg = list.ByCode(code);
        return seg ? *seg : CHbciSegment();
    }
    TempDir dir;
};

// Always picks method 942 and answers every challenge with the same TAN. Each challenge reference
// is recorded so a test can count how often a TAN was asked. approvalPending does nothing.
class ScriptedTan : public TanHandler
{
public:
    int chooseTanMethod(const std::vector<TanMethod>&) override { return 942; }
    bool askTan(const TanChallenge& challenge, std::string& tan) override
    {
        asked.push_back(challenge.reference);
        tan = "739251";
        return true;
    }
    void approvalPending(const TanChallenge&, int) override {}
    std::vector<std::string> asked;
};

} // namespace

TEST_F(FintsCamtDialog, BankOfferingOnlyCamtIsAskedInCamtPagesAndNeverWithHkkaz)
{
    MockBank bank("camt");
    ASSERT_TRUE(bank.isRunning());
    CHbciApi api(config());
    CHbciKonto k = konto(bank);
    CHbciFetchResult result;
    // On failure the last message kept with the account explains why.
    ASSERT_TRUE(api.FetchTurnovers(k, result)) << (k.messages.empty() ? "" : k.messages.back());
    const auto requests = bank.requests();
    // After the balance, both camt pages go as separate HKCAZ messages, and HKKAZ is never sent.
    EXPECT_EQ(jobs(requests), "HKIDN HKVVB | HKSAL | HKCAZ | HKCAZ | HKEND");

    // What the parameter data said is kept with the account; the IBAN came with the UPD.
    EXPECT_EQ(k.camtVersion, 1);
    EXPECT_EQ(k.camtFormats, (std::vector<std::string>{kUrn + "camt.052.001.08", kUrn + "camt.052.001.02"}));
    EXPECT_EQ(k.iban, "DE02120300000001234567");

    // Request 2 is the first page: request 0 is the initialisation and request 1 carries HKSAL.
    const CHbciSegment first = inner(requests[2], "HKCAZ");
    EXPECT_EQ(first.version, 1);
    // The IBAN from the UPD fills the first place; the BIC place stays empty and the sub-account
    // place is skipped.
    EXPECT_EQ(first.Get(2, 1) + "|" + first.Get(2, 2) + "|" + first.Get(2, 3) + "|" + first.Get(2, 5) + "|" +
                  first.Get(2, 6),
              "DE02120300000001234567||1234567|280|12030000");
    EXPECT_EQ(first.Get(3, 1), kUrn + "camt.052.001.08");
    EXPECT_EQ(first.Get(3, 2), kUrn + "camt.052.001.02");
    EXPECT_EQ(first.Get(4, 1), "N");
    // The range runs from fetchFrom to the pinned today.
    EXPECT_EQ(first.Get(5, 1) + "-" + first.Get(6, 1), "20261201-20261215");
    // The first page has no continuation point. The second repeats the same range and sends in
    // element 8 the point the bank returned.
    EXPECT_FALSE(first.Exists(8, 1));
    const CHbciSegment second = inner(requests[3], "HKCAZ");
    EXPECT_EQ(second.Get(5, 1) + "-" + second.Get(6, 1), "20261201-20261215");
    EXPECT_EQ(second.Get(8, 1), "CAMT+2");

    EXPECT_TRUE(result.camt);
    EXPECT_TRUE(result.entries.empty()) << "no MT940 to parse";
    // Three booked documents across both pages, in page order, each starting with an XML
    // declaration.
    ASSERT_EQ(result.camtBooked.size(), 3u);
    const char* reports[] = {"<MsgId>CAMT-1</MsgId>", "<MsgId>CAMT-2</MsgId>", "<MsgId>CAMT-3</MsgId>"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result.camtBooked[i].rfind("<?xml", 0), 0u);
        EXPECT_NE(result.camtBooked[i].find(reports[i]), std::string::npos) << i;
    }
    ASSERT_EQ(result.camtPending.size(), 1u);
    EXPECT_NE(result.camtPending[0].find("<Cd>PDNG</Cd>"), std::string::npos);

    // A later dialog whose replies carry no parameter data still asks in camt form.
    EXPECT_EQ(CHbciKonto().camtVersion, 0);
    CHbciKonto reloaded;
    ASSERT_TRUE(reloaded.Load(k.Save()));
    EXPECT_EQ(reloaded.camtVersion, 1);
    EXPECT_EQ(reloaded.camtFormats, k.camtFormats);
}

TEST_F(FintsCamtDialog, FirstPageNeedsATanAndTheContinuationNone)
{
    MockBank bank("psd2-camt");
    ASSERT_TRUE(bank.isRunning());
    ScriptedTan user;
    FintsConfig c = config();
    c.tanHandler = &user;
    CHbciApi api(c);
    CHbciKonto k = konto(bank);
    // A preset two-step method and HKTAN version make HKTAN go with the initialisation from the
    // start.
    k.securityFunction = 942;
    k.hktanVersion = 7;
    CHbciFetchResult result;
    ASSERT_TRUE(api.FetchTurnovers(k, result)) << (k.messages.empty() ? "" : k.messages.back());
    const auto requests = bank.requests();
    // Every job goes with an HKTAN. The two lone HKTAN messages follow the two steps for which a
    // TAN was asked; the second HKCAZ is not followed by one.
    EXPECT_EQ(jobs(requests), "HKIDN HKVVB HKTAN | HKTAN | HKSAL HKTAN | HKCAZ HKTAN | HKTAN | HKCAZ HKTAN | HKEND");
    // HKTAN process 4 names HKCAZ as the job it authenticates.
    const CHbciSegment announce = inner(requests[3], "HKTAN");
    // Element 2 holds the process and element 3 the job it covers.
    EXPECT_EQ(announce.Get(2, 1) + " " + announce.Get(3, 1), "4 HKCAZ");
    // One TAN for the login, one for the first page; the bank said 3076 for the second.
    EXPECT_EQ(user.asked.size(), 2u);
    EXPECT_EQ(result.camtBooked.size(), 3u);
    EXPECT_EQ(result.camtPending.size(), 1u);
    // The fixed TAN from ScriptedTan is searched for in the whole log.
    EXPECT_EQ(ReadFile(dir.file("protokoll.txt")).find("739251"), std::string::npos) << "the TAN never reaches the log";
}
