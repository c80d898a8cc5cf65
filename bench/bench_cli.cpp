// Times "zaldero-cli demo --bookings 100000" on a fresh base folder: the whole run of the
// binary, first-run records and the 100 000 adds included.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

// mkdtemp replaces the XXXXXX of the pattern and creates the folder. An empty string means it
// failed, and demo turns that into a skip.
std::string makeDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zaldero-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// Only the system() call is timed. Making the folder, building the command, reading the file size
// and removing the folder all happen with the timer paused.
void demo(benchmark::State& state)
{
    const long bookings = static_cast<long>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = makeDir();
        if (dir.empty()) {
            state.SkipWithError("no temporary folder");
            break;
        }
        const std::string command = std::string(ZALDERO_CLI_PATH) + " --base '" + dir + "' demo --bookings " +
                                    std::to_string(bookings) + " --seed 1 --until 31.12.2025 >/dev/null";
        state.ResumeTiming();
        const int status = std::system(command.c_str());
        state.PauseTiming();
        std::error_code ec;
        // The size of the book file is taken before the folder is removed. The error_code
        // overloads keep a missing file or a failed removal from throwing.
        const auto size = std::filesystem::file_size(dir + "/daten/kelvor4.vdt", ec);
        std::filesystem::remove_all(dir, ec);
        // The exit status is checked only after the folder is gone, so a failed run also leaves no
        // folder behind. WIFEXITED and WEXITSTATUS take the child's exit code out of system()'s
        // wait status.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("zaldero-cli demo failed");
            break;
        }
        state.counters["file_MB"] = static_cast<double>(size) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
    // With Arg(100000) and three iterations this reports 300 000 bookings.
    state.SetItemsProcessed(state.iterations() * bookings);
}

} // namespace

// Real time is needed because the work runs in a child process, whose CPU time is not counted for
// this process.
BENCHMARK(demo)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
