// The record file engine with real bookings: adding, iterating, reading by id, and a
// plain read of the whole file as the yardstick for iteration.

#include "BenchBook.h"
#include "store/Buchung.h"
#include "store/VarBase.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

std::string benchFolder()
{
    static const BenchTempFolder folder("store");
    return folder.path();
}

// Builds the same booking for the same i: kind cycles 1 to 3, only kind 3 gets target account 2,
// and every tenth booking has a cheque number; i = 10 gives kind 2, account 2, category 20, amount
// 470, date 15.1.2024.
CBuchung sampleBooking(int i)
{
    CBuchung b;
    b.m_entryDate = Date(1 + i % 28, 1 + i % 12, 2024);
    b.m_date = Date(1 + (i * 7) % 28, 1 + (i / 28) % 12, 2024);
    b.m_note = "Einkauf Supermarkt " + std::to_string(i % 100);
    b.m_kind = 1 + i % 3;
    b.m_account = 1 + i % 3;
    b.m_targetAccount = b.m_kind == 3 ? 2 : 0;
    b.m_category = 10 + i % 40;
    b.m_person = 4;
    b.m_amount = 100 + (i * 37) % 100000;
    b.m_autoNote = 1;
    b.m_chequeNumber = i % 10 == 0 ? "12345" : "";
    return b;
}

// A book of this many bookings, built once per size.
const std::string& bookFile(int bookings)
{
    // Keyed by the number of bookings; a size already built returns its path at once, and
    // references into a std::map stay valid when other entries are inserted.
    static std::map<int, std::string> files;
    auto it = files.find(bookings);
    if (it != files.end())
        return it->second;
    const std::string path = benchFolder() + "/book" + std::to_string(bookings) + ".vdt";
    CVarBase& base = GetGlobalBase();
    // Deleting the file after pointing the store at it makes each built book start empty; the
    // store is left pointing at the new file.
    base.SetFileName(path);
    base.DeleteFile();
    for (int i = 0; i < bookings; ++i)
        sampleBooking(i).Add();
    return files.emplace(bookings, path).first->second;
}

void BM_AddBookings(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string path = benchFolder() + "/add.vdt";
    CVarBase& base = GetGlobalBase();
    base.SetFileName(path);
    // The bookings are built before the loop, so only Add is timed.
    std::vector<CBuchung> bookings;
    for (int i = 0; i < count; ++i)
        bookings.push_back(sampleBooking(i));
    for (auto _ : state) {
        state.PauseTiming();
        // Each run adds to an empty file, so every run does the same work.
        base.DeleteFile();
        state.ResumeTiming();
        for (CBuchung& b : bookings) {
            if (!b.Add())
                state.SkipWithError("Add failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    // The value count·1e-6 times iterations per second gives millions of adds per second, and
    // kInvert turns that into microseconds per add: 10 000 adds in 20 ms give 0.5 million per
    // second, shown as 2 µs per add.
    state.counters["us_per_add"] = benchmark::Counter(
        double(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddBookings)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_IterateBookings(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string& path = bookFile(count);
    // This is needed when bookFile returns a cached path, because another benchmark may have
    // pointed the store elsewhere.
    GetGlobalBase().SetFileName(path);
    int64_t sum = 0;
    for (auto _ : state) {
        CBuchung b;
        int seen = 0;
        while (b.Next()) {
            sum += b.m_amount;
            ++seen;
        }
        // A pass must see exactly count records; otherwise the run is marked as an error.
        if (seen != count)
            state.SkipWithError("wrong number of bookings");
    }
    // The sum keeps the reads of m_amount from being dropped by the compiler.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_IterateBookings)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The yardstick: the same file read once from start to end in windows of the same size.
void BM_ReadFileOnce(benchmark::State& state)
{
    const std::string& path = bookFile(int(state.range(0)));
    // The 256 KiB window matches the window of the yardstick described above.
    std::unique_ptr<char[]> buffer(new char[262144]);
    int64_t total = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        ssize_t r;
        // Reading stops at the end of the file (0) or on an error (-1).
        while ((r = ::read(fd, buffer.get(), 262144)) > 0) {
            total += r;
            benchmark::DoNotOptimize(buffer[size_t(r) - 1]);
        }
        ::close(fd);
    }
    // total already spans all iterations, so it is passed as it is, without multiplying by
    // iterations.
    state.SetBytesProcessed(total);
}
BENCHMARK(BM_ReadFileOnce)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReadRandomIds(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string& path = bookFile(count);
    GetGlobalBase().SetFileName(path);
    // A fixed seed makes every run read the same ids.
    std::mt19937 random(1);
    std::vector<uint32_t> ids(10000);
    for (uint32_t& id : ids)
        id = 1 + random() % uint32_t(count);
    for (auto _ : state) {
        CBuchung b;
        for (uint32_t id : ids) {
            if (!b.Read(id))
                state.SkipWithError("Read failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ids.size()));
}
BENCHMARK(BM_ReadRandomIds)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
