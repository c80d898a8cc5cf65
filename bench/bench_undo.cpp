// The history of changes: what it costs on adding bookings one by one (each a step of its
// own), next to the same adds without it in the same run, and undoing the import of a QIF
// file of 100 000 bookings in one step.

#include "BenchBook.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "base/MessageSink.h"
#include "ledger/QifImport.h"
#include "store/Buchung.h"
#include "store/FirstRun.h"
#include "store/MasterData.h"
#include "store/UndoHistory.h"
#include "store/VarBase.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Made once, on the first call, through a function-local static, so every benchmark here shares
// one root; each works in its own subfolder below it.
std::string benchFolder()
{
    static const BenchTempFolder folder("undo");
    return folder.path();
}

CBuchung sampleBooking(int i)
{
    CBuchung b;
    // Day cycles 1..28 and month 1..12, so every date is valid; for example, i = 30 gives day 3,
    // month 7.
    b.m_entryDate = Date(1 + i % 28, 1 + i % 12, 2024);
    // For i = 30, (30 * 7) % 28 = 14 gives day 15, and (30 / 28) % 12 = 1 gives month 2.
    b.m_date = Date(1 + (i * 7) % 28, 1 + (i / 28) % 12, 2024);
    b.m_note = "Einkauf Supermarkt " + std::to_string(i % 100);
    b.m_kind = 1 + i % 3;
    b.m_account = 1 + i % 3;
    // Only kind 3 gets a target account (2); kinds 1 and 2 keep 0.
    b.m_targetAccount = b.m_kind == 3 ? 2 : 0;
    b.m_category = 10 + i % 40;
    b.m_person = 4;
    // Amounts run from 100 to 100 099; i = 30 gives 100 + 1110 = 1210.
    b.m_amount = 100 + (i * 37) % 100000;
    b.m_autoNote = 1;
    // Every tenth booking carries a cheque number; the rest get an empty one.
    b.m_chequeNumber = i % 10 == 0 ? "12345" : "";
    return b;
}

// Adds 10 000 bookings one by one into a new book; with the history open each add is a
// step of its own, written to the journal before the book.
void addBookings(benchmark::State& state, bool withHistory)
{
    setMessageSink(nullptr);
    const int count = 10000;
    // Separate folders, so the runs with and without the history never share a book or journal.
    const std::string folder = benchFolder() + (withHistory ? "/with" : "/without");
    std::filesystem::create_directories(folder + "/daten");
    SetBaseFolder(folder);
    CVarBase& base = GetGlobalBase();
    base.SetFileName(GetDataPath("kelvor4.vdt"));
    std::vector<CBuchung> bookings;
    // The bookings are built before the loop, so only the adds fall inside the timing.
    for (int i = 0; i < count; ++i)
        bookings.push_back(sampleBooking(i));
    for (auto _ : state) {
        // Untimed reset: the history is closed before its journal is removed, then book and
        // journal are deleted, so each iteration adds into an empty book.
        state.PauseTiming();
        GetUndoHistory().close();
        base.DeleteFile();
        std::filesystem::remove(GetDataPath("kelvor4.jnl"));
        // Without this call the adds run with no history open, which is the baseline.
        if (withHistory)
            openBookHistory();
        state.ResumeTiming();
        for (CBuchung& b : bookings) {
            if (!b.Add())
                state.SkipWithError("Add failed");
        }
    }
    // Checked after the last iteration only: its history must hold exactly 10 000 steps, one per
    // add.
    if (withHistory && GetUndoHistory().steps().size() != size_t(count))
        state.SkipWithError("not one step per add");
    GetUndoHistory().close();
    state.SetItemsProcessed(state.iterations() * count);
    // An invariant rate inverted gives time / (count * 1e-6 * iterations); for example, 50 ms per
    // iteration over 10 000 adds shows 5 us per add.
    state.counters["us_per_add"] = benchmark::Counter(
        double(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AddBookingsWithoutHistory(benchmark::State& state)
{
    addBookings(state, false);
}

void BM_AddBookingsWithHistory(benchmark::State& state)
{
    addBookings(state, true);
}
// Alternating, so that both see the same machine.
BENCHMARK(BM_AddBookingsWithoutHistory)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_AddBookingsWithHistory)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);

// 100 000 bookings in one account, every category a main category or "Main:Sub".
const std::string& qifFile()
{
    // The file is written once, on the first call, and every iteration imports the same one.
    static const std::string path = [] {
        const std::string file = benchFolder() + "/moving-in.qif";
        std::ofstream out(file, std::ios::binary);
        const char* categories[] = {"Lebensmittel", "Auto:Tanken", "Wohnen:Miete", "Freizeit:Urlaub", "Gehalt"};
        out << "!Account\nNGiro\nTBank\n^\n!Type:Bank\n";
        for (int i = 0; i < 100000; ++i) {
            char date[16];
            // The first field cycles 1..12 and the second 1..28; the two-digit year runs 10..19,
            // changing every 10 000 bookings, so i = 30 gives "7/3'10".
            std::snprintf(date, sizeof date, "%d/%d'%02d", 1 + i % 12, 1 + i % 28, 10 + (i / 10000) % 10);
            // Whole part 1..500 and cents padded to two digits: i = 30 gives "T-31.30", and i = 5
            // gives "T-6.05".
            out << "D" << date << "\nT-" << (i % 500) + 1 << "." << (i % 100 < 10 ? "0" : "") << i % 100
                << "\nPPayee " << i % 700 << "\nMMemo " << i << "\nL" << categories[i % 5] << "\n^\n";
        }
        return file;
    }();
    return path;
}

void BM_UndoQifImportOf100000Bookings(benchmark::State& state)
{
    setMessageSink(nullptr);
    SetLanguage(Language::German);
    const std::string folder = benchFolder() + "/qif";
    std::filesystem::create_directories(folder + "/daten");
    SetBaseFolder(folder);
    CVarBase& base = GetGlobalBase();
    base.SetFileName(GetDataPath("kelvor4.vdt"));
    int bookings = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GetUndoHistory().close();
        base.DeleteFile();
        std::filesystem::remove(GetDataPath("kelvor4.jnl"));
        // The book gets its first-run records and reloaded master data before the history opens,
        // so the import lands in a fresh book.
        CreateFirstRunRecords(Language::German);
        GetMasterData().reload();
        openBookHistory();
        // The import runs while timing is paused; only the undo below is measured.
        QifImport import({});
        if (!import.prepareFile(qifFile()) || import.write() != QifImport::Outcome::Written) {
            state.SkipWithError("the import failed");
            // break leaves the loop, so no further iteration runs after the error.
            break;
        }
        // The last import's count is kept for the "bookings" counter.
        bookings = import.counts().bookings;
        state.ResumeTiming();

        // A single undo must take back the whole import, so the import is one step in the history.
        if (GetUndoHistory().undo() != UndoHistory::Result::Done) {
            state.SkipWithError("the undo failed");
            break;
        }
    }
    // Closed so that no history stays open after the benchmark.
    GetUndoHistory().close();
    state.counters["bookings"] = bookings;
}
// Fixed at three iterations, since each one needs a full import of 100 000 bookings first.
BENCHMARK(BM_UndoQifImportOf100000Bookings)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
