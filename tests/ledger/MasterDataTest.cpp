/*
 * Exercises MasterDataMaintenance, AutoNotes and StandardBookings on the LedgerBook fixture,
 * checking both the stored records and GetMasterData() after each change. Every question goes to
 * the fixture's ScriptedSink, whose answers are set before the call and whose shownIds reports
 * which of the listed message ids were shown. A category delete that needs a replacement also asks
 * the ReplacementHost. Each test sets sink.answers, calls the action, then checks the return value
 * and that a cancelled question changed nothing.
 */
#include "LedgerFixture.h"
#include "ledger/AutoNotes.h"
#include "ledger/MasterDataMaintenance.h"
#include "ledger/StandardBookings.h"

namespace {

// Stands in for the replacement dialog: records each category it is asked about and hands back the
// preset replacement id and answer.
class ReplacementHost : public MasterDataHost
{
public:
    bool chooseReplacement(uint32_t categoryId, uint32_t& replacementId) override
    {
        asked.push_back(categoryId);
        replacementId = replacement;
        return answer;
    }
    bool answer = true;
    uint32_t replacement = 0;
    std::vector<uint32_t> asked;
};

class MasterDataTest : public LedgerBook
{
protected:
    // Two accounts, and a main category Wohnen of kind 2 with two subcategories of kind 4 under
    // it.
    void SetUp() override
    {
        LedgerBook::SetUp();
        giro = addAccount("Giro");
        bar = addAccount("Bar");
        wohnen = addCategory("Wohnen", 2);
        miete = addCategory("Miete", 4, wohnen);
        strom = addCategory("Strom", 4, wohnen);
    }
    uint32_t giro = 0, bar = 0, wohnen = 0, miete = 0, strom = 0;
    ReplacementHost host;
};

TEST_F(MasterDataTest, DeletingAUsedCategoryReplacesItInBookingsAndStandardBookings)
{
    std::vector<uint32_t> used;
    for (int i = 1; i <= 3; ++i)
        used.push_back(addBooking(Date(i, 3, 2024), 2, giro, 100 * i, "Miete", 0, miete));
    const uint32_t other = addBooking(Date(4, 3, 2024), 2, giro, 50, "Strom", 0, strom);
    const uint32_t standard = StandardBookings::remember(2, giro, 0, miete, 0, 80000, "Miete");
    ASSERT_NE(standard, 0u);

    MasterDataMaintenance maintenance(&host);
    host.replacement = strom;

    // Three rounds. A cancelled confirmation stops before the host is asked. A confirmed delete
    // with the host cancelling keeps every record. A confirmed delete with the host answering
    // moves miete to strom everywhere.
    sink.answers = {MessageResult::Cancel};
    EXPECT_FALSE(maintenance.deleteCategory(miete)); // 138 cancelled
    EXPECT_TRUE(host.asked.empty());

    host.answer = false; // the replacement dialog cancelled: nothing changes
    sink.answers = {MessageResult::Ok};
    EXPECT_FALSE(maintenance.deleteCategory(miete));
    EXPECT_EQ(load(used[0]).m_category, miete);
    EXPECT_NE(GetMasterData().categories.find(miete).id, 0u);

    host.answer = true;
    sink.clear();
    sink.answers = {MessageResult::Ok};
    ASSERT_TRUE(maintenance.deleteCategory(miete));
    EXPECT_EQ(sink.shownIds({135, 138}), std::vector<int>{138});
    for (uint32_t id : used)
        EXPECT_EQ(load(id).m_category, strom);
    EXPECT_EQ(load(other).m_category, strom);
    EXPECT_EQ(GetMasterData().standardBookings.find(standard).category, strom);
    EXPECT_EQ(GetMasterData().categories.find(miete).id, 0u);

    // Fresh from the file, too.
    GetMasterData().reload();
    EXPECT_EQ(GetMasterData().standardBookings.find(standard).category, strom);
}

TEST_F(MasterDataTest, AMainCategoryWithSubcategoriesIsNotDeleted)
{
    MasterDataMaintenance maintenance(&host);
    // A main category that still has subcategories is refused with a message alone; no question is
    // asked and it stays.
    EXPECT_FALSE(maintenance.deleteCategory(wohnen));
    EXPECT_EQ(sink.shownIds({135, 138}), std::vector<int>{135});
    EXPECT_NE(GetMasterData().categories.find(wohnen).id, 0u);

    // An unused category goes without the replacement dialog.
    sink.clear();
    sink.answers = {MessageResult::Ok};
    // strom has no bookings or standard bookings, so one confirmation deletes it and the host is
    // not asked.
    EXPECT_TRUE(maintenance.deleteCategory(strom));
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(MasterDataTest, DeletingAccountsWithTheirBookings)
{
    const uint32_t spar = addAccount("Sparen");
    const uint32_t own = addBooking(Date(1, 3, 2024), 2, giro, 100, "x");
    const uint32_t in = addBooking(Date(2, 3, 2024), 3, bar, 100, "to giro", giro);
    const uint32_t out = addBooking(Date(3, 3, 2024), 3, giro, 100, "to bar", bar);
    const uint32_t keep = addBooking(Date(4, 3, 2024), 2, bar, 100, "y");
    LedgerSession::setCurrentAccount(giro);

    MasterDataMaintenance maintenance;
    // With bookings involved two questions are asked; cancelling the second leaves bookings and
    // accounts in place.
    sink.answers = {MessageResult::Ok, MessageResult::Cancel};
    EXPECT_FALSE(maintenance.deleteAccounts({giro, spar}));
    EXPECT_EQ(sink.shownIds({145, 146, 147, 148}), (std::vector<int>{145, 148}));
    EXPECT_TRUE(exists(own));
    EXPECT_NE(GetMasterData().accounts.find(giro).id, 0u);

    sink.clear();
    sink.answers = {MessageResult::Ok, MessageResult::Ok};
    ASSERT_TRUE(maintenance.deleteAccounts({giro, spar}));
    EXPECT_EQ(sink.styles[1] & MessageStyle::IconMask, MessageStyle::IconWarning);
    // Return must never delete: both questions default to Cancel.
    EXPECT_EQ(defaultAnswer(sink.styles[0]), MessageResult::Cancel);
    EXPECT_EQ(defaultAnswer(sink.styles[1]), MessageResult::Cancel);
    // Deleting giro removes its own bookings and transfers in either direction, whether booked on
    // giro or on bar with giro as target; bar's own booking stays.
    EXPECT_FALSE(exists(own));
    EXPECT_FALSE(exists(in));
    EXPECT_FALSE(exists(out));
    EXPECT_TRUE(exists(keep));
    // Only bar is left, as Sparen went together with giro.
    EXPECT_EQ(GetMasterData().accounts.size(), 1u);
    // The current account was giro, so it falls back to 0.
    EXPECT_EQ(LedgerSession::currentAccount(), 0u);

    // One account without bookings: one question (146).
    sink.clear();
    const uint32_t empty = addAccount("Leer");
    sink.answers = {MessageResult::Ok};
    ASSERT_TRUE(maintenance.deleteAccounts({empty}));
    EXPECT_EQ(sink.shownIds({145, 146, 147, 148}), std::vector<int>{146});
}

TEST_F(MasterDataTest, SavingChecksAndBudgetFlag)
{
    MasterDataMaintenance maintenance;
    CGruppen nameless;
    // Each incomplete record is refused with its own message, in the order of the id list below.
    // These are a nameless category, a kind 4 category without parent, and an empty account,
    // person and currency.
    EXPECT_FALSE(maintenance.saveCategory(nameless));
    CGruppen orphan;
    orphan.m_name = "Waise";
    orphan.m_kind = 4;
    EXPECT_FALSE(maintenance.saveCategory(orphan));
    CKonto account;
    EXPECT_FALSE(maintenance.saveAccount(account));
    CPerson person;
    EXPECT_FALSE(maintenance.savePerson(person));
    CWaehrung currency;
    EXPECT_FALSE(maintenance.saveCurrency(currency));
    EXPECT_EQ(sink.shownIds({136, 137, 151, 159, 153}), (std::vector<int>{136, 137, 151, 159, 153}));

    // An expense category that becomes an income category loses its budget.
    CGruppen g;
    ASSERT_TRUE(g.Read(wohnen));
    g.m_hasBudget = 1;
    ASSERT_TRUE(maintenance.saveCategory(g));
    EXPECT_TRUE(GetMasterData().categories.find(wohnen).hasBudget);
    // Kind 1 is income; saving it clears m_hasBudget both in the cached master data and in the
    // stored record.
    g.m_kind = 1;
    ASSERT_TRUE(maintenance.saveCategory(g));
    EXPECT_FALSE(GetMasterData().categories.find(wohnen).hasBudget);
    CGruppen stored;
    ASSERT_TRUE(stored.Read(wohnen));
    EXPECT_EQ(stored.m_hasBudget, 0);

    // A subcategory under an income parent cannot keep a budget either.
    CGruppen sub;
    ASSERT_TRUE(sub.Read(miete));
    sub.m_hasBudget = 1;
    // miete's parent Wohnen is now of kind 1, so this save drops the budget.
    ASSERT_TRUE(maintenance.saveCategory(sub));
    EXPECT_FALSE(GetMasterData().categories.find(miete).hasBudget);
}

TEST_F(MasterDataTest, PersonsAndCurrencies)
{
    const uint32_t du = addPerson("Du");
    const uint32_t booked = addBooking(Date(1, 3, 2024), 2, giro, 100, "x", 0, 0, du);
    MasterDataMaintenance maintenance;
    sink.answers = {MessageResult::Ok};
    // Deleting a person asks once and leaves the person id in its bookings.
    ASSERT_TRUE(maintenance.deletePersons({du}));
    EXPECT_EQ(sink.shownIds({157, 158}), std::vector<int>{157});
    EXPECT_EQ(load(booked).m_person, du); // bookings keep their person id
    EXPECT_EQ(GetMasterData().persons.size(), 0u);

    CWaehrung usd;
    usd.m_code = "USD";
    // Rates hold four decimals as an integer: 1,25 becomes 12500 and shows again as 1,2500.
    ASSERT_TRUE(MasterDataMaintenance::readRate("1,25", usd.m_rate));
    EXPECT_EQ(usd.m_rate, 12500);
    ASSERT_TRUE(maintenance.saveCurrency(usd));
    EXPECT_EQ(MasterDataMaintenance::rateText(usd.m_rate), "1,2500");
    int32_t rate = 1;
    // Empty text, zero, a fifth decimal, letters or two commas are refused and leave the output
    // alone, as rate still being 1 shows.
    for (const char* bad : {"", "0", "1,23456", "abc", "1,2,3"})
        EXPECT_FALSE(MasterDataMaintenance::readRate(bad, rate)) << bad;
    EXPECT_EQ(rate, 1);
    sink.clear();
    sink.answers = {MessageResult::Cancel};
    EXPECT_FALSE(maintenance.deleteCurrencies({usd.m_id}));
    sink.answers = {MessageResult::Ok};
    ASSERT_TRUE(maintenance.deleteCurrencies({usd.m_id}));
    EXPECT_EQ(GetMasterData().currencies.findCode("USD").id, 0u);
}

TEST_F(MasterDataTest, AutomaticNotes)
{
    const uint32_t a = addBooking(Date(1, 3, 2024), 2, giro, 100, "Miete");
    const uint32_t b = addBooking(Date(2, 3, 2024), 2, giro, 100, "miete");
    const uint32_t c = addBooking(Date(3, 3, 2024), 2, giro, 100, "Kino");
    const uint32_t d = addBooking(Date(4, 3, 2024), 2, giro, 100, "");
    // rebuild gathers notes case-insensitively, keeping the first spelling and order of appearance
    // and skipping empty notes.
    AutoNotes::rebuild();
    EXPECT_EQ(AutoNotes::notes(), (std::vector<std::string>{"Miete", "Kino"}));

    sink.answers = {MessageResult::Cancel};
    EXPECT_FALSE(AutoNotes::removeAsked({"Miete"}));
    EXPECT_EQ(load(a).m_autoNote, 1);

    sink.answers = {MessageResult::Ok};
    // Removal matches case-insensitively: MIETE clears both Miete and miete.
    ASSERT_TRUE(AutoNotes::removeAsked({"MIETE"}));
    EXPECT_TRUE(sink.shown(184));
    EXPECT_EQ(load(a).m_autoNote, 0);
    EXPECT_EQ(load(b).m_autoNote, 0);
    EXPECT_EQ(load(c).m_autoNote, 1);
    EXPECT_EQ(AutoNotes::notes(), std::vector<std::string>{"Kino"});

    sink.answers = {MessageResult::Ok};
    ASSERT_TRUE(AutoNotes::removeAllAsked());
    EXPECT_TRUE(sink.shown(186));
    EXPECT_EQ(load(c).m_autoNote, 0);
    EXPECT_EQ(load(d).m_autoNote, 0);
    EXPECT_TRUE(AutoNotes::notes().empty());
    EXPECT_FALSE(AutoNotes::removeAllAsked()); // nothing left to ask about
}

TEST_F(MasterDataTest, DeletingStandardBookingsAsks)
{
    const uint32_t s = StandardBookings::remember(2, giro, bar, miete, 0, 100, "Miete");
    // A kind 2 entry stores no target account, though bar was passed.
    EXPECT_EQ(GetMasterData().standardBookings.find(s).targetAccount, 0u); // transfers only
    sink.answers = {MessageResult::Cancel};
    EXPECT_FALSE(StandardBookings::removeAsked({s}));
    EXPECT_NE(GetMasterData().standardBookings.find(s).id, 0u);
    sink.answers = {MessageResult::Ok};
    ASSERT_TRUE(StandardBookings::removeAsked({s}));
    EXPECT_TRUE(sink.shown(195));
    EXPECT_EQ(GetMasterData().standardBookings.find(s).id, 0u);
    // Reloading from the file shows the removal was written, not only dropped from memory.
    GetMasterData().reload();
    EXPECT_TRUE(GetMasterData().standardBookings.empty());
}

} // namespace

namespace {

TEST_F(MasterDataTest, BudgetLinkAndChequeTexts)
{
    std::array<int32_t, 12> budgets{};
    // Without a budget the link asks to set one. Twelve equal amounts read as monthly, unequal
    // ones as lowest to highest. Amounts are in cents, written as 50,00 and 1.200,00.
    EXPECT_EQ(MasterDataMaintenance::budgetLinkText(false, budgets), "Budget festlegen...");
    budgets.fill(5000);
    EXPECT_EQ(MasterDataMaintenance::budgetLinkText(true, budgets), "monatlich  50,00");
    budgets[11] = 120000;
    EXPECT_EQ(MasterDataMaintenance::budgetLinkText(true, budgets), "Budget:  50,00 - 1.200,00");

    CGruppen sub;
    ASSERT_TRUE(sub.Read(miete));
    EXPECT_TRUE(MasterDataMaintenance::budgetOffered(sub)); // parent Wohnen is an expense
    // A category of kind 1 is not offered a budget.
    sub.m_kind = 1;
    EXPECT_FALSE(MasterDataMaintenance::budgetOffered(sub));
}

} // namespace

// Edit dialogs show the name as text; a name the program gives (a text id, a default by
// type) must stay the program's while the user leaves it as it is.
TEST(EditedName, KeepsTheProgramsNameUntilTheUserChangesIt)
{
    // The kept name is empty when the typed text is empty, or when it equals the shown name while
    // nothing is stored. Otherwise the typed text is kept, so an own name typed again as shown is
    // still stored.
    struct Case
    {
        const char *typed, *stored, *shown, *kept;
    } cases[] = {
        {"Bank", "", "Bank", ""},               // built-in name left alone
        {"", "", "Bank", ""},                   // cleared: the built-in name again
        {"Bank Nord", "", "Bank", "Bank Nord"}, // the user's own name from now on
        {"Girokonto", "Girokonto", "Girokonto", "Girokonto"},
        {"Girokonto", "Giroknto", "Giroknto", "Girokonto"}, // a typo mended in place
        {"", "Giroknto", "Giroknto", ""},                   // an own name cleared: the save check decides
    };
    for (const Case& c : cases)
        EXPECT_EQ(MasterDataMaintenance::editedName(c.typed, c.stored, c.shown), c.kept) << c.typed;
}
