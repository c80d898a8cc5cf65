// The banking run against the project's mock bank: a first fetch that synchronises and
// stores the turnovers, a second over the same days that adds nothing, a rule that books
// a fetched turnover, the error report of a refused PIN, and a run cancelled in the middle.

#include "BankingFixture.h"
#include "FintsTestSupport.h"
#include "banking/BankAccountList.h"
#include "banking/BankingRun.h"
#include "banking/Recognition.h"
#include "banking/TurnoverListModel.h"
#include "banking/fints/HbciKonto.h"
#include "banking/fints/HbciMessage.h"
#include "base/Cp1252.h"
#include "base/StringTable.h"
#include "store/Buchung.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Fixture that adds two helpers to the BankingBook base. One builds the transfer configuration
// used by every run here. The other, runFor, drives one run synchronously the way the run dialog
// does and then persists the account.
class BankingRunBook : public BankingBook
{
protected:
    // Passes the mock bank's CA file so its test certificate is accepted, and sends the protocol
    // to protokoll.txt in the test directory, where the certificate case reads it back. Clearing
    // caFile is how that case makes the certificate unaccepted.
    FintsConfig config() const
    {
        FintsConfig c;
        c.caFile = MockBank::caFile();
        c.logPath = m_dir + "/protokoll.txt";
        return c;
    }
    // Runs the worker for the account as the run dialog does; the account is written after.
    std::unique_ptr<BankingRun> runFor(uint32_t id, CBankingKonto& account)
    {
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void and this helper returns the run.
        EXPECT_TRUE(account.Read(id));
        // The typed PIN lives on the in-memory object only for the length of the run and is
        // cleared before Write, so the stored record never receives it; the first test checks that
        // ScrambledPin stays empty.
        account.m_typedPin = "Pin4711x";
        // The run leaves its results in this account object: balances, fetch-from date and HBCI
        // parameters. The tests read them from it without another Read.
        auto run = std::make_unique<BankingRun>(account, config(), false);
        // run() returns only when the work is done, so the helper is synchronous; the cancel test
        // instead starts run() on a thread of its own.
        run->run();
        account.m_typedPin.clear();
        // Persisting here is what lets a second runFor on the same id, which reads the record
        // again, start from what this run stored.
        EXPECT_TRUE(account.Write());
        // The run is handed back so the caller can inspect its result, counters and error texts
        // after the account has been written.
        return run;
    }
};

} // namespace

TEST_F(BankingRunBook, FetchStoresTurnoversAndASecondFetchAddsNothing)
{
    // The scenario name picks the mock bank's behaviour; "ok" answers with a balance and three
    // turnovers.
    MockBank bank("ok");
    ASSERT_TRUE(bank.isRunning());
    const uint32_t id = addBankAccount(bank.url());
    CBankingKonto account;
    auto run = runFor(id, account);
    // On failure the streamed error and transport texts are printed beside the assertion.
    ASSERT_TRUE(run->succeeded()) << run->errorText() << " " << run->transportError();
    EXPECT_EQ(run->imported().added, 3);
    EXPECT_FALSE(run->running());
    EXPECT_TRUE(IsSynchronised(account)) << "the first run synchronised the new account";
    ASSERT_EQ(account.m_balances.size(), 1u);
    // Amounts are whole cents, so -123450 is a balance of -1234.50.
    EXPECT_EQ(account.m_balances[0], -123450);
    EXPECT_EQ(account.m_hbciParams[CHbciKonto::ScrambledPin], "") << "the PIN never reaches the record";

    // Read back from the store rather than taken from the run's counters, so this checks what was
    // really written.
    const auto stored = TurnoverStore::LoadTurnovers(id);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].m_amount, -4550);
    EXPECT_EQ(stored[0].m_counterName, "HAUSVERWALTUNG MUELLER GMBH");
    // The bank's purpose lines are kept, joined with CR LF.
    EXPECT_EQ(stored[0].m_purpose, "Miete Dezember\r\nWohnung 3");
    EXPECT_EQ(stored[0].m_currency, "EUR");

    // The same days again (the fetch-from date moved to today; ask for December again).
    account.m_fetchFrom = Date(1, 12, 2026);
    // Must be written before runFor, which reads the record again and would otherwise lose the
    // reset fetch-from date.
    ASSERT_TRUE(account.Write());
    run = runFor(id, account);
    ASSERT_TRUE(run->succeeded());
    // The same three turnovers come again but none is added, so the import recognises turnovers it
    // has already stored.
    EXPECT_EQ(run->imported().added, 0);
    EXPECT_EQ(TurnoverStore::LoadTurnovers(id).size(), 3u);

    // The view shows the three as new turnovers of this account.
    TurnoverListModel model;
    // Accounts are loaded, turnovers recognised and then rows filled; every test here calls the
    // three in this order before reading rows.
    model.loadBankAccounts();
    model.recognize();
    model.fill();
    EXPECT_EQ(model.rowCount(), 3);
    // countText is in Windows-1252, so it is converted before being compared with the UTF-8
    // literal.
    EXPECT_EQ(cp1252ToUtf8(model.countText()), "3 Umsätze");
    // Cell 1 shows the counter name over the first purpose line. Cell 4 shows the amount with a
    // decimal comma and its currency, tagged red when negative: -4550 cents shows as -45,50 EUR.
    EXPECT_EQ(model.rows()[0].cells[1], "HAUSVERWALTUNG MUELLER GMBH\nMiete Dezember");
    EXPECT_EQ(model.rows()[0].cells[4], "<red>-45,50 EUR");
}

TEST_F(BankingRunBook, RuleBooksAFetchedTurnover)
{
    MockBank bank("ok");
    ASSERT_TRUE(bank.isRunning());
    const uint32_t id = addBankAccount(bank.url());
    CBankingKonto account;
    // The first fetch stores the same three turnovers as in the previous test.
    ASSERT_TRUE(runFor(id, account)->succeeded());

    // bookingRule, rent, giro and person come from the BankingBook base; this rule books into
    // rent.
    CRegel rule = bookingRule("Miete", rent);
    rule.m_useCounter = 1;
    // Lower case, yet it must match the stored counter name written in capitals.
    rule.m_counterText = "hausverwaltung";
    rule.m_useNote = 1;
    // With m_useNote set, this note is copied into the booking, as checked below.
    rule.m_note = "Miete Wohnung 3";
    ASSERT_TRUE(rule.Add());
    TurnoverListModel model;
    model.loadBankAccounts();
    model.recognize();
    model.fill();
    // Only one of the three turnovers matches the rule.
    EXPECT_EQ(model.recognisedCount(), 1);
    // A recognised row shows the rule name in green in cell 3.
    EXPECT_EQ(model.rows()[0].cells[3], "<green>Miete");

    // AutoBook books each recognised turnover and returns how many it booked together with the ids
    // of the new bookings.
    const AutoBookResult result = AutoBook(0);
    ASSERT_EQ(result.count, 1);
    ASSERT_EQ(result.bookings.size(), 1u);
    const CBuchung booking = load(result.bookings[0]);
    EXPECT_EQ(booking.m_date, Date(1, 12, 2026));
    EXPECT_EQ(booking.m_kind, BookingKind::Expense);
    // The turnover of -4550 cents becomes an expense of 4550: the sign moves into the kind.
    EXPECT_EQ(booking.m_amount, 4550);
    EXPECT_EQ(booking.m_account, giro);
    EXPECT_EQ(booking.m_category, rent);
    EXPECT_EQ(booking.m_person, person);
    EXPECT_EQ(booking.m_note, "Miete Wohnung 3");
    EXPECT_EQ(cp1252ToUtf8(AutoBookMessage(result)),
              "<h1>1 Umsätze wurden automatisch gebucht</h1><br><br>Die erkannten Umsätze "
              "wurden automatisch gebucht und unter 'gebuchte Umsätze' eingetragen.");
    // Filled again, the open tab keeps the two unrecognised turnovers. The booked tab holds the
    // booked one, whose rule name now shows without the green tag.
    model.fill();
    EXPECT_EQ(model.rowCount(), 2);
    model.setTab(TurnoverListModel::BookedTab);
    model.fill();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rows()[0].cells[3], "Miete");
}

TEST_F(BankingRunBook, RefusedPinGivesTheBanksCodeAndMessages)
{
    // "bankerror" makes the mock bank refuse the dialog and the PIN.
    MockBank bank("bankerror");
    ASSERT_TRUE(bank.isRunning());
    const uint32_t id = addBankAccount(bank.url());
    CBankingKonto account;
    const auto run = runFor(id, account);
    EXPECT_FALSE(run->succeeded());
    EXPECT_FALSE(run->cancelled());
    // The code reported is the 9050 of the dialog's first message, not the 9931 that concerns the
    // PIN.
    EXPECT_EQ(run->errorCode(), 9050);
    // Every message of the dialog once, each followed by "<br>", then what the known
    // codes mean.
    EXPECT_EQ(run->errorText(),
              "9050 Die Nachricht enthaelt Fehler.<br>9931 PIN falsch. Zugang gesperrt nach 3 Versuchen.<br><br>" +
                  LoadText(94119) + "<br>" + RefusalExplanation(9931) + "<br>");
    // The explanation of 9931 speaks of the PIN.
    EXPECT_NE(RefusalExplanation(9931).find("PIN"), std::string::npos);
    // The report starts with the heading, then the account name and the code in tab-aligned rows,
    // then repeats the error text.
    const std::string report = BankingErrorReport(account.m_name, run->errorCode(), run->errorText());
    EXPECT_EQ(report.find("<h1><red>Fehler beim Banking</red></h1><br><br>Konto:<tab60><b>Giro</b><br>Fehler:<tab60>"
                          "<b>9050</b><br><br>9050 Die Nachricht"),
              0u)
        << report;
    // A refused login stores nothing and leaves the account unsynchronised.
    EXPECT_TRUE(TurnoverStore::LoadTurnovers(id).empty());
    EXPECT_FALSE(IsSynchronised(account));
}

TEST_F(BankingRunBook, IncompleteAccountDataAndNoConnection)
{
    // Never read from the store, so the account has no bank data. The run stops with
    // ErrorAccountData before any connection is tried, and no mock bank is needed.
    CBankingKonto account;
    account.m_name = "Leer";
    account.m_typedPin = "Pin4711x";
    BankingRun empty(account, config(), false);
    empty.run();
    EXPECT_EQ(empty.errorCode(), BankingRun::ErrorAccountData);
    // Each error code has its own text from the string table, loaded by id.
    EXPECT_EQ(empty.errorText(), LoadText(29094));

    // Nobody listens on port 9 of this machine.
    const uint32_t id = addBankAccount("https://127.0.0.1:9/fints");
    // runFor reads the new record into the same object, replacing the empty account used above.
    const auto run = runFor(id, account);
    // A refused connection gives ErrorConnection and its own text, not any bank message.
    EXPECT_EQ(run->errorCode(), BankingRun::ErrorConnection);
    EXPECT_EQ(run->errorText(), LoadText(29095));
}

TEST_F(BankingRunBook, CancelledInTheMiddleStoresNothing)
{
    // "slow" makes the bank hold its statement reply, so the run can be caught while it waits.
    MockBank bank("slow");
    ASSERT_TRUE(bank.isRunning());
    const uint32_t id = addBankAccount(bank.url());
    CBankingKonto account;
    ASSERT_TRUE(account.Read(id));
    account.m_typedPin = "Pin4711x";
    // Built directly, since runFor would block the test thread until the run ends.
    BankingRun run(account, config(), false);
    // The lambda captures run and account by reference; both outlive the thread, which is joined
    // before any check.
    std::thread worker([&] { run.run(); });
    // Wait until the statement request is under way (the bank holds its reply for 20 s).
    const auto start = std::chrono::steady_clock::now();
    // Polls every 20 ms for the heading the run shows during the statement request. The 15 s limit
    // keeps a run that never gets there from hanging the test; the assertion below then fails
    // instead.
    while (run.headingId() != 29098 && std::chrono::steady_clock::now() - start < std::chrono::seconds(15))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(run.headingId(), 29098);
    // The extra pause lets the request go out, so the cancel meets a transfer already waiting for
    // the reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Called from the test thread while run() is still working on the worker thread.
    run.requestCancel();
    worker.join();
    // Finishing within 15 s of start, while the bank holds its reply for 20 s, shows that the
    // waiting transfer was aborted rather than waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "the transfer was aborted";
    EXPECT_TRUE(run.cancelled());
    EXPECT_FALSE(run.succeeded());
    EXPECT_FALSE(run.running());
    // A cancel is not an error: errorCode stays 0 while succeeded() is false.
    EXPECT_EQ(run.errorCode(), 0);
    EXPECT_TRUE(TurnoverStore::LoadTurnovers(id).empty());
    EXPECT_EQ(account.m_fetchFrom, Date(1, 12, 2026)) << "the next fetch asks for the same days";
}

namespace {

// TAN handler that chooses the first offered method, answers each challenge with the same TAN and
// counts how often it was asked.
class AnsweringUser : public TanHandler
{
public:
    // Counts the call and returns the code of the first offered method.
    int chooseTanMethod(const std::vector<TanMethod>& methods) override
    {
        ++choices;
        return methods.front().code;
    }
    // Fills in a fixed TAN and returns true, accepting every challenge.
    bool askTan(const TanChallenge&, std::string& tan) override
    {
        ++tans;
        tan = "739251";
        return true;
    }
    // Ignores the notice that an approval is pending.
    void approvalPending(const TanChallenge&, int) override {}
    // Read by the test to check how often each question was asked.
    int choices = 0;
    int tans = 0;
};

} // namespace

TEST_F(BankingRunBook, StrongAuthenticationChoosesTheMethodOnceAndStoresTheTurnovers)
{
    // "psd2" requires a choice of TAN method and a TAN before the statements are sent.
    MockBank bank("psd2");
    ASSERT_TRUE(bank.isRunning());
    const uint32_t id = addBankAccount(bank.url());
    CBankingKonto account;
    ASSERT_TRUE(account.Read(id));
    account.m_typedPin = "Pin4711x";
    AnsweringUser user;
    BankingRun run(account, config(), false);
    // Set before run(). Without a handler, as in runFor, the same bank's challenge ends the run
    // with ErrorNoTan, as the next test shows.
    run.setTanHandler(&user);
    run.run();
    ASSERT_TRUE(run.succeeded()) << run.errorText() << " " << run.transportError();
    EXPECT_EQ(run.imported().added, 3);
    EXPECT_EQ(run.turnoversReceived(), 3);
    // One choice and one TAN for the whole run.
    EXPECT_EQ(user.choices, 1);
    EXPECT_EQ(user.tans, 1);
    // The chosen method 942 and HKTAN version 7 are stored in the account's HBCI parameters.
    EXPECT_EQ(account.m_hbciParams[CHbciKonto::SecurityFunction], "942") << "the choice is kept with the account";
    EXPECT_EQ(account.m_hbciParams[CHbciKonto::HktanVersion], "7");
}

TEST_F(BankingRunBook, RefusedProductIdAndMissingTanAreExplained)
{
    {
        // This bank refuses the product id; the error text must carry the explanation of code
        // 9078.
        MockBank bank("psd2-badproduct");
        ASSERT_TRUE(bank.isRunning());
        const uint32_t id = addBankAccount(bank.url());
        CBankingKonto account;
        const auto run = runFor(id, account);
        EXPECT_EQ(run->errorCode(), 9050);
        EXPECT_NE(run->errorText().find(RefusalExplanation(9078)), std::string::npos) << run->errorText();
    }
    {
        MockBank bank("psd2");
        ASSERT_TRUE(bank.isRunning());
        const uint32_t id = addBankAccount(bank.url());
        CBankingKonto account;
        ASSERT_TRUE(account.Read(id));
        // Stores HBCI parameters as an earlier run with a chosen method would have left them, so
        // this run goes straight to the TAN challenge.
        CHbciKonto konto;
        ASSERT_TRUE(TurnoverStore::LoadHbciParams(account, konto));
        konto.systemId = "SYS0";
        konto.securityFunction = 942;
        konto.hktanVersion = 7;
        TurnoverStore::SaveHbciParams(account, konto);
        // Written so that runFor, which reads the record again, sees these parameters.
        ASSERT_TRUE(account.Write());
        const auto run = runFor(id, account); // nobody answers the challenge
        EXPECT_EQ(run->errorCode(), BankingRun::ErrorNoTan);
        // With no TAN handler nobody answers the challenge: the run gives ErrorNoTan with its text
        // and stores nothing.
        EXPECT_EQ(run->errorText(), LoadText(94110));
        EXPECT_TRUE(TurnoverStore::LoadTurnovers(id).empty());
    }
}

TEST_F(BankingRunBook, ARefusedJobShowsTheBanksMessageAndTheInternetOnlyWithoutConnection)
{
    // A bank that refused HKKAZ with 9010 after a successful balance request was reported
    // as "Fehler beim Verbinden ... Internetverbindung": the report looked at the balance
    // reply's message. Now the refusal decides, and each local failure says what it was.
    const struct
    {
        const char* scenario;
        // False clears caFile for the run, so the mock bank's certificate is not accepted.
        bool trusted;
        // Either the bank's dialog code for a refusal or a BankingRun error code for a local
        // failure.
        int code;
        std::string start; // how the text begins
        int explained;     // a refusal explained, 0 for none
    } cases[] = {
        {"kaz9010", true, 9050,
         "9050 Die Nachricht enthaelt Fehler.<br>9010 Gesch\xE4" "ftsvorfall wird nicht unterst\xFCtzt.<br>", 9010},
        {"ok", false, BankingRun::ErrorCertificate, LoadText(99103), 0},
        {"drop", true, BankingRun::ErrorTransfer, LoadText(99104), 0},
        {"notfints", true, BankingRun::ErrorReply, LoadText(99105), 0},
    };
    // Each case gets a fresh mock bank and a fresh account.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        MockBank bank(c.scenario);
        ASSERT_TRUE(bank.isRunning());
        const uint32_t id = addBankAccount(bank.url());
        CBankingKonto account;
        ASSERT_TRUE(account.Read(id));
        account.m_typedPin = "Pin4711x";
        FintsConfig conf = config();
        if (!c.trusted)
            conf.caFile.clear(); // the test's certificate is not one the system trusts
        BankingRun run(account, conf, false);
        run.run();
        EXPECT_FALSE(run.succeeded());
        EXPECT_EQ(run.errorCode(), c.code);
        // rfind with position 0 can only match at the start, so this is a starts-with check.
        EXPECT_EQ(run.errorText().rfind(c.start, 0), 0u) << run.errorText();
        // None of these failures may be reported with the connection text 29095.
        EXPECT_EQ(run.errorText().find(LoadText(29095)), std::string::npos);
        if (c.explained)
            EXPECT_NE(run.errorText().find(RefusalExplanation(c.explained)), std::string::npos);
        else
            EXPECT_EQ(run.errorText(), c.start);
        if (!c.trusted) {
            // The bank logged no request: the run stopped at the certificate before sending any
            // message.
            EXPECT_TRUE(bank.requests().empty());
            // The protocol is written to the logPath set in config().
            EXPECT_NE(ReadFile(m_dir + "/protokoll.txt").find("10008,Das Zertifikat des Bankrechners"), std::string::npos)
                << "the log says why nothing was sent";
        }
    }
}

TEST_F(BankingRunBook, ABankOfferingOnlyCamtDeliversBookedAndPendingTurnovers)
{
    // The bank refuses HKKAZ with 9010 and offers HKCAZ only; its statements come in two
    // pages of camt.052 documents, the second with a pending turnover.
    MockBank bank("camt");
    ASSERT_TRUE(bank.isRunning());
    const uint32_t id = addBankAccount(bank.url());
    CBankingKonto account;
    auto run = runFor(id, account);
    ASSERT_TRUE(run->succeeded()) << run->errorText() << " " << run->transportError();
    // Booked and pending turnovers are counted apart: three added plus one pending make the four
    // stored.
    EXPECT_EQ(run->imported().added, 3);
    EXPECT_EQ(run->imported().pending, 1);
    EXPECT_EQ(account.m_fetchFrom, Date(15, 12, 2026));
    // No request carried HKKAZ, not even one to be refused; the statements were asked for with
    // HKCAZ only.
    for (const auto& r : bank.requests())
        for (const auto& job : r.jobs)
            EXPECT_NE(job, "HKKAZ");

    const struct
    {
        Date date;
        int amount;
        const char* name;
        const char* purpose;
        bool pending;
    } expected[] = {
        {Date(1, 12, 2026), -4550, "Hausverwaltung M\xFCller GmbH", "Miete Dezember Wohnung 3", false},
        {Date(2, 12, 2026), 120000, "Arbeitgeber AG", "Gehalt Dezember", false},
        {Date(3, 12, 2026), -450, "B\xE4" "ckerei Korn", "Kartenzahlung", false},
        {Date(16, 12, 2026), -1999, "Buchladen am Markt", "Bestellung 4711", true},
    };
    auto stored = TurnoverStore::LoadTurnovers(id);
    ASSERT_EQ(stored.size(), 4u);
    // Sorted by date so the comparison does not depend on the store's order; the pending turnover
    // comes last.
    std::sort(stored.begin(), stored.end(), [](const CBankingItem& a, const CBankingItem& b) { return a.m_date < b.m_date; });
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[i].m_date, expected[i].date);
        EXPECT_EQ(stored[i].m_amount, expected[i].amount);
        // Expected names are Windows-1252 bytes. Where a hex digit follows an escape, the literal
        // is split so the escape ends, as in "B\xE4" "ckerei".
        EXPECT_EQ(stored[i].m_counterName, expected[i].name);
        EXPECT_EQ(stored[i].m_purpose, expected[i].purpose);
        // m_pending is an int, compared as a flag.
        EXPECT_EQ(stored[i].m_pending != 0, expected[i].pending);
        EXPECT_EQ(stored[i].m_currency, "EUR");
    }

    // The same days again: nothing booked is added twice, the pending one is replaced by
    // the bank's set (the same one), not doubled.
    account.m_fetchFrom = Date(1, 12, 2026);
    // Written so that runFor reads the reset fetch-from date.
    ASSERT_TRUE(account.Write());
    run = runFor(id, account);
    ASSERT_TRUE(run->succeeded()) << run->errorText();
    EXPECT_EQ(run->imported().added, 0);
    // Still four: the three booked are not added again and the pending one is replaced, not
    // doubled.
    EXPECT_EQ(TurnoverStore::LoadTurnovers(id).size(), 4u);
}
