// Posting at start-up on a book of 100 000 bookings (written by "zaldero-cli demo") with
// 50 standing orders due: one pass to find them, then each order's journal, bookings and
// advanced next date. Every run starts from the same file, restored outside the timing.

#include "base/Amount.h"
#include "base/DateFormat.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "ledger/StandingOrderPosting.h"
#include "store/Buchung.h"
#include "store/MasterData.h"
#include "store/VarBase.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string g_book;
std::string g_pristine;

// Builds the book once: the demo household, its own standing orders posted up to today,
// then 50 orders with dates due (weekly, monthly and yearly, one to three dates each).
bool prepareBook()
{
    static int state = 0;
    if (state)
        return state > 0;
    state = -1;
    std::string dir = (std::filesystem::temp_directory_path() / "zaldero-bench-orders-XXXXXX").string();
    if (!::mkdtemp(dir.data()))
        return false;
    const std::string command = "XDG_CONFIG_HOME='" + dir + "/config' '" + ZALDERO_CLI_PATH + "' --base '" + dir +
                                "' demo --bookings 100000 >/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    SetBaseFolder(dir);
    g_book = GetDataPath("kelvor4.vdt");
    g_pristine = dir + "/pristine.vdt";
    GetGlobalBase().SetFileName(g_book);
    SetLanguage(Language::German);
    SetDateFormat(DateFormat::DayMonthYearDot);
    SetAmountFormat(AmountFormat{",", "EUR"});
    GetMasterData().reload();
    const Date today = Date::today();
    StandingOrderPosting::postAllDue(today);
    for (int i = 0; i < 50; ++i) {
        CBuchung order;
        order.m_standingOrder = 1;
        order.m_kind = 2;
        order.m_account = GetMasterData().accounts.entries().front().id;
        order.m_amount = 1000 + i;
        order.m_note = "Bench " + std::to_string(i);
        order.m_interval = i % 3 == 0 ? 0 : (i % 3 == 1 ? 3 : 7);
        order.m_nextDue = today;
        order.m_nextDue.addDays(-(i % 20));
        if (!order.Add())
            return false;
    }
    GetGlobalBase().Close();
    std::filesystem::copy_file(g_book, g_pristine, std::filesystem::copy_options::overwrite_existing);
    state = 1;
    return true;
}

void BM_PostDueAtStartup(benchmark::State& state)
{
    if (!prepareBook()) {
        state.SkipWithError("the demo book could not be prepared");
        return;
    }
    size_t booked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(g_pristine, g_book, std::filesystem::copy_options::overwrite_existing);
        GetGlobalBase().SetFileName(g_book); // a fresh store, as at program start
        state.ResumeTiming();
        booked = StandingOrderPosting::postAllDue(Date::today()).size();
        benchmark::DoNotOptimize(booked);
    }
    state.counters["booked"] = static_cast<double>(booked);
}
BENCHMARK(BM_PostDueAtStartup)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
