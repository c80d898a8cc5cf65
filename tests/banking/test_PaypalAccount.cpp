// A PayPal account's credentials live in the desktop's secret store, never in the book: what
// the account dialog takes, what an older record still holds, and what is asked at each fetch
// when no secret store exists. And an online fetch cancelled while it stores keeps what it
// stored without skipping the rest next time.
// (The local PayPal server is found through ZALDERO_TEST_DATA.)

#include "BankingFixture.h"
#include "FintsTestSupport.h"
#include "PaypalTestSupport.h"
#include "banking/paypal/PaypalAccount.h"
#include "banking/paypal/PaypalRun.h"
#include "store/UniStammdaten.h"

namespace {

class PaypalBook : public BankingBook
{
protected:
    void SetUp() override
    {
        BankingBook::SetUp();
        SetPinStore(&keyring);
    }
    void TearDown() override
    {
        SetPinStore(nullptr);
        BankingBook::TearDown();
    }
    PaypalAccountInput onlineInput() const
    {
        PaypalAccountInput in;
        in.name = "PayPal";
        in.email = "shop@example.org";
        in.user = "api_user";
        in.password = "geheim&=+";
        in.signature = "sig/nat:ure";
        in.fetchFrom = Date(1, 12, 2026);
        return in;
    }
    uint32_t addPaypalAccount()
    {
        CBankingKonto account;
        std::string error;
        EXPECT_TRUE(ApplyPaypalAccountInput(account, onlineInput(), true, error)) << error;
        EXPECT_TRUE(account.Add());
        return account.m_id;
    }
    MemorySecretStore keyring;
};

} // namespace

TEST_F(PaypalBook, DialogChecksNameAndOnlineCredentialsInOrder)
{
    struct Case
    {
        const char* what;
        void (*change)(PaypalAccountInput&);
        bool secretsKept;
        int expected;
    };
    const Case cases[] = {
        {"complete", [](PaypalAccountInput&) {}, true, 0},
        {"no name",
         [](PaypalAccountInput& in) {
             in.name.clear();
             in.email.clear();
         },
         true, 29082},
        {"file mode needs only the name",
         [](PaypalAccountInput& in) {
             in.fromFiles = true;
             in.email.clear();
             in.user.clear();
             in.password.clear();
         },
         true, 0},
        {"no e-mail",
         [](PaypalAccountInput& in) {
             in.email.clear();
             in.user.clear();
         },
         true, 29083},
        {"no user",
         [](PaypalAccountInput& in) {
             in.user.clear();
             in.password.clear();
         },
         true, 29131},
        {"no password",
         [](PaypalAccountInput& in) {
             in.password.clear();
             in.signature.clear();
         },
         true, 29132},
        {"no signature", [](PaypalAccountInput& in) { in.signature.clear(); }, true, 29133},
        // Without a secret store they are asked at each fetch instead.
        {"no keyring",
         [](PaypalAccountInput& in) {
             in.password.clear();
             in.signature.clear();
         },
         false, 0},
        {"no keyring, no user", [](PaypalAccountInput& in) { in.user.clear(); }, false, 29131},
    };
    for (const Case& c : cases) {
        PaypalAccountInput in = onlineInput();
        c.change(in);
        EXPECT_EQ(CheckPaypalAccountInput(in, c.secretsKept), c.expected) << c.what;
    }
}

TEST_F(PaypalBook, CredentialsGoToTheSecretStoreAndNeverIntoTheRecord)
{
    const uint32_t id = addPaypalAccount();
    CBankingKonto stored;
    ASSERT_TRUE(stored.Read(id));
    EXPECT_EQ(stored.m_paypalUser, "");
    EXPECT_EQ(stored.m_paypalPassword, "");
    EXPECT_EQ(stored.m_paypalSignature, "");
    EXPECT_EQ(stored.m_paypalEmail, "shop@example.org");
    EXPECT_EQ(keyring.secrets.size(), 3u);

    // The dialog shows them again from the store.
    bool changed = true;
    const PaypalAccountInput again = ReadPaypalAccountInput(stored, changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(again.user, "api_user");
    EXPECT_EQ(again.password, "geheim&=+");
    EXPECT_EQ(again.signature, "sig/nat:ure");

    // Without a secret store the user stays in the record and nothing secret is kept.
    keyring.available = false;
    CBankingKonto plain;
    std::string error;
    ASSERT_TRUE(ApplyPaypalAccountInput(plain, onlineInput(), false, error));
    EXPECT_EQ(plain.m_paypalUser, "api_user");
    EXPECT_EQ(plain.m_paypalPassword, "");
    EXPECT_EQ(plain.m_paypalSignature, "");
}

TEST_F(PaypalBook, OlderRecordsGiveTheirSecretsToTheStore)
{
    CBankingKonto account;
    account.m_kind = BankKind::Paypal;
    account.m_name = "Alt";
    account.m_paypalEmail = "shop@example.org";
    account.m_paypalUser = "api_user";
    account.m_paypalPassword = "pw";
    account.m_paypalSignature = "sig";
    ASSERT_TRUE(account.Add());

    PaypalNvp::Credentials credentials;
    bool changed = false;
    EXPECT_TRUE(PaypalNvp::FindCredentials(account, credentials, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(credentials.password, "pw");
    EXPECT_EQ(credentials.signature, "sig");
    EXPECT_EQ(account.m_paypalUser + account.m_paypalPassword + account.m_paypalSignature, "");
    EXPECT_EQ(keyring.secrets["paypal-api-user/shop@example.org"], "api_user");
    EXPECT_EQ(keyring.secrets["paypal-api-password/api_user"], "pw");

    // No secret store: the secrets serve this run only, the user stays where it was.
    keyring.available = false;
    CBankingKonto older;
    older.m_kind = BankKind::Paypal;
    older.m_paypalEmail = "other@example.org";
    older.m_paypalUser = "other";
    older.m_paypalPassword = "pw2";
    older.m_paypalSignature = "sig2";
    EXPECT_TRUE(PaypalNvp::FindCredentials(older, credentials, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(older.m_paypalUser, "other");
    EXPECT_EQ(older.m_paypalPassword + older.m_paypalSignature, "");
    EXPECT_FALSE(PaypalNvp::FindCredentials(older, credentials, changed)); // asked next time
}

TEST_F(PaypalBook, ChangedFetchDateStartsAtMidnightAndMissingIsToday)
{
    CBankingKonto account;
    account.m_fetchFrom = Date(3, 12, 2026);
    account.m_fetchFromTime = Time{14, 30};
    PaypalAccountInput in = onlineInput();
    in.fetchFrom = Date(3, 12, 2026);
    std::string error;
    ApplyPaypalAccountInput(account, in, true, error);
    EXPECT_EQ(account.m_fetchFromTime.hour, 14); // unchanged: the point of the last fetch stays
    in.fetchFrom = Date(1, 12, 2026);
    ApplyPaypalAccountInput(account, in, true, error);
    EXPECT_EQ(account.m_fetchFrom, Date(1, 12, 2026));
    EXPECT_EQ(account.m_fetchFromTime.hour * 60 + account.m_fetchFromTime.minute, 0);
    in.fetchFrom = Date();
    ApplyPaypalAccountInput(account, in, true, error);
    EXPECT_EQ(account.m_fetchFrom, Date(15, 12, 2026));
}

// Mended: a fetch cancelled while it stored moved the fetch-from point to the latest entry
// anyway, so the entries it had not stored yet were never fetched again.
TEST_F(PaypalBook, FetchCancelledWhileStoringFetchesTheRestNextTime)
{
    MockPaypal paypal("ok");
    ASSERT_TRUE(paypal.isRunning());
    CUniStammdaten().WriteLocalString("PaypalAdresse", paypal.url());
    CUniStammdaten().WriteLocalString("FinTSZertifikat", MockBank::caFile());
    const uint32_t id = addPaypalAccount();
    CBankingKonto account;
    ASSERT_TRUE(account.Read(id));
    PaypalNvp::Credentials credentials;
    bool changed = false;
    ASSERT_TRUE(PaypalNvp::FindCredentials(account, credentials, changed));

    std::atomic<bool> cancel{false};
    PaypalNvp::Config config = PaypalConfig();
    config.cancel = &cancel;
    config.progress = [&cancel](int stored) {
        if (stored == 3)
            cancel = true;
    };
    const PaypalNvp::FetchResult first = PaypalNvp::Fetch(account, credentials, config);
    EXPECT_TRUE(first.cancelled);
    EXPECT_EQ(first.added, 3);
    CBankingKonto stored;
    ASSERT_TRUE(stored.Read(id));
    EXPECT_EQ(stored.m_fetchFrom, Date(1, 12, 2026));
    EXPECT_EQ(TurnoverStore::LoadTurnovers(id).size(), 3u);

    PaypalRun run(stored, credentials, PaypalConfig());
    run.run();
    ASSERT_TRUE(run.succeeded()) << run.errorCode() << " " << run.errorText();
    EXPECT_FALSE(run.running());
    EXPECT_EQ(run.storedTurnovers(), 102);
    EXPECT_EQ(TurnoverStore::LoadTurnovers(id).size(), 105u);
    ASSERT_TRUE(stored.Read(id));
    EXPECT_EQ(stored.m_fetchFrom, Date(14, 12, 2026));
    EXPECT_EQ(stored.m_balances, (std::vector<int32_t>{12345, 1000}));
}
