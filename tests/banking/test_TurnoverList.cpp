// The turnover list of the online banking view: its rows in date order, turnovers of one
// day in the order they were stored, and each cell as the view shows it. The list builds
// its texts once per account and day and sorts keys instead of rows, so the cells and the
// order are checked here against values worked out by hand and by a plain stable sort.

#include "BankingFixture.h"
#include "banking/TurnoverListModel.h"

#include <algorithm>
#include <array>
#include <random>

namespace {

using Cells = std::array<std::string, TurnoverColumnCount>;

class TurnoverListBook : public BankingBook
{
protected:
    uint32_t addCsvAccount(const std::string& name)
    {
        CBankingKonto account;
        account.m_kind = BankKind::Csv;
        account.m_name = name;
        EXPECT_TRUE(account.Add());
        return account.m_id;
    }
    static std::vector<uint32_t> ids(const TurnoverListModel& model)
    {
        std::vector<uint32_t> out;
        for (const TurnoverRow& row : model.rows())
            out.push_back(row.id);
        return out;
    }
};

TEST_F(TurnoverListBook, NewTurnoversInDateOrderWithTheirCells)
{
    const uint32_t giroBank = addBankAccount("https://bank.invalid/fints", "Giro <Haupt>");
    const uint32_t household = addCsvAccount("Haushalt");
    const uint32_t rent = addTurnover(giroBank, Date(2, 5, 2026), -1250, "Miete Mai\r\nWohnung 3", "HAUSVERWALTUNG");
    const uint32_t salary =
        addTurnover(household, Date(30, 4, 2026), 250000, "Gehalt April", "ARBEITGEBER <AG>\r\nBerlin");
    // Stored with day 31 of a 30-day month: shown and ordered as the 30th, after the
    // turnover of that day stored before it. Its second purpose line holds nothing to show.
    const uint32_t card = addTurnover(giroBank, Date(31, 4, 2026), -50, "Kartenzahlung\r\n\r");
    const uint32_t subscription = addTurnover(giroBank, Date(1, 1, 2026), -399, "Abo\r\nJanuar");
    const uint32_t refund = addTurnover(household, Date(30, 4, 2026), 1000, "Erstattung", "", 25, "USD");
    CBankingItem booked = turnover(addTurnover(giroBank, Date(1, 3, 2026), -700, "Schon gebucht"));
    booked.m_booked = 1;
    ASSERT_TRUE(booked.Write());

    TurnoverListModel model;
    model.loadBankAccounts();
    model.fill();

    const std::string giroCell = std::string("Giro \x8b") + "Haupt>\n1234567";
    const std::vector<std::pair<uint32_t, Cells>> expected = {
        {subscription, {"01.01.2026", "Abo\nJanuar", giroCell, "", "<red>-3,99 EUR"}},
        {salary,
         {"30.04.2026", std::string("ARBEITGEBER \x8b") + "AG> Berlin\nGehalt April", "Haushalt\n", "",
          "2.500,00 EUR"}},
        {card, {"30.04.2026", "Kartenzahlung", giroCell, "", "<red>-0,50 EUR"}},
        {refund, {"30.04.2026", "Erstattung", "Haushalt\n", "", "10,00 USD\n0,25 USD"}},
        {rent, {"02.05.2026", "HAUSVERWALTUNG\nMiete Mai", giroCell, "", "<red>-12,50 EUR"}},
    };
    // A second fill over the first one's rows must give the same list.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(model.rowCount(), static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(model.rows()[i].id, expected[i].first);
            EXPECT_EQ(model.rows()[i].cells, expected[i].second);
        }
        EXPECT_EQ(model.rows()[3].amount, 1025);
        EXPECT_EQ(model.incomeTotal(), 250000 + 1025);
        EXPECT_EQ(model.expenseTotal(), 1250 + 50 + 399);
        model.fill();
    }

    // One bank account chosen: only its turnovers, in the same order.
    model.setBankAccount(household);
    model.fill();
    EXPECT_EQ(ids(model), (std::vector<uint32_t>{salary, refund}));
}

TEST_F(TurnoverListBook, PendingTurnoverIsGreyMarkedAndOutOfTheSums)
{
    const uint32_t household = addCsvAccount("Haushalt");
    addTurnover(household, Date(1, 12, 2026), -1000, "Brot");
    CBankingItem pending = turnover(addTurnover(household, Date(2, 12, 2026), -4250, "Tanken\r\nKarte", "TANKSTELLE"));
    pending.m_pending = 1;
    ASSERT_TRUE(pending.Write());

    TurnoverListModel model;
    model.loadBankAccounts();
    model.fill();
    ASSERT_EQ(model.rowCount(), 2);
    const TurnoverRow& row = model.rows()[1];
    EXPECT_TRUE(row.pending);
    const Cells expected = {"<gray>02.12.2026", "<gray>TANKSTELLE\n<gray>Tanken", "<gray>Haushalt\n<gray>",
                            "<gray>vorgemerkt", "<gray>-42,50 EUR"};
    EXPECT_EQ(row.cells, expected);
    EXPECT_EQ(model.expenseTotal(), 1000);
    EXPECT_EQ(model.recognisedCount(), 0);
}

TEST_F(TurnoverListBook, ManyTurnoversOnFewDaysKeepTheirStoredOrderWithinADay)
{
    const uint32_t bank = addCsvAccount("Haushalt");
    std::mt19937 random(7);
    std::vector<std::pair<Date, uint32_t>> stored;
    for (int i = 0; i < 300; ++i) {
        // Days 28 to 31 of February and March in two years: many turnovers share a day,
        // and the stored days 29 to 31 of February share their effective day.
        const Date date(28 + static_cast<int>(random() % 4), 2 + static_cast<int>(random() % 2),
                        2027 + static_cast<int>(random() % 2));
        stored.emplace_back(date, addTurnover(bank, date, 100 + i, "Posten " + std::to_string(i)));
    }
    std::stable_sort(stored.begin(), stored.end(),
                     [](const auto& a, const auto& b) { return compareDates(a.first, b.first) < 0; });
    std::vector<uint32_t> expected;
    for (const auto& entry : stored)
        expected.push_back(entry.second);

    TurnoverListModel model;
    model.loadBankAccounts();
    model.fill();
    EXPECT_EQ(ids(model), expected);
    model.fill();
    EXPECT_EQ(ids(model), expected);
}

} // namespace
