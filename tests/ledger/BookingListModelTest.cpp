#include "ledger/BookingListModel.h"

#include "LedgerFixture.h"
#include "ledger/BookingEntry.h"
#include "ledger/BookingSearch.h"

#include <algorithm>

namespace {

using Col = BookingColumn;

class BookingList : public LedgerBook
{
protected:
    void SetUp() override
    {
        LedgerBook::SetUp();
        giro = addAccount("Giro", 100000);
        bar = addAccount("Bar", 5000, 7);
        person = addPerson("Ich");
        food = addCategory("Lebensmittel", 2);
        salary = addCategory("Gehalt", 1);
    }

    std::vector<uint32_t> ids(const BookingListModel& m) const
    {
        std::vector<uint32_t> out;
        for (const BookingRow& r : m.rows())
            out.push_back(r.id);
        return out;
    }
    // The closing figure a fresh fill gives.
    int64_t freshClosing()
    {
        BookingListModel fresh;
        fresh.fill();
        return fresh.statusValue({});
    }

    uint32_t giro = 0, bar = 0, person = 0, food = 0, salary = 0;
};

class FixedSearch : public BookingSearch
{
public:
    bool matches(const CBuchung& b) const override { return b.m_note.find("Miete") != std::string::npos; }
    std::string description() const override { return "'Miete', alle Buchungen der letzten Jahre und mehr dazu"; }
    Date rangeEnd() const override { return Date(); }
};

TEST_F(BookingList, FillsPeriodWithOpeningBalanceAndTotals)
{
    addBooking(Date(29, 2, 2024), 2, giro, 2000, "before"); // into the opening balance
    const uint32_t first = addBooking(Date(1, 3, 2024), 1, giro, 250000, "Gehalt", 0, salary, person);
    const uint32_t last = addBooking(Date(31, 3, 2024), 2, bar, 1550, "Brot\r\nund Butter", 0, food, person);
    const uint32_t early = addBooking(Date(10, 3, 2024), 2, giro, 5, "");
    const uint32_t sameDay = addBooking(Date(10, 3, 2024), 2, giro, 50, "-0,50");
    const uint32_t transfer = addBooking(Date(12, 3, 2024), 3, giro, 5000, "Umbuchung", bar);
    addBooking(Date(1, 4, 2024), 1, giro, 999, "after"); // ignored

    BookingListModel m;
    m.fill();
    EXPECT_EQ(m.headerText(), "<h1>Alle Konten   <link>M\xE4rz 2024</link>");
    ASSERT_EQ(ids(m), (std::vector<uint32_t>{0, first, early, sameDay, transfer, last}));

    const BookingRow& opening = m.row(0);
    EXPECT_EQ(opening.kind, BookingRowKind::OpeningBalance);
    EXPECT_EQ(opening.cell(Col::Betrag), "1.030,00"); // 1000 + 50 - 20
    EXPECT_EQ(opening.cell(Col::Notiz), "Anfangssaldo");
    EXPECT_EQ(opening.cell(Col::Datum), "");

    const BookingRow& income = m.row(1);
    EXPECT_EQ(income.cells,
              (std::array<std::string, 7>{"01.03.2024", "Einnahmen", "Giro", "Gehalt", "2.500,00", "Ich", "Gehalt"}));
    EXPECT_EQ(m.row(2).cell(Col::Betrag), "<red>-0,05");
    EXPECT_EQ(m.row(4).cell(Col::Konto), "Giro/Bar");
    EXPECT_EQ(m.row(4).cell(Col::Typ), "Umbuchung");
    EXPECT_EQ(m.row(4).cell(Col::Betrag), "<gray>50,00");
    // The note's line break becomes one blank, so its words stay apart.
    EXPECT_EQ(m.row(5).cells, (std::array<std::string, 7>{"31.03.2024", "Ausgaben", "Bar", "Lebensmittel",
                                                          "<red>-15,50", "Ich", "Brot und Butter"}));

    // The transfer moves nothing in the all-accounts view.
    EXPECT_EQ(m.incomeTotal(), 250000);
    EXPECT_EQ(m.expenseTotal(), 1550 + 5 + 50);
    EXPECT_EQ(m.statusLabel({}), "Monatsende:");
    EXPECT_EQ(m.statusValue({}), 103000 + 250000 - 1550 - 5 - 50);
    EXPECT_EQ(m.statusValueText({}), "3.513,95");
    EXPECT_EQ(m.statusLabel({1, 4, 5}), "3 Buchungen:");
    EXPECT_EQ(m.statusValue({1, 4, 5}), 250000 - 1550); // the gray transfer is skipped
    EXPECT_EQ(m.statusLabel({1}), "Monatsende:");
}

TEST_F(BookingList, TransferSeenFromEitherAccount)
{
    const uint32_t t = addBooking(Date(5, 3, 2024), 3, giro, 5000, "Sparen", bar);
    addBooking(Date(6, 3, 2024), 3, bar, -700, "Storno", giro);
    BookingListModel m;

    m.setAccount(giro);
    m.fill();
    EXPECT_EQ(m.headerText(), "<h1>Giro   <link>M\xE4rz 2024</link>");
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.row(m.rowOf(t)).cell(Col::Betrag), "<red>-50,00");
    EXPECT_EQ(m.expenseTotal(), 5000 + 700); // the negative transfer in counts as an expense
    EXPECT_EQ(m.incomeTotal(), 0);
    EXPECT_EQ(m.statusValue({}), 100000 - 5000 - 700);

    m.setAccount(bar);
    m.fill();
    EXPECT_EQ(m.row(m.rowOf(t)).cell(Col::Betrag), "50,00");
    EXPECT_EQ(m.incomeTotal(), 5000 + 700);
    EXPECT_EQ(m.expenseTotal(), 0);
    EXPECT_EQ(m.statusValue({}), 5000 + 5000 + 700);
    EXPECT_EQ(LedgerSession::currentAccount(), bar); // shared with the other views
}

TEST_F(BookingList, PlannedStandingOrderRows)
{
    const uint32_t order = addStandingOrder(Date(20, 2, 2024), 0, 2, giro, 1000, "Zeitung");
    BookingListModel m;
    m.fill();
    // 20.02. and 27.02. go into the opening balance, four dates fall in March.
    std::vector<Date> dates;
    for (const BookingRow& r : m.rows()) {
        if (r.kind == BookingRowKind::Planned) {
            EXPECT_EQ(r.id, order);
            EXPECT_EQ(r.cell(Col::Typ), "Dauerauftrag");
            dates.push_back(r.date);
        }
    }
    EXPECT_EQ(dates, (std::vector<Date>{Date(5, 3, 2024), Date(12, 3, 2024), Date(19, 3, 2024), Date(26, 3, 2024)}));
    EXPECT_EQ(m.openingBalance(), 105000 - 2000);
    EXPECT_EQ(m.expenseTotal(), 4000);

    CStammdaten().SetDauerVorab(false);
    m.fill();
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.openingBalance(), 105000);
    EXPECT_EQ(m.expenseTotal(), 0);
}

// Effects, balances and totals were 32-bit: a stored expense of -21.474.836,48 (a book
// written elsewhere) showed with the wrong sign, and figures past 21.474.836,47 were
// clamped or wrapped. They are computed in 64 bits and shown in full.
TEST_F(BookingList, BalancesAndTotalsPastThirtyTwoBits)
{
    addBooking(Date(10, 2, 2024), 1, giro, 2147483647, "Feb 1");
    addBooking(Date(11, 2, 2024), 1, giro, 2147483647, "Feb 2");
    const uint32_t income = addBooking(Date(1, 3, 2024), 1, giro, 2147483647, "Mar");
    const uint32_t odd = addBooking(Date(2, 3, 2024), 2, giro, -2147483647 - 1, "Storno");

    BookingListModel m;
    m.setAccount(giro);
    m.fill();
    EXPECT_EQ(m.row(0).cell(Col::Betrag), "42.950.672,94");
    EXPECT_EQ(m.row(m.rowOf(odd)).cell(Col::Betrag), "21.474.836,48");
    EXPECT_EQ(m.row(m.rowOf(income)).cell(Col::Betrag), "21.474.836,47");
    EXPECT_EQ(m.statusValueText({}), "85.900.345,89");
    EXPECT_EQ(m.statusValue({}), 8590034589LL);
    EXPECT_EQ(m.incomeTotal(), 2147483647LL);
    EXPECT_EQ(m.expenseTotal(), -2147483648LL);
    m.sort(Col::Betrag, false);
    EXPECT_EQ(m.row(1).id, odd);

    // All accounts: the same figures plus the cash account's opening balance.
    BookingListModel all;
    all.setAccount(0);
    all.fill();
    EXPECT_EQ(all.statusValueText({}), "85.900.395,89");
}

TEST_F(BookingList, SortsByEveryColumnKeepingTheOpeningRowOnTop)
{
    const uint32_t a = addBooking(Date(3, 3, 2024), 2, bar, 1000, "b-Note", 0, food);
    const uint32_t b = addBooking(Date(1, 3, 2024), 1, giro, 200000, "a-Note", 0, salary);
    const uint32_t c = addBooking(Date(2, 3, 2024), 2, giro, 99, "c-Note", 0, food);
    BookingListModel m;
    m.fill();
    struct Case
    {
        Col column;
        bool ascending;
        std::vector<uint32_t> order;
    } cases[] = {
        {Col::Datum, true, {0, b, c, a}},  {Col::Datum, false, {0, a, c, b}},
        {Col::Betrag, true, {0, a, c, b}}, {Col::Betrag, false, {0, b, c, a}},
        {Col::Notiz, true, {0, b, a, c}},  {Col::Konto, true, {0, a, b, c}},
        {Col::Typ, true, {0, a, c, b}},    {Col::Rubrik, false, {0, a, c, b}},
        {Col::Person, true, {0, a, c, b}}, // all empty: the previous order stays
    };
    for (const auto& k : cases) {
        m.sort(k.column, k.ascending);
        EXPECT_EQ(ids(m), k.order) << static_cast<int>(k.column) << (k.ascending ? " up" : " down");
    }
}

TEST_F(BookingList, PlacesAChangedBooking)
{
    const uint32_t a = addBooking(Date(5, 3, 2024), 2, giro, 1000, "a");
    const uint32_t b = addBooking(Date(10, 3, 2024), 2, giro, 2000, "b");
    const uint32_t c = addBooking(Date(20, 3, 2024), 2, giro, 3000, "c");
    BookingListModel m;
    m.fill();

    // Same date: the row is reused in place.
    CBuchung before = load(b);
    CBuchung after = before;
    after.m_amount = 2500;
    ASSERT_TRUE(m.updateBooking(before, after));
    EXPECT_EQ(ids(m), (std::vector<uint32_t>{0, a, b, c}));
    EXPECT_EQ(m.selectedRow(), 2);
    EXPECT_EQ(m.row(2).cell(Col::Betrag), "<red>-25,00");
    EXPECT_EQ(m.expenseTotal(), 1000 + 2500 + 3000);

    // A new date inside the period moves the row into date order.
    before = load(b);
    after = before;
    after.m_date = Date(25, 3, 2024);
    ASSERT_TRUE(m.updateBooking(before, after));
    EXPECT_EQ(ids(m), (std::vector<uint32_t>{0, a, c, b}));
    EXPECT_EQ(m.selectedRow(), 3);
    EXPECT_EQ(m.statusValue({}), freshClosing());

    // A date outside the monthly period moves the period to that month.
    before = load(a);
    after = before;
    after.m_date = Date(7, 5, 2024);
    ASSERT_TRUE(m.updateBooking(before, after));
    EXPECT_EQ(LedgerSession::currentPeriod().start(), Date(1, 5, 2024));
    EXPECT_EQ(LedgerSession::currentPeriod().end().day, 31);
    EXPECT_EQ(ids(m), (std::vector<uint32_t>{0, a}));
    EXPECT_EQ(m.selectedRow(), 1);

    // In year mode the period moves to the booking's year.
    LedgerSession::currentPeriod() = Period::year(2024);
    m.fill();
    before = load(c);
    after = before;
    after.m_date = Date(2, 1, 2023);
    ASSERT_TRUE(m.updateBooking(before, after));
    EXPECT_EQ(LedgerSession::currentPeriod().text(), "2023");
    EXPECT_EQ(m.row(m.selectedRow()).id, c);
}

TEST_F(BookingList, PlacingSwitchesAccountAndLeavesSearchMode)
{
    const uint32_t rent = addBooking(Date(5, 3, 2024), 2, giro, 50000, "Miete");
    BookingListModel m;
    m.setAccount(giro);
    m.fill();

    // A new booking on another account switches the view to that account.
    CBuchung b;
    m.prepareNewBooking(b);
    EXPECT_EQ(b.m_account, giro);
    b.m_account = bar;
    b.m_amount = 300;
    b.m_kind = 2;
    ASSERT_TRUE(m.addNewBooking(b));
    EXPECT_EQ(m.account(), bar);
    EXPECT_EQ(m.row(m.selectedRow()).id, b.m_id);

    m.setSearch(std::make_shared<FixedSearch>());
    m.fill();
    EXPECT_EQ(m.headerText(), "<h1>'Miete', alle Buchungen der letzten Jah...   <link>Neue Suche...</link>");
    EXPECT_EQ(m.statusLabel({}), "Summe:");
    ASSERT_EQ(m.rowCount(), 1); // no opening balance in search mode
    EXPECT_EQ(m.row(0).id, rent);

    CBuchung before = load(rent);
    CBuchung after = before;
    after.m_note = "Nebenkosten";
    ASSERT_TRUE(m.updateBooking(before, after));
    EXPECT_FALSE(m.inSearchMode());
    EXPECT_EQ(m.account(), giro);
    EXPECT_EQ(m.row(0).kind, BookingRowKind::OpeningBalance);
    EXPECT_EQ(m.row(m.selectedRow()).id, rent);
}

TEST_F(BookingList, DeletingNineOrTenRowsGivesTheSameClosingFigure)
{
    for (int rows : {9, 10}) {
        std::vector<uint32_t> made;
        for (int i = 0; i < 12; ++i)
            made.push_back(addBooking(Date(1 + i, 3, 2024), i % 2 ? 1 : 2, giro, 100 * (i + 1), "x"));
        BookingListModel m;
        m.fill();
        std::vector<int> selected;
        for (int i = 0; i < rows; ++i)
            selected.push_back(i + 2); // the opening row is row 0

        sink.clear();
        sink.answers = {MessageResult::Cancel};
        EXPECT_FALSE(m.deleteRows(selected));
        EXPECT_EQ(sink.shownIds({173, 174}), std::vector<int>{174});
        EXPECT_EQ(m.rowCount(), 13);

        sink.clear();
        sink.answers = {MessageResult::Ok};
        ASSERT_TRUE(m.deleteRows(selected));
        EXPECT_EQ(m.rowCount(), 13 - rows);
        EXPECT_EQ(m.statusValue({}), freshClosing()) << rows;
        BookingListModel fresh;
        fresh.fill();
        EXPECT_EQ(m.incomeTotal(), fresh.incomeTotal());
        EXPECT_EQ(m.expenseTotal(), fresh.expenseTotal());
        EXPECT_EQ(ids(m), ids(fresh));
        EXPECT_FALSE(exists(made[1]));
        EXPECT_TRUE(exists(made[0]));
        // clean up for the next round
        for (uint32_t id : made) {
            CBuchung r;
            if (r.Read(id)) {
                r.m_used = 0;
                r.Write();
            }
        }
    }
}

TEST_F(BookingList, DeletingAPlannedRowDeletesItsStandingOrderAfterAsking)
{
    const uint32_t order = addStandingOrder(Date(20, 3, 2024), 0, 2, giro, 1000, "Zeitung");
    const uint32_t plain = addBooking(Date(1, 3, 2024), 2, giro, 100, "x");
    BookingListModel m;
    m.fill();
    ASSERT_EQ(m.rowCount(), 4); // opening, plain, 20.03., 27.03.

    sink.answers = {MessageResult::Ok, MessageResult::Cancel};
    EXPECT_FALSE(m.deleteRows({2}));
    EXPECT_EQ(sink.shownIds({173, 174, 207}), (std::vector<int>{173, 207}));
    EXPECT_TRUE(exists(order));
    // Return keeps the data: both questions default to Cancel.
    ASSERT_EQ(sink.styles.size(), 2u);
    EXPECT_EQ(defaultAnswer(sink.styles[0]), MessageResult::Cancel);
    EXPECT_EQ(defaultAnswer(sink.styles[1]), MessageResult::Cancel);

    sink.clear();
    sink.answers = {MessageResult::Ok, MessageResult::Ok};
    ASSERT_TRUE(m.deleteRows({2}));
    EXPECT_FALSE(exists(order));
    EXPECT_EQ(ids(m), (std::vector<uint32_t>{0, plain})); // its other date went too
    EXPECT_EQ(m.expenseTotal(), 100);
    EXPECT_FALSE(m.deleteRows({0})); // the opening row is no booking
}

// Deleting a standing order through one of its planned rows took only the rows out: its
// planned dates before the period stayed in the opening balance until the next fill.
TEST_F(BookingList, DeletingAStandingOrderLeavesWhatAFreshFillShows)
{
    const uint32_t order = addStandingOrder(Date(1, 4, 2024), 3, 2, giro, 10000, "Sparplan");
    BookingListModel m;
    m.setAccount(giro);
    m.period() = Period::month(4, 2025);
    m.fill();
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.openingBalance(), 100000 - 12 * 10000);
    EXPECT_EQ(m.statusValue({}), 100000 - 13 * 10000);

    sink.answers = {MessageResult::Ok, MessageResult::Ok};
    ASSERT_TRUE(m.deleteRows({1}));
    EXPECT_FALSE(exists(order));
    BookingListModel fresh;
    fresh.fill();
    EXPECT_EQ(m.openingBalance(), 100000);
    EXPECT_EQ(m.statusValue({}), fresh.statusValue({}));
    EXPECT_EQ(m.row(0).cell(Col::Betrag), "1.000,00");
    EXPECT_EQ(ids(m), ids(fresh));
}

TEST_F(BookingList, CopyAndPaste)
{
    const uint32_t order = addStandingOrder(Date(20, 3, 2024), 3, 2, giro, 1000, "Zeitung");
    CBuchung o = load(order);
    o.m_cheque = 1;
    o.m_chequeNumber = "123";
    o.m_autoNote = 0;
    o.m_category = food;
    ASSERT_TRUE(o.Write());

    BookingListModel m;
    m.fill();
    EXPECT_FALSE(BookingListModel::canPaste());
    EXPECT_EQ(m.copyRows({0}), ""); // the opening row holds nothing to copy
    const std::string text = m.copyRows({1});
    EXPECT_EQ(text, "20.03.2024\tDauerauftrag\tGiro\tLebensmittel\t-10,00\t\tZeitung\n");
    EXPECT_TRUE(BookingListModel::canPaste());

    CBuchung pasted;
    ASSERT_TRUE(m.preparePaste(pasted));
    EXPECT_EQ(pasted.m_id, 0u);
    EXPECT_EQ(pasted.m_standingOrder, 0);
    EXPECT_FALSE(pasted.m_nextDue.isSet());
    EXPECT_EQ(pasted.m_cheque, 0);
    EXPECT_EQ(pasted.m_chequeNumber, "");
    EXPECT_EQ(pasted.m_autoNote, 1);
    EXPECT_EQ(pasted.m_amount, 1000);
    EXPECT_EQ(pasted.m_category, food);
    EXPECT_EQ(pasted.m_date, Date(15, 3, 2024)); // a standing order has no date of its own

    ASSERT_TRUE(m.addNewBooking(pasted));
    EXPECT_NE(pasted.m_id, order);
    EXPECT_EQ(m.row(m.selectedRow()).kind, BookingRowKind::Booking);

    // A gone record pastes nothing.
    CBuchung again;
    o = load(order);
    o.m_used = 0;
    ASSERT_TRUE(o.Write());
    EXPECT_FALSE(m.preparePaste(again));
}

TEST_F(BookingList, NewBookingDefaults)
{
    CStammdaten settings;
    settings.SetTyp(2);
    settings.SetGruppeId(2, food);
    settings.SetKontoId(bar);
    settings.SetPersonId(person);
    settings.SetKonto2Id(999); // gone: the first other account

    BookingListModel m;
    CBuchung b;
    m.prepareNewBooking(b);
    EXPECT_EQ(b.m_id, 0u);
    EXPECT_EQ(b.m_kind, 2);
    EXPECT_EQ(b.m_category, food);
    EXPECT_EQ(b.m_account, bar); // "Alle Konten" takes KontoID
    EXPECT_EQ(b.m_targetAccount, giro);
    EXPECT_EQ(b.m_person, person);
    EXPECT_EQ(b.m_date, Date(15, 3, 2024));
    EXPECT_EQ(b.m_autoNote, 1);

    // The series carries the last booking's values, and Cancel stores them.
    b.m_kind = 1;
    b.m_category = salary;
    b.m_amount = 100;
    b.m_date = Date(3, 3, 2024);
    b.m_note = "Bonus";
    ASSERT_TRUE(m.addNewBooking(b));
    EXPECT_EQ(GetMasterData().notes.texts(), std::vector<std::string>{"Bonus"});
    CBuchung next;
    m.prepareNewBooking(next);
    EXPECT_EQ(next.m_kind, 1);
    EXPECT_EQ(next.m_category, salary);
    EXPECT_EQ(next.m_date, Date(3, 3, 2024));
    m.storeNewBookingDefaults();
    EXPECT_EQ(settings.GetTyp(), 1);
    EXPECT_EQ(settings.GetGruppeId(1), salary);
    EXPECT_EQ(settings.GetGruppeId(2), food);

    // A current account replaces KontoID.
    BookingListModel giroView;
    giroView.setAccount(giro);
    CBuchung g;
    giroView.prepareNewBooking(g);
    EXPECT_EQ(g.m_account, giro);
}

// Without "GruppeID%d" or "Konto2ID" (or with one naming a record that is gone) a new
// booking got no category and no target account; the settings name their fallbacks.
TEST_F(BookingList, NewBookingFallbacksWithoutSettings)
{
    const uint32_t both = addCategory("Allgemein", 0);
    CStammdaten settings;
    settings.SetGruppeId(2, 999999);
    BookingListModel m;
    CBuchung b;
    m.prepareNewBooking(b);
    EXPECT_EQ(b.m_kind, 1);
    EXPECT_EQ(b.m_category, salary);
    EXPECT_EQ(b.m_account, 0u); // the entry dialog takes the first account, giro
    EXPECT_EQ(b.m_targetAccount, bar);
    EXPECT_EQ(BookingEntry::proposedCategory(2), food);
    EXPECT_EQ(BookingEntry::proposedCategory(3), both); // none stored with kind 3: the first in tree order
    EXPECT_EQ(BookingEntry::proposedTarget(bar), giro);

    BookingListModel giroView;
    giroView.setAccount(giro);
    CBuchung g;
    giroView.prepareNewBooking(g);
    EXPECT_EQ(g.m_targetAccount, bar);
}

// A "ListField0", "ListColor0" or "ListWidth0" with fewer numbers than columns was ignored
// whole; the columns it names take its numbers and the rest keep their defaults.
TEST_F(BookingList, ShortColumnListsFillTheRestWithDefaults)
{
    CStammdaten settings;
    settings.WriteIntList("ListField0", {1, 1, 0});
    settings.WriteIntList("ListColor0", {5});
    settings.WriteIntList("ListWidth0", {30, 0, 40, 1, 2, 3, 4, 5, 6});
    BookingColumns c;
    c.load();
    EXPECT_EQ(c.visible, (std::array<bool, 7>{true, true, false, true, true, false, true}));
    EXPECT_EQ(c.color, (std::array<int, 7>{5, 0, 1, 0, 3, 0, 0}));
    EXPECT_EQ(c.width, (std::array<int, 7>{30, 12, 40, 1, 2, 3, 4}));
}

TEST_F(BookingList, EditedNoteMovesInTheAutomaticNotes)
{
    const uint32_t id = addBooking(Date(5, 3, 2024), 2, giro, 1000, "Kino");
    BookingListModel m;
    m.fill();
    EXPECT_EQ(GetMasterData().notes.texts(), std::vector<std::string>{"Kino"});
    CBuchung before = load(id);
    CBuchung after = before;
    after.m_note = "Theater";
    ASSERT_TRUE(m.updateBooking(before, after));
    EXPECT_EQ(GetMasterData().notes.texts(), std::vector<std::string>{"Theater"});
}

TEST_F(BookingList, AccountChooser)
{
    const auto items = BookingListModel::accountChooserItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "Alle Konten");
    EXPECT_EQ(items[0].data, 255u);
    EXPECT_EQ(items[0].data / 256, 0u);
    EXPECT_EQ(items[2].text, "Bar");
    EXPECT_EQ(items[2].data, bar * 256 + 7);
}


// The balance column shows what the account holds after each booking: the bookings taken
// in date order (equal dates in the order of entry) from the balance before the period,
// whatever column the list is sorted by.
TEST_F(BookingList, RunningBalanceOfOneAccount)
{
    addBooking(Date(29, 2, 2024), 2, giro, 2000, "before");
    const uint32_t salaryIn = addBooking(Date(10, 3, 2024), 1, giro, 50000, "Gehalt");
    const uint32_t rent = addBooking(Date(5, 3, 2024), 2, giro, 3000, "Strom");
    const uint32_t bread = addBooking(Date(10, 3, 2024), 2, giro, 1250, "Brot");
    const uint32_t saving = addBooking(Date(12, 3, 2024), 3, giro, 5000, "Sparen", bar);
    addBooking(Date(11, 3, 2024), 2, bar, 700, "Kaffee"); // another account's

    BookingListModel m;
    m.setAccount(giro);
    m.fill();
    ASSERT_TRUE(m.showsBalance());
    auto balanceOf = [&m](uint32_t id) { return m.balanceCell(m.rowOf(id)); };
    EXPECT_EQ(m.balanceCell(0), "980,00"); // 1000 - 20 before March
    EXPECT_EQ(balanceOf(rent), "950,00");
    EXPECT_EQ(balanceOf(salaryIn), "1.450,00");
    EXPECT_EQ(balanceOf(bread), "1.437,50");
    EXPECT_EQ(balanceOf(saving), "1.387,50");
    EXPECT_EQ(m.statusValue({}), 138750); // the last balance is the closing figure

    m.sort(Col::Betrag, false);
    EXPECT_EQ(balanceOf(rent), "950,00");
    EXPECT_EQ(balanceOf(saving), "1.387,50");

    // A booking placed between others moves every later balance.
    m.sort(Col::Datum, true);
    CBuchung coffee;
    m.prepareNewBooking(coffee);
    coffee.m_kind = 2;
    coffee.m_account = giro;
    coffee.m_amount = 100;
    coffee.m_date = Date(6, 3, 2024);
    ASSERT_TRUE(m.addNewBooking(coffee));
    EXPECT_EQ(balanceOf(coffee.m_id), "949,00");
    EXPECT_EQ(balanceOf(bread), "1.436,50");
    EXPECT_EQ(balanceOf(saving), "1.386,50");

    // Deleting takes it out of the balances again.
    sink.answers = {MessageResult::Ok};
    ASSERT_TRUE(m.deleteRows({m.rowOf(coffee.m_id)}));
    EXPECT_EQ(balanceOf(saving), "1.387,50");

    // Seen from the target account the transfer adds.
    m.setAccount(bar);
    m.fill();
    EXPECT_EQ(m.balanceCell(m.rowOf(saving)), "93,00"); // 50 - 7 + 50

    // All accounts and a search have no balance of one account to show.
    m.setAccount(0);
    m.fill();
    EXPECT_FALSE(m.showsBalance());
    EXPECT_EQ(m.balanceCell(1), "");
    m.setAccount(giro);
    m.setSearch(std::make_shared<FixedSearch>());
    m.fill();
    EXPECT_FALSE(m.showsBalance());
}

TEST_F(BookingList, TextFilterNarrowsByNoteCategoryAndAmount)
{
    const uint32_t freetime = addCategory("Freizeit", 2);
    const uint32_t bread = addBooking(Date(2, 3, 2024), 2, giro, 123450, "Brot vom B\xE4" "cker", 0, food);
    const uint32_t rent = addBooking(Date(3, 3, 2024), 2, giro, 75000, "Miete");
    const uint32_t cinema = addBooking(Date(4, 3, 2024), 2, giro, 1250, "Kino", 0, freetime);

    struct Case
    {
        const char* text;
        std::vector<uint32_t> rows;
    };
    const Case cases[] = {
        {"b\xC4" "CKER", {bread}},     // the note, regardless of case
        {"lebens", {bread}},           // the category
        {"1234,5", {bread}},           // the amount without grouping
        {"1.234", {bread}},            // and with it
        {"12,5", {cinema}},            // 12,50 but not 1.234,50
        {"-750", {rent}},              // the sign does not matter
        {"50", {bread, rent, cinema}}, // every amount holding 50
        {"  kino ", {cinema}},         // blanks around are ignored
        {"Zahnarzt", {}},
    };
    BookingListModel m;
    m.setAccount(giro);
    m.fill();
    const std::string unfilteredBalance = m.balanceCell(m.rowOf(cinema));
    for (const Case& c : cases) {
        m.setTextFilter(c.text);
        m.fill();
        EXPECT_EQ(ids(m), c.rows) << c.text;
    }

    // The rows shown keep the balance the whole list gives them; the sum is theirs alone.
    m.setTextFilter("kino");
    m.fill();
    EXPECT_EQ(m.balanceCell(m.rowOf(cinema)), unfilteredBalance);
    EXPECT_EQ(m.statusLabel({}), "Summe:");
    EXPECT_EQ(m.statusValue({}), -1250);
    EXPECT_EQ(m.expenseTotal(), 1250);

    m.setTextFilter("");
    m.fill();
    EXPECT_EQ(ids(m), (std::vector<uint32_t>{0, bread, rent, cinema}));
    EXPECT_EQ(m.statusLabel({}), "Monatsende:");
}

TEST_F(BookingList, StatusLabelOfAWholeYear)
{
    BookingListModel m;
    m.period() = Period::year(2024);
    m.fill();
    EXPECT_EQ(m.statusLabel({}), "Jahresende:");
    m.period() = Period::month(3, 2024);
    m.fill();
    EXPECT_EQ(m.statusLabel({}), "Monatsende:");
}

} // namespace
