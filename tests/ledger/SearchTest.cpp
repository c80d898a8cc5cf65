/*
 * Tests the ledger search. One group checks how SearchCriteria::readAmount turns typed text into
 * cents. The rest run criteria through BookingListModel and check which bookings match. The Search
 * fixture adds two accounts, a person and three categories to the LedgerBook, with Miete placed
 * under Wohnen. Its found() helper builds a fresh list, sets the search before filling it, and
 * returns the row ids in list order, so nothing carries over from one search to the next.
 */
#include "LedgerFixture.h"
#include "ledger/BookingListModel.h"
#include "ledger/SearchCriteria.h"

#include <algorithm>

namespace {

using Col = BookingColumn;

TEST(SearchAmount, ReadsEveryFormTheDialogAccepts)
{
    struct Case
    {
        const char* text;
        bool isAmount;
        int32_t cents;
    };
    // Each row gives the text, whether it counts as an amount, and the cents expected. "27,205"
    // gives 2720, so a third decimal is dropped. "12abc" reads its leading 1200 cents, while
    // "0abc" is not an amount. "99999999999" is rejected, but "21474836,47" is exactly INT32_MAX
    // cents.
    const Case cases[] = {
        {"27,20", true, 2720}, {"27,2", true, 2720},       {"100", true, 10000},
        {"27.20", true, 2720}, {"27,205", true, 2720},     {",5", true, 50},
        {"0,07", true, 7},     {"1.234,56", true, 123456}, {"-27,50", true, -2750},
        {"12abc", true, 1200}, {"3,5 kg", true, 350},      {"Miete", false, 0},
        {"abc12", false, 0},   {"0abc", false, 0},         {"-", false, 0},
        {"", false, 0},        {"99999999999", false, 0},  {"21474836,47", true, INT32_MAX},
    };
    for (const Case& c : cases) {
        int32_t cents = -1;
        EXPECT_EQ(SearchCriteria::readAmount(c.text, cents), c.isAmount) << c.text;
        EXPECT_EQ(cents, c.isAmount ? c.cents : -1) << c.text;
    }
    // Mixed text has both an amount part and letters, so it can match by amount and by note. A
    // signed, grouped number alone, or a word alone, is not mixed.
    EXPECT_TRUE(SearchCriteria::isMixedText("12abc"));
    EXPECT_FALSE(SearchCriteria::isMixedText("-1.234,56"));
    EXPECT_FALSE(SearchCriteria::isMixedText("Miete"));
}

class Search : public LedgerBook
{
protected:
    void SetUp() override
    {
        LedgerBook::SetUp();
        giro = addAccount("Giro");
        bar = addAccount("Bar");
        anna = addPerson("Anna");
        // Miete's parent is Wohnen, which is what withSubcategories in CriteriaCombine relies on.
        wohnen = addCategory("Wohnen", 2);
        miete = addCategory("Miete", 4, wohnen);
        food = addCategory("Lebensmittel", 2);
    }

    // The ids the booking list shows for the criteria, in list order.
    std::vector<uint32_t> found(const SearchCriteria& criteria)
    {
        BookingListModel list;
        list.setSearch(makeSearch(criteria));
        list.fill();
        std::vector<uint32_t> ids;
        for (const BookingRow& row : list.rows())
            ids.push_back(row.id);
        return ids;
    }
    std::vector<uint32_t> foundText(const std::string& text)
    {
        SearchCriteria criteria;
        // takeText lets the criteria decide whether the text is an amount, note text, or both.
        criteria.takeText(text);
        return found(criteria);
    }

    uint32_t giro = 0, bar = 0, anna = 0, wohnen = 0, miete = 0, food = 0;
};

TEST_F(Search, AmountTextFindsTheExactStoredAmount)
{
    const uint32_t a2720 = addBooking(Date(2, 3, 2024), 2, giro, 2720, "Tanken");
    addBooking(Date(3, 3, 2024), 2, giro, 27200, "zehnmal so viel");
    addBooking(Date(4, 3, 2024), 2, giro, 272, "ein Zehntel");
    const uint32_t a10000 = addBooking(Date(5, 3, 2024), 1, giro, 10000, "100 Euro");
    addBooking(Date(6, 3, 2024), 1, giro, 100, "ein Euro");
    const uint32_t negative = addBooking(Date(7, 3, 2024), 3, giro, -2720, "zurück", bar);

    EXPECT_EQ(foundText("27,20"), std::vector<uint32_t>{a2720});
    EXPECT_EQ(foundText("27,2"), std::vector<uint32_t>{a2720});
    EXPECT_EQ(foundText("27.20"), std::vector<uint32_t>{a2720});
    EXPECT_EQ(foundText("-27,20"), std::vector<uint32_t>{negative}); // the sign is part of the amount
    // An amount is not looked for in the notes: "100" does not find "100 Euro" by its text.
    EXPECT_EQ(foundText("100"), std::vector<uint32_t>{a10000});
}

TEST_F(Search, TextFindsNotesInAnyCaseAndMixedTextsFindBoth)
{
    const uint32_t upper = addBooking(Date(1, 3, 2024), 2, giro, 80000, "MIETE März");
    const uint32_t lower = addBooking(Date(1, 2, 2024), 2, giro, 80000, "Nachzahlung miete");
    const uint32_t umlaut = addBooking(Date(1, 1, 2024), 2, giro, 500, "\xC4PFEL");
    addBooking(Date(1, 3, 2024), 2, giro, 1200, "Strom");
    const uint32_t twelve = addBooking(Date(2, 3, 2024), 2, giro, 1200, "Brot");
    const uint32_t pack = addBooking(Date(3, 3, 2024), 2, giro, 399, "12er Pack Eier");

    // lower (01.02.) comes before upper (01.03.), so the list is ordered by date, oldest first.
    EXPECT_EQ(foundText("Miete"), (std::vector<uint32_t>{lower, upper}));
    // Case folding also covers the non-ASCII first letter: the lowercase search finds the
    // uppercase note.
    EXPECT_EQ(foundText("\xE4pfel"), std::vector<uint32_t>{umlaut});
    // "12er" reads as 12,00 and also finds the note that holds it.
    std::vector<uint32_t> mixed = foundText("12er");
    // There are three hits: Strom and Brot both hold 1200 cents and match by amount, and pack
    // matches by its note.
    EXPECT_EQ(mixed.size(), 3u);
    EXPECT_TRUE(std::find(mixed.begin(), mixed.end(), twelve) != mixed.end());
    EXPECT_TRUE(std::find(mixed.begin(), mixed.end(), pack) != mixed.end());
}

TEST_F(Search, CriteriaCombine)
{
    const uint32_t rent = addBooking(Date(1, 3, 2024), 2, giro, 80000, "Miete", 0, miete, anna);
    const uint32_t flat = addBooking(Date(1, 3, 2024), 2, bar, 5000, "Hausgeld", 0, wohnen);
    const uint32_t food1 = addBooking(Date(31, 3, 2024), 2, bar, 1500, "Brot", 0, food, anna);
    const uint32_t refund = addBooking(Date(15, 3, 2024), 1, giro, 2000, "Erstattung", 0, miete);
    const uint32_t plain = addBooking(Date(29, 2, 2024), 2, giro, 700, "Kiosk");
    const uint32_t toBar = addBooking(Date(10, 3, 2024), 3, giro, 3000, "Abhebung", bar);

    SearchCriteria c;
    c.category = wohnen;
    EXPECT_EQ(found(c), std::vector<uint32_t>{flat});
    c.withSubcategories = true;
    // Adding subcategories brings in rent and refund, which are filed under miete. The order is
    // rent and flat on 01.03., then refund on 15.03.
    EXPECT_EQ(found(c), (std::vector<uint32_t>{rent, flat, refund}));
    c.kind = BookingKind::Expense;
    // refund was booked with kind 1, so an Expense filter drops it.
    EXPECT_EQ(found(c), (std::vector<uint32_t>{rent, flat}));

    // Kind is seen from the searched account: the transfer is an expense of Giro and an
    // income of Bar, and neither without an account.
    SearchCriteria fromGiro;
    fromGiro.account = giro;
    fromGiro.kind = BookingKind::Expense;
    // The hits are plain (29.02.), rent (01.03.) and the outgoing transfer toBar (10.03.).
    EXPECT_EQ(found(fromGiro), (std::vector<uint32_t>{plain, rent, toBar}));
    SearchCriteria intoBar;
    intoBar.account = bar;
    intoBar.kind = BookingKind::Income;
    EXPECT_EQ(found(intoBar), std::vector<uint32_t>{toBar});
    SearchCriteria anyExpense;
    anyExpense.kind = BookingKind::Expense;
    // With no account, the four expenses are rent, flat, food1 and plain. The transfer counts for
    // neither side.
    EXPECT_EQ(found(anyExpense).size(), 4u);

    SearchCriteria person;
    person.person = anna;
    EXPECT_EQ(found(person), (std::vector<uint32_t>{rent, food1}));

    // Both ends of the period count.
    SearchCriteria march;
    march.usePeriod = true;
    march.period = Period::month(3, 2024);
    march.withoutCategory = true;
    // refund has a category, so the only uncategorised booking in March is toBar.
    EXPECT_EQ(found(march), std::vector<uint32_t>{toBar});
    march.withoutCategory = false;
    // The five hits are rent and flat (01.03.), toBar, refund and food1 (31.03.). plain on 29.02.
    // falls outside the period.
    EXPECT_EQ(found(march).size(), 5u);
    EXPECT_EQ(march.description(), "M\xE4rz 2024");
    march.takeText("Brot");
    march.account = bar;
    march.person = anna;
    // The description lists the text, then the period, the account name and the person name.
    EXPECT_EQ(march.description(), "Suchen: 'Brot', M\xE4rz 2024, Bar, Anna");
}

TEST_F(Search, ListShowsTheSearchedAccountsEffectAndPlannedDates)
{
    const uint32_t cash = addBooking(Date(5, 3, 2024), 2, bar, 1500, "Brot");
    const uint32_t toBar = addBooking(Date(6, 3, 2024), 3, giro, 3000, "Abhebung", bar);
    const uint32_t order = addStandingOrder(Date(1, 4, 2024), 3, 2, bar, 2500, "Zeitung");
    LedgerSession::setCurrentAccount(giro); // the search, not the current account, decides

    SearchCriteria c;
    c.account = bar;
    c.usePeriod = true;
    c.period = Period(Date(1, 3, 2024), Date(31, 5, 2024));
    BookingListModel list;
    list.setSearch(makeSearch(c));
    list.fill();
    // The order starts on 01.04. and, with interval 3, recurs monthly, so April and May both fall
    // inside the period ending 31.05.
    ASSERT_EQ(list.rowCount(), 4); // two bookings and the order's April and May dates
    EXPECT_EQ(list.row(0).id, cash);
    // Seen from Bar, the cash purchase is negative and marked red, while the transfer into Bar
    // shows as a plain positive 30,00.
    EXPECT_EQ(list.row(0).cell(Col::Betrag), "<red>-15,00");
    EXPECT_EQ(list.row(1).id, toBar);
    EXPECT_EQ(list.row(1).cell(Col::Betrag), "30,00");
    EXPECT_EQ(list.row(2).id, order);
    EXPECT_EQ(list.row(3).cell(Col::Datum), "01.05.2024");
    EXPECT_EQ(list.incomeTotal(), 3000);
    EXPECT_EQ(list.expenseTotal(), 1500 + 2 * 2500);
    // Income 3000 minus expenses of 1500 + 2 × 2500 = 6500 gives -3500.
    EXPECT_EQ(list.statusValue({}), 3000 - 1500 - 5000);
    EXPECT_EQ(list.chartSubtitle(), "01.03.2024 - 31.05.2024");
    // Searching by account leaves the session's current account as it was.
    EXPECT_EQ(LedgerSession::currentAccount(), giro);
}

TEST_F(Search, ProgrammaticSearchStartsFromEmptyCriteria)
{
    SearchCriteria& criteria = SearchCriteria::programWide();
    criteria.takeText("Miete");
    criteria.person = anna;
    // startProgrammatic hands back the same program-wide object, cleared of the text and person
    // set just before.
    SearchCriteria& fresh = SearchCriteria::startProgrammatic();
    EXPECT_EQ(&fresh, &SearchCriteria::programWide());
    EXPECT_TRUE(fresh.isEmpty());
    EXPECT_EQ(fresh.text, "");
    fresh.kind = BookingKind::Expense;
    EXPECT_FALSE(fresh.isEmpty());
    // A session reset also empties the program-wide criteria.
    LedgerSession::reset();
    EXPECT_TRUE(SearchCriteria::programWide().isEmpty());
}

} // namespace
