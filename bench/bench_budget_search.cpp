// The budget view and the search on a book of 100 000 bookings (ten years of an invented
// household, written by "zaldero-cli demo"): the budget of a whole year, and searches over
// the whole book by text, by amount and by a main category with its subcategories, each
// as the booking list fills its rows for them.

#include "BenchBook.h"
#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "ledger/BookingListModel.h"
#include "ledger/BudgetModel.h"
#include "ledger/LedgerSession.h"
#include "ledger/SearchCriteria.h"
#include "store/Buchung.h"
#include "store/Gruppen.h"
#include "store/MasterData.h"
#include "store/VarBase.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int Year = 2024;

// Builds the book once per process in a temporary base folder, points the store at it and
// gives every expense category a budget.
bool openDemoBook()
{
    static int state = 0; // 0 not tried, 1 ready, -1 failed
    if (state)
        return state > 0;
    state = -1;
    static const BenchTempFolder folder("budget");
    if (!openBenchDemoBook(folder, "--bookings 100000 --until 31.12." + std::to_string(Year)))
        return false;
    std::array<int32_t, 12> months;
    months.fill(25000);
    for (const CategoryEntry& entry : std::vector<CategoryEntry>(GetMasterData().categories.entries()))
        BudgetModel::setBudget(entry.id, true, months);
    LedgerSession::reset();
    LedgerSession::currentPeriod() = Period::year(Year);
    state = 1;
    return true;
}

void BM_BudgetOneYear(benchmark::State& state)
{
    if (!openDemoBook()) {
        state.SkipWithError("zaldero-cli demo failed");
        return;
    }
    BudgetModel model;
    for (auto _ : state) {
        model.fill();
        benchmark::DoNotOptimize(model.rows().data());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_BudgetOneYear)->Unit(benchmark::kMillisecond);

// The booking list filled for a search over the whole book (no date range, so standing
// orders are followed ten years ahead).
void searchWholeBook(benchmark::State& state, const SearchCriteria& criteria)
{
    if (!openDemoBook()) {
        state.SkipWithError("zaldero-cli demo failed");
        return;
    }
    BookingListModel model;
    for (auto _ : state) {
        model.setSearch(makeSearch(criteria));
        model.fill();
        benchmark::DoNotOptimize(model.rows().data());
    }
    state.counters["rows"] = model.rowCount();
}

void BM_SearchText(benchmark::State& state)
{
    SearchCriteria criteria;
    criteria.takeText("miete");
    searchWholeBook(state, criteria);
}
BENCHMARK(BM_SearchText)->Unit(benchmark::kMillisecond);

void BM_SearchAmount(benchmark::State& state)
{
    SearchCriteria criteria;
    criteria.takeText("49,99");
    searchWholeBook(state, criteria);
}
BENCHMARK(BM_SearchAmount)->Unit(benchmark::kMillisecond);

void BM_SearchCategoryWithSubcategories(benchmark::State& state)
{
    if (!openDemoBook()) {
        state.SkipWithError("zaldero-cli demo failed");
        return;
    }
    SearchCriteria criteria;
    for (const CategoryEntry& entry : GetMasterData().categories.entries()) {
        if (entry.parent == 0 && entry.kind == CategoryKind::Expense &&
            GetMasterData().categories.HasSubCategories(entry)) {
            criteria.category = entry.id;
            break;
        }
    }
    criteria.withSubcategories = true;
    criteria.kind = BookingKind::Expense;
    searchWholeBook(state, criteria);
}
BENCHMARK(BM_SearchCategoryWithSubcategories)->Unit(benchmark::kMillisecond);

} // namespace
