// The evaluations on a book of 100 000 bookings (ten years of an invented household,
// written by "zaldero-cli demo"): every report tab and every statistic over the whole book,
// the print document of every report, next to a bare pass over the bookings in the same
// run.

#include "BenchBook.h"
#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "ledger/DistributionModel.h"
#include "ledger/EvaluationData.h"
#include "ledger/LedgerSession.h"
#include "ledger/ReportModel.h"
#include "ledger/StatisticsModel.h"
#include "output/ReportPrinter.h"
#include "store/Buchung.h"
#include "store/MasterData.h"
#include "store/Stammdaten.h"
#include "store/VarBase.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int Year = 2024;

// The book is built only once per process. state is set to -1 before the attempt, so a failed
// build is not tried again and every later benchmark skips at once. The static folder lives until
// the program ends and is removed then.
bool openDemoBook()
{
    static int state = 0; // 0 not tried, 1 ready, -1 failed
    if (state)
        return state > 0;
    state = -1;
    static const BenchTempFolder folder("eval");
    if (!openBenchDemoBook(folder, "--bookings 100000 --until 31.12." + std::to_string(Year)))
        return false;
    LedgerSession::reset();
    // The evaluation session is reset separately from the ledger session, and the report year is
    // set on it before any model is built.
    EvaluationSession::reset();
    EvaluationSession::setReportYear(Year);
    // The period reports compare the whole book with the year before it.
    LedgerSession::reportPeriod() = Period(Date(1, 1, 1990), Date(31, 12, Year));
    // SetSaldoAnzeigen is switched on in the stored settings before the models build, so all tabs
    // run with it on.
    CStammdaten().SetSaldoAnzeigen(true);
    state = 1;
    return true;
}

// This bare pass gives a baseline: summing the amounts keeps the read from being optimised away,
// and the 64-bit sum holds the total of 100 000 amounts.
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

// The tab is chosen once, before the loop, and each iteration rebuilds the whole report. The rows
// counter comes from the last build.
void BM_ReportTab(benchmark::State& state)
{
    if (!openDemoBook()) {
        state.SkipWithError("zaldero-cli demo failed");
        return;
    }
    ReportModel model;
    model.setTab(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        model.build();
        benchmark::DoNotOptimize(model.lines().data());
    }
    state.counters["rows"] = static_cast<double>(model.lines().size());
}
// DenseRange registers one benchmark for each tab, from 0 to TabCount - 1.
BENCHMARK(BM_ReportTab)->DenseRange(0, ReportModel::TabCount - 1)->Unit(benchmark::kMillisecond);

// Times what printing a report costs: the build, copying each line into a ReportTable row, one
// column per alignment with width 0 and the background colour, and the page layout done by
// printReport.
void BM_ReportPrintDocument(benchmark::State& state)
{
    if (!openDemoBook()) {
        state.SkipWithError("zaldero-cli demo failed");
        return;
    }
    ReportModel model;
    model.setTab(static_cast<int>(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        model.build();
        ReportTable table;
        for (const ReportModel::Line& line : model.lines())
            table.addRow(line.text, line.key);
        for (int align : model.alignments())
            table.columns.push_back(ReportColumn{align, 0, ReportColors::Background});
        table.fontSize = model.fontSize();
        PrintDocument document;
        // The flag is true only for the Categories tab. The page count comes from the last
        // iteration.
        pages = printReport(model.printTitle(), table, document, model.tab() == ReportModel::Categories, PrintMargins{})
                    .pages;
        benchmark::DoNotOptimize(document.items().data());
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ReportPrintDocument)->DenseRange(0, ReportModel::TabCount - 1)->Unit(benchmark::kMillisecond);

// The series of each statistic tab are rebuilt in every iteration; DoNotOptimize on their data
// keeps the build from being dropped.
void BM_StatisticsTab(benchmark::State& state)
{
    if (!openDemoBook()) {
        state.SkipWithError("zaldero-cli demo failed");
        return;
    }
    StatisticsModel model;
    model.setTab(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        model.build();
        benchmark::DoNotOptimize(model.series().data());
    }
}
BENCHMARK(BM_StatisticsTab)->DenseRange(0, StatisticsModel::TabCount - 1)->Unit(benchmark::kMillisecond);

void BM_Distribution(benchmark::State& state)
{
    if (!openDemoBook()) {
        state.SkipWithError("zaldero-cli demo failed");
        return;
    }
    DistributionModel model;
    model.setTab(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        model.build();
        benchmark::DoNotOptimize(model.entries().data());
    }
}
BENCHMARK(BM_Distribution)->DenseRange(0, DistributionModel::TabCount - 1)->Unit(benchmark::kMillisecond);

} // namespace
