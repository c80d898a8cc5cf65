#include "ledger/ReportModel.h"

#include "LedgerFixture.h"
#include "ledger/DistributionModel.h"
#include "ledger/EvaluationData.h"
#include "ledger/StatisticsModel.h"
#include "store/Gruppen.h"

#include <string>
#include <vector>

// A small book whose sums are worked out by hand; today is 15.03.2024.
//
// Giro opens with 1000,00, Bar with 50,00.
//   10.12.2023  income   Giro 2000,00  Gehalt        Anna
//   05.03.2023  expense  Giro  300,00  Lebensmittel  Ben
//   01.01.2024  income   Giro 2000,00  Gehalt        Anna
//   03.01.2024  expense  Giro  800,00  Miete         Anna
//   15.02.2024  expense  Bar    45,50  Lebensmittel  Ben
//   01.03.2024  income   Giro 2100,00  Gehalt        Anna
//   02.03.2024  expense  Giro  800,00  Miete         -
//   10.03.2024  expense  Giro   60,25  Strom         Ben
//   12.03.2024  transfer Giro → Bar 100,00
//   14.03.2024  expense  Bar    20,00  -             Ben
//   standing order from 01.04.2024 monthly, expense Giro 800,00 Miete
// Wohnen is an expense category with the sub-categories Miete and Strom.
class ReportModelTest : public LedgerBook
{
protected:
    void SetUp() override
    {
        LedgerBook::SetUp();
        EvaluationSession::reset();
        giro = addAccount("Giro", 100000);
        bar = addAccount("Bar", 5000);
        anna = addPerson("Anna");
        ben = addPerson("Ben");
        gehalt = addCategory("Gehalt", 1);
        wohnen = addCategory("Wohnen", 2);
        miete = addCategory("Miete", 4, wohnen);
        strom = addCategory("Strom", 4, wohnen);
        lebensmittel = addCategory("Lebensmittel", 2);
        addBooking(Date(10, 12, 2023), 1, giro, 200000, "", 0, gehalt, anna);
        addBooking(Date(5, 3, 2023), 2, giro, 30000, "", 0, lebensmittel, ben);
        addBooking(Date(1, 1, 2024), 1, giro, 200000, "", 0, gehalt, anna);
        addBooking(Date(3, 1, 2024), 2, giro, 80000, "", 0, miete, anna);
        addBooking(Date(15, 2, 2024), 2, bar, 4550, "", 0, lebensmittel, ben);
        addBooking(Date(1, 3, 2024), 1, giro, 210000, "", 0, gehalt, anna);
        addBooking(Date(2, 3, 2024), 2, giro, 80000, "", 0, miete, 0);
        addBooking(Date(10, 3, 2024), 2, giro, 6025, "", 0, strom, ben);
        addBooking(Date(12, 3, 2024), 3, giro, 10000, "", bar);
        addBooking(Date(14, 3, 2024), 2, bar, 2000, "", 0, 0, ben);
        CBuchung order = load(addStandingOrder(Date(1, 4, 2024), 3, 2, giro, 80000, "Miete"));
        order.m_category = miete;
        ASSERT_TRUE(order.Write());
        LedgerSession::reportPeriod() = Period::month(3, 2024);
    }
    void TearDown() override
    {
        EvaluationSession::reset();
        LedgerBook::TearDown();
    }

    // The row whose first cell is `name` (markers included), "" when none.
    static std::string rowOf(const ReportModel& model, const std::string& first)
    {
        for (const auto& line : model.lines()) {
            if (line.text.rfind(first + "\t", 0) == 0)
                return line.text;
        }
        return {};
    }

    uint32_t giro = 0, bar = 0, anna = 0, ben = 0, gehalt = 0, wohnen = 0, miete = 0, strom = 0, lebensmittel = 0;
};

TEST_F(ReportModelTest, YearOverviewOfAllAccounts)
{
    CStammdaten().SetSaldoAnzeigen(true);
    ReportModel model;
    model.setTab(ReportModel::YearOverview);
    model.build();
    // Opening balance of 2024: 1050,00 + 2000,00 - 300,00 = 2750,00. The transfer does not
    // count when all accounts are shown; the standing order adds 800,00 in April to December.
    EXPECT_EQ(model.data().openingBalance(), 275000);
    EXPECT_EQ(rowOf(model, "Januar"), "Januar\t \t2.000,00\t \t800,00\t \t<green>+1.200,00\t \t3.950,00");
    EXPECT_EQ(rowOf(model, "Februar"), "Februar\t \t0,00\t \t45,50\t \t<red>-45,50\t \t3.904,50");
    EXPECT_EQ(rowOf(model, "M\xe4rz"), "M\xe4rz\t \t2.100,00\t \t880,25\t \t<green>+1.219,75\t \t5.124,25");
    EXPECT_EQ(rowOf(model, "Dezember"), "Dezember\t \t0,00\t \t800,00\t \t<red>-800,00\t \t<red>-2.075,75");
    EXPECT_EQ(rowOf(model, "<b>Summe"), "<b>Summe\t \t<b>4.100,00\t \t<b>8.925,75\t \t<b><red>-4.825,75");
    EXPECT_EQ(model.lines()[0].text,
              "<h1><blue>Monat\t\t<h1><blue>Einnahmen\t\t<h1><blue>Ausgaben\t\t<h1><blue>Ergebnis\t\t<h1><blue>Saldo");
    EXPECT_EQ(model.lines().back().text, "<fill>");
    EXPECT_EQ(model.lines()[model.lines().size() - 2].text, "<fill><gray><small>Alle Angaben in EUR");
    // A month row leads to that month's report period.
    for (size_t i = 0; i < model.lines().size(); ++i) {
        if (model.lines()[i].text.rfind("Februar", 0) == 0) {
            EXPECT_EQ(model.lines()[i].key, 2u);
            EXPECT_EQ(model.drill(static_cast<int>(i)).kind, ReportModel::Drill::Kind::Month);
            EXPECT_EQ(model.drill(static_cast<int>(i)).period, Period::month(2, 2024));
        }
    }
    EXPECT_EQ(model.panel().income, 410000);
    EXPECT_EQ(model.panel().expense, 892575);

    // Without planned standing orders only the booked months remain.
    CStammdaten().SetDauerVorab(false);
    model.build();
    EXPECT_EQ(rowOf(model, "<b>Summe"), "<b>Summe\t \t<b>4.100,00\t \t<b>1.725,75\t \t<b>2.374,25");
}

TEST_F(ReportModelTest, YearOverviewOfOneAccountAndOnePerson)
{
    CStammdaten().SetSaldoAnzeigen(true);
    ReportModel model;
    model.setAccount(bar);
    model.build();
    // On Bar the transfer in is an income of March.
    EXPECT_EQ(model.data().openingBalance(), 5000);
    // Balance: 50,00 - 45,50 in February + 80,00 in March.
    EXPECT_EQ(rowOf(model, "M\xe4rz"), "M\xe4rz\t \t100,00\t \t20,00\t \t<green>+80,00\t \t84,50");
    EXPECT_EQ(model.headerText(), "<h1>Bar  <link>2024</link>");

    model.setAccount(0);
    model.setPerson(anna);
    model.build();
    EXPECT_EQ(model.data().openingBalance(), 305000);
    EXPECT_EQ(rowOf(model, "<b>Summe"), "<b>Summe\t \t<b>4.100,00\t \t<b>800,00\t \t<b>3.300,00");
    // Without the balance column the rows keep four columns.
    CStammdaten().SetSaldoAnzeigen(false);
    model.build();
    EXPECT_EQ(rowOf(model, "Januar"), "Januar\t \t2.000,00\t \t800,00\t \t<green>+1.200,00");
    EXPECT_EQ(model.printTitle(), "<fill><h1><blue>Alle Konten  2024  (Anna)\n<fill>\n<fill>");
}

TEST_F(ReportModelTest, IncomeAndExpenseAgainstTheYearBefore)
{
    ReportModel model;
    model.setTab(ReportModel::IncomeExpense);
    model.build();
    std::vector<std::string> rows;
    for (const auto& line : model.lines())
        rows.push_back(line.text);
    const std::vector<std::string> expected = {
        "\t<fill>M\xe4rz 2024\t\tM\xe4rz 2023",
        "<h1><b><blue>1. Einnahmen",
        "<b>Gehalt\t<b>2.100,00\t \t<b>0,00\t<b><gray>+100,00 %",
        "<dotted>",
        "Summe Einnahmen\t2.100,00\t \t0,00\t<gray>+100,00 %",
        "<h1><b><blue>2. Ausgaben",
        "<b>Lebensmittel\t<b>0,00\t \t<b>300,00\t<b><gray>-100,00 %",
        "<b>Wohnen\t<b>860,25\t \t<b>0,00\t<b><gray>+100,00 %",
        "Miete\t800,00\t \t0,00\t<gray>+100,00 %",
        "Strom\t60,25\t \t0,00\t<gray>+100,00 %",
        "Ohne Angabe\t20,00\t \t0,00\t<gray>+100,00 %",
        "<dotted>",
        // (880,25 - 300,00) / 300,00 = 193,416… %
        "Summe Ausgaben\t880,25\t \t300,00\t<gray>+193,42 %",
        "<h1><b><blue>3. Ergebnis",
        "Summe Einnahmen\t2.100,00\t \t0,00\t<gray>+100,00 %",
        "Summe Ausgaben\t880,25\t \t300,00\t<gray>+193,42 %",
        "<dotted>",
        // From -300,00 to 1219,75: up by 1519,75, i.e. 506,58 % of 300,00, and positive.
        "Ergebnis\t1.219,75\t \t<red>-300,00\t<gray>+506,58 %",
        "",
        "<fill>",
        "<fill>",
        "<fill><gray><small>Alle Angaben in EUR",
        "<fill>",
    };
    EXPECT_EQ(rows, expected);

    // Keys and drill-downs: the Wohnen sum row includes its sub-categories (bit 31) and is
    // an expense (2 in bits 29-30); Lebensmittel has only a comparison value, so its
    // search runs over March 2023.
    const auto& lines = model.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const ReportModel::Drill& drill = model.drill(static_cast<int>(i));
        if (lines[i].text.rfind("<b>Wohnen", 0) == 0) {
            EXPECT_EQ(lines[i].key, 0x80000000u | (2u << 29) | wohnen);
            EXPECT_TRUE(drill.withSubCategories);
            EXPECT_EQ(drill.period, Period::month(3, 2024));
        }
        if (lines[i].text.rfind("<b>Lebensmittel", 0) == 0) {
            EXPECT_EQ(lines[i].key, (2u << 29) | lebensmittel);
            EXPECT_EQ(drill.period.start(), Date(1, 3, 2023));
        }
        if (lines[i].text.rfind("Ohne Angabe", 0) == 0) {
            EXPECT_EQ(drill.kind, ReportModel::Drill::Kind::Category);
            EXPECT_EQ(drill.id, 0u);
        }
    }
}

TEST_F(ReportModelTest, PersonsIgnoreThePersonFilter)
{
    ReportModel model;
    model.setPerson(anna);
    model.setTab(ReportModel::Persons);
    model.build();
    EXPECT_EQ(rowOf(model, "Anna"), "Anna\t2.100,00\t \t0,00\t<gray>+100,00 %");
    // Ben: 60,25 + 20,00 against 300,00: -73,25 %.
    EXPECT_EQ(rowOf(model, "Ben"), "Ben\t80,25\t \t300,00\t<gray>-73,25 %");
    EXPECT_EQ(rowOf(model, "Ohne Angabe"), "Ohne Angabe\t800,00\t \t0,00\t<gray>+100,00 %");
}

TEST_F(ReportModelTest, MonthlyAveragesAndShares)
{
    ReportModel model;
    model.setTab(ReportModel::Average);
    model.build();
    // Automatic period: 05.03.2023 (the earliest booking) to 31.03.2024, 12 whole months
    // + 1 = 13. Planned dates after March 2024 lie outside.
    EXPECT_EQ(model.data().averageMonths(), 13);
    EXPECT_EQ(model.data().averageFrom(), Date(5, 3, 2023));
    // Gehalt 6100,00 / 13 = 469,23; Miete 1600,00 / 13 = 123,07; Strom 60,25 / 13 = 4,63;
    // Lebensmittel 345,50 / 13 = 26,57; no category 20,00 / 13 = 1,53. Expenses 155,80.
    // Shares of 155,80: 78, 2, 17 and 0.98 → 0, shown as 1.
    EXPECT_EQ(rowOf(model, "<b>Gehalt"), "<b>Gehalt\t<prozent>100\t\t<b>469,23");
    EXPECT_EQ(rowOf(model, "Miete"), "Miete\t<prozent>-78\t\t\t \t123,07");
    EXPECT_EQ(rowOf(model, "Strom"), "Strom\t<prozent>-2\t\t\t \t4,63");
    EXPECT_EQ(rowOf(model, "<b>Lebensmittel"), "<b>Lebensmittel\t<prozent>-17\t\t\t \t<b>26,57");
    EXPECT_EQ(rowOf(model, "Ohne Angabe"), "Ohne Angabe\t<prozent>-1\t\t\t \t1,53");
    EXPECT_EQ(rowOf(model, "<b>Summe"), "<b>Summe\t\t\t<b>469,23\t \t<b>155,80");

    // A fixed period of exactly one month divides by 1.
    CStammdaten settings;
    settings.SetAutoSchnitt(false);
    settings.SetSchnittVon(Date(1, 1, 2024));
    settings.SetSchnittBis(Date(31, 1, 2024));
    model.build();
    EXPECT_EQ(model.data().averageMonths(), 1);
    EXPECT_EQ(rowOf(model, "<b>Summe"), "<b>Summe\t\t\t<b>2.000,00\t \t<b>800,00");
}

TEST_F(ReportModelTest, CategoriesByMonth)
{
    ReportModel model;
    model.setTab(ReportModel::Categories);
    model.build();
    EXPECT_EQ(model.lines()[0].text.substr(0, 16), "\t<fill>Jan.\t<fil");
    const std::string z = "<ltgray>0,00";
    EXPECT_EQ(
        rowOf(model, "<b>Gehalt"), "<b>Gehalt\t<b>2.000,00\t" + z + "\t<b>2.100,00" + [&] {
            std::string rest;
            for (int m = 4; m <= 12; ++m)
                rest += "\t" + z;
            return rest;
        }() + "\t<b>4.100,00");
    const std::string wohnenRow = rowOf(model, "<b>Wohnen");
    EXPECT_EQ(wohnenRow.rfind("<b>Wohnen\t<b>800,00\t" + z + "\t<b>860,25\t", 0), 0u);
    EXPECT_EQ(wohnenRow.substr(wohnenRow.rfind('\t')), "\t<b>8.860,25");
    EXPECT_NE(rowOf(model, "Keine Rubrik"), "");
    const std::string sum = rowOf(model, "<b>Summe Ausgaben");
    EXPECT_EQ(sum.substr(sum.rfind('\t')), "\t<b>8.925,75");
    const std::string result = rowOf(model, "<b>Ergebnis");
    EXPECT_EQ(result.substr(result.rfind('\t')), "\t<b><red>-4.825,75");
    EXPECT_EQ(model.fontSize(), 90);
    EXPECT_TRUE(model.scrollsSideways());
}

// A main category without sub-categories (Gehalt, Lebensmittel) was laid out like the
// sub-categories of the category above it; it is laid out as a main category, in bold.
// Sub-categories stay plain.
TEST_F(ReportModelTest, MainCategoriesWithoutSubCategoriesAreLaidOutAsMainCategories)
{
    struct Case
    {
        int tab;
        std::string row; // the beginning of a row the report must hold
    };
    const Case cases[] = {
        {ReportModel::IncomeExpense, "<b>Gehalt\t<b>2.100,00\t \t<b>0,00\t<b><gray>+100,00 %"},
        {ReportModel::IncomeExpense, "<b>Lebensmittel\t<b>0,00\t \t<b>300,00\t<b><gray>-100,00 %"},
        {ReportModel::IncomeExpense, "Miete\t800,00\t \t0,00\t<gray>+100,00 %"},
        {ReportModel::Average, "<b>Gehalt\t<prozent>100\t\t<b>469,23"},
        {ReportModel::Average, "<b>Lebensmittel\t<prozent>-17\t\t\t \t<b>26,57"},
        {ReportModel::Average, "Miete\t<prozent>-78\t\t\t \t123,07"},
        {ReportModel::Categories, "<b>Gehalt\t<b>2.000,00\t<ltgray>0,00\t<b>2.100,00\t"},
        {ReportModel::Categories, "Miete\t800,00\t<ltgray>0,00\t800,00\t"},
    };
    ReportModel model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        model.setTab(c.tab);
        model.build();
        bool found = false;
        for (const auto& line : model.lines())
            found = found || line.text.rfind(c.row, 0) == 0;
        EXPECT_TRUE(found);
    }
}

TEST(EvaluationRules, PercentChange)
{
    struct Case
    {
        int64_t current, previous, hundredths;
        const char* text;
    };
    const Case cases[] = {
        {5000, 0, 10000, "<gray>+100,00 %"}, // nothing before: 100 %
        {-5000, 0, -10000, "<gray>-100,00 %"},    {0, 0, 0, ""},
        {88025, 30000, 19342, "<gray>+193,42 %"}, {1, 3, -6667, "<gray>-66,67 %"},
        {5, 8, -3750, "<gray>-37,50 %"},          {80004, 80000, 1, "<gray>+0,01 %"}, // 0,005 % rounds away from zero
        {79996, 80000, -1, "<gray>-0,01 %"},      {80003, 80000, 0, ""},              // 0,00375 % rounds to nothing
        {-100, -300, 6667, "<gray>+66,67 %"}, // the sign follows current - previous
        {-500, -300, -6667, "<gray>-66,67 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " against " + std::to_string(c.previous));
        EXPECT_EQ(EvaluationRules::percentChange(c.current, c.previous), c.hundredths);
        EXPECT_EQ(EvaluationRules::percentChangeText(c.current, c.previous), c.text);
    }
}

TEST(EvaluationRules, ShareAndMonths)
{
    EXPECT_EQ(EvaluationRules::share(50, 100), 50);
    EXPECT_EQ(EvaluationRules::share(999, 1000), 99);
    EXPECT_EQ(EvaluationRules::share(1, 1000), 1); // 0 shows as 1
    EXPECT_EQ(EvaluationRules::share(-1, 1000), -1);
    EXPECT_EQ(EvaluationRules::share(150, 100), 100);
    EXPECT_EQ(EvaluationRules::share(-150, 100), -100);
    EXPECT_EQ(EvaluationRules::share(5, 0), 0);
    // 30 000 000 × 100 does not fit 32 bits; the share is still right.
    EXPECT_EQ(EvaluationRules::share(30000000, 40000000), 75);

    EXPECT_EQ(EvaluationData::wholeMonths(Date(15, 1, 2024), Date(14, 3, 2024)) + 1, 2);
    EXPECT_EQ(EvaluationData::wholeMonths(Date(1, 1, 2024), Date(31, 1, 2024)) + 1, 1);
    EXPECT_EQ(EvaluationData::wholeMonths(Date(31, 1, 2024), Date(29, 2, 2024)), 1); // both month ends
    EXPECT_EQ(EvaluationData::wholeMonths(Date(31, 1, 2024), Date(28, 2, 2024)), 0);
}

TEST_F(ReportModelTest, StatisticsSeriesInWholeUnits)
{
    StatisticsModel model;
    model.setTab(3);
    model.build();
    ASSERT_EQ(model.series().size(), 2u);
    // Expenses of 2024 (45,50 and 880,25 truncated) and of 2023, with the standing order
    // from April on.
    EXPECT_EQ(model.series()[0].values,
              (std::vector<long long>{800, 45, 880, 800, 800, 800, 800, 800, 800, 800, 800, 800}));
    EXPECT_EQ(model.series()[1].values, (std::vector<long long>{0, 0, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(model.legend(), "Alle Angaben in EUR      <ired>Ausgaben 2024 und Vorjahr");

    // Balance at each month end from 2750,00; December -2075,75 truncates toward zero.
    model.setTab(0);
    model.build();
    EXPECT_EQ(model.series()[0].values[0], 3950);
    EXPECT_EQ(model.series()[0].values[1], 3904);
    EXPECT_EQ(model.series()[0].values[11], -2075);
    EXPECT_EQ(model.panel().title, "2024");

    // A budget of 50,00 a month on Miete: the budget row is 50 in every month, and only
    // Miete's bookings count.
    CGruppen rent;
    ASSERT_TRUE(rent.Read(miete));
    rent.m_hasBudget = 1;
    rent.m_budgets.fill(5000);
    ASSERT_TRUE(rent.Write());
    GetMasterData().categories.rebuild();
    model.setTab(1);
    model.setBudgetCategory(miete);
    model.build();
    EXPECT_EQ(model.extra().values, std::vector<long long>(12, 50));
    EXPECT_EQ(model.series()[0].values,
              (std::vector<long long>{800, 0, 800, 800, 800, 800, 800, 800, 800, 800, 800, 800}));
    EXPECT_EQ(model.headerText(), "<h1>Budget und Ausgaben Miete  <link>2024</link>");
}

TEST_F(ReportModelTest, DistributionOfThePeriod)
{
    DistributionModel model;
    model.setTab(1);
    model.build();
    // March 2024: Wohnen 800,00 + 60,25 (its sub-categories), no category 20,00.
    ASSERT_EQ(model.entries().size(), 2u);
    const auto rows = model.rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "Wohnen");
    EXPECT_EQ(rows[0].amount, "860,25");
    EXPECT_EQ(rows[0].data, wohnen * 256u);
    EXPECT_EQ(rows[1].name, "Ohne Angabe");
    EXPECT_EQ(rows[1].data, 1u);
    EXPECT_EQ(rows[2].name, "<line>");
    EXPECT_EQ(rows[2].data, 255u);
    EXPECT_EQ(rows[3].name, "Gesamt");
    EXPECT_EQ(rows[3].amount, "880,25");
    EXPECT_TRUE(model.canDrillInto(wohnen));
    EXPECT_FALSE(model.canDrillInto(lebensmittel));

    model.setDrillCategory(wohnen);
    model.build();
    ASSERT_EQ(model.entries().size(), 2u);
    EXPECT_EQ(model.entries()[0].name, "Miete");
    EXPECT_EQ(model.entries()[1].sum, 6025);
    EXPECT_EQ(model.rows().back().data, wohnen * 256u + 255u);
    EXPECT_EQ(model.printTitle(), "Wohnen M\xe4rz 2024");

    // Persons: the person filter does not apply; Ben 80,25, no person 800,00.
    model.setTab(3);
    EvaluationSession::setPersonFilter(anna);
    model.build();
    ASSERT_EQ(model.entries().size(), 2u);
    EXPECT_EQ(model.entries()[0].sum, 80000);
    EXPECT_EQ(model.entries()[1].name, "Ben");
}

TEST_F(ReportModelTest, DistributionGathersTheRestInOthers)
{
    // Twenty categories with 1,00 to 20,00 in April: fourteen rows from 20,00 down to
    // 7,00, "Sonstige" with 1 + … + 6 = 21,00, a total of 210,00.
    CStammdaten().SetDauerVorab(false);
    for (int i = 1; i <= 20; ++i) {
        const uint32_t c = addCategory("K" + std::to_string(100 + i), 2);
        addBooking(Date(10, 4, 2024), 2, giro, i * 100, "", 0, c);
    }
    LedgerSession::reportPeriod() = Period::month(4, 2024);
    DistributionModel model;
    model.setTab(1);
    model.build();
    ASSERT_EQ(model.entries().size(), 15u);
    EXPECT_EQ(model.entries()[0].sum, 2000);
    EXPECT_EQ(model.entries()[13].sum, 700);
    EXPECT_TRUE(model.entries()[14].others);
    EXPECT_EQ(model.entries()[14].name, "Sonstige");
    EXPECT_EQ(model.entries()[14].sum, 2100);
    EXPECT_EQ(model.total(), 21000);
    EXPECT_EQ(model.pieValues().size(), 15u);
}

// Sums beyond one booking's limit used to be cut to 21.474.836,47 when shown, so the sum
// rows did not add up. Two incomes of the limit in January 2024 add up to 42.949.672,94 on
// every report that shows them.
TEST_F(LedgerBook, ReportSumsBeyondOneBookingsLimitShowInFull)
{
    EvaluationSession::reset();
    CStammdaten().SetSaldoAnzeigen(false);
    const uint32_t giro = addAccount("Giro");
    const uint32_t anna = addPerson("Anna");
    const uint32_t gehalt = addCategory("Gehalt", 1);
    addBooking(Date(2, 1, 2024), 1, giro, MaxAmount, "", 0, gehalt, anna);
    addBooking(Date(3, 1, 2024), 1, giro, MaxAmount, "", 0, gehalt, anna);
    LedgerSession::reportPeriod() = Period::month(1, 2024);
    const std::string twice = "42.949.672,94"; // 2 × 2.147.483.647 cents
    struct Case
    {
        int tab;
        std::string first; // the row's first cell
        std::string row;
    };
    const Case cases[] = {
        {ReportModel::YearOverview, "Januar", "Januar\t \t" + twice + "\t \t0,00\t \t<green>+" + twice},
        {ReportModel::YearOverview, "<b>Summe",
         "<b>Summe\t \t<b>" + twice + "\t \t<b>0,00\t \t<b>" + twice},
        {ReportModel::IncomeExpense, "<b>Gehalt", "<b>Gehalt\t<b>" + twice + "\t \t<b>0,00\t<b><gray>+100,00 %"},
        {ReportModel::IncomeExpense, "Summe Einnahmen", "Summe Einnahmen\t" + twice + "\t \t0,00\t<gray>+100,00 %"},
        {ReportModel::IncomeExpense, "Ergebnis", "Ergebnis\t" + twice + "\t \t0,00\t<gray>+100,00 %"},
        {ReportModel::Persons, "Anna", "Anna\t" + twice + "\t \t0,00\t<gray>+100,00 %"},
    };
    ReportModel model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        model.setTab(c.tab);
        model.build();
        std::string found;
        for (const auto& line : model.lines()) {
            if (line.text.rfind(c.first + "\t", 0) == 0)
                found = line.text;
        }
        EXPECT_EQ(found, c.row);
    }
    // The categories by month: the January cell and the year sum.
    model.setTab(ReportModel::Categories);
    model.build();
    for (const auto& line : model.lines()) {
        if (line.text.rfind("<b>Gehalt\t", 0) == 0) {
            EXPECT_EQ(line.text.rfind("<b>Gehalt\t<b>" + twice + "\t", 0), 0u);
            EXPECT_EQ(line.text.substr(line.text.rfind('\t')), "\t<b>" + twice);
        }
    }
    EvaluationSession::reset();
}

// The automatic average period starts at the book's earliest booking, not at the chosen
// account's or person's: an account opened two years after the book averages over all 48
// months (01.04.2020 to 31.03.2024; today is 15.03.2024).
TEST_F(LedgerBook, AveragesOfAnAccountOrPersonRunOverTheBooksPeriod)
{
    EvaluationSession::reset();
    const uint32_t old = addAccount("Alt");
    const uint32_t late = addAccount("Neu");
    const uint32_t anna = addPerson("Anna");
    const uint32_t ben = addPerson("Ben");
    const uint32_t gehalt = addCategory("Gehalt", 1);
    addBooking(Date(1, 4, 2020), 2, old, 1000, "", 0, 0, ben);
    // 24 incomes of 200,00 from April 2022 on: 4800,00 on the late account, all Anna's.
    for (int i = 0; i < 24; ++i)
        addBooking(Date(1, (3 + i) % 12 + 1, 2022 + (3 + i) / 12), 1, late, 20000, "", 0, gehalt, anna);
    struct Case
    {
        uint32_t account;
        uint32_t person;
    };
    for (const Case c : {Case{late, 0}, Case{0, anna}, Case{late, anna}}) {
        SCOPED_TRACE(std::to_string(c.account) + "/" + std::to_string(c.person));
        ReportModel model;
        model.setTab(ReportModel::Average);
        model.setAccount(c.account);
        model.setPerson(c.person);
        model.build();
        EXPECT_EQ(model.data().averageFrom(), Date(1, 4, 2020));
        EXPECT_EQ(model.data().averageMonths(), 48);
        std::string gehaltRow;
        for (const auto& line : model.lines()) {
            if (line.text.rfind("<b>Gehalt\t", 0) == 0)
                gehaltRow = line.text;
        }
        EXPECT_EQ(gehaltRow, "<b>Gehalt\t<prozent>100\t\t<b>100,00"); // 4800,00 / 48
    }
    EvaluationSession::reset();
}

// Planned standing-order dates count up to 31 December of the report year (or the end of
// the average period when later), not up to the end of a report period beyond that year.
// The distribution shows its own period and keeps its planned dates.
TEST_F(LedgerBook, PlannedDatesOfTheReportsEndWithTheReportYear)
{
    EvaluationSession::reset();
    const uint32_t giro = addAccount("Giro");
    addStandingOrder(Date(1, 4, 2024), 3, 2, giro, 10000, "Miete");
    EvaluationSession::setReportYear(2024);
    struct Case
    {
        Period period;
        const char* plannedSum; // "Summe Ausgaben" of the report period
    };
    const Case cases[] = {
        {Period::month(12, 2024), "100,00"},
        {Period::month(1, 2025), "0,00"},
        {Period(Date(1, 11, 2024), Date(28, 2, 2025)), "200,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period.text());
        LedgerSession::reportPeriod() = c.period;
        ReportModel model;
        model.setTab(ReportModel::IncomeExpense);
        model.build();
        std::string sum;
        for (const auto& line : model.lines()) {
            if (line.text.rfind("Summe Ausgaben\t", 0) == 0)
                sum = line.text;
        }
        EXPECT_EQ(sum.substr(0, sum.find('\t', 15)), std::string("Summe Ausgaben\t") + c.plannedSum);
    }
    LedgerSession::reportPeriod() = Period::month(1, 2025);
    DistributionModel distribution;
    distribution.setTab(1);
    distribution.build();
    ASSERT_FALSE(distribution.rows().empty());
    EXPECT_EQ(distribution.rows().front().amount, "100,00");
    EvaluationSession::reset();
}
