// A PIN the user keeps lives in the desktop's secret store, never in the book: a PIN found
// scrambled in an older record is moved there (or, without a secret service, kept for the
// run only) and removed from the record. The real Secret Service is tried on a private
// session bus with gnome-keyring when both are installed.

#include "BankingFixture.h"
#include "FintsTestSupport.h"
#include "banking/BankingRun.h"
#include "banking/PinStore.h"
#include "base/StringTable.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

class MemoryPinStore : public PinStore
{
public:
    bool available = true;
    std::map<std::string, std::string> pins;
    bool isAvailable() override { return available; }
    bool store(const std::string& bank, const std::string& user, const std::string& pin, std::string& error) override
    {
        if (!available) {
            error = "no secret service";
            return false;
        }
        pins[bank + "/" + user] = pin;
        return true;
    }
    bool lookup(const std::string& bank, const std::string& user, std::string& pin) override
    {
        const auto it = pins.find(bank + "/" + user);
        if (!available || it == pins.end())
            return false;
        pin = it->second;
        return true;
    }
    bool remove(const std::string& bank, const std::string& user) override { return pins.erase(bank + "/" + user); }
};

class PinStoreBook : public BankingBook
{
protected:
    void SetUp() override
    {
        BankingBook::SetUp();
        SetPinStore(&memory);
    }
    void TearDown() override
    {
        SetPinStore(nullptr);
        BankingBook::TearDown();
    }
    // An account as an older program wrote it: the PIN scrambled in entry 5.
    CBankingKonto oldAccount()
    {
        CBankingKonto account;
        EXPECT_TRUE(account.Read(addBankAccount()));
        account.m_hbciParams[CHbciKonto::ScrambledPin] = CHbciKonto::ScramblePin("Geheim42");
        return account;
    }
    MemoryPinStore memory;
};

} // namespace

TEST_F(PinStoreBook, ScrambledPinMovesIntoTheSecretStore)
{
    CBankingKonto account = oldAccount();
    ASSERT_TRUE(MovePinOutOfRecord(account));
    EXPECT_EQ(account.m_hbciParams[CHbciKonto::ScrambledPin], "");
    EXPECT_EQ(memory.pins["12030000/tester"], "Geheim42");
    EXPECT_TRUE(account.m_typedPin.empty());
    EXPECT_FALSE(MovePinOutOfRecord(account)) << "nothing left to move";
    EXPECT_TRUE(FindPinForRun(account));
    EXPECT_EQ(account.m_typedPin, "Geheim42");
}

TEST_F(PinStoreBook, WithoutASecretServiceThePinIsKeptForThisRunOnly)
{
    memory.available = false;
    CBankingKonto account = oldAccount();
    ASSERT_TRUE(MovePinOutOfRecord(account));
    EXPECT_EQ(account.m_hbciParams[CHbciKonto::ScrambledPin], "");
    EXPECT_EQ(account.m_typedPin, "Geheim42");
    account.m_typedPin.clear();
    EXPECT_FALSE(FindPinForRun(account)) << "the next run asks";
}

TEST_F(PinStoreBook, AKeptPinTheBankCallsWrongIsRemovedAndNeverSentAgain)
{
    // A wrong PIN once kept was sent again at every fetch until the bank locked the access.
    MockBank bank("wrongpin");
    ASSERT_TRUE(bank.isRunning());
    const uint32_t id = addBankAccount(bank.url());
    memory.pins["12030000/tester"] = "Falsch99";
    FintsConfig config;
    config.caFile = MockBank::caFile();
    config.logPath = m_dir + "/protokoll.txt";

    CBankingKonto account;
    ASSERT_TRUE(account.Read(id));
    ASSERT_TRUE(FindPinForRun(account));
    BankingRun refused(account, config, false);
    refused.run();
    account.m_typedPin.clear();
    EXPECT_FALSE(refused.succeeded());
    EXPECT_TRUE(refused.pinForgotten());
    EXPECT_TRUE(memory.pins.empty()) << "the wrong PIN left the keyring";
    EXPECT_FALSE(FindPinForRun(account)) << "the next fetch asks for the PIN";
    const std::string& text = refused.errorText();
    const std::string explanation = RefusalExplanation(9340);
    EXPECT_NE(text.find(explanation), std::string::npos) << text;
    EXPECT_EQ(explanation.find("9340: Die PIN wurde wahrscheinlich falsch eingegeben."), 0u) << explanation;
    EXPECT_NE(text.find(LoadText(99102)), std::string::npos) << text;

    // A PIN typed in for one run that the bank refuses leaves another kept PIN alone.
    memory.pins["12030000/tester"] = "Richtig42";
    account.m_typedPin = "Vertipp1";
    BankingRun typo(account, config, false);
    typo.run();
    EXPECT_FALSE(typo.succeeded());
    EXPECT_FALSE(typo.pinForgotten());
    EXPECT_EQ(memory.pins["12030000/tester"], "Richtig42");

    // The right PIN gets through; only the refused PIN was sent before it.
    account.m_typedPin.clear();
    ASSERT_TRUE(FindPinForRun(account));
    BankingRun good(account, config, false);
    good.run();
    EXPECT_TRUE(good.succeeded()) << good.errorText();
    int sentWrongKept = 0;
    for (const auto& r : bank.requests())
        sentWrongKept += r.inner.find("Falsch99") != std::string::npos;
    EXPECT_EQ(sentWrongKept, 1);
}

// The Secret Service itself, on a bus of this test's own with gnome-keyring as the service.
TEST(SecretServicePinStore, StoresLooksUpAndRemovesOnAPrivateBus)
{
    if (std::system("command -v dbus-daemon >/dev/null 2>&1 && command -v gnome-keyring-daemon >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dbus-daemon or gnome-keyring-daemon is not installed (scripts/setup-deps.sh installs them)";
    TempDir home;
    auto saved = [](const char* name) { return std::getenv(name) ? std::string(std::getenv(name)) : std::string(); };
    const std::string oldBus = saved("DBUS_SESSION_BUS_ADDRESS");
    const std::string oldHome = saved("HOME"), oldData = saved("XDG_DATA_HOME"), oldRuntime = saved("XDG_RUNTIME_DIR");
    struct Restore
    {
        std::vector<std::pair<const char*, std::string>> vars;
        ~Restore()
        {
            for (const auto& [name, value] : vars) {
                if (value.empty())
                    unsetenv(name);
                else
                    setenv(name, value.c_str(), 1);
            }
        }
    } restore{{{"DBUS_SESSION_BUS_ADDRESS", oldBus},
               {"HOME", oldHome},
               {"XDG_DATA_HOME", oldData},
               {"XDG_RUNTIME_DIR", oldRuntime}}};
    // The keyring's files go to this test's folder, not to the user's.
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
    setenv("HOME", home.path().c_str(), 1);
    // A bus without service activation, so that only the keyring started here answers.
    const std::string config = home.file("bus.conf");
    {
        FILE* f = std::fopen(config.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f,
                     "<busconfig><type>session</type><listen>unix:tmpdir=%s</listen>"
                     "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n",
                     home.path().c_str());
        std::fclose(f);
    }
    FILE* bus =
        popen(("dbus-daemon --config-file='" + config + "' --fork --print-address=1 --print-pid=1").c_str(), "r");
    ASSERT_NE(bus, nullptr);
    char address[512] = {0};
    char pidText[64] = {0};
    const bool read = std::fgets(address, sizeof address, bus) && std::fgets(pidText, sizeof pidText, bus);
    pclose(bus);
    ASSERT_TRUE(read);
    std::string busAddress(address);
    while (!busAddress.empty() && busAddress.back() == '\n')
        busAddress.pop_back();
    const pid_t busPid = static_cast<pid_t>(std::atol(pidText));
    setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);

    // The keyring in the foreground as our own child, unlocked with a password on its input.
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const pid_t keyringPid = fork();
    if (keyringPid == 0) {
        dup2(input[0], 0);
        close(input[0]);
        close(input[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets",
               nullptr);
        _exit(127);
    }
    close(input[0]);
    const ssize_t written = write(input[1], "pw\n", 3);
    close(input[1]);
    PinStore& waiting = GetPinStore();
    bool up = false;
    for (int i = 0; i < 100 && !up && written == 3; ++i) {
        up = waiting.isAvailable();
        if (!up)
            usleep(50000);
    }
    const int keyring = up ? 0 : 1;

    PinStore& store = GetPinStore();
    std::string error;
    std::string pin;
    bool available = false, stored = false, found = false, removed = false, gone = false;
    if (keyring == 0) {
        available = store.isAvailable();
        stored = store.store("12030000", "tester", "Geheim42", error);
        found = store.lookup("12030000", "tester", pin);
        removed = store.remove("12030000", "tester");
        gone = !store.lookup("12030000", "tester", pin);
    }
    kill(keyringPid, SIGTERM);
    waitpid(keyringPid, nullptr, 0);
    kill(busPid, SIGTERM);
    ASSERT_EQ(keyring, 0) << "gnome-keyring-daemon did not answer";
    EXPECT_TRUE(available);
    EXPECT_TRUE(stored) << error;
    EXPECT_TRUE(found);
    EXPECT_EQ(pin, "Geheim42");
    EXPECT_TRUE(removed);
    EXPECT_TRUE(gone);

    // Without any session bus nothing is tried.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(store.isAvailable());
    EXPECT_FALSE(store.store("12030000", "tester", "Geheim42", error));
}
