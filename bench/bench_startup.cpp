// Start-up time of the program on a large book: from process start to the first painted
// view (--quit-after-start), offscreen. The book is made once by "zaldero-cli demo".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef ZALDERO_APP_PATH

namespace {

namespace fs = std::filesystem;

constexpr int kBookings = 100000;

// Runs a program with arguments and extra environment entries; answers its exit code.
int runProgram(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        for (const std::string& e : env) {
            putenv(const_cast<char*>(e.c_str()));
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Book
{
    fs::path root;
    fs::path base;
    std::vector<std::string> env;

    Book()
    {
        root = fs::temp_directory_path() / "zaldero-bench-startup";
        base = root / "book";
        fs::create_directories(root / "home");
        env = {"HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=" + (root / "home" / "config").string(),
               "QT_QPA_PLATFORM=offscreen"};
        // The book is kept between runs; a missing or partial one is made again.
        const fs::path marker = root / "book-complete";
        if (!fs::exists(marker)) {
            fs::remove_all(base);
            fs::create_directories(base);
            if (runProgram(ZALDERO_CLI_PATH, {"--base", base.string(), "demo", "--bookings", std::to_string(kBookings)},
                           env) == 0) {
                std::ofstream(marker.string()) << kBookings << "\n";
            }
        }
        ready = fs::exists(marker);
    }
    bool ready = false;
};

Book& book()
{
    static Book b;
    return b;
}

void BM_StartToFirstPaint(benchmark::State& state)
{
    Book& b = book();
    if (!b.ready) {
        state.SkipWithError("zaldero-cli demo could not make the book");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int code = runProgram(ZALDERO_APP_PATH, {"--base", b.base.string(), "--quit-after-start"}, b.env);
        const auto end = std::chrono::steady_clock::now();
        if (code != 0) {
            state.SkipWithError("the program did not start cleanly");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["bookings"] = kBookings;
}

} // namespace

// Goal: at most 1 s per start.
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

#endif
