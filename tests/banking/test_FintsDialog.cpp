// Whole FinTS dialogs against the mock bank over HTTPS on 127.0.0.1: first
// synchronisation, the retries of the dialog initialisation, TAN method change, the
// Postbank balance switch, continuation points, bank and transport failures, and the log.

#include "FintsTestSupport.h"
#include "banking/fints/HbciApi.h"
#include "banking/fints/HbciMessage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Used both as the typed PIN and to check that it never reaches the log.
const char* kPin = "Geh31m!x";

class FintsDialog : public ::testing::Test
{
protected:
    void SetUp() override { Clock::setToday(Date(15, 12, 2026)); }
    void TearDown() override { Clock::setToday(Date()); }

    FintsConfig config() const
    {
        FintsConfig c;
        c.caFile = MockBank::caFile();
        c.logPath = dir.file("protokoll.txt");
        // The institute directory from test data; the continuation test relies on its entry for
        // the bank code it sets.
        c.directoryPath = std::string(ZALDERO_TEST_DATA) + "/fints/fints_institute.csv";
        c.connectTimeoutSeconds = 5;
        c.transferTimeoutSeconds = 20;
        c.stallSeconds = 10;
        return c;
    }

    // An empty system id (the default) makes the first fetch synchronise with HKSYN first.
    static CHbciKonto konto(const MockBank& bank, const std::string& systemId = "")
    {
        CHbciKonto k;
        k.bankCode = "12030000";
        k.accountNumber = "1234567";
        k.userId = "tester";
        k.typedPin = kPin;
        k.url = bank.url();
        k.hbciVersion = 300;
        k.systemId = systemId;
        return k;
    }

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

    // Parses into the caller's list and returns a pointer into it, or null. Parsing the same list
    // again invalidates pointers taken earlier.
    static const CHbciSegment* innerSegment(const MockBank::Request& r, const char* code, CHbciSegmentList& list)
    {
        list.Parse(r.inner);
        return list.ByCode(code);
    }

    TempDir dir;
};

} // namespace

TEST_F(FintsDialog, FirstFetchSynchronisesThenFetchesBalanceAndStatements)
{
    MockBank bank("ok");
    ASSERT_TRUE(bank.isRunning());
    CHbciApi api(config());
    CHbciKonto k = konto(bank);
    CHbciFetchResult result;
    ASSERT_TRUE(api.FetchTurnovers(k, result)) << (k.messages.empty() ? "" : k.messages.back());
    const auto requests = bank.requests();
    // The synchronisation dialog ends on its own before a second dialog fetches balance and
    // statements.
    EXPECT_EQ(jobs(requests), "HKIDN HKVVB HKSYN | HKEND | HKIDN HKVVB | HKSAL | HKKAZ | HKEND");
    EXPECT_EQ(k.systemId, "SYS1");
    EXPECT_EQ(k.bpdVersion, 7);
    EXPECT_EQ(k.updVersion, 3);
    EXPECT_EQ(k.balance, -123450);
    EXPECT_EQ(k.currency, "EUR");
    EXPECT_EQ(result.balance, -123450);
    EXPECT_EQ(k.furtherAccounts, (std::vector<std::string>{"1234567", "7654321"}));
    ASSERT_EQ(result.entries.size(), 7u);
    EXPECT_EQ(result.entries[1].kind, 2);
    EXPECT_EQ(result.entries[1].amount, -4550);
    EXPECT_EQ(result.entries[1].counterName, "HAUSVERWALTUNG MUELLER GMBH");
    EXPECT_EQ(result.entries[5].purpose, "Kartenzahlung Baeckerei");

    CHbciSegmentList list;
    const CHbciSegment* hkidn = innerSegment(requests[2], "HKIDN", list);
    ASSERT_NE(hkidn, nullptr);
    // The second dialog identifies itself with the id the synchronisation returned.
    EXPECT_EQ(hkidn->Get(4, 1), "SYS1");
    const CHbciSegment* hkkaz = innerSegment(requests[4], "HKKAZ", list);
    ASSERT_NE(hkkaz, nullptr);
    EXPECT_EQ(hkkaz->version, 5);
    EXPECT_EQ(hkkaz->Get(4, 1), "20261201");
    // Message numbers count up within a dialog.
    CHbciSegmentList outer;
    outer.Parse(requests[5].message);
    // Request 5 is HKEND, the fourth message of the second dialog, which runs under the dialog id
    // the bank assigned.
    EXPECT_EQ(outer.ByCode("HNHBK")->Get(5, 1), "4");
    EXPECT_EQ(outer.ByCode("HNHBK")->Get(4, 1), "D2");

    const std::string log = ReadFile(dir.file("protokoll.txt"));
    EXPECT_EQ(log.find(kPin), std::string::npos);
    // The signature closing appears in the log with a fixed placeholder where the PIN went.
    EXPECT_NE(log.find("HNSHA:5:2+1++PPPPPPPP'"), std::string::npos);
    EXPECT_NE(log.find("brelmor hbciapi - 310\n15.12.2026 - "), std::string::npos);
    EXPECT_NE(log.find("URL: " + bank.url()), std::string::npos);
    EXPECT_NE(log.find("ANTWORT VON BANK"), std::string::npos);
    struct stat st
    {
    };
    ASSERT_EQ(stat(dir.file("protokoll.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FintsDialog, FailedInitialisationThatDeliversASystemIdIsRepeatedWithIt)
{
    MockBank bank("syncfail");
    CHbciApi api(config());
    CHbciKonto k = konto(bank);
    CHbciVariables vars;
    CHbciTransport transport(api.config());
    // The failed initialisation still delivered a system id, so the retry sends it without HKSYN.
    // changed is set because the account had no id before, and no message is left since the retry
    // succeeded.
    ASSERT_TRUE(api.Synchronize(k, vars, transport));
    const auto requests = bank.requests();
    EXPECT_EQ(jobs(requests), "HKIDN HKVVB HKSYN | HKIDN HKVVB");
    CHbciSegmentList list;
    EXPECT_EQ(innerSegment(requests[1], "HKIDN", list)->Get(4, 1), "SYSFROMFAIL");
    EXPECT_EQ(k.systemId, "SYSFROMFAIL");
    EXPECT_TRUE(k.changed);
    EXPECT_TRUE(k.messages.empty());
    // The dialog opened by Synchronize stays open, and its transport and variables end it.
    EXPECT_TRUE(api.EndFintsDialog(transport, vars));
}

TEST_F(FintsDialog, RejectedSystemIdIsForgottenAndSynchronisedAgain)
{
    MockBank bank("9210");
    CHbciApi api(config());
    CHbciKonto k = konto(bank, "OLDSYSID");
    CHbciVariables vars;
    CHbciTransport transport(api.config());
    // The bank refuses the old id; the second initialisation drops it and asks for a new one with
    // HKSYN.
    ASSERT_TRUE(api.Synchronize(k, vars, transport));
    const auto requests = bank.requests();
    EXPECT_EQ(jobs(requests), "HKIDN HKVVB | HKIDN HKVVB HKSYN");
    EXPECT_EQ(k.systemId, "SYS2");
    EXPECT_FALSE(k.changed); // the account had an id before
}

TEST_F(FintsDialog, ResynchronizeStartsOverWithOneStepAndEndsTheDialog)
{
    MockBank bank("ok");
    CHbciApi api(config());
    CHbciKonto k = konto(bank, "OLDSYSID");
    k.securityFunction = 942;
    // Even with an existing id, Resynchronize sends HKSYN at once, falls back to security function
    // 999 and ends the dialog.
    ASSERT_TRUE(api.Resynchronize(k));
    EXPECT_EQ(jobs(bank.requests()), "HKIDN HKVVB HKSYN | HKEND");
    EXPECT_EQ(k.systemId, "SYS1");
    EXPECT_EQ(k.securityFunction, 999);
}

TEST_F(FintsDialog, AddressNamedInHikomReplacesTheOldOne)
{
    MockBank bank("hikom");
    CHbciApi api(config());
    CHbciKonto k = konto(bank, "SYS0");
    k.url = bank.url("old");
    CHbciVariables vars;
    CHbciTransport transport(api.config());
    ASSERT_TRUE(api.Synchronize(k, vars, transport));
    const auto requests = bank.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/old");
    EXPECT_EQ(requests[1].path, "/new");
    // Save writes the new address under CHbciKonto::Url.
    EXPECT_EQ(k.Save()[CHbciKonto::Url], bank.url("new"));
}

TEST_F(FintsDialog, OtherTanMethodIsTakenAndTheDialogRestarted)
{
    MockBank bank("3920");
    CHbciApi api(config());
    CHbciKonto k = konto(bank, "SYS0");
    CHbciFetchResult result;
    ASSERT_TRUE(api.FetchTurnovers(k, result));
    const auto requests = bank.requests();
    EXPECT_EQ(jobs(requests), "HKIDN HKVVB | HKEND | HKIDN HKVVB | HKSAL | HKKAZ | HKEND");
    EXPECT_EQ(k.securityFunction, 942);
    CHbciSegmentList list;
    const CHbciSegment* first = innerSegment(requests[0], "HNSHK", list);
    // The first dialog signs with 999; after the bank's answer the restarted dialog signs with
    // 942.
    EXPECT_EQ(first->Get(2, 2) + "/" + first->Get(3, 1), "1/999");
    const CHbciSegment* second = innerSegment(requests[2], "HNSHK", list);
    EXPECT_EQ(second->Get(2, 2) + "/" + second->Get(3, 1), "2/942");
}

TEST_F(FintsDialog, RetriesComeOnceEachAndInOrder)
{
    // The first answer names both a new address and another TAN method: the address is
    // tried first, then the method.
    MockBank bank("tanfail");
    CHbciApi api(config());
    CHbciKonto k = konto(bank, "SYS0");
    CHbciVariables vars;
    CHbciTransport transport(api.config());
    ASSERT_TRUE(api.Synchronize(k, vars, transport));
    const auto requests = bank.requests();
    ASSERT_EQ(requests.size(), 3u);
    std::string trail;
    for (const auto& r : requests) {
        CHbciSegmentList list;
        // Each entry is the request path and the security function from its HNSHK.
        trail += r.path + ":" + innerSegment(r, "HNSHK", list)->Get(3, 1) + " ";
    }
    EXPECT_EQ(trail, "/fints:999 /new:999 /new:942 ");
    EXPECT_EQ(k.securityFunction, 942);
    EXPECT_EQ(k.url, bank.url("new"));
    EXPECT_FALSE(k.changed); // the method was confirmed by the bank in the successful reply
}

TEST_F(FintsDialog, PostbankTechnicalBalanceErrorSwitchesTheBalanceOff)
{
    MockBank bank("postbank");
    FintsConfig c = config();
    // Setting the domain to the mock's host makes this answer take the balance-off path. The
    // balance failure ends the dialog, and a new one fetches statements without HKSAL.
    c.postbankDomain = "127.0.0.1";
    CHbciApi api(c);
    CHbciKonto k = konto(bank, "SYS0");
    CHbciFetchResult result;
    ASSERT_TRUE(api.FetchTurnovers(k, result));
    EXPECT_EQ(jobs(bank.requests()), "HKIDN HKVVB | HKSAL | HKIDN HKVVB | HKKAZ | HKEND");
    EXPECT_EQ(k.balanceOff, 1);
    EXPECT_EQ(k.Save()[CHbciKonto::BalanceOff], "1");
    // The last balance line of the statements stands in for the balance.
    EXPECT_EQ(k.balance, 215000);
    EXPECT_EQ(k.currency, "EUR");
    EXPECT_EQ(result.balance, 215000);

    // Elsewhere the same answer is a plain failure.
    MockBank other("postbank");
    CHbciApi plain(config());
    CHbciKonto k2 = konto(other, "SYS0");
    // Without the domain setting the same reply fails, balanceOff stays 0, and the bank's code and
    // text are kept.
    EXPECT_FALSE(plain.FetchTurnovers(k2, result));
    EXPECT_EQ(k2.balanceOff, 0);
    EXPECT_EQ(k2.messages.back(), "9000,Technischer Fehler Saldo.");
}

TEST_F(FintsDialog, ContinuationPointsAndTheDresdnerEndDate)
{
    MockBank bank("continuation");
    CHbciApi api(config());
    CHbciKonto k = konto(bank, "SYS0");
    k.bankCode = "76050000"; // a "Dresdner" bank in the test directory
    CHbciFetchResult result;
    ASSERT_TRUE(api.FetchTurnovers(k, result));
    const auto requests = bank.requests();
    EXPECT_EQ(jobs(requests), "HKIDN HKVVB | HKSAL | HKKAZ | HKKAZ | HKEND");
    CHbciSegmentList list;
    const CHbciSegment* first = innerSegment(requests[2], "HKKAZ", list);
    // Both requests carry the end date; only the second carries the bank's continuation point, in
    // element 7.
    EXPECT_EQ(first->Get(4, 1) + "-" + first->Get(5, 1), "20261201-20261215");
    EXPECT_FALSE(first->Exists(7, 1));
    const CHbciSegment* second = innerSegment(requests[3], "HKKAZ", list);
    EXPECT_EQ(second->Get(4, 1) + "-" + second->Get(5, 1), "20261201-20261215");
    EXPECT_EQ(second->Get(7, 1), "TOKEN+1");
    // The last entry's balance is also what k.balance holds in the balance-off test.
    ASSERT_EQ(result.entries.size(), 7u); // both parts, concatenated
    EXPECT_EQ(result.entries.back().balance, 215000);
}

TEST_F(FintsDialog, FailuresLeaveTheirReasonInTheMessages)
{
    const struct
    {
        const char* scenario;
        const char* lastMessage;
    } cases[] = {
        {"bankerror", "9931,PIN falsch. Zugang gesperrt nach 3 Versuchen."},
        {"drop", HbciLocalError::Send},
        {"dropend", HbciLocalError::Send}, // the dialog end fails: the statements are dropped
        {"notbase64", HbciLocalError::Evaluate},
        {"notfints", HbciLocalError::Evaluate},
    };
    // Fresh bank and api for each scenario. The last message is either the bank's code and text or
    // a local error constant, and no entries come back even when statements did arrive.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        MockBank bank(c.scenario);
        CHbciApi api(config());
        CHbciKonto k = konto(bank, "SYS0");
        CHbciFetchResult result;
        EXPECT_FALSE(api.FetchTurnovers(k, result));
        ASSERT_FALSE(k.messages.empty());
        EXPECT_EQ(k.messages.back(), c.lastMessage);
        EXPECT_TRUE(result.entries.empty());
    }
}

TEST_F(FintsDialog, UnreachableBankIsAConnectionFailureAndAnUntrustedOneACertificateFailure)
{
    MockBank bank("ok");
    FintsConfig noCa = config();
    noCa.caFile.clear(); // the test certificate is not trusted by the system
    // untrusted uses no CA file against the running mock; otherwise the trusted config points at
    // port 1, where nothing listens. Each run leaves exactly one message, and no request reaches
    // the bank.
    for (const bool untrusted : {true, false}) {
        CHbciApi api(untrusted ? noCa : config());
        CHbciKonto k = konto(bank, "SYS0");
        if (!untrusted)
            k.url = "https://127.0.0.1:1/fints";
        CHbciFetchResult result;
        EXPECT_FALSE(api.FetchTurnovers(k, result));
        ASSERT_EQ(k.messages.size(), 1u);
        EXPECT_EQ(k.messages[0], untrusted ? HbciLocalError::Certificate : HbciLocalError::Connect);
    }
    EXPECT_TRUE(bank.requests().empty());
}

TEST_F(FintsDialog, OversizedReplyIsRefused)
{
    MockBank bank("ok");
    FintsConfig small = config();
    // A limit the mock's replies exceed; the refusal is reported as the send error and is the only
    // message.
    small.maxReplyBytes = 256;
    CHbciApi api(small);
    CHbciKonto k = konto(bank, "SYS0");
    CHbciFetchResult result;
    EXPECT_FALSE(api.FetchTurnovers(k, result));
    EXPECT_EQ(k.messages, std::vector<std::string>{HbciLocalError::Send});
}

TEST_F(FintsDialog, InvalidAccountIsNotSent)
{
    MockBank bank("ok");
    CHbciApi api(config());
    CHbciKonto k = konto(bank);
    // A three-character PIN makes the account invalid, so nothing is sent.
    k.typedPin = "123";
    CHbciFetchResult result;
    EXPECT_FALSE(api.FetchTurnovers(k, result));
    EXPECT_TRUE(bank.requests().empty());
}
