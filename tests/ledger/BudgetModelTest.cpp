/*
 * Exercises the budget evaluation. BudgetModel::fill reads categories, their monthly budgets and
 * the bookings of the session's current period, and builds rows whose four cells are name,
 * planned, spent and remainder, with totals and status texts beside them. The fixture makes two
 * accounts and offers helpers to store a budget and to set the period. Tests then add categories
 * and bookings, fill a model and compare its rows and totals. They also check a row's bookings
 * against a BookingListModel search and drive BudgetEdit through scripted message answers.
 */
#include "ledger/BudgetModel.h"

#include "LedgerFixture.h"
#include "ledger/BookingListModel.h"

namespace {

using Kind = BudgetModel::RowKind;

class Budget : public LedgerBook
{
protected:
    void SetUp() override
    {
        LedgerBook::SetUp();
        giro = addAccount("Giro");
        bar = addAccount("Bar");
    }

    // Stores twelve month values in cents, months[0] being January, and fails when the model
    // refuses the category.
    static void giveBudget(uint32_t category, std::array<int32_t, 12> months)
    {
        ASSERT_TRUE(BudgetModel::setBudget(category, true, months));
    }
    static std::array<int32_t, 12> every(int32_t cents)
    {
        std::array<int32_t, 12> months;
        months.fill(cents);
        return months;
    }
    // Writes the shared session period directly; each following fill() reads it from there.
    static void setPeriod(const Date& from, const Date& to) { LedgerSession::currentPeriod() = Period(from, to); }

    // The first cells of the rows, to see the layout at a glance.
    static std::vector<std::string> names(const BudgetModel& m)
    {
        std::vector<std::string> out;
        for (const BudgetModel::Row& row : m.rows())
            out.push_back(row.cells[0]);
        return out;
    }

    uint32_t giro = 0, bar = 0;
};

TEST_F(Budget, PlannedSpentAndRemainderOfOneCategory)
{
    const uint32_t food = addCategory("Lebensmittel", 2);
    giveBudget(food, every(10000));
    addBooking(Date(10, 1, 2024), 2, giro, 10000, "", 0, food);
    addBooking(Date(20, 2, 2024), 2, bar, 15000, "", 0, food);
    setPeriod(Date(1, 1, 2024), Date(31, 3, 2024));

    BudgetModel m;
    m.fill();
    ASSERT_EQ(m.rowCount(), 1);
    // A row's spent is negative while the totals are positive. Spending 100,00 + 150,00 = 250,00
    // against three months of 100,00 planned leaves +50,00.
    EXPECT_EQ(m.row(0).cells,
              (std::array<std::string, 4>{"Lebensmittel", "300,00 EUR", "<red>-250,00", "<green>+50,00"}));
    EXPECT_EQ(m.row(0).itemData(), food);
    EXPECT_EQ(m.plannedTotal(), 30000);
    EXPECT_EQ(m.spentTotal(), 25000);
    EXPECT_EQ(m.statusTexts(),
              (std::array<std::string, 3>{"<b>300,00 EUR", "<b><red>-250,00 EUR", "<b><green>+50,00 EUR"}));
    EXPECT_EQ(m.headerText(), "<h1>Budgetauswertung   <link>01.01.2024 - 31.03.2024</link>");

    // A further 90,00 in March raises spent to 340,00, so the remainder becomes 300,00 - 340,00 =
    // -40,00 and turns red.
    addBooking(Date(3, 3, 2024), 2, giro, 9000, "", 0, food);
    m.fill();
    EXPECT_EQ(m.row(0).cells[3], "<red>-40,00");
    EXPECT_EQ(m.statusTexts()[2], "<b><red>-40,00 EUR");
}

TEST_F(Budget, PeriodsThatStartMidMonth)
{
    const uint32_t food = addCategory("Lebensmittel", 2);
    std::array<int32_t, 12> months{};
    months[0] = 10000; // January
    months[1] = 20000; // February
    months[2] = 40000; // March
    giveBudget(food, months);
    addBooking(Date(14, 1, 2024), 2, giro, 1, "", 0, food); // the day before
    addBooking(Date(15, 1, 2024), 2, giro, 10, "", 0, food);
    addBooking(Date(14, 2, 2024), 2, giro, 100, "", 0, food);
    addBooking(Date(15, 2, 2024), 2, giro, 1000, "", 0, food); // the day after

    struct Case
    {
        Date from, to;
        int64_t planned;
        int64_t spent;
    };
    // The expectations count a month's budget once the period reaches its start day in that month.
    // 15.1–14.2 plans January only and spends 10 + 100 cents. 15.1–15.2 reaches February's 15th,
    // adding 200,00 planned and the 10,00 booked that day. A start on the 31st steps to February's
    // last day, the 29th in 2024.
    const Case cases[] = {
        {Date(15, 1, 2024), Date(14, 2, 2024), 10000, -110},  // January only
        {Date(15, 1, 2024), Date(15, 2, 2024), 30000, -1110}, // reaches February's step
        {Date(15, 1, 2024), Date(14, 3, 2024), 30000, -1110}, // January and February
        {Date(31, 1, 2024), Date(29, 2, 2024), 30000, -1100}, // the 31st steps to the 29th
        {Date(1, 1, 2024), Date(31, 1, 2024), 10000, -11},    {Date(1, 2, 2024), Date(31, 3, 2024), 60000, -1100},
    };
    for (const Case& c : cases) {
        setPeriod(c.from, c.to);
        BudgetModel m;
        m.fill();
        ASSERT_EQ(m.rowCount(), 1);
        EXPECT_EQ(m.row(0).planned, c.planned) << LedgerSession::currentPeriod().text();
        EXPECT_EQ(m.row(0).spent, c.spent) << LedgerSession::currentPeriod().text();
    }
}

TEST_F(Budget, OnlyExpensesCountAndPlannedOrdersFollowTheSetting)
{
    const uint32_t car = addCategory("Auto", 2);
    const uint32_t both = addCategory("Haushalt", 0);
    const uint32_t salary = addCategory("Gehalt", 1);
    addBooking(Date(2, 3, 2024), 2, giro, 5000, "Tanken", 0, car);
    addBooking(Date(3, 3, 2024), 1, giro, 7000, "Erstattung", 0, car);  // income
    addBooking(Date(4, 3, 2024), 3, giro, 9000, "Umbuchung", bar, car); // transfer
    addBooking(Date(5, 3, 2024), 2, bar, 300, "", 0, both);
    addBooking(Date(6, 3, 2024), 2, bar, 400, "ohne Rubrik");
    addBooking(Date(7, 3, 2024), 2, giro, 100, "", 0, salary); // no row for an income category
    // The order is created as an expense and then given the Auto category through its record, so
    // it counts in that row.
    const uint32_t order = addStandingOrder(Date(20, 3, 2024), 3, 2, giro, 2000, "Versicherung");
    CBuchung o = load(order);
    o.m_category = car;
    ASSERT_TRUE(o.Write());
    addStandingOrder(Date(21, 3, 2024), 3, 1, giro, 50000, "Gehalt"); // an income order

    BudgetModel m;
    m.fill();
    // Ohne Angabe, then the categories by name; no tree, so no empty rows.
    EXPECT_EQ(names(m), (std::vector<std::string>{"Ohne Angabe", "Auto", "Haushalt"}));
    EXPECT_EQ(m.row(1).spent, -7000); // 50,00 booked and 20,00 the order will post
    EXPECT_EQ(m.row(2).spent, -300);
    EXPECT_EQ(m.row(0).spent, -400);
    // 7000 + 300 + 400 cents; the 1,00 booked on the income category and the income order add
    // nothing.
    EXPECT_EQ(m.spentTotal(), 7700);

    // With SetDauerVorab off, the pending order drops out and Auto keeps only the 50,00 booked.
    CStammdaten().SetDauerVorab(false);
    m.fill();
    EXPECT_EQ(m.row(1).spent, -5000);
}

TEST_F(Budget, TreeWithSumRowsAndTheOnlyWithBudgetOption)
{
    const uint32_t wohnen = addCategory("Wohnen", 2);
    const uint32_t miete = addCategory("Miete", 4, wohnen);
    const uint32_t strom = addCategory("Strom", 4, wohnen);
    const uint32_t freizeit = addCategory("Freizeit", 2);
    giveBudget(wohnen, every(5000));
    giveBudget(miete, every(80000));
    addBooking(Date(1, 3, 2024), 2, giro, 80000, "", 0, miete);
    addBooking(Date(5, 3, 2024), 2, giro, 6000, "", 0, strom);
    addBooking(Date(6, 3, 2024), 2, giro, 1000, "", 0, wohnen);
    addBooking(Date(7, 3, 2024), 2, giro, 2500, "", 0, freizeit);
    addBooking(Date(8, 3, 2024), 2, giro, 999);

    BudgetModel m;
    m.fill();
    // Empty strings are separator rows. Top-level categories are bold and children indented under
    // their parent, and Wohnen, having children, gets a Summe row after them.
    EXPECT_EQ(names(m), (std::vector<std::string>{"Ohne Angabe", "", "<b>Freizeit", "", "<b>Wohnen", "<tab>Miete",
                                                  "<tab>Strom", "<b>Summe", ""}));
    // The sum row is looked up by the category id with SumRowBit set, which tells it apart from
    // Wohnen's own row at 4.
    const int sum = m.rowOf(wohnen | BudgetModel::SumRowBit);
    ASSERT_EQ(sum, 7);
    EXPECT_EQ(m.row(sum).kind, Kind::Sum);
    // Planned 50,00 + 800,00 = 850,00 and spent 800,00 + 60,00 + 10,00 = 870,00 give a remainder
    // of -20,00.
    EXPECT_EQ(m.row(sum).cells,
              (std::array<std::string, 4>{"<b>Summe", "<b>850,00 EUR", "<b><red>-870,00", "<b><red>-20,00"}));
    EXPECT_EQ(m.row(4).cells[1], "50,00 EUR");
    EXPECT_EQ(m.row(5).cells[3], "");   // Miete spent exactly its budget
    EXPECT_EQ(m.row(6).cells[1], "");   // Strom has no budget
    EXPECT_EQ(m.plannedTotal(), 85000); // the sum row is not counted again
    // 80000 + 6000 + 1000 + 2500 + 999 cents: each expense counted once, the uncategorized one
    // included.
    EXPECT_EQ(m.spentTotal(), 90499);
    // The uncategorized row answers to id 0.
    EXPECT_EQ(m.rowOf(0), 0);

    CStammdaten().SetNurMitBudget(true);
    // With only budgeted trees shown, Freizeit and Ohne Angabe vanish. Rebuilding with strom keeps
    // that category selected at its new row 2, and the total drops to Wohnen's 870,00.
    m.rebuildRows(strom);
    EXPECT_EQ(names(m), (std::vector<std::string>{"<b>Wohnen", "<tab>Miete", "<tab>Strom", "<b>Summe", ""}));
    EXPECT_EQ(m.selectedRow(), 2);
    EXPECT_EQ(m.spentTotal(), 87000);
}

TEST_F(Budget, ARowsBookingsAreTheOnesItCounted)
{
    const uint32_t wohnen = addCategory("Wohnen", 2);
    const uint32_t miete = addCategory("Miete", 4, wohnen);
    addBooking(Date(1, 3, 2024), 2, giro, 80000, "", 0, miete);
    addBooking(Date(2, 3, 2024), 2, bar, 1000, "", 0, wohnen);
    addBooking(Date(3, 3, 2024), 1, giro, 5000, "", 0, miete);    // income: not counted
    addBooking(Date(4, 3, 2024), 3, giro, 7000, "", bar, wohnen); // transfer: not counted
    addBooking(Date(5, 3, 2024), 2, giro, 250);                   // without category
    addBooking(Date(5, 4, 2024), 2, giro, 300, "", 0, miete);     // after the period
    LedgerSession::setCurrentAccount(bar);                        // plays no part

    BudgetModel m;
    m.fill();
    // Every row that gives a search must list exactly what it counted: the list's expense total
    // and status value both equal the row's spent. Only Empty rows give no search.
    for (int i = 0; i < m.rowCount(); ++i) {
        SearchCriteria criteria;
        if (!m.bookingsOfRow(i, criteria)) {
            EXPECT_EQ(m.row(i).kind, Kind::Empty);
            continue;
        }
        BookingListModel list;
        list.setSearch(makeSearch(criteria));
        list.fill();
        EXPECT_EQ(-list.expenseTotal(), m.row(i).spent) << m.row(i).cells[0];
        EXPECT_EQ(list.statusValue({}), m.row(i).spent) << m.row(i).cells[0];
    }
    SearchCriteria sumRow;
    // The sum row's search includes subcategories, so it covers Miete's 800,00 as well as Wohnen's
    // own 10,00.
    ASSERT_TRUE(m.bookingsOfRow(m.rowOf(wohnen | BudgetModel::SumRowBit), sumRow));
    EXPECT_TRUE(sumRow.withSubcategories);
    EXPECT_EQ(sumRow.description(), "M\xE4rz 2024, Wohnen, Ausgaben");
}

TEST_F(Budget, SetBudgetOnlyOnCategoriesThatTakeOne)
{
    const uint32_t salary = addCategory("Gehalt", 1);
    const uint32_t bonus = addCategory("Bonus", 4, salary);
    const uint32_t car = addCategory("Auto", 2);
    // An income category, an income category's child and an id that no category has are all
    // refused.
    EXPECT_FALSE(BudgetModel::setBudget(salary, true, every(100)));
    EXPECT_FALSE(BudgetModel::setBudget(bonus, true, every(100)));
    EXPECT_FALSE(BudgetModel::setBudget(4711, true, every(100)));
    ASSERT_TRUE(BudgetModel::setBudget(car, true, every(100)));
    CGruppen record;
    ASSERT_TRUE(record.Read(car));
    EXPECT_EQ(record.m_hasBudget, 1);
    // Index 11 is December, the last of the twelve values.
    EXPECT_EQ(record.m_budgets[11], 100);
    EXPECT_TRUE(GetMasterData().categories.find(car).hasBudget);
}

TEST_F(Budget, MonthlyFieldAsksBeforeItIsLost)
{
    std::array<int32_t, 12> uneven = every(1000);
    uneven[5] = 2000;
    // monthly() gives 0 when the twelve values differ and their common value otherwise, e.g. 1000
    // for every(1000).
    EXPECT_EQ(BudgetEdit(true, uneven).monthly(), 0);
    EXPECT_EQ(BudgetEdit(true, every(1000)).monthly(), 1000);

    struct Case
    {
        int answer; // 0: no question expected
        bool pressFestlegen;
        bool closes;
        int32_t june;
    };
    // A monthly value typed but not applied raises a question on confirm. Yes applies 50,00 to
    // June, No closes keeping June's 20,00, and Cancel keeps the dialog open. After applyMonthly
    // nothing is asked.
    const Case cases[] = {
        {MessageResult::Yes, false, true, 5000},
        {MessageResult::No, false, true, 2000},
        {MessageResult::Cancel, false, false, 2000},
        {0, true, true, 5000},
    };
    for (const Case& c : cases) {
        sink.clear();
        BudgetEdit edit(true, uneven);
        edit.setMonthly(5000);
        if (c.pressFestlegen)
            edit.applyMonthly();
        if (c.answer)
            sink.answers.push_back(c.answer);
        EXPECT_EQ(edit.confirm(), c.closes);
        EXPECT_EQ(sink.shown(129), c.answer != 0);
        EXPECT_EQ(edit.months[5], c.june);
    }
    // Without a budget the monthly field is off and nothing is asked.
    sink.clear();
    BudgetEdit none(false, uneven);
    none.setMonthly(300);
    EXPECT_TRUE(none.confirm());
    EXPECT_TRUE(sink.texts.empty());
}

} // namespace
