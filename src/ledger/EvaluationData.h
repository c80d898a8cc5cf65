#pragma once

#include "base/Date.h"
#include "ledger/Period.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CBuchung;

// The sums behind the reports, statistics and distribution, gathered in one pass over the
// book.
//
// A booking counts when it touches the account (0 = all accounts: its account, or the
// target of a transfer) and matches the person filter (0 = none). Its effect E on the
// account and its effective kind follow the booking list: income +amount, expense
// -amount, a transfer -amount on its account and +amount on its target, and nothing in
// the all-accounts view; a transfer seen from one account is an income or an expense by
// the sign of E. Expense sums are kept positive (-E). With `planned`, standing orders
// count with their due dates up to the horizon: 31 December of the year, or the end of
// the average period or `plannedUntil` when that is later. The automatic average period
// starts at the book's earliest booking, whatever account or person is chosen.
//
// Categories are kept by their position in the category list's tree order, with one more
// slot at the end for bookings without a category (or with one that no longer exists);
// persons likewise by the position in the person list plus one slot for no person.
// All sums are cents in 64 bits.
struct EvaluationFilter
{
    uint32_t account = 0;
    uint32_t person = 0;
    int year = 0;
    Period period;     // the report period
    Period comparison; // usually the report period a year earlier
    Date averageFrom;  // without day: from the earliest booking of the book
    Date averageTo;
    bool planned = true;
    // A later end for planned dates (the distribution's report period); no day: none.
    Date plannedUntil;
    // Only bookings of this main category or its sub-categories (0 = all).
    uint32_t onlyCategory = 0;
};

struct SideSums
{
    int64_t income = 0;
    int64_t expense = 0;
    bool hasIncome = false;
    bool hasExpense = false;
};

class EvaluationData
{
public:
    // Reads the book once. The master-data caches give the category and person lists.
    void build(const EvaluationFilter& filter);

    const EvaluationFilter& filter() const { return m_filter; }

    // Opening balance of the year: the accounts' opening balances plus E of every counted
    // booking dated before 1 January.
    int64_t openingBalance() const { return m_opening; }
    // Month 0..11 of the year and of the year before.
    const std::array<int64_t, 12>& monthIncome() const { return m_income; }
    const std::array<int64_t, 12>& monthExpense() const { return m_expense; }
    const std::array<int64_t, 12>& previousIncome() const { return m_prevIncome; }
    const std::array<int64_t, 12>& previousExpense() const { return m_prevExpense; }

    // Per category slot (tree order, then "none"): report period, comparison period.
    const std::vector<SideSums>& categoryPeriod() const { return m_catPeriod; }
    const std::vector<SideSums>& categoryComparison() const { return m_catComparison; }
    // Per person slot (person list order, then "none").
    const std::vector<SideSums>& personPeriod() const { return m_personPeriod; }
    const std::vector<SideSums>& personComparison() const { return m_personComparison; }
    // Monthly averages of the average period per category slot (already divided).
    const std::vector<SideSums>& categoryAverage() const { return m_catAverage; }
    // Category month sums of the year: [slot][month].
    const std::vector<std::array<int64_t, 12>>& categoryYearIncome() const { return m_catYearIncome; }
    const std::vector<std::array<int64_t, 12>>& categoryYearExpense() const { return m_catYearExpense; }

    // The average period as used (the automatic start resolved) and its month count.
    Date averageFrom() const { return m_avgFrom; }
    Date averageTo() const { return m_avgTo; }
    int averageMonths() const { return m_avgMonths; }
    // Whether any booking counted at all (in any period).
    bool anyBooking() const { return m_any; }

    size_t noCategorySlot() const { return m_catPeriod.empty() ? 0 : m_catPeriod.size() - 1; }
    size_t noPersonSlot() const { return m_personPeriod.empty() ? 0 : m_personPeriod.size() - 1; }

    // The average period of the settings "AutoSchnitt", "SchnittVon", "SchnittBis": a
    // fixed period when automatic is off and both dates have a day, else from no day
    // (the earliest booking) to the last day of the current month.
    static void averagePeriod(Date& from, Date& to);
    // Whole months from a to b (month steps, less one when b's effective day is before
    // a's unless both are their months' last days).
    static int wholeMonths(const Date& a, const Date& b);

    // E on the account and the effective kind (1 income, 2 expense, 0 none).
    static int64_t effect(const CBuchung& booking, uint32_t account, int& kind);

private:
    void count(const CBuchung& booking, size_t catSlot, size_t personSlot);

    EvaluationFilter m_filter;
    int64_t m_opening = 0;
    std::array<int64_t, 12> m_income{};
    std::array<int64_t, 12> m_expense{};
    std::array<int64_t, 12> m_prevIncome{};
    std::array<int64_t, 12> m_prevExpense{};
    std::vector<SideSums> m_catPeriod;
    std::vector<SideSums> m_catComparison;
    std::vector<SideSums> m_personPeriod;
    std::vector<SideSums> m_personComparison;
    std::vector<SideSums> m_catAverage;
    std::vector<std::array<int64_t, 12>> m_catYearIncome;
    std::vector<std::array<int64_t, 12>> m_catYearExpense;
    Date m_avgFrom;
    Date m_avgTo;
    Date m_earliest;
    int m_avgMonths = 1;
    bool m_any = false;
};

// The numbers rules of the evaluations.
namespace EvaluationRules {

// Change from previous p to current c in hundredths of a percent: (c - p) / p × 100
// rounded half away from zero to two decimals, with the sign of c - p; 100 % (with the
// sign of c) when p is 0 and c is not, 0 when both are.
int64_t percentChange(int64_t current, int64_t previous);
// "<gray>+12,50 %" / "<gray>-3,00 %", "" for 0.
std::string percentChangeText(int64_t current, int64_t previous);
// Share of a in t in whole percent: a × 100 / t truncated toward zero, limited to
// -100..100; 0 when t is 0; a share that comes out as 0 shows as 1 (-1 for a negative a).
int share(int64_t a, int64_t t);
// Amount text without currency, "<red>" in front when negative.
std::string amountText(int64_t cents);

} // namespace EvaluationRules

// What the evaluation views share for the run: the report year and the person filter.
namespace EvaluationSession {
int reportYear(); // the current year until set
void setReportYear(int year);
uint32_t personFilter();
void setPersonFilter(uint32_t personId);
void reset();
} // namespace EvaluationSession
