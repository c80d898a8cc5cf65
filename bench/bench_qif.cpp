// Moving in: a QIF file of 100 000 bookings (two accounts with transfers between them that
// both sections write, splits, categories with sub-categories, payees) into a new book.

#include "BenchBook.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "base/MessageSink.h"
#include "ledger/QifImport.h"
#include "store/FirstRun.h"
#include "store/MasterData.h"
#include "store/VarBase.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The folder object is made on the first call and kept for the whole process; each call returns a
// copy of its path.
std::string benchFolder()
{
    static const BenchTempFolder folder("qif");
    return folder.path();
}

// 100 000 bookings: 90 000 in the Giro section (every 10th a split in two), 10 000
// transfers to savings written in both sections, booked once.
const std::string& qifFile()
{
    // The lambda runs only on the first call, so the file is written once per process and later
    // calls return the same path without writing it again.
    static const std::string path = [] {
        const std::string file = benchFolder() + "/moving-in.qif";
        std::ofstream out(file, std::ios::binary);
        const char* categories[] = {"Lebensmittel", "Auto:Tanken", "Wohnen:Miete", "Freizeit:Urlaub", "Gehalt"};
        auto date = [](int i) {
            char text[16];
            // Month cycles 1 to 12, day 1 to 28 so every date exists, and the two-digit year steps
            // every 10 000 records; for example i = 12345 gives "10/26'11".
            std::snprintf(text, sizeof text, "%d/%d'%02d", 1 + i % 12, 1 + i % 28, 10 + (i / 10000) % 10);
            return std::string(text);
        };
        out << "!Account\nNGiro\nTBank\n^\n!Type:Bank\n";
        int bookings = 0;
        // The loop stops on counted bookings, not on records, because a split record counts more
        // than one.
        for (int i = 0; bookings < 80000; ++i) {
            // The cents are padded to two digits: i = 7 writes T-8.07, and i = 123 writes
            // T-124.23.
            out << "D" << date(i) << "\nT-" << (i % 500) + 1 << "." << (i % 100 < 10 ? "0" : "") << i % 100
                << "\nPPayee " << i % 700 << "\nMMemo " << i << "\n";
            if (i % 10 == 0) {
                // The two splits add up to the record's total: -1.00 plus the remainder, so i = 10
                // writes T-11.10 with splits -1.00 and -10.10.
                out << "SLebensmittel\n$-1.00\nSWohnen:Strom\n$-" << (i % 500) + 1 - 1 << "."
                    << (i % 100 < 10 ? "0" : "") << i % 100 << "\n^\n";
                // When i is a multiple of 500 the second split comes out as -0.00 (i = 500 writes
                // T-1.00), and such a record is counted as one booking instead of two.
                bookings += (i % 500) == 0 && i % 100 == 0 ? 1 : 2;
            } else {
                out << "L" << categories[i % 5] << "\n^\n";
                ++bookings;
            }
        }
        // The transfers fill the count up to 100 000, with amounts from 100.00 to 149.00.
        for (int i = 0; bookings < 100000; ++i, ++bookings)
            out << "D" << date(i) << "\nT-" << 100 + i % 50 << ".00\nL[Sparen]\n^\n";
        out << "!Account\nNSparen\nTOth A\n^\n!Type:Oth A\n";
        // Both loops start at i = 0 with the same formulas, so the savings side writes, for each
        // i, the date and the positive amount of the Giro transfer with the same i.
        for (int i = 0; i < 100000 - 80000; ++i)
            out << "D" << date(i) << "\nT" << 100 + i % 50 << ".00\nL[Giro]\n^\n";
        return file;
    }();
    return path;
}

void BM_QifImportIntoNewBook(benchmark::State& state)
{
    const std::string file = qifFile();
    setMessageSink(nullptr);
    SetLanguage(Language::German);
    int book = 0;
    int bookings = 0;
    for (auto _ : state) {
        // A fresh book in a folder of its own is set up outside the timing, so only the import is
        // measured; the counter keeps the folder names apart.
        state.PauseTiming();
        const std::string folder = benchFolder() + "/book" + std::to_string(book++);
        std::filesystem::create_directories(folder + "/daten");
        SetBaseFolder(folder);
        GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
        CreateFirstRunRecords(Language::German);
        GetMasterData().reload();
        state.ResumeTiming();

        QifImport import({});
        if (!import.prepareFile(file) || import.write() != QifImport::Outcome::Written) {
            state.SkipWithError("the import failed");
            break;
        }
        // Only the count from the last run is reported.
        bookings = import.counts().bookings;

        state.PauseTiming();
        GetGlobalBase().DeleteFile();
        state.ResumeTiming();
    }
    state.counters["bookings"] = bookings;
}
// The number of runs is fixed at three because each run imports 100 000 bookings.
BENCHMARK(BM_QifImportIntoNewBook)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reading and planning alone, against a new book: what the question before the import costs.
void BM_QifReadAndPlan(benchmark::State& state)
{
    const std::string file = qifFile();
    setMessageSink(nullptr);
    SetLanguage(Language::German);
    // One book serves all runs, because the loop only calls prepareFile.
    const std::string folder = benchFolder() + "/plan";
    std::filesystem::create_directories(folder + "/daten");
    SetBaseFolder(folder);
    GetGlobalBase().SetFileName(GetDataPath("kelvor4.vdt"));
    CreateFirstRunRecords(Language::German);
    GetMasterData().reload();
    for (auto _ : state) {
        QifImport import({});
        if (!import.prepareFile(file)) {
            state.SkipWithError("the file was not read");
            break;
        }
        // Using the count keeps the compiler from dropping the work.
        benchmark::DoNotOptimize(import.counts().bookings);
    }
}
BENCHMARK(BM_QifReadAndPlan)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
