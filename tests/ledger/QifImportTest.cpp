// Moving in from a QIF file: what the reader makes of the forms other programs write, and
// what the import puts into the book, all or nothing.

#include "ledger/QifImport.h"

#include "LedgerFixture.h"
#include "base/Cp1252.h"
#include "base/Language.h"
#include "ledger/QifReader.h"
#include "store/FirstRun.h"

#include <fstream>
#include <map>
#include <sstream>

namespace {

std::string dataFile(const std::string& name)
{
    std::ifstream in(std::string(ZALDERO_TEST_DATA) + "/qif/" + name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// One booking section with one booking of 1.00 on this date.
std::string oneBookingOn(const std::string& date)
{
    return "!Type:Bank\nD" + date + "\nT1.00\n^\n";
}

// Balances as the booking list computes them: opening balance, income +, expense -, a
// transfer - on its account and + on its target.
std::map<std::string, int64_t> balancesByName()
{
    std::map<uint32_t, int64_t> byId;
    std::map<uint32_t, std::string> names;
    CKonto account;
    while (account.Next()) {
        byId[account.m_id] = account.m_openingBalance;
        names[account.m_id] = account.GetDisplayName();
    }
    CBuchung booking;
    while (booking.Next()) {
        if (booking.m_kind == BookingKind::Income)
            byId[booking.m_account] += booking.m_amount;
        else if (booking.m_kind == BookingKind::Expense)
            byId[booking.m_account] -= booking.m_amount;
        else {
            byId[booking.m_account] -= booking.m_amount;
            byId[booking.m_targetAccount] += booking.m_amount;
        }
    }
    std::map<std::string, int64_t> result;
    for (const auto& [id, balance] : byId)
        result[names[id]] = balance;
    return result;
}

// Every record of the book as (type, id), to see that a failed import left it as it was.
template <typename Record> void collect(std::vector<std::pair<int, uint32_t>>& all)
{
    Record record;
    while (record.Next())
        all.emplace_back(record.typeCode(), record.m_id);
}

std::vector<std::pair<int, uint32_t>> allRecords()
{
    std::vector<std::pair<int, uint32_t>> all;
    collect<CKonto>(all);
    collect<CPerson>(all);
    collect<CGruppen>(all);
    collect<CBuchung>(all);
    return all;
}

class QifImportTest : public LedgerBook
{
protected:
    QifImport::Outcome importText(const std::string& text, QifImport::Options options = {})
    {
        QifImport import(options);
        EXPECT_TRUE(import.prepare(text, "Import")) << import.errorText();
        return import.write();
    }
    const CategoryEntry* category(const std::string& name)
    {
        for (const CategoryEntry& entry : GetMasterData().categories.entries()) {
            if (entry.name == name)
                return &entry;
        }
        return nullptr;
    }
};

TEST_F(QifImportTest, HouseholdWithSplitsAndTransfersBalancesAsByHand)
{
    QifImport import({false, true});
    ASSERT_TRUE(import.prepare(dataFile("household.qif"), "household")) << import.errorText();
    // Giro, Sparbuch, Barkasse; Income, Salary, Food, Household, Cleaning, House, Repairs; the
    // first-run person for a book without one; 5 bookings in Giro (one split in two), 1 in cash.
    EXPECT_EQ(import.counts().accounts, 3);
    EXPECT_EQ(import.counts().categories, 7);
    EXPECT_EQ(import.counts().persons, 1);
    EXPECT_EQ(import.counts().bookings, 7);
    ASSERT_EQ(import.write(), QifImport::Outcome::Written);

    // Giro: 500,00 opening + 2.500,00 - 300,00 - 180,40 - 50,00 - 100,00; the saving and the
    // cash withdrawal are written in both sections and booked once.
    const auto balances = balancesByName();
    EXPECT_EQ(balances.at("Giro"), 236960);
    EXPECT_EQ(balances.at("Sparbuch"), 30000);
    EXPECT_EQ(balances.at("Barkasse"), 8750);

    int transfers = 0, cheques = 0;
    for (const CBuchung& b : allBookings()) {
        transfers += b.m_kind == BookingKind::Transfer;
        if (b.m_cheque) {
            ++cheques;
            EXPECT_EQ(b.m_chequeNumber, "1001");
            EXPECT_EQ(b.m_chequeCleared, 0) << "no cleared mark: the cheque is still open";
            EXPECT_EQ(b.m_note, "Plumber");
            EXPECT_EQ(GetMasterData().categories.find(b.m_category).name, "Repairs");
        }
        if (b.m_note == "Supermarket - Some food") {
            EXPECT_EQ(b.m_amount, 12040);
        }
        EXPECT_NE(b.m_person, 0u);
    }
    EXPECT_EQ(transfers, 2);
    EXPECT_EQ(cheques, 1);

    // Kinds of new categories follow their bookings; sub-categories hang under their main.
    const CategoryList& list = GetMasterData().categories;
    ASSERT_TRUE(category("Income") && category("Salary") && category("Food") && category("Cleaning"));
    EXPECT_EQ(category("Income")->kind, CategoryKind::Income);
    EXPECT_EQ(category("Food")->kind, CategoryKind::Expense);
    EXPECT_EQ(category("Salary")->parent, category("Income")->id);
    EXPECT_EQ(list.GetEffectiveKind(*category("Cleaning")), CategoryKind::Expense);
}

TEST_F(QifImportTest, MatchesWhatTheBookHasAndMapsPayeesOnRequest)
{
    const uint32_t giro = addAccount("Giro");
    const uint32_t food = addCategory("Lebensmittel", CategoryKind::Expense);
    addPerson("Ich");
    const std::string utf8 = "!Account\nNgiro\nTBank\n^\n!Type:Bank\n"
                             "D05.03.2024\nT-4,20\nPB\xC3\xA4"
                             "ckerei\nLlebensmittel:Brot\n^\n"
                             "D06.03.2024\nT2,00\nPB\xC3\xA4"
                             "ckerei\nMPfand\nLLebensmittel\n^\n"
                             "D07.03.2024\nT-1,00\nPb\xC3\x84"
                             "CKEREI\nLLebensmittel:brot\n^\n";
    QifImport import({true, true});
    ASSERT_TRUE(import.prepare(utf8, "x")) << import.errorText();
    EXPECT_EQ(import.counts().accounts, 0);
    EXPECT_EQ(import.counts().categories, 1) << "only the sub-category Brot is new";
    EXPECT_EQ(import.counts().persons, 1) << "one person for the payee, however it is cased";
    ASSERT_EQ(import.write(), QifImport::Outcome::Written);

    std::vector<CBuchung> bookings = allBookings();
    ASSERT_EQ(bookings.size(), 3u);
    for (const CBuchung& b : bookings) {
        EXPECT_EQ(b.m_account, giro);
        EXPECT_EQ(b.m_kind, BookingKind::Expense) << "an expense category keeps refunds as expenses";
        EXPECT_EQ(GetMasterData().persons.find(b.m_person).name, "B\xE4"
                                                                 "ckerei");
    }
    EXPECT_EQ(bookings[1].m_amount, -200) << "a refund is a negative expense";
    EXPECT_EQ(bookings[1].m_category, food);
    EXPECT_EQ(bookings[1].m_note, "Pfand");
    EXPECT_EQ(bookings[0].m_category, bookings[2].m_category);
    EXPECT_EQ(GetMasterData().categories.find(bookings[0].m_category).parent, food);
}

TEST_F(QifImportTest, ReadsTheDateFormsOfOtherPrograms)
{
    struct Case
    {
        const char* text;
        bool dayFirstPreferred;
        Date expected; // unset: refused
    };
    const Case cases[] = {
        {"24.12.2023", false, Date(24, 12, 2023)},
        {"24.12.23", false, Date(24, 12, 2023)},
        {"12/24'23", true, Date(24, 12, 2023)},
        {"24/12'23", false, Date(24, 12, 2023)},
        {"12/24/2023", true, Date(24, 12, 2023)},
        {"2023-12-24", false, Date(24, 12, 2023)},
        {" 1/ 5' 4", false, Date(5, 1, 2004)},
        {" 1/ 5' 4", true, Date(1, 5, 2004)},
        {"1/5/99", false, Date(5, 1, 1999)},
        {"31.02.2024", true, Date()},
        {"13/13/2024", true, Date()},
        {"gestern", true, Date()},
        {"1.2.3.4", true, Date()},
    };
    for (const Case& c : cases) {
        QifReader reader("x", c.dayFirstPreferred);
        const bool ok = reader.read(oneBookingOn(c.text));
        if (!c.expected.isSet()) {
            EXPECT_FALSE(ok) << c.text;
            ASSERT_EQ(reader.errors().size(), 1u) << c.text;
            EXPECT_EQ(reader.errors()[0].line, 2) << c.text;
            continue;
        }
        ASSERT_TRUE(ok) << c.text;
        ASSERT_EQ(reader.transactions().size(), 1u);
        const Date& d = reader.transactions()[0].date;
        EXPECT_TRUE(d.day == c.expected.day && d.month == c.expected.month && d.year == c.expected.year)
            << c.text << " read as " << d.day << "." << d.month << "." << d.year;
    }
}

TEST_F(QifImportTest, ReadsTheAmountFormsOfOtherPrograms)
{
    const std::pair<const char*, int64_t> good[] = {
        {"1,234.56", 123456}, {"1.234,56", 123456}, {"-1234,5", -123450}, {"12", 1200},
        {"1,234", 123400},    {"+0.07", 7},         {"50.00-", -5000},    {"21474836.47", 2147483647},
    };
    for (const auto& [text, cents] : good) {
        int64_t read = 0;
        EXPECT_TRUE(QifReader::readAmount(text, read)) << text;
        EXPECT_EQ(read, cents) << text;
    }
    for (const char* bad : {"", "-", "12,3456", "zwölf", "1.2x"}) {
        int64_t read = 0;
        EXPECT_FALSE(QifReader::readAmount(bad, read)) << bad;
    }
}

TEST_F(QifImportTest, ReadsLineEndsOfEveryPlatform)
{
    for (const char* end : {"\n", "\r\n", "\r"}) {
        const std::string e(end);
        QifReader reader("x", true);
        EXPECT_TRUE(reader.read("!Type:Bank" + e + "D01.03.2024" + e + "T-1,00" + e + "PA" + e + "^" + e));
        ASSERT_EQ(reader.transactions().size(), 1u);
        EXPECT_EQ(reader.transactions()[0].payee, "A");
        EXPECT_EQ(reader.transactions()[0].amount, -100);
    }
}

// A booking holds 32-bit cents; larger amounts were once cut silently. Refused, naming the line.
TEST_F(QifImportTest, RefusesAmountsBeyondWhatABookingHolds)
{
    addAccount("Giro");
    const auto before = allRecords();
    const std::pair<std::string, int> cases[] = {
        {dataFile("too-large.qif"), 7},
        // a split line
        {"!Type:Bank\nD01.03.2024\nT-10,00\nPA\n^\nD02.03.2024\nT-5,00\nSFood\n$-21474836.48\n^\n", 9},
        // opening balances that add up beyond the limit
        {"!Type:Bank\nD01.03.2024\nT21474836.00\nL[Import]\n^\nD02.03.2024\nT1,00\nL[Import]\n^\n", 6},
    };
    for (const auto& [text, line] : cases) {
        QifImport import({});
        EXPECT_FALSE(import.prepare(text, "Import"));
        ASSERT_EQ(import.errors().size(), 1u) << text;
        EXPECT_EQ(import.errors()[0].line, line) << text;
        EXPECT_EQ(import.errors()[0].text.rfind("Zeile " + std::to_string(line) + ": Der Betrag", 0), 0u)
            << import.errors()[0].text;
        EXPECT_NE(import.errorText().find("Es wurde nichts in das Haushaltsbuch"), std::string::npos);
    }
    EXPECT_EQ(allRecords(), before);
}

TEST_F(QifImportTest, DamagedFileNamesEveryBadLineAndChangesNothing)
{
    addAccount("Giro");
    const auto before = allRecords();
    QifImport import({});
    EXPECT_FALSE(import.prepare(dataFile("damaged.qif"), "Giro"));
    std::vector<int> lines;
    for (const QifProblem& problem : import.errors())
        lines.push_back(problem.line);
    // the 32nd of March, the amount "zwölf", the booking without date
    EXPECT_EQ(lines, (std::vector<int>{6, 10, 12}));
    EXPECT_EQ(allRecords(), before);

    for (const std::string& garbage :
         {std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), std::string("Datum;Betrag\n1;2\n"), std::string()}) {
        QifImport other({});
        EXPECT_FALSE(other.prepare(garbage, "x"));
        EXPECT_FALSE(other.errorText().empty());
    }
    EXPECT_EQ(allRecords(), before);
}

TEST_F(QifImportTest, PassesOverSectionsTheBookHasNoPlaceFor)
{
    QifImport import({});
    ASSERT_TRUE(import.prepare("!Type:Invst\nD01.03.2024\nNBuy\nYACME\nI10\nQ5\nT50.00\n^\n"
                               "!Type:Bank\nD01.03.2024\nT0.00\nPNothing\n^\nD02.03.2024\nT-3.00\n^\n",
                               "Giro"));
    EXPECT_EQ(import.counts().bookings, 1);
    ASSERT_EQ(import.notes().size(), 2u);
    EXPECT_EQ(import.notes()[0].line, 1);
    EXPECT_EQ(import.notes()[1].line, 10);
    EXPECT_NE(import.summaryText("x.qif").find("Hinweise"), std::string::npos);
}

TEST_F(QifImportTest, AWriteThatFailsHalfWayIsUndone)
{
    addAccount("Giro");
    addPerson("Ich");
    const auto before = allRecords();
    for (int failAt : {1, 4, 9}) {
        QifImport import({});
        ASSERT_TRUE(import.prepare(dataFile("household.qif"), "household"));
        int adds = 0;
        const auto outcome = import.write([&](CVarData& record) { return ++adds < failAt && record.Add(); });
        EXPECT_EQ(outcome, QifImport::Outcome::Undone) << failAt;
        EXPECT_EQ(allRecords(), before) << failAt;
    }
    EXPECT_EQ(GetMasterData().accounts.size(), 1u) << "the caches show the book as it is";
}

} // namespace

// Importing the same file again used to book every booking a second time: what the book holds
// already (same account, day, kind, amount and note) is skipped and the user told how many.
TEST_F(QifImportTest, ImportingAgainAddsOnlyWhatIsNew)
{
    const std::string first = "!Type:Bank\nD01.03.2024\nT-10.00\nPShop\n^\nD02.03.2024\nT-25.50\nPBakery\n^\n";
    ASSERT_EQ(importText(first), QifImport::Outcome::Written);
    const size_t before = allBookings().size();

    // An overlapping later export: both old bookings, a second equal one on the first day and a
    // new day. Each booking in the book answers for one of the file.
    QifImport again({});
    ASSERT_TRUE(again.prepare(first + "D01.03.2024\nT-10.00\nPShop\n^\nD03.03.2024\nT-10.00\nPShop\n^\n", "Import"))
        << again.errorText();
    EXPECT_EQ(again.counts().bookings, 2);
    EXPECT_EQ(again.counts().skipped, 2);
    EXPECT_NE(again.summaryText("x.qif").find("bersprungen: 2 Buchungen"), std::string::npos);
    ASSERT_EQ(again.write(), QifImport::Outcome::Written);
    EXPECT_EQ(allBookings().size(), before + 2);

    // The whole household file twice: nothing new, its opening balance included.
    QifImport household({false, true});
    ASSERT_TRUE(household.prepare(dataFile("household.qif"), "household"));
    ASSERT_EQ(household.write(), QifImport::Outcome::Written);
    const auto records = allRecords();
    QifImport repeated({false, true});
    EXPECT_FALSE(repeated.prepare(dataFile("household.qif"), "household"));
    EXPECT_EQ(repeated.counts().skipped, 8);
    EXPECT_NE(repeated.errorText().find("bereits vorhanden"), std::string::npos) << repeated.errorText();
    EXPECT_EQ(allRecords(), records);
}

// The book's built-in accounts and categories show in the user's language but keep their
// German names underneath. A file written in either language named them anew: "Gehalt", a
// sub-category of the book, became a second main category, and the built-in "Bank" account a
// second account when the program was set to English. Names alone now match a sub-category,
// and built-in records match by their shown and their German name.
TEST_F(QifImportTest, MatchesBuiltInNamesAndSubCategoriesByName)
{
    ASSERT_TRUE(CreateFirstRunRecords(Language::German));
    clearTranslations();
    ASSERT_TRUE(loadLanguageFile(std::string(ZALDERO_SOURCE_RESOURCES) + "/lang/lang_kelvor4_com.ini",
                                 Language::English));
    SetLanguage(Language::English);
    GetMasterData().reload();
    const auto restore = [] {
        clearTranslations();
        SetLanguage(Language::German);
        GetMasterData().reload();
    };
    const CategoryEntry* salary = category("Salary");
    const CategoryEntry* income = category("Income");
    ASSERT_TRUE(salary && income);
    ASSERT_EQ(salary->parent, income->id);
    const uint32_t salaryId = salary->id;
    uint32_t bank = 0;
    for (const AccountEntry& entry : GetMasterData().accounts.entries())
        if (entry.name == "Bank")
            bank = entry.id;
    ASSERT_NE(bank, 0u);

    QifImport import({});
    ASSERT_TRUE(import.prepare("!Type:Cat\nNGehalt\nI\n^\n!Account\nNBank\nTBank\n^\n!Type:Bank\n"
                               "D01.03.2024\nT2500.00\nLGehalt\n^\n"           // the German name alone
                               "D02.03.2024\nT1000.00\nLsalary\n^\n"           // the shown name alone
                               "D03.03.2024\nT5.00\nLEinnahmen:Gehalt\n^\n",   // German main and sub
                               "x"))
        << import.errorText();
    EXPECT_EQ(import.counts().accounts, 0);
    EXPECT_EQ(import.counts().categories, 0);
    ASSERT_EQ(import.write(), QifImport::Outcome::Written);
    const std::vector<CBuchung> bookings = allBookings();
    ASSERT_EQ(bookings.size(), 3u);
    for (const CBuchung& b : bookings) {
        EXPECT_EQ(b.m_category, salaryId) << b.m_amount;
        EXPECT_EQ(b.m_account, bank) << b.m_amount;
        EXPECT_EQ(b.m_kind, BookingKind::Income) << b.m_amount;
    }
    restore();
}

// A name alone that two sub-categories share is not guessed: it becomes a main category.
TEST_F(QifImportTest, ASubCategoryNameTwoMainsShareIsNotGuessed)
{
    const uint32_t home = addCategory("Haus", CategoryKind::Expense);
    const uint32_t car = addCategory("Auto", CategoryKind::Expense);
    addCategory("Versicherung", CategoryKind::Sub, home);
    addCategory("Versicherung", CategoryKind::Sub, car);
    QifImport import({});
    ASSERT_TRUE(import.prepare("!Type:Bank\nD01.03.2024\nT-50.00\nLVersicherung\n^\n", "Giro")) << import.errorText();
    EXPECT_EQ(import.counts().categories, 1);
}

// What the book cannot keep of a text is said, never cut without a word: a note longer than
// a booking holds, a NUL byte in a payee; a line longer than any program writes is an error.
TEST_F(QifImportTest, SaysWhatItCannotKeepOfTexts)
{
    const std::string longMemo(300, 'm');
    QifImport import({});
    ASSERT_TRUE(import.prepare("!Type:Bank\nD01.03.2024\nT-5.00\nM" + longMemo + "\n^\n" +
                                   "D02.03.2024\nT-5.00\nPAnna" + std::string(1, '\0') + "Berta\n^\n",
                               "Giro"))
        << import.errorText();
    ASSERT_EQ(import.notes().size(), 2u);
    EXPECT_EQ(import.notes()[0].line, 8); // the NUL's line: the reader's notes come first
    EXPECT_EQ(import.notes()[1].line, 2);
    EXPECT_NE(cp1252ToUtf8(import.notes()[1].text).find("250"), std::string::npos);
    ASSERT_EQ(import.write(), QifImport::Outcome::Written);
    const std::vector<CBuchung> bookings = allBookings();
    ASSERT_EQ(bookings.size(), 2u);
    EXPECT_EQ(bookings[0].m_note, std::string(250, 'm'));
    EXPECT_EQ(bookings[1].m_note, "Anna Berta");

    QifImport tooLong({});
    EXPECT_FALSE(tooLong.prepare("!Type:Bank\nD01.03.2024\nT-5.00\nM" + std::string(70000, 'x') + "\n^\n", "Giro"));
    ASSERT_EQ(tooLong.errors().size(), 1u);
    EXPECT_EQ(tooLong.errors()[0].line, 4);
}
