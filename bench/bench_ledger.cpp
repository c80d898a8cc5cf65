// The booking list on a book of 100 000 bookings (ten years of an invented household,
// written by "zaldero-cli demo"): filling it for all accounts and a whole year, and
// re-sorting the filled list by each column.

#include "BenchBook.h"
#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "ledger/BookingListModel.h"
#include "ledger/LedgerSession.h"
#include "store/Buchung.h"
#include "store/MasterData.h"
#include "store/VarBase.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int Year = 2024;

// Builds the book once per process in a temporary base folder and points the store at it.
bool openDemoBook()
{
    static int state = 0; // 0 not tried, 1 ready, -1 failed
    if (state)
        return state > 0;
    state = -1;
    static const BenchTempFolder folder("ledger");
    if (!openBenchDemoBook(folder, "--bookings 100000 --until 31.12." + std::to_string(Year)))
        return false;
    LedgerSession::reset();
    LedgerSession::setCurrentAccount(0);
    LedgerSession::currentPeriod() = Period::year(Year);
    state = 1;
    return true;
}

void BM_FillAllAccountsOneYear(benchmark::State& state)
{
    if (!openDemoBook()) {
        state.SkipWithError("zaldero-cli demo failed");
        return;
    }
    BookingListModel model;
    for (auto _ : state) {
        model.fill();
        benchmark::DoNotOptimize(model.rows().data());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_FillAllAccountsOneYear)->Unit(benchmark::kMillisecond);

// What the fill costs beyond reading the records: one bare pass over the bookings.
void BM_ReadAllBookings(benchmark::State& state)
{
    if (!openDemoBook()) {
        state.SkipWithError("zaldero-cli demo failed");
        return;
    }
    for (auto _ : state) {
        CBuchung booking;
        int64_t sum = 0;
        while (booking.Next())
            sum += booking.m_amount;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadAllBookings)->Unit(benchmark::kMillisecond);

void BM_SortByColumn(benchmark::State& state)
{
    if (!openDemoBook()) {
        state.SkipWithError("zaldero-cli demo failed");
        return;
    }
    const auto column = static_cast<BookingColumn>(state.range(0));
    BookingListModel model;
    model.fill();
    bool ascending = false;
    for (auto _ : state) {
        // Alternate the direction so that every run really reorders the rows.
        model.sort(column, ascending);
        ascending = !ascending;
        benchmark::DoNotOptimize(model.rows().data());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_SortByColumn)->DenseRange(0, BookingColumnCount - 1)->Unit(benchmark::kMillisecond);

} // namespace
