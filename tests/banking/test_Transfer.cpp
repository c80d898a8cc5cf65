// The transfer of an earlier generation's data. The old books are generated here from the
// old record layouts and text lists; every record class is carried over and checked field
// by field against what the old data said, a transfer that fails half-way restores the
// safety backup so the book is byte for byte as it was, and the old data are found where
// Windows programs live on this system (Wine prefixes, their registry and VirtualStore).

#include "../support/TestBook.h"
#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/PinStore.h"
#include "banking/Regel.h"
#include "banking/fints/HbciKonto.h"
#include "banking/transfer/DataTransfer.h"
#include "banking/transfer/OldRecords.h"
#include "base/IniFile.h"
#include "store/Buchung.h"
#include "store/FirstRun.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/Person.h"
#include "store/Stammdaten.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so the tests can compare books and data.ini byte for byte. A
// file that cannot be opened yields an empty string.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates any missing folders first, then overwrites the file. Each line ends in CR LF, and binary
// mode keeps those bytes unchanged on this system.
void writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << line << "\r\n";
}

// Keeps PINs in a map keyed "bank/user" so the test can see which PIN was handed to the keyring. A
// lookup never finds anything, and a removal always reports success.
class MemoryPinStore : public PinStore
{
public:
    bool isAvailable() override { return true; }
    bool store(const std::string& bank, const std::string& user, const std::string& pin, std::string&) override
    {
        pins[bank + "/" + user] = pin;
        return true;
    }
    bool lookup(const std::string&, const std::string&, std::string&) override { return false; }
    bool remove(const std::string&, const std::string&) override { return true; }
    std::map<std::string, std::string> pins;
};

// Gathers every record of one class by calling Next on one record object until it returns false.
// Each state is copied into the vector, so the order is the order Next walks the records.
template <typename Record> std::vector<Record> all()
{
    std::vector<Record> records;
    Record record;
    while (record.Next())
        records.push_back(record);
    return records;
}

class TransferTest : public ::testing::Test
{
protected:
    // Each test gets a fresh temporary book dated 15.6.2024 with the first-run records and this
    // fixture's PIN store. The old installation is laid out below it as alt/Zaldero2/daten/.
    void SetUp() override
    {
        m_dir = testbook::makeTempFolder("zaldero-transfer");
        ASSERT_FALSE(m_dir.empty());
        testbook::openBook(m_dir, Date(15, 6, 2024), &m_sink, testbook::Formats::German);
        SetPinStore(&m_pins);
        ASSERT_TRUE(CreateFirstRunRecords(0));
        // Gives the book a currency before the transfer, so the first test can see the old
        // data.ini's value replace it.
        IniFile(GetDataPath("data.ini")).WriteProfileString("GLOBAL", "Waehrung", "EUR");
        m_old = m_dir + "/alt/Zaldero2/";
        m_oldData = m_old + "daten/";
        fs::create_directories(m_oldData);
    }
    // Clears the failure injection so a failing record number does not carry over into the next
    // test. The PIN store is detached because m_pins ends with the fixture.
    void TearDown() override
    {
        DataTransfer::failAtRecord(0);
        SetPinStore(nullptr);
        testbook::closeBook(m_dir);
    }

    // An old generation-2/3 book with every record class and the cases the conversion
    // must get right.
    void writeOldBook()
    {
        writeLines(m_oldData + "gruppen.txt", {
                                                  "0;Gehalt;0;-1;0;Lohn",
                                                  "4 ; Lebensmittel ; 1 ; -1 ; 25000 ;",
                                                  "8;Obst;3;1;0;",
                                                  "",
                                                  "9;Waise;3;3;0;",
                                                  "2;Umbuchung;2;-1;0;",
                                              });
        // Bookings and rules refer to persons by line number, so person 1 is Partner.
        writeLines(m_oldData + "personen.txt", {"0;Ich", "13;Partner"});
        // Each line holds a name and an opening balance. Account 0 is Girokonto and account 1 is
        // Bar wherever a booking or rule gives an account number.
        writeLines(m_oldData + "konten.txt", {"8;Girokonto;150000", "1;Bar;2500"});
        writeLines(m_oldData + "data.ini", {"[GLOBAL]", "Komma=.", "Waehrung=CHF", "BudgetAlle=1", "DauerVorab=0"});

        // The old record file is written with the old record layouts. The test also keeps its
        // bytes to prove the transfer leaves them unchanged.
        CVarBase old(m_oldData + "kelvor.vdt");
        // Every access field is set so each can be checked after the transfer. m_versions[0] is
        // expected back as the security function, m_versions[1] as the statement version, and
        // m_requestFrom as the access parameters' fetch date.
        CKonto2 giro(&old);
        giro.m_bankCode = "12030000";
        giro.m_accountNumber = "1234567";
        giro.m_userId = "anna";
        giro.m_url = "https://fints.bank.invalid/";
        giro.m_hbciVersion = 300;
        giro.m_requestFrom = Date(1, 1, 2020);
        giro.m_balance = 99900;
        giro.m_fetchFrom = Date(2, 2, 2021);
        giro.m_customerId = "K1";
        giro.m_pin = "12345";
        giro.m_systemId = "SYS9";
        giro.m_versions[0] = 921;
        giro.m_versions[1] = 7;
        giro.m_name = "Giro alt";
        ASSERT_TRUE(giro.Add());
        // The id given by Add links the turnover and the rule below to this bank account.
        m_oldGiro = giro.m_id;
        // The test expects its old HBCI version 210 to come out as 220.
        CKonto2 spar(&old);
        spar.m_hbciVersion = 210;
        spar.m_name = "Spar";
        ASSERT_TRUE(spar.Add());

        // Category 1 is Lebensmittel by its line number in gruppen.txt. The test expects the
        // turnover booked, with its texts marked as not yet cleaned, and in EUR.
        CUmsatz2 booked(&old);
        booked.m_bankAccount = static_cast<int32_t>(m_oldGiro);
        booked.m_date = Date(3, 3, 2021);
        booked.m_transactionCode = 5;
        booked.m_postingText = "LASTSCHRIFT";
        booked.m_amount = -4200;
        booked.m_counterName = "Markt";
        booked.m_purpose = "Einkauf";
        booked.m_flags[1] = 1;
        booked.m_category = 1;
        ASSERT_TRUE(booked.Add());
        // No old bank account has id 77, so this turnover must not be carried over.
        CUmsatz2 orphan(&old);
        orphan.m_bankAccount = 77;
        orphan.m_amount = 1;
        ASSERT_TRUE(orphan.Add());

        // Set bit 4 is left unset, so the exclusion text must not be carried over. The negative
        // amount is expected back as 65000. Account 0, transfer account 1, category 1 and person 1
        // are line numbers in the old lists.
        CRegel2 rent(&old);
        rent.m_name = "Miete";
        rent.m_bankAccount = static_cast<int32_t>(m_oldGiro);
        rent.m_scope = 2;
        for (int bit : {0, 3, 5, 6, 7})
            rent.m_flags[bit] = 1;
        rent.m_amount = -65000;
        rent.m_purpose = "MIETE";
        rent.m_exclusion = "nicht";
        rent.m_counter = "Vermieter";
        rent.m_account = 0;
        rent.m_category = 1;
        rent.m_person = 1;
        rent.m_transferAccount = 1;
        rent.m_note = "Miete Juni";
        ASSERT_TRUE(rent.Add());
        // A condition bit that the conversion does not know. This rule is the one the result
        // reports as left out.
        CRegel2 unknownCondition(&old);
        unknownCondition.m_name = "alt";
        unknownCondition.m_flags[2] = 1;
        unknownCondition.m_parameter2 = 5;
        ASSERT_TRUE(unknownCondition.Add());

        // Every booking shares its date, next due date and end date, and the note carries the
        // amount so the bookings can be told apart. The numbers are line numbers in the old lists.
        // In categories, 0 is Gehalt, 1 Lebensmittel, 2 Obst, 3 the empty line, 4 Waise and 5
        // Umbuchung.
        auto booking = [&old](int kind, int account, int target, int category, int person, int amount,
                              std::initializer_list<int> flags, int interval = 1) {
            CBuchung2 b(&old);
            b.m_date = Date(10, 4, 2021);
            b.m_note = "Notiz " + std::to_string(amount);
            b.m_kind = kind;
            b.m_account = account;
            b.m_targetAccount = target;
            b.m_category = category;
            b.m_person = person;
            b.m_amount = amount;
            for (int bit : flags)
                b.m_flags[bit] = 1;
            b.m_nextDue = Date(1, 5, 2021);
            b.m_endDate = Date(31, 12, 2030);
            b.m_interval = interval;
            return b.Add();
        };
        ASSERT_TRUE(booking(1, 0, 0, 2, 1, 1234, {}));     // expense in a sub-category of an expense
        ASSERT_TRUE(booking(0, 1, 0, 1, 0, 500, {1}));     // income in an expense category: flips
        ASSERT_TRUE(booking(2, 0, 1, 5, 0, 10000, {}));    // transfer
        // 150 accounts, 300 categories and 100 persons all lie past the ends of the written lists,
        // so each must come out as id 0.
        ASSERT_TRUE(booking(1, 150, 0, 300, 100, 99, {})); // numbers beyond the lists: none
        ASSERT_TRUE(booking(1, 0, 1, 1, 0, 7000, {0}, 3)); // standing order, quarterly
        ASSERT_TRUE(booking(1, 0, 0, 1, 0, 800, {0}, 5));  // an odd interval is monthly
    }

    // The fixture fields hold the book's temporary folder, the old installation folder and its
    // daten subfolder, each with a trailing slash. The giro account's old id is kept for linking
    // records, the sink collects the book's messages, and the in-memory keyring receives the PINs.
    std::string m_dir;
    std::string m_old;
    std::string m_oldData;
    uint32_t m_oldGiro = 0;
    testbook::RecordingSink m_sink;
    MemoryPinStore m_pins;
};

TEST_F(TransferTest, GenerationTwoBookIsCarriedOverRecordClassByRecordClass)
{
    writeOldBook();
    // Captured before the run to prove the transfer only reads the old record file.
    const std::string oldBytes = readAll(m_oldData + "kelvor.vdt");
    DataTransfer::Control control;
    const DataTransfer::Result result = DataTransfer::run(m_old, DataTransfer::Generation23, control);
    ASSERT_EQ(result.outcome, DataTransfer::Result::Outcome::Completed) << result.message;
    // Only the rule with the unknown condition is left out.
    EXPECT_EQ(result.rulesLeftOut, 1);
    EXPECT_EQ(readAll(m_oldData + "kelvor.vdt"), oldBytes) << "the old data are only read";
    // The progress position must reach its range when the transfer completes.
    EXPECT_EQ(control.position.load(), control.range.load());

    // Categories: main ones first, then sub-categories with their parents' new ids.
    const auto categories = all<CGruppen>();
    // gruppen.txt has six lines, and the empty one yields no category.
    ASSERT_EQ(categories.size(), 5u);
    std::map<std::string, CGruppen> byName;
    for (const CGruppen& c : categories)
        byName.emplace(c.m_name, c);
    EXPECT_EQ(byName.at("Gehalt").m_kind, CategoryKind::Income);
    EXPECT_EQ(byName.at("Gehalt").m_defaultNote, "Lohn");
    EXPECT_EQ(byName.at("Gehalt").m_symbol, 0);
    EXPECT_EQ(byName.at("Lebensmittel").m_symbol, 42);
    EXPECT_EQ(byName.at("Lebensmittel").m_hasBudget, 1);
    EXPECT_EQ(byName.at("Lebensmittel").m_budgets[0], 25000);
    EXPECT_EQ(byName.at("Lebensmittel").m_budgets[11], 25000);
    EXPECT_EQ(byName.at("Obst").m_kind, CategoryKind::Sub);
    EXPECT_EQ(byName.at("Obst").m_parent, byName.at("Lebensmittel").m_id);
    EXPECT_EQ(byName.at("Waise").m_parent, 0u) << "its parent line is empty";
    EXPECT_EQ(byName.at("Umbuchung").m_kind, CategoryKind::Transfer);

    const auto persons = all<CPerson>();
    ASSERT_EQ(persons.size(), 2u);
    EXPECT_EQ(persons[1].m_name, "Partner");
    EXPECT_EQ(persons[1].m_symbol, 15);
    const auto accounts = all<CKonto>();
    ASSERT_EQ(accounts.size(), 2u) << "the first-run accounts are gone";
    EXPECT_EQ(accounts[0].m_name, "Girokonto");
    EXPECT_EQ(accounts[0].m_openingBalance, 150000);
    EXPECT_EQ(accounts[1].m_symbol, 3);

    // Bank accounts: access parameters in their entries, the PIN in the keyring only.
    const auto banks = all<CBankingKonto>();
    ASSERT_EQ(banks.size(), 2u);
    CHbciKonto access;
    ASSERT_TRUE(access.Load(banks[0].m_hbciParams));
    EXPECT_EQ(banks[0].m_name, "Giro alt");
    EXPECT_EQ(banks[0].m_fetchFrom, Date(2, 2, 2021));
    EXPECT_EQ(banks[0].m_balances, std::vector<int32_t>{99900});
    EXPECT_EQ(banks[0].m_currencies, std::vector<std::string>{"EUR"});
    EXPECT_EQ(access.bankCode, "12030000");
    EXPECT_EQ(access.userId, "anna");
    EXPECT_EQ(access.customerId, "K1");
    EXPECT_EQ(access.systemId, "SYS9");
    EXPECT_EQ(access.hbciVersion, 300);
    EXPECT_EQ(access.securityFunction, 921);
    EXPECT_EQ(access.statementVersion, 7);
    EXPECT_EQ(access.fetchFrom, Date(1, 1, 2020));
    EXPECT_TRUE(access.scrambledPin.empty());
    EXPECT_EQ(m_pins.pins.at("12030000/anna"), "12345");
    ASSERT_TRUE(access.Load(banks[1].m_hbciParams));
    EXPECT_EQ(access.hbciVersion, 220);

    const auto items = all<CBankingItem>();
    ASSERT_EQ(items.size(), 1u) << "the turnover of an unknown bank account stays behind";
    EXPECT_EQ(items[0].m_bankAccount, banks[0].m_id);
    EXPECT_EQ(items[0].m_currency, "EUR");
    EXPECT_EQ(items[0].m_booked, 1);
    EXPECT_EQ(items[0].m_bookedSum, -4200);
    EXPECT_EQ(items[0].m_uncleanedTexts, 1);
    EXPECT_EQ(items[0].m_bookedCategory, byName.at("Lebensmittel").m_id);
    EXPECT_EQ(items[0].m_purpose, "Einkauf");

    const auto rules = all<CRegel>();
    ASSERT_EQ(rules.size(), 1u);
    const CRegel& rule = rules[0];
    EXPECT_EQ(rule.m_bankAccount, banks[0].m_id);
    EXPECT_EQ(rule.m_onlyBankAccount, 0);
    EXPECT_EQ(rule.m_useAmount, 1);
    EXPECT_EQ(rule.m_amount, 65000);
    EXPECT_EQ(rule.m_usePurpose, 1);
    EXPECT_EQ(rule.m_purposeExpression, "MIETE");
    EXPECT_EQ(rule.m_useExclusion, 0);
    EXPECT_EQ(rule.m_exclusionExpression, "") << "bit 4 was not set";
    EXPECT_EQ(rule.m_useCounter, 1);
    EXPECT_EQ(rule.m_counterText, "Vermieter");
    EXPECT_EQ(rule.m_method, RuleMethod::Transfer);
    EXPECT_EQ(rule.m_scope, 2);
    EXPECT_EQ(rule.m_account, accounts[0].m_id);
    EXPECT_EQ(rule.m_transferAccount, accounts[1].m_id);
    EXPECT_EQ(rule.m_category, byName.at("Lebensmittel").m_id);
    EXPECT_EQ(rule.m_person, persons[1].m_id);
    EXPECT_EQ(rule.m_note, "Miete Juni");
    EXPECT_EQ(rule.m_useNote, 1);

    const auto bookings = all<CBuchung>();
    // All six old bookings are carried over, including the one whose numbers lie beyond the lists.
    ASSERT_EQ(bookings.size(), 6u);
    EXPECT_EQ(bookings[0].m_kind, BookingKind::Expense);
    EXPECT_EQ(bookings[0].m_category, byName.at("Obst").m_id);
    EXPECT_EQ(bookings[0].m_person, persons[1].m_id);
    EXPECT_EQ(bookings[0].m_amount, 1234);
    EXPECT_EQ(bookings[0].m_autoNote, 1);
    EXPECT_EQ(bookings[0].m_note, "Notiz 1234");
    EXPECT_EQ(bookings[1].m_kind, BookingKind::Expense) << "the category's kind wins";
    EXPECT_EQ(bookings[1].m_amount, -500);
    EXPECT_EQ(bookings[1].m_account, accounts[1].m_id);
    EXPECT_EQ(bookings[1].m_autoNote, 0);
    EXPECT_EQ(bookings[2].m_kind, BookingKind::Transfer);
    EXPECT_EQ(bookings[2].m_targetAccount, accounts[1].m_id);
    EXPECT_EQ(bookings[3].m_account, 0u);
    EXPECT_EQ(bookings[3].m_category, 0u);
    EXPECT_EQ(bookings[3].m_person, 0u);
    EXPECT_EQ(bookings[0].m_targetAccount, 0u);
    // The quarterly old standing order, interval 3, comes out with interval 5. The one with old
    // interval 5 comes out with interval 3.
    EXPECT_EQ(bookings[4].m_standingOrder, 1);
    EXPECT_EQ(bookings[4].m_interval, 5);
    EXPECT_EQ(bookings[4].m_nextDue, Date(1, 5, 2021));
    EXPECT_EQ(bookings[4].m_endDate, Date(31, 12, 2030));
    EXPECT_EQ(bookings[5].m_interval, 3);
    // Six bookings split into four plain bookings and two standing orders.
    EXPECT_EQ(result.counts.bookings, 4);
    EXPECT_EQ(result.counts.standingOrders, 2);

    CStammdaten settings;
    // The settings come from the old data.ini, so CHF replaces the EUR that SetUp wrote.
    EXPECT_EQ(settings.GetKomma(), ".");
    EXPECT_EQ(settings.GetWaehrung(), "CHF");
    EXPECT_FALSE(settings.GetNurMitBudget()) << "old BudgetAlle 1";
    EXPECT_FALSE(settings.GetDauerVorab());
    // A complete transfer sends no message to the sink.
    EXPECT_TRUE(m_sink.texts.empty());
}

// Only the old record file is written. Without gruppen.txt, personen.txt and konten.txt, the
// built-in lists give four accounts, and category 4 is Lebensmittel there.
TEST_F(TransferTest, MissingListsFallBackToTheOldBuiltInLists)
{
    CVarBase old(m_oldData + "kelvor.vdt");
    CBuchung2 booking(&old);
    booking.m_kind = 1;
    booking.m_category = 4;
    booking.m_account = 1;
    booking.m_amount = 100;
    ASSERT_TRUE(booking.Add());
    DataTransfer::Control control;
    const DataTransfer::Result result = DataTransfer::run(m_old, DataTransfer::Generation23, control);
    ASSERT_EQ(result.outcome, DataTransfer::Result::Outcome::Completed);
    const auto accounts = all<CKonto>();
    ASSERT_EQ(accounts.size(), 4u);
    EXPECT_EQ(accounts[1].m_name, "Girokonto");
    const auto bookings = all<CBuchung>();
    ASSERT_EQ(bookings.size(), 1u);
    CGruppen category;
    ASSERT_TRUE(category.Read(bookings[0].m_category));
    EXPECT_EQ(category.m_name, "Lebensmittel");
    EXPECT_EQ(bookings[0].m_account, accounts[1].m_id);
    EXPECT_FALSE(CStammdaten().GetNurMitBudget()) << "no old BudgetAlle means 1, so 0 here";
}

// Both the book and data.ini are captured before any run. Each pass injects a failure at a
// different record, and each must leave both files exactly as captured, with the safety backup
// deleted.
TEST_F(TransferTest, TransferFailingHalfWayRestoresTheBookByteForByte)
{
    writeOldBook();
    const std::string book = readAll(GetGlobalBase().GetFileName());
    const std::string ini = readAll(GetDataPath("data.ini"));
    // The second and third passes run on the book the previous rollback restored.
    for (int failAt : {1, 9, 14}) {
        DataTransfer::failAtRecord(failAt);
        DataTransfer::Control control;
        const DataTransfer::Result result = DataTransfer::run(m_old, DataTransfer::Generation23, control);
        EXPECT_EQ(result.outcome, DataTransfer::Result::Outcome::Failed) << failAt;
        EXPECT_TRUE(result.rolledBack) << failAt;
        EXPECT_EQ(readAll(GetGlobalBase().GetFileName()), book) << failAt;
        EXPECT_EQ(readAll(GetDataPath("data.ini")), ini) << failAt;
        EXPECT_FALSE(fs::exists(GetAutoBackupPath())) << "the safety backup is removed after use";
    }
}

// The stop is requested before the run starts. With the default control the run rolls back to the
// captured book. With rollbackOnStop cleared, it keeps what came over before the stop.
TEST_F(TransferTest, StopRequestRollsBackOrKeepsWhatWasCarriedOver)
{
    writeOldBook();
    const std::string book = readAll(GetGlobalBase().GetFileName());
    DataTransfer::Control command;
    command.stop.store(true);
    DataTransfer::Result result = DataTransfer::run(m_old, DataTransfer::Generation23, command);
    EXPECT_EQ(result.outcome, DataTransfer::Result::Outcome::Stopped);
    EXPECT_TRUE(result.rolledBack);
    EXPECT_EQ(readAll(GetGlobalBase().GetFileName()), book);

    DataTransfer::Control startup;
    startup.stop.store(true);
    startup.rollbackOnStop = false;
    // This run starts from the book the first run restored, so the five categories come from this
    // run.
    result = DataTransfer::run(m_old, DataTransfer::Generation23, startup);
    EXPECT_EQ(result.outcome, DataTransfer::Result::Outcome::Stopped);
    EXPECT_FALSE(result.rolledBack);
    EXPECT_EQ(all<CGruppen>().size(), 5u) << "the lists came before the stop";
    EXPECT_TRUE(all<CBuchung>().empty());
}

// A buchung.dat is present but no kelvor.vdt. The first case is refused for its generation. The
// other two are refused because no generation-2/3 data are found, one in the old folder and one in
// a folder that does not exist. None of the three may touch the book or leave a safety backup.
TEST_F(TransferTest, GenerationOneAndMissingDataAreRefusedWithoutTouchingTheBook)
{
    const std::string book = readAll(GetGlobalBase().GetFileName());
    writeLines(m_oldData + "buchung.dat", {"x"});
    struct Case
    {
        std::string folder;
        int generation;
        int messageId;
    } cases[] = {
        {m_old, DataTransfer::Generation1, 93105},
        {m_old, DataTransfer::Generation23, 314},
        {m_dir + "/nirgends", DataTransfer::Generation23, 314},
    };
    for (const Case& c : cases) {
        DataTransfer::Control control;
        const DataTransfer::Result result = DataTransfer::run(c.folder, c.generation, control);
        EXPECT_EQ(result.outcome, DataTransfer::Result::Outcome::NotStarted);
        EXPECT_EQ(result.message, LoadText(c.messageId));
    }
    EXPECT_EQ(readAll(GetGlobalBase().GetFileName()), book);
    EXPECT_FALSE(fs::exists(GetAutoBackupPath()));
}

// The search is limited to this home folder and one Wine prefix that is still empty, so nothing is
// found at first.
TEST_F(TransferTest, OldDataAreFoundInWinePrefixes)
{
    const std::string prefix = m_dir + "/wine/";
    DataTransfer::Environment environment;
    environment.home = m_dir;
    environment.winePrefixes = {prefix};
    EXPECT_EQ(DataTransfer::DetectEarlierGeneration(environment), 0);

    // A buchung.dat below the prefix's Programme folder marks a generation-1 installation.
    const std::string programs1 = prefix + "drive_c/Programme/Zaldero/";
    writeLines(programs1 + "daten/buchung.dat", {"x"});
    EXPECT_EQ(DataTransfer::DetectEarlierGeneration(environment), 1);
    EXPECT_EQ(DataTransfer::findOldFolder(1, environment), programs1);

    // A generation-2 installation whose data lie in the user's virtualised program folder.
    const std::string virtualised =
        prefix + "drive_c/users/anna/AppData/Local/VirtualStore/Program Files (x86)/Zaldero2/";
    writeLines(virtualised + "daten/kelvor.vdt", {"x"});
    EXPECT_EQ(DataTransfer::DetectEarlierGeneration(environment), 2);
    EXPECT_EQ(DataTransfer::findOldFolder(2, environment), virtualised);

    // The old program's registry "Path" wins, on whatever drive it points to.
    const std::string elsewhere = prefix + "dosdevices/d:/Alt/Z2/";
    writeLines(elsewhere + "daten/kelvor.vdt", {"x"});
    // Backslashes are doubled as in a Wine registry file. The value's D: drive is resolved through
    // the prefix's dosdevices/d: link, which gives the folder written above.
    writeLines(prefix + "user.reg",
               {"WINE REGISTRY Version 2", "[Software\\\\BrelMor\\\\Zaldero2\\\\Zaldero2] 1700000000",
                "\"Path\"=\"D:\\\\Alt\\\\Z2\\\\\""});
    EXPECT_EQ(DataTransfer::findOldFolder(2, environment), elsewhere);
}

} // namespace
