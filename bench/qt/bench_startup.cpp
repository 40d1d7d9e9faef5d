// Start-up as the user meets it: the real program, started as a process, until its first
// frame is drawn, beside an empty Qt main window built the same way. Each run gets a fresh
// data folder and a fresh settings folder (XDG_CONFIG_HOME) on the disk under the temporary
// folder, after one warm-up start that makes them as a first run would. The window system is
// the one in the environment (DISPLAY, or QT_QPA_PLATFORM; offscreen when neither is set).
// Goal: the program within 1.25x of the empty window.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

long long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

fs::path OwnFolder() { return fs::canonical("/proc/self/exe").parent_path(); }

// Starts program with args and returns the nanoseconds from the start to its first frame;
// -1 when it printed none.
long long TimeToFirstFrame(const fs::path& program, const std::vector<std::string>& args, const fs::path& config) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The toolkit's own warnings would cut the table up.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) envText.emplace_back(*e);
    envText.push_back("XDG_CONFIG_HOME=" + config.string());
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        envText.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> env;
    for (auto& e : envText) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> argText{program.string()};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    const long long start = Now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    ::close(out[0]);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const size_t at = text.find("first-frame ");
    if (at == std::string::npos) return -1;
    return std::atoll(text.c_str() + at + 12) - start;
}

void Report(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[std::min(ms.size() - 1, ms.size() * 9 / 10)];
    state.counters["min_ms"] = ms.front();
}

void Run(benchmark::State& state, const fs::path& program, const std::vector<std::string>& args,
         const fs::path& folder) {
    const fs::path config = folder / "config";
    fs::create_directories(config);
    TimeToFirstFrame(program, args, config);  // the first run makes the folders and settings
    std::vector<double> ms;
    for (auto _ : state) {
        const long long ns = TimeToFirstFrame(program, args, config);
        if (ns < 0) {
            state.SkipWithError("no first frame reported");
            break;
        }
        state.SetIterationTime(static_cast<double>(ns) / 1e9);
        ms.push_back(static_cast<double>(ns) / 1e6);
    }
    Report(state, ms);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

fs::path Scratch(const char* name) {
    return fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
}

void BM_EmptyQtWindowFirstFrame(benchmark::State& state) {
    Run(state, OwnFolder() / "bench_empty_window", {}, Scratch("tolvar-bench-empty-"));
}
BENCHMARK(BM_EmptyQtWindowFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_TolvarFirstFrame(benchmark::State& state) {
    const fs::path folder = Scratch("tolvar-bench-start-");
    Run(state, OwnFolder() / "tolvar", {"--first-frame", "--data-dir", (folder / "data").string()}, folder);
}
BENCHMARK(BM_TolvarFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The two alternately, one start of each per iteration, so that a machine whose load changes
// while the benchmark runs weighs on both alike; the ratio is the goal's figure.
void BM_TolvarBesideEmptyWindow(benchmark::State& state) {
    const fs::path emptyFolder = Scratch("tolvar-bench-pair-empty-");
    const fs::path folder = Scratch("tolvar-bench-pair-start-");
    const fs::path emptyConfig = emptyFolder / "config";
    const fs::path config = folder / "config";
    fs::create_directories(emptyConfig);
    fs::create_directories(config);
    const fs::path empty = OwnFolder() / "bench_empty_window";
    const fs::path program = OwnFolder() / "tolvar";
    const std::vector<std::string> args{"--first-frame", "--data-dir", (folder / "data").string()};
    TimeToFirstFrame(empty, {}, emptyConfig);
    TimeToFirstFrame(program, args, config);
    std::vector<double> emptyMs, programMs, ratios;
    for (auto _ : state) {
        const long long emptyNs = TimeToFirstFrame(empty, {}, emptyConfig);
        const long long programNs = TimeToFirstFrame(program, args, config);
        if (emptyNs <= 0 || programNs < 0) {
            state.SkipWithError("no first frame reported");
            break;
        }
        state.SetIterationTime(static_cast<double>(programNs) / 1e9);
        emptyMs.push_back(static_cast<double>(emptyNs) / 1e6);
        programMs.push_back(static_cast<double>(programNs) / 1e6);
        ratios.push_back(static_cast<double>(programNs) / static_cast<double>(emptyNs));
    }
    if (!ratios.empty()) {
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        state.counters["empty_median_ms"] = median(emptyMs);
        state.counters["tolvar_median_ms"] = median(programMs);
        state.counters["ratio_of_medians"] = median(programMs) / median(emptyMs);
        state.counters["median_pair_ratio"] = median(ratios);
    }
    std::error_code ec;
    fs::remove_all(emptyFolder, ec);
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_TolvarBesideEmptyWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

}  // namespace
