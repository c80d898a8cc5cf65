// The standing-order view's model: its cells, the monthly burden, the dialog's checks in
// their order, and the cheque book's tabs and clearing.

#include "ledger/StandingOrderListModel.h"

#include "LedgerFixture.h"
#include "base/MessageSink.h"
#include "ledger/ChequeListModel.h"

namespace {

class StandingOrderModel : public LedgerBook
{
protected:
    void SetUp() override
    {
        LedgerBook::SetUp();
        giro = addAccount("Giro");
        cash = addAccount("Bar");
        me = addPerson("Ich");
        rent = addCategory("Miete", CategoryKind::Expense);
    }
    uint32_t giro = 0, cash = 0, me = 0, rent = 0;
};

// Today is 15.03.2024.
TEST_F(StandingOrderModel, RowsShowTheOrdersOfTheAccountWithTheirEnds)
{
    const uint32_t monthly = addStandingOrder(Date(1, 5, 2024), 3, 2, giro, 75000, "Miete", Date(1, 8, 2024));
    const uint32_t expired = addStandingOrder(Date(1, 3, 2024), 3, 2, giro, 1000, "alt", Date(1, 2, 2024));
    const uint32_t transfer = addStandingOrder(Date(20, 3, 2024), 3, 3, giro, 5000, "Sparen");
    CBuchung t = load(transfer);
    t.m_targetAccount = cash;
    ASSERT_TRUE(t.Write());
    const uint32_t elsewhere = addStandingOrder(Date(2, 4, 2024), 0, 1, cash, 100, "Bar");
    addBooking(Date(1, 3, 2024), 2, giro, 999, "keine"); // a booking is no standing order

    LedgerSession::setCurrentAccount(giro);
    StandingOrderListModel model;
    model.fill();
    ASSERT_EQ(model.rowCount(), 3);
    // Sorted by the next date.
    EXPECT_EQ(model.row(0).id, expired);
    EXPECT_EQ(model.row(1).id, transfer);
    EXPECT_EQ(model.row(2).id, monthly);
    EXPECT_EQ(model.headerText(), "<h1>Giro");

    const auto& m = model.row(2).cells;
    EXPECT_EQ(m[0], "<b>Ausgaben\nmonatlich");
    EXPECT_EQ(m[4], "<red>-750,00 EUR");
    EXPECT_EQ(m[5], "01.05.2024");
    EXPECT_EQ(m[6], "01.08.2024\n<green>noch 4-mal"); // May, June, July, August
    const auto& e = model.row(0).cells;
    EXPECT_TRUE(model.row(0).expired);
    EXPECT_EQ(e[0], "<gray>Ausgaben\n<gray>monatlich");
    EXPECT_EQ(e[2], "<gray>\n<gray>alt");
    EXPECT_EQ(e[4], "<gray>-10,00 EUR");
    EXPECT_EQ(e[6], "<gray>abgelaufen");
    EXPECT_EQ(model.row(0).symbol, -1);
    EXPECT_EQ(model.row(1).cells[1], "Giro\nBar");

    // All accounts: the transfer moves nothing and shows its plain amount in gray.
    LedgerSession::setCurrentAccount(0);
    model.fill();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.row(model.rowOf(transfer)).cells[4], "<gray>50,00 EUR");
    EXPECT_NE(model.rowOf(elsewhere), -1);
    EXPECT_EQ(model.headerText(), "<h1>Alle Konten");
}

TEST_F(StandingOrderModel, MonthlyBurdenByInterval)
{
    struct Case
    {
        int interval;
        int kind;
        int32_t amount;
        int64_t income;
        int64_t expense;
    };
    const Case cases[] = {
        {7, 2, 12000, 0, 1000}, // yearly 120,00 -> 10,00 a month
        {0, 2, 1000, 0, 4000},  // weekly 10,00 -> 40,00
        {1, 1, 1000, 2000, 0},  // every two weeks x2
        {2, 1, 1000, 1000, 0},  // every four weeks x1
        {5, 2, 1000, 0, 333},   // quarterly: divided, truncated
        {6, 2, -1000, 0, -166}, // a negative amount truncates toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        const uint32_t id = addStandingOrder(Date(1, 4, 2024), c.interval, c.kind, giro, c.amount);
        StandingOrderListModel model;
        model.fill();
        EXPECT_EQ(model.incomeBurden(), c.income);
        EXPECT_EQ(model.expenseBurden(), c.expense);
        CBuchung gone = load(id);
        gone.m_used = 0;
        ASSERT_TRUE(gone.Write());
    }
    // A transfer burdens the account it leaves and relieves the one it reaches.
    const uint32_t id = addStandingOrder(Date(1, 4, 2024), 3, 3, giro, 5000);
    CBuchung t = load(id);
    t.m_targetAccount = cash;
    ASSERT_TRUE(t.Write());
    StandingOrderListModel model;
    LedgerSession::setCurrentAccount(giro);
    model.fill();
    EXPECT_EQ(model.expenseBurden(), 5000);
    LedgerSession::setCurrentAccount(cash);
    model.fill();
    EXPECT_EQ(model.incomeBurden(), 5000);
    LedgerSession::setCurrentAccount(0);
    model.fill();
    EXPECT_EQ(model.incomeBurden() + model.expenseBurden(), 0);
}

TEST_F(StandingOrderModel, DialogChecksInTheirOrder)
{
    using P = StandingOrderListModel::Problem;
    CBuchung good;
    good.m_standingOrder = 1;
    good.m_kind = 2;
    good.m_account = giro;
    good.m_person = me;
    good.m_amount = 100;
    good.m_nextDue = Date(1, 4, 2024);
    const Date today = Date::today();
    EXPECT_EQ(StandingOrderListModel::check(good, true, today), P::None);

    struct Case
    {
        const char* what;
        std::function<void(CBuchung&)> change;
        P expected;
    };
    const std::vector<Case> cases = {
        {"no account, no person", [](CBuchung& o) { o.m_account = 0, o.m_person = 0; }, P::NoAccount},
        {"unknown account", [](CBuchung& o) { o.m_account = 999; }, P::NoAccount},
        {"no person, no date", [](CBuchung& o) { o.m_person = 0, o.m_nextDue = Date(); }, P::NoPerson},
        {"transfer without target", [](CBuchung& o) { o.m_kind = 3; }, P::NoTarget},
        {"transfer to itself", [this](CBuchung& o) { o.m_kind = 3, o.m_targetAccount = giro; }, P::SameTarget},
        {"no date, no amount", [](CBuchung& o) { o.m_nextDue = Date(), o.m_amount = 0; }, P::NoNextDate},
        {"no amount", [](CBuchung& o) { o.m_amount = 0; }, P::ZeroAmount},
        {"negative", [](CBuchung& o) { o.m_amount = -5, o.m_nextDue = Date(1, 10, 2023); }, P::Negative},
        {"five months back", [](CBuchung& o) { o.m_nextDue = Date(15, 10, 2023); }, P::Retroactive},
        {"three whole months back", [](CBuchung& o) { o.m_nextDue = Date(15, 12, 2023); }, P::Retroactive},
        {"a day short of three months", [](CBuchung& o) { o.m_nextDue = Date(16, 12, 2023); }, P::None},
        {"one month back", [](CBuchung& o) { o.m_nextDue = Date(15, 2, 2024); }, P::None},
    };
    for (const Case& c : cases) {
        CBuchung order = good;
        c.change(order);
        EXPECT_EQ(StandingOrderListModel::check(order, true, today), c.expected) << c.what;
    }
    CBuchung negative = good;
    negative.m_amount = -5;
    EXPECT_EQ(StandingOrderListModel::check(negative, false, today), P::None);

    // Whole months: one less when the later day is smaller, unless both are month ends.
    EXPECT_EQ(StandingOrderListModel::wholeMonthsBetween(Date(31, 1, 2024), Date(29, 2, 2024)), 1);
    EXPECT_EQ(StandingOrderListModel::wholeMonthsBetween(Date(30, 1, 2024), Date(29, 2, 2024)), 0);
    EXPECT_EQ(StandingOrderListModel::wholeMonthsBetween(Date(14, 3, 2024), Date(15, 1, 2024)), 1);
}

TEST_F(StandingOrderModel, NewEditDeleteAndPasteStayOnTheBook)
{
    CStammdaten settings;
    settings.SetKontoId(cash);
    StandingOrderListModel model;
    CBuchung order;
    model.prepareNew(order);
    EXPECT_EQ(order.m_account, cash);
    EXPECT_EQ(order.m_interval, 3);
    EXPECT_EQ(order.m_nextDue, Date(1, 4, 2024));
    EXPECT_TRUE(order.m_standingOrder);
    EXPECT_TRUE(order.m_autoNote);

    // Shown with the giro account: an order of the cash account switches the view to it.
    LedgerSession::setCurrentAccount(giro);
    model.fill();
    order.m_person = me;
    order.m_amount = 2000;
    order.m_nextDue = Date(1, 2, 2024); // a month back: posted at once
    std::vector<uint32_t> booked;
    ASSERT_TRUE(model.addNew(order, &booked));
    EXPECT_EQ(booked.size(), 2u); // 01.02. and 01.03.
    EXPECT_EQ(LedgerSession::currentAccount(), cash);
    ASSERT_GE(model.selectedRow(), 0);
    EXPECT_EQ(model.row(model.selectedRow()).id, order.m_id);
    EXPECT_EQ(load(order.m_id).m_nextDue, Date(1, 4, 2024));

    // Copy and paste: the paste is a new order with the copied fields.
    model.copyRow({model.selectedRow()});
    CBuchung pasted;
    ASSERT_TRUE(model.preparePaste(pasted));
    EXPECT_EQ(pasted.m_id, 0u);
    EXPECT_EQ(pasted.m_amount, 2000);
    EXPECT_TRUE(pasted.m_standingOrder);
    // A plain booking pasted becomes a monthly order from the first of next month.
    LedgerSession::setCopiedId(booked.front());
    ASSERT_TRUE(model.preparePaste(pasted));
    EXPECT_TRUE(pasted.m_standingOrder);
    EXPECT_EQ(pasted.m_interval, 3);
    EXPECT_EQ(pasted.m_nextDue, Date(1, 4, 2024));

    // Delete asks, and Cancel (the default) keeps the order; the posted bookings stay.
    sink.answers = {MessageResult::Cancel, MessageResult::Ok};
    EXPECT_FALSE(model.deleteRows({model.selectedRow()}));
    EXPECT_TRUE(exists(order.m_id));
    EXPECT_TRUE(model.deleteRows({model.rowOf(order.m_id)}));
    EXPECT_FALSE(exists(order.m_id));
    for (uint32_t id : booked)
        EXPECT_TRUE(exists(id));
    EXPECT_EQ(model.rowCount(), 0);
}

class ChequeModel : public StandingOrderModel
{
};

TEST_F(ChequeModel, TabsListOpenAndClearedCheques)
{
    auto cheque = [&](const Date& date, int32_t amount, const char* number, bool cleared, uint32_t account) {
        CBuchung b;
        b.m_date = date;
        b.m_kind = 2;
        b.m_account = account;
        b.m_amount = amount;
        b.m_cheque = 1;
        b.m_chequeCleared = cleared ? 1 : 0;
        b.m_chequeNumber = number;
        EXPECT_TRUE(b.Add());
        return b.m_id;
    };
    const uint32_t lastYear = cheque(Date(3, 6, 2023), 1500, "1001", false, giro);
    const uint32_t open = cheque(Date(10, 3, 2024), 2500, "1002", false, giro);
    const uint32_t cleared = cheque(Date(5, 3, 2024), 4000, "1003", true, giro);
    cheque(Date(5, 2, 2024), 100, "1004", true, giro); // cleared outside the period
    cheque(Date(6, 3, 2024), 100, "2001", false, cash);
    CBuchung numbered; // a cheque number alone makes no cheque
    numbered.m_date = Date(7, 3, 2024);
    numbered.m_kind = 2;
    numbered.m_account = giro;
    numbered.m_amount = 700;
    numbered.m_chequeNumber = "999";
    ASSERT_TRUE(numbered.Add());

    LedgerSession::setCurrentAccount(giro);
    ChequeListModel model;
    model.fill();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.row(0).id, lastYear);
    EXPECT_EQ(model.row(1).id, open);
    EXPECT_EQ(model.row(1).cells[1], "1002");
    EXPECT_EQ(model.headerText(), "<h1>Giro");
    EXPECT_EQ(model.expenseTotal(), 4000);
    EXPECT_EQ(model.statusLabel() + " " + model.statusValueText({}), "Summe: <red>-40,00");
    EXPECT_EQ(model.chartSubtitle(), "Offene Schecks");

    model.setTab(ChequeListModel::ClearedTab);
    model.fill();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.row(0).id, cleared);
    EXPECT_EQ(model.headerText(), "<h1>Giro  <link>M\xE4rz 2024</link>");

    // Clearing against the bank: the open cheque moves to the cleared tab.
    model.setTab(ChequeListModel::OpenTab);
    model.fill();
    ASSERT_TRUE(model.clearRows({model.rowOf(open)}));
    EXPECT_EQ(model.rowOf(open), -1);
    EXPECT_TRUE(load(open).m_chequeCleared);
    model.setTab(ChequeListModel::ClearedTab);
    model.fill();
    EXPECT_NE(model.rowOf(open), -1);
    // Reopening asks first; Cancel changes nothing.
    sink.answers = {MessageResult::Cancel, MessageResult::Ok};
    EXPECT_FALSE(model.clearRows({model.rowOf(open)}));
    EXPECT_TRUE(load(open).m_chequeCleared);
    EXPECT_TRUE(model.clearRows({model.rowOf(open)}));
    EXPECT_FALSE(load(open).m_chequeCleared);
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_NE(sink.texts[0].find("Schecks wieder offen stellen"), std::string::npos);

    // A cleared cheque changed to April is shown on the cleared tab with April's period.
    CBuchung moved = load(cleared);
    moved.m_date = Date(2, 4, 2024);
    ASSERT_TRUE(model.update(moved));
    EXPECT_EQ(model.tab(), ChequeListModel::ClearedTab);
    EXPECT_EQ(LedgerSession::currentPeriod().start(), Date(1, 4, 2024));
    EXPECT_EQ(model.row(model.selectedRow()).id, cleared);
    // A new open cheque of the cash account switches tab and account.
    CBuchung fresh;
    model.prepareNew(fresh);
    EXPECT_TRUE(fresh.m_cheque);
    EXPECT_EQ(fresh.m_kind, 2);
    fresh.m_account = cash;
    fresh.m_amount = 300;
    ASSERT_TRUE(model.addNew(fresh));
    EXPECT_EQ(model.tab(), ChequeListModel::OpenTab);
    EXPECT_EQ(LedgerSession::currentAccount(), cash);
    EXPECT_EQ(model.row(model.selectedRow()).id, fresh.m_id);
}

} // namespace
