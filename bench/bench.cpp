// ZANTO benchmarks: each figure measured side by side with a baseline in the
// same run (alternating, several runs, medians). Prints one table.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_session.h"
#include "console/clock.h"
#include "console/printer.h"
#include "console/virtual_terminal.h"
#include "model/estimate.h"
#include "pty_session.h"
#include "shell/ZANTO.h"
#include "shell/errors.h"
#include "shell/program.h"

namespace fs = std::filesystem;
using namespace zanto;
using zanto::bench::millisecondsSince;
using zanto::bench::PtySession;

namespace {

struct Row {
    std::string figure;
    std::string value;
    std::string baseline;
    std::string baselineValue;
    std::string ratio;
};

std::vector<Row> rows;

std::string fixed(double v, int decimals) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << v;
    return out.str();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double timeMs(const std::function<void()>& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return millisecondsSince(start);
}

// Alternates the two measurements and returns their medians.
std::pair<double, double> sideBySide(int runs, const std::function<void()>& a, const std::function<void()>& b) {
    std::vector<double> ta, tb;
    for (int i = 0; i < runs; ++i) {
        ta.push_back(timeMs(a));
        tb.push_back(timeMs(b));
    }
    return {median(ta), median(tb)};
}

void addTimeRow(const std::string& figure, double ms, const std::string& baseline, double baseMs) {
    rows.push_back({figure, fixed(ms, 2) + " ms", baseline, fixed(baseMs, 2) + " ms",
                    baseMs > 0 ? fixed(ms / baseMs, 2) + "x" : "-"});
}

void shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::cerr << "command failed: " << command << "\n";
}

std::string quoted(const fs::path& p) {
    std::string q(1, '\'');
    q += p.string();
    q += '\'';
    return q;
}

void benchComputeEstimate(const fs::path& root) {
    std::vector<double> perModule;
    for (long long n : {1000LL, 100000LL, 1000000LL}) {
        fs::path dir = root / ("compute-" + std::to_string(n));
        fs::create_directories(dir);
        bench::HeadlessProgram hp(dir);
        hp.writeModules(n);
        std::string work = quoted(dir / "WORKLOC.CDE");
        int runs = n >= 1000000 ? 5 : 9;
        auto [ms, catMs] = sideBySide(
            runs, [&] { hp.compute(); }, [&] { shell("cat " + work + " > /dev/null"); });
        addTimeRow("computeEstimate, " + std::to_string(n) + " modules", ms, "cat work file", catMs);
        perModule.push_back(ms * 1e6 / static_cast<double>(n));
    }
    rows.push_back({"computeEstimate per module, 100,000 / 1,000,000", fixed(perModule[2], 1) + " ns",
                    "per module at 100,000", fixed(perModule[1], 1) + " ns",
                    fixed(perModule[2] / perModule[1], 2) + "x"});
}

void benchSessionFiles(const fs::path& root) {
    for (long long n : {100000LL, 1000000LL}) {
        fs::path dir = root / ("files-" + std::to_string(n));
        fs::create_directories(dir);
        bench::HeadlessProgram hp(dir);
        hp.writeModules(n);
        hp.compute();
        fs::path file = dir / "BENCH.RDF";
        hp.save(file);
        std::string awk = "awk -F, '{ s += $3 } END { print s }' " + quoted(file) + " > /dev/null";
        int runs = n >= 1000000 ? 3 : 7;
        auto [saveMs, awkMs] = sideBySide(runs, [&] { hp.save(file); }, [&] { shell(awk); });
        addTimeRow("save .RDF, " + std::to_string(n) + " modules", saveMs, "awk sum over the file", awkMs);
        auto [loadMs, awkMs2] = sideBySide(runs, [&] { hp.load(file); }, [&] { shell(awk); });
        addTimeRow("load .RDF, " + std::to_string(n) + " modules", loadMs, "awk sum over the file", awkMs2);
    }
}

void benchScheduleSearch(const fs::path& root) {
    fs::path dir = root / "search";
    fs::create_directories(dir);
    bench::HeadlessProgram hp(dir);
    hp.writeModules(1000000);
    double oneMs = median({timeMs([&] { hp.compute(); }), timeMs([&] { hp.compute(); }),
                           timeMs([&] { hp.compute(); })});
    bench::SearchFigures f;
    double searchMs = timeMs([&] { f = hp.forceSchedule(0.8f); });
    rows.push_back({"total-schedule search, 1,000,000 modules: computeEstimate calls",
                    std::to_string(f.estimates), "-", "-", "-"});
    rows.push_back({"total-schedule search: work-file reads", std::to_string(f.reads), "goal", "1",
                    fixed(static_cast<double>(f.reads), 0) + "x"});
    addTimeRow("total-schedule search, 1,000,000 modules", searchMs, "one computeEstimate", oneMs);
}

long childPeakKiB(const std::function<void()>& work) {
    pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    struct rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

void benchMemory(const fs::path& root) {
    std::vector<long> peaks;
    for (long long n : {1000LL, 1000000LL}) {
        fs::path dir = root / ("memory-" + std::to_string(n));
        fs::create_directories(dir);
        fs::path file = dir / "MEM.RDF";
        {
            bench::HeadlessProgram hp(dir);
            hp.writeModules(n);
            hp.compute();
            hp.save(file);
        }
        peaks.push_back(childPeakKiB([&] {
            bench::HeadlessProgram hp(dir);
            hp.load(file);
            hp.compute();
            hp.phaseDisplay();
        }));
    }
    rows.push_back({"peak memory, load + compute + phase display, 1,000,000 modules",
                    std::to_string(peaks[1]) + " KiB", "same with 1,000 modules", std::to_string(peaks[0]) + " KiB",
                    fixed(static_cast<double>(peaks[1]) / peaks[0], 2) + "x (" +
                        std::to_string(peaks[1] - peaks[0]) + " KiB more)"});
}

void benchTerminal(const std::string& binary, const fs::path& root) {
    fs::path dir = root / "terminal";
    fs::create_directories(dir);
    // Start-up and quit against the floor of `tput clear` in the same kind of pty.
    std::vector<double> startMs, tputMs, quitMs;
    std::size_t titleBytes = 0, moveBytes = 0, cycleBytes = 0, redrawBytes = 0;
    for (int run = 0; run < 5; ++run) {
        {
            auto start = std::chrono::steady_clock::now();
            PtySession s(binary, dir.string());
            std::string out = s.readUntil("Hit Return Key To Start");
            startMs.push_back(millisecondsSince(start));
            out += s.readUntilQuiet();
            titleBytes = out.size();
            // Open Environment > Edit factors, for the factors-screen figures.
            s.send("e");
            s.readUntilQuiet();
            s.send("e");
            redrawBytes = s.readUntil("ESC - EXIT SCREEN").size();
            redrawBytes += s.readUntilQuiet().size();
            s.send("\x1b[B");
            moveBytes = s.readUntilQuiet().size();
            s.send(" ");
            cycleBytes = s.readUntilQuiet().size();
            s.send("\x1b");
            s.readUntilQuiet(300);
            s.send("q");
            s.readUntilQuiet();
            auto quitStart = std::chrono::steady_clock::now();
            s.send("\r");
            s.wait();
            quitMs.push_back(millisecondsSince(quitStart));
        }
        {
            auto start = std::chrono::steady_clock::now();
            PtySession t("/usr/bin/tput", dir.string(), "xterm-256color", "clear");
            t.wait();
            tputMs.push_back(millisecondsSince(start));
        }
    }
    addTimeRow("start-up to complete title screen", median(startMs), "tput clear", median(tputMs));
    addTimeRow("Quit to exit", median(quitMs), "tput clear", median(tputMs));
    rows.push_back({"terminal bytes: title screen", std::to_string(titleBytes), "-", "-", "-"});
    rows.push_back({"terminal bytes: factors screen, full draw", std::to_string(redrawBytes), "-", "-", "-"});
    rows.push_back({"terminal bytes: one highlight move", std::to_string(moveBytes), "goal", "< 100",
                    fixed(moveBytes / 100.0, 2) + "x"});
    rows.push_back({"terminal bytes: one space-bar cycle", std::to_string(cycleBytes), "goal", "< 100",
                    fixed(cycleBytes / 100.0, 2) + "x"});
}

void printTable() {
    std::size_t w[5] = {6, 5, 8, 5, 5};
    for (const auto& r : rows) {
        w[0] = std::max(w[0], r.figure.size());
        w[1] = std::max(w[1], r.value.size());
        w[2] = std::max(w[2], r.baseline.size());
        w[3] = std::max(w[3], r.baselineValue.size());
        w[4] = std::max(w[4], r.ratio.size());
    }
    auto line = [&](const Row& r) {
        std::printf("%-*s  %*s  %-*s  %*s  %*s\n", static_cast<int>(w[0]), r.figure.c_str(),
                    static_cast<int>(w[1]), r.value.c_str(), static_cast<int>(w[2]), r.baseline.c_str(),
                    static_cast<int>(w[3]), r.baselineValue.c_str(), static_cast<int>(w[4]), r.ratio.c_str());
    };
    line({"figure", "value", "baseline", "value", "ratio"});
    for (const auto& r : rows) line(r);
}

}  // namespace

int main(int argc, char** argv) {
    std::string binary = argc > 1 ? argv[1] : "build-bench/zanto";
    binary = fs::absolute(binary).string();
    fs::path root = fs::temp_directory_path() / ("zanto-bench-" + std::to_string(getpid()));
    fs::create_directories(root);
    // An optional second argument picks one group: compute, files, search,
    // memory or terminal.
    std::string only = argc > 2 ? argv[2] : "";
    auto wanted = [&](const char* group) { return only.empty() || only == group; };
    try {
        if (wanted("compute")) benchComputeEstimate(root);
        if (wanted("files")) benchSessionFiles(root);
        if (wanted("search")) benchScheduleSearch(root);
        if (wanted("memory")) benchMemory(root);
        if (wanted("terminal")) benchTerminal(binary, root);
    } catch (const std::exception& e) {
        std::cerr << "benchmark failed: " << e.what() << "\n";
    } catch (const RuntimeFailure& f) {
        std::cerr << "benchmark failed with error " << f.code << "\n";
    }
    printTable();
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
