// Backup and restore of a book of 100 000 bookings (as bytes of book files per second),
// and the transfer of a generation-2/3 book of 100 000 bookings into a new book.

#include "BenchBook.h"
#include "banking/transfer/DataTransfer.h"
#include "banking/transfer/OldBookWriter.h"
#include "base/Folders.h"
#include "base/MessageSink.h"
#include "store/Backup.h"
#include "store/Buchung.h"
#include "store/FirstRun.h"
#include "store/VarBase.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The same count is used for the filled book and for the old generation-2/3 book.
constexpr int Bookings = 100000;

std::string benchFolder()
{
    static const BenchTempFolder folder("safety");
    return folder.path();
}

// The book below the bench folder, filled once with a household of 100 000 bookings.
void openBook()
{
    static bool filled = false;
    // The folder and file name are set on every call, because BM_TransferGeneration23 points the
    // store at another folder; only the filling happens once.
    SetBaseFolder(benchFolder() + "/book");
    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
    if (filled)
        return;
    ensureFolder(GetDataPath());
    // Deleting first means that a file left by an earlier process is replaced rather than added
    // to.
    GetGlobalBase().DeleteFile();
    // Every benchmark here needs this book, so a failure ends the process.
    if (!CreateFirstRunRecords(0))
        std::abort();
    for (int i = 0; i < Bookings; ++i) {
        CBuchung b;
        // Day 1 to 28, month steps every 28 bookings, year 2015 + i / 10000, so the book spans
        // 2015 to 2024; i = 99999 gives 12.8.2024.
        b.m_date = Date(1 + i % 28, 1 + (i / 28) % 12, 2015 + i / 10000);
        b.m_note = "Einkauf Supermarkt " + std::to_string(i % 100);
        b.m_kind = 1 + i % 3;
        b.m_account = 1;
        b.m_category = 3;
        // The amount stays between 100 and 100 099; i * 37 is at most about 3.7 million, well
        // inside int.
        b.m_amount = 100 + (i * 37) % 100000;
        if (!b.Add())
            std::abort();
    }
    filled = true;
}

// Adds up the sizes of the files that a backup takes; a file that cannot be measured counts
// nothing, through the error_code, instead of throwing.
uint64_t bookBytes()
{
    uint64_t bytes = 0;
    for (const std::string& name : Backup::fileList()) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(GetBaseFolder() + name, ec);
        if (!ec)
            bytes += size;
    }
    return bytes;
}

void BM_Backup(benchmark::State& state)
{
    openBook();
    const std::string target = benchFolder() + "/book.bk3";
    for (auto _ : state) {
        if (!Backup::WriteBackup(Backup::fileList(), target))
            state.SkipWithError("backup failed");
    }
    // The rate uses the size of the book files, not the size of the archive.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bookBytes()));
}
// UseRealTime bases the figures on wall-clock time, which includes the time spent waiting on the
// disk.
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Restore(benchmark::State& state)
{
    openBook();
    const std::string source = benchFolder() + "/restore.bk3";
    // The archive is written once, and every run restores from that same file.
    if (!Backup::WriteBackup(Backup::fileList(), source))
        state.SkipWithError("backup failed");
    for (auto _ : state) {
        if (!Backup::RestoreBackup(source))
            state.SkipWithError("restore failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bookBytes()));
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TransferGeneration23(benchmark::State& state)
{
    const std::string old = benchFolder() + "/old/";
    if (!OldBookWriter::write(old, Bookings))
        state.SkipWithError("old book not written");
    SetBaseFolder(benchFolder() + "/transfer");
    ensureFolder(GetDataPath());
    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
    for (auto _ : state) {
        // Each run starts from a new, empty book, made outside the timing.
        state.PauseTiming();
        GetGlobalBase().DeleteFile();
        if (!CreateFirstRunRecords(0))
            state.SkipWithError("new book not made");
        state.ResumeTiming();
        DataTransfer::Control control;
        const DataTransfer::Result result = DataTransfer::run(old, DataTransfer::Generation23, control);
        // A run counts as failed unless it completes with at least 99 500 of the 100 000 bookings.
        if (result.outcome != DataTransfer::Result::Outcome::Completed || result.counts.bookings < Bookings - 500)
            state.SkipWithError("transfer failed");
    }
    // The items counted are the bookings written to the old book, not the count that the transfer
    // reports.
    state.SetItemsProcessed(int64_t(state.iterations()) * Bookings);
}
BENCHMARK(BM_TransferGeneration23)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
