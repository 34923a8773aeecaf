// ZANTO benchmarks: each figure measured side by side with a baseline in the
// same run (alternating, several runs, medians). Prints one table. A figure
// measured in this process has a baseline measured in this process; a whole
// process has a whole process beside it, both started without a shell.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <tuple>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_session.h"
#include "cli/subcommands.h"
#include "text/clock.h"
#include "terminal/curses_terminal.h"
#include "text/printer.h"
#include "terminal/virtual_terminal.h"
#include "app/estimating.h"
#include "model/calibration.h"
#include "model/estimate.h"
#include "model/simulation.h"
#include "pty_session.h"
#include "shell/ZANTO.h"
#include "core/errors.h"
#include "app/program.h"

namespace fs = std::filesystem;
using namespace zanto;
using zanto::test::millisecondsSince;
using zanto::test::PtySession;

namespace {

struct Row {
    std::string figure;
    std::string value;
    std::string baseline;
    std::string baselineValue;
    std::string ratio;
    std::string goal = "-";
    std::string verdict = "";  // "met", "NOT met" or empty for a figure without a goal
};

std::string verdictOf(bool met) { return met ? "met" : "NOT met"; }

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

// A time against its baseline; with a goal when `limit` (the highest ratio
// that meets it) is given.
void addTimeRow(const std::string& figure, double ms, const std::string& baseline, double baseMs, double limit = 0) {
    Row row{figure, fixed(ms, 2) + " ms", baseline, fixed(baseMs, 2) + " ms",
            baseMs > 0 ? fixed(ms / baseMs, 2) + "x" : "-"};
    if (limit > 0) {
        std::ostringstream text;
        text << limit;  // 1.5, 1, 0.4
        row.goal = "<= " + text.str() + "x";
        row.verdict = verdictOf(baseMs > 0 && ms / baseMs <= limit);
    }
    rows.push_back(row);
}

extern "C" char** environ;

struct ProcessRun {
    double ms = 0;
    long peakKiB = 0;
    int status = -1;
};

// Runs a program (searched in PATH) as its own process, without a shell:
// standard input from /dev/null, standard output into `out`, standard error
// discarded. The time runs from the start to the end of the process.
ProcessRun runProcess(const std::vector<std::string>& args, const fs::path& out = "/dev/null") {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        run.ms = millisecondsSince(start);
        run.peakKiB = usage.ru_maxrss;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (run.status != 0) std::cerr << "command failed: " << args[0] << (args.size() > 1 ? " " + args[1] : "") << "\n";
    return run;
}

double processMs(const std::vector<std::string>& args, const fs::path& out = "/dev/null") {
    return runProcess(args, out).ms;
}

// The peak memory of a program run as its own process. A process started
// from this one counts this one's memory in its peak until it runs the
// program, so the program is started from the small `time` when there is
// one, which reports its child's peak alone.
long peakKiB(const std::vector<std::string>& args, const fs::path& out, const fs::path& folder) {
    if (!fs::exists("/usr/bin/time")) return runProcess(args, out).peakKiB;
    const fs::path report = folder / "peak.txt";
    std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", report.string()};
    timed.insert(timed.end(), args.begin(), args.end());
    runProcess(timed, out);
    std::ifstream in(report);
    long kib = 0;
    in >> kib;
    return kib;
}

// The least an in-process walk over a file can cost: its bytes read into an
// aligned buffer in large blocks, nothing done with them.
void readWholeFile(const fs::path& file) {
    constexpr std::size_t kBlock = 1 << 20;
    static std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(std::aligned_alloc(4096, kBlock)),
                                                              &std::free);
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    while (::read(fd, buffer.get(), kBlock) > 0) {
    }
    ::close(fd);
}

// 1000000 as "1,000,000".
std::string count(long long n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

void benchComputeEstimate(const fs::path& root) {
    std::vector<double> perModule;
    for (long long n : {1000LL, 100000LL, 1000000LL}) {
        fs::path dir = root / ("compute-" + std::to_string(n));
        fs::create_directories(dir);
        bench::HeadlessProgram hp(dir);
        hp.writeModules(n);
        const fs::path work = dir / "WORKLOC.CDE";
        auto [ms, readMs] = sideBySide(
            n >= 1000000 ? 21 : 41, [&] { hp.compute(); }, [&] { readWholeFile(work); });
        addTimeRow("computeEstimate, " + count(n) + " modules", ms, "read() of the work file", readMs,
                   n >= 1000000 ? 1.5 : 0);
        perModule.push_back(ms * 1e6 / static_cast<double>(n));
    }
    // Flat: a module costs no more at 1,000,000 than at 100,000 (a fifth for
    // noise); the fixed costs spread over more modules make it less.
    const double growth = perModule[2] / perModule[1];
    Row flat{"computeEstimate per module at 1,000,000", fixed(perModule[2], 1) + " ns", "per module at 100,000",
             fixed(perModule[1], 1) + " ns", fixed(growth, 2) + "x"};
    flat.goal = "flat (<= 1.2x)";
    flat.verdict = verdictOf(growth <= 1.2);
    rows.push_back(flat);
}

// `bytes` bytes written to `fd` in writes of `block`, until one fails.
void writeInBlocks(int fd, const std::string& block, std::size_t bytes) {
    for (std::size_t done = 0; done < bytes;) {
        std::size_t n = std::min(block.size(), bytes - done);
        if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) return;
        done += n;
    }
}

// What the disk alone costs a save: a file of the same size written in the
// same blocks, flushed to the disk and renamed over an old one.
void replaceWithSync(const fs::path& dir, std::size_t bytes) {
    static const std::string block(64 * 1024, 'x');
    fs::path temp = dir / ".floor.tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    writeInBlocks(fd, block, bytes);
    ::fsync(fd);
    ::close(fd);
    ::rename(temp.c_str(), (dir / "FLOOR.DAT").c_str());
}

// What the disk alone costs a load: the work file of the loaded records
// written anew in the same blocks and swapped in for the old one (which goes
// with it), as a load puts its work file in place; a rename where the file
// system cannot swap names.
void replaceWorkFile(const fs::path& dir, std::size_t bytes) {
    static const std::string block(256 * 1024, 'x');
    fs::path temp = dir / ".WORKLOC.CDE.floor";
    fs::path target = dir / "FLOOR.CDE";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    writeInBlocks(fd, block, bytes);
    ::close(fd);
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(temp.c_str());
    } else {
        ::rename(temp.c_str(), target.c_str());
    }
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
        const std::vector<std::string> awk = {"awk", "-F,", "{ s += $3 } END { print s }", file.string()};
        const bool large = n >= 1000000;
        int runs = large ? 7 : 11;
        auto [saveMs, awkMs] = sideBySide(
            runs, [&] { hp.save(file); }, [&] { processMs(awk); });
        addTimeRow("save .RDF, " + count(n) + " modules", saveMs, "awk sum over the file", awkMs, large ? 0.5 : 0);
        // The parts of a save and of a load that are the disk's: the bounds
        // below which neither can go while it flushes its file.
        const std::size_t bytes = static_cast<std::size_t>(fs::file_size(file));
        replaceWithSync(dir, bytes);
        auto [floorMs, saveMs2] = sideBySide(
            runs, [&] { replaceWithSync(dir, bytes); }, [&] { hp.save(file); });
        addTimeRow("disk floor: write, fsync, replace " + fixed(bytes / 1048576.0, 1) + " MiB", floorMs, "save",
                   saveMs2);
        auto [loadMs, awkMs2] = sideBySide(
            runs, [&] { hp.load(file); }, [&] { processMs(awk); });
        addTimeRow("load .RDF, " + count(n) + " modules", loadMs, "awk sum over the file", awkMs2, large ? 0.4 : 0);
        const std::size_t workBytes = static_cast<std::size_t>(fs::file_size(dir / "WORKLOC.CDE"));
        replaceWorkFile(dir, workBytes);
        auto [workFloorMs, loadMs2] = sideBySide(
            runs, [&] { replaceWorkFile(dir, workBytes); }, [&] { hp.load(file); });
        addTimeRow("disk floor: write, swap in " + fixed(workBytes / 1048576.0, 1) + " MiB work file", workFloorMs,
                   "load", loadMs2);
    }
}

// A process timed once the disk has caught up: each run here writes tens of
// MiB over the output of an earlier one, and the truncation waits until
// those pages are written out. Without the sync, a run would pay for the
// writing of whichever output was written last, not for its own.
double settledProcessMs(const std::vector<std::string>& args, const fs::path& out = "/dev/null") {
    ::sync();
    return processMs(args, out);
}

// The subcommands as whole processes on a session of 1,000,000 modules. The
// listing of the full report and the export's module rows are held against
// what they add to the phase report: `cat` writing an output of their size.
void benchSubcommands(const std::string& binary, const fs::path& root) {
    fs::path dir = root / "subcommands";
    fs::create_directories(dir);
    std::vector<long> fullPeaks, exportPeaks, phasePeaks;
    fs::path file;
    for (long long n : {1000LL, 1000000LL}) {
        file = dir / ("S" + std::to_string(n) + ".RDF");
        {
            bench::HeadlessProgram hp(dir);
            hp.writeModules(n);
            hp.compute();
            hp.save(file);
        }
        phasePeaks.push_back(peakKiB({binary, "report", "phase", file.string()}, "/dev/null", dir));
        fullPeaks.push_back(peakKiB({binary, "report", "full", file.string()}, dir / "full.out", dir));
        exportPeaks.push_back(peakKiB({binary, "export", file.string()}, dir / "export.out", dir));
    }
    const int runs = 11;
    const std::vector<std::string> phase = {binary, "report", "phase", file.string()};
    // The phase report against awk adding up a value of every line of the
    // same file.
    const std::vector<std::string> awk = {"awk", "-F,", "{ s += $3 } END { print s }", file.string()};
    auto [phaseMs, awkMs] = sideBySide(
        runs, [&] { processMs(phase); }, [&] { processMs(awk); });
    addTimeRow("zanto report phase, 1,000,000 modules", phaseMs, "awk -F, '{ s += $3 } END { print s }'", awkMs,
               0.15);

    // The trade-off sums the sizes once for all its rows: its default range
    // costs about what a phase report does.
    const fs::path rowsOut = dir / "tradeoff.csv";
    processMs({binary, "tradeoff", file.string(), "--format", "csv"}, rowsOut);
    std::ifstream rowsIn(rowsOut);
    int tradeoffRows = 0;
    for (std::string line; std::getline(rowsIn, line);) tradeoffRows += line.rfind("rows,", 0) == 0;
    const std::vector<std::string> tradeoff = {binary, "tradeoff", file.string()};
    auto [tradeoffMs, phaseAgainMs] = sideBySide(
        runs, [&] { processMs(tradeoff); }, [&] { processMs(phase); });
    addTimeRow("zanto tradeoff (" + std::to_string(tradeoffRows) + " rows), 1,000,000 modules", tradeoffMs,
               "report phase", phaseAgainMs, 2);

    struct Output {
        const char* figure;
        std::vector<std::string> args;
        const char* name;
    };
    const Output outputs[] = {
        {"zanto report full, 1,000,000 modules", {binary, "report", "full", file.string()}, "full.out"},
        {"zanto export --format json, 1,000,000 modules",
         {binary, "export", file.string(), "--format", "json"},
         "export.out"},
    };
    for (const Output& o : outputs) {
        const fs::path out = dir / o.name;
        processMs(o.args, out);
        const std::string mib = fixed(static_cast<double>(fs::file_size(out)) / 1048576.0, 1);
        std::vector<double> figure, base;
        for (int run = 0; run < runs; ++run) {
            figure.push_back(settledProcessMs(o.args, out));
            base.push_back(settledProcessMs(phase) + settledProcessMs({"cat", out.string()}, dir / "cat.out"));
        }
        addTimeRow(o.figure, median(figure), "report phase + cat of " + mib + " MiB", median(base), 1);
    }
    for (auto [figure, peaks] : {std::pair{"peak memory, zanto report phase, 1,000,000 modules", phasePeaks},
                                 std::pair{"peak memory, zanto report full, 1,000,000 modules", fullPeaks},
                                 std::pair{"peak memory, zanto export json, 1,000,000 modules", exportPeaks}}) {
        Row row{figure, std::to_string(peaks[1]) + " KiB", "same with 1,000 modules", std::to_string(peaks[0]) + " KiB",
                fixed(static_cast<double>(peaks[1]) / peaks[0], 2) + "x (" + std::to_string(peaks[1] - peaks[0]) +
                    " KiB more)"};
        row.goal = "<= 1024 KiB more";
        row.verdict = verdictOf(peaks[1] - peaks[0] <= 1024);
        rows.push_back(row);
    }
}

void benchScheduleSearch(const fs::path& root) {
    fs::path dir = root / "search";
    fs::create_directories(dir);
    bench::HeadlessProgram hp(dir);
    hp.writeModules(1000000);
    // A request of 80% of the nominal schedule: a search of several steps.
    const float months = hp.nominalSchedule() * 0.8f;
    std::vector<double> searchMs, oneMs;
    bench::SearchFigures f;
    for (int run = 0; run < 5; ++run) {
        f = hp.forceSchedule(months);
        searchMs.push_back(f.milliseconds);
        oneMs.push_back(timeMs([&] { hp.compute(); }));
    }
    rows.push_back({"total-schedule search, 1,000,000 modules: computeEstimate calls", std::to_string(f.estimates), "-",
                    "-", "-"});
    Row reads{"total-schedule search: work-file reads", std::to_string(f.reads), "-", "-", "-"};
    reads.goal = "1 read";
    reads.verdict = verdictOf(f.reads == 1);
    rows.push_back(reads);
    addTimeRow("total-schedule search, 1,000,000 modules", median(searchMs), "one computeEstimate", median(oneMs));
}

// A history of n completed projects of the three non-Ada modes: sizes from 2
// to 500 KDSI, ratings of four factors, efforts and schedules scattered
// around the built-in equations.
std::vector<CompletedProject> syntheticProjects(long long n, const fs::path& csv) {
    std::mt19937 random(20261222);
    std::uniform_real_distribution<double> lnSize(std::log(2.0), std::log(500.0));
    std::normal_distribution<double> scatter(0.0, 0.35);
    std::uniform_int_distribution<int> rating(1, 5);
    const char* const codes[] = {"vl", "l", "n", "h", "vh"};
    const double acap[] = {1.46, 1.19, 1.00, 0.86, 0.71};
    const double cplx[] = {0.70, 0.85, 1.00, 1.15, 1.30};
    const double a[] = {3.4644, 3.97, 3.312};
    const double b[] = {1.05, 1.12, 1.2};
    const char* const modes[] = {"organic", "semidetached", "embedded"};
    std::ofstream out(csv);
    out << "project,mode,kdsi,acap,cplx,effort,months\n";
    std::vector<CompletedProject> projects;
    projects.reserve(static_cast<std::size_t>(n));
    for (long long i = 0; i < n; ++i) {
        CompletedProject p;
        const int m = static_cast<int>(i % 3);
        const int ra = rating(random), rc = rating(random);
        p.mode = m + 2;
        p.kdsi = std::exp(lnSize(random));
        p.eaf = acap[ra - 1] * cplx[rc - 1];
        p.effort = 0.85 * a[m] * std::pow(p.kdsi, b[m]) * p.eaf * std::exp(scatter(random));
        p.months = 3.5 * std::pow(p.effort, 0.36) * std::exp(scatter(random) / 3);
        out << "P" << i << "," << modes[m] << "," << p.kdsi << "," << codes[ra - 1] << "," << codes[rc - 1] << ","
            << p.effort << "," << p.months << "\n";
        projects.push_back(p);
    }
    return projects;
}

void benchCalibrate(const std::string& binary, const fs::path& root) {
    fs::path dir = root / "calibrate";
    fs::create_directories(dir);
    ModeCoefficientTable base;
    base(1) = {6.8, 0.941, 4.376, 0.32};
    base(2) = {3.4644, 1.05, 3.65, 0.38};
    base(3) = {3.97, 1.12, 3.8, 0.35};
    base(4) = {3.312, 1.2, 4.376, 0.32};
    struct Run {
        double commandMs = 0;  // --fit ab
        double fitMs = 0;
        double pooledMs = 0;  // the default fit, one shop factor
        double pooledFitMs = 0;
        double awkMs = 0;
        double textMs = 0;  // --fit ab, the text report
        double textAwkMs = 0;
    };
    std::vector<Run> runs;
    for (long long n : {50000LL, 100000LL}) {
        const fs::path csv = dir / ("HISTORY" + std::to_string(n) + ".csv");
        const std::vector<CompletedProject> projects = syntheticProjects(n, csv);
        // The commands and their baseline all as whole processes.
        const std::vector<std::string> command = {
            binary, "calibrate", csv.string(), "--fit", "ab", "--format", "json", "-o", (dir / "LOCAL.RCF").string()};
        const std::vector<std::string> pooled = {
            binary, "calibrate", csv.string(), "--format", "json", "-o", (dir / "LOCAL.RCF").string()};
        const std::vector<std::string> awk = {"awk", "-F,", "{ s += $6 } END { print s }", csv.string()};
        Run r;
        std::tie(r.commandMs, r.awkMs) = sideBySide(
            7, [&] { processMs(command, dir / "calibrate.out"); }, [&] { processMs(awk); });
        const std::vector<std::string> text = {binary, "calibrate", csv.string(), "--fit", "ab"};
        std::tie(r.textMs, r.textAwkMs) = sideBySide(
            7, [&] { processMs(text, dir / "calibrate.out"); }, [&] { processMs(awk); });
        std::vector<double> pooledRuns;
        for (int i = 0; i < 7; ++i) pooledRuns.push_back(processMs(pooled, dir / "calibrate.out"));
        r.pooledMs = median(pooledRuns);
        std::vector<double> fit, pooledFit;
        for (int i = 0; i < 7; ++i) {
            fit.push_back(timeMs([&] { calibrate(projects, base, FitKind::ConstantAndExponent); }));
            pooledFit.push_back(timeMs([&] { calibrate(projects, base, FitKind::Pooled); }));
        }
        r.fitMs = median(fit);
        r.pooledFitMs = median(pooledFit);
        runs.push_back(r);
    }
    addTimeRow("calibrate --fit ab, 100,000 projects (CSV, fit, leave-one-out, JSON, .RCF)", runs[1].commandMs,
               "awk sum over the CSV", runs[1].awkMs);
    addTimeRow("calibrate (shop factor), 100,000 projects (CSV, fit, leave-one-out, JSON, .RCF)", runs[1].pooledMs,
               "awk sum over the CSV", runs[1].awkMs);
    addTimeRow("calibrate --fit ab, 100,000 projects, the text report", runs[1].textMs, "awk sum over the CSV",
               runs[1].textAwkMs);
    // Leave-one-out from running sums, or from the ranks of one sort: twice
    // the projects, a little over twice the time; a refit for each project
    // would make it four times.
    auto linear = [](const std::string& figure, double at100k, double at50k) {
        Row row{figure, fixed(at100k, 2) + " ms", "same, 50,000 projects", fixed(at50k, 2) + " ms",
                at50k > 0 ? fixed(at100k / at50k, 2) + "x" : "-"};
        row.goal = "linear (<= 2.5x)";
        row.verdict = verdictOf(at50k > 0 && at100k / at50k <= 2.5);
        rows.push_back(row);
    };
    linear("calibrate --fit ab, 100,000 projects", runs[1].commandMs, runs[0].commandMs);
    linear("fit and leave-one-out alone, 100,000 projects", runs[1].fitMs, runs[0].fitMs);
    linear("calibrate (shop factor), 100,000 projects", runs[1].pooledMs, runs[0].pooledMs);
    linear("shop factor and leave-one-out alone, 100,000 projects", runs[1].pooledFitMs, runs[0].pooledFitMs);
}

long childPeakKiB(const std::function<void()>& work) {
    pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    struct rusage usage {};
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
    Row row{"peak memory, load + compute + phase display, 1,000,000 modules", std::to_string(peaks[1]) + " KiB",
            "same with 1,000 modules", std::to_string(peaks[0]) + " KiB",
            fixed(static_cast<double>(peaks[1]) / peaks[0], 2) + "x (" + std::to_string(peaks[1] - peaks[0]) +
                " KiB more)"};
    row.goal = "<= 1024 KiB more";
    row.verdict = verdictOf(peaks[1] - peaks[0] <= 1024);
    rows.push_back(row);
}

// Simulation runs of a session: `runs` over its modules with `threads`
// threads (0: every core).
double simulateMs(bench::HeadlessProgram& hp, long long runs, unsigned threads) {
    WorkFileModules modules(hp.program());
    SessionSimulation simulation(hp.program().state, modules);
    SimulationSettings settings;
    settings.runs = runs;
    settings.threads = threads;
    return timeMs([&] { simulation.run(settings); });
}

void benchSimulate(const std::string& binary, const fs::path& root) {
    fs::path dir = root / "simulate";
    fs::create_directories(dir);
    bench::HeadlessProgram hp(dir);
    hp.writeModules(1000);
    hp.compute();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());

    std::vector<double> all, one;
    for (int run = 0; run < 5; ++run) {
        all.push_back(simulateMs(hp, 10000, 0));
        one.push_back(simulateMs(hp, 10000, 1));
    }
    Row row{"simulate 10,000 runs, 1,000 modules, " + std::to_string(cores) + " threads", fixed(median(all), 1) + " ms",
            "the same on one thread", fixed(median(one), 1) + " ms", fixed(median(one) / median(all), 2) + "x faster"};
    row.goal = "<= 1000 ms";
    row.verdict = verdictOf(median(all) <= 1000);
    rows.push_back(row);

    // The whole command: load of the session file, the runs, the text.
    fs::path file = dir / "SIM.RDF";
    hp.save(file);
    std::vector<double> command;
    for (int run = 0; run < 5; ++run) command.push_back(processMs({binary, "simulate", file.string()}));
    Row whole{"zanto simulate SIM.RDF (10,000 runs, 1,000 modules)", fixed(median(command), 1) + " ms", "-", "-", "-"};
    whole.goal = "<= 1000 ms";
    whole.verdict = verdictOf(median(command) <= 1000);
    rows.push_back(whole);

    // A run costs in proportion to the modules: per run and module at ten
    // times the modules, against 1,000 modules, one thread each.
    fs::create_directories(dir / "large");
    bench::HeadlessProgram large(dir / "large");
    large.writeModules(10000);
    large.compute();
    std::vector<double> small, big;
    for (int run = 0; run < 5; ++run) {
        small.push_back(simulateMs(hp, 2000, 1) * 1e6 / (2000.0 * 1000));
        big.push_back(simulateMs(large, 2000, 1) * 1e6 / (2000.0 * 10000));
    }
    Row linear{"simulate per run and module, 10,000 modules", fixed(median(big), 1) + " ns", "at 1,000 modules",
               fixed(median(small), 1) + " ns", fixed(median(big) / median(small), 2) + "x"};
    linear.goal = "linear (<= 1.2x)";
    linear.verdict = verdictOf(median(big) / median(small) <= 1.2);
    rows.push_back(linear);

    // Memory: one single value a run for each of the five figures.
    const long runsFew = 10000, runsMany = 1000000;
    long peakFew = childPeakKiB([&] { simulateMs(hp, runsFew, 0); });
    long peakMany = childPeakKiB([&] { simulateMs(hp, runsMany, 0); });
    const double perRun = (peakMany - peakFew) * 1024.0 / (runsMany - runsFew);
    Row memory{"simulate peak memory, 1,000,000 runs", std::to_string(peakMany) + " KiB", "10,000 runs",
               std::to_string(peakFew) + " KiB", fixed(perRun, 1) + " B a run"};
    memory.goal = "<= 24 B a run";
    memory.verdict = verdictOf(perRun <= 24);
    rows.push_back(memory);

    // The same 10^8 module draws as many runs over few modules and as few
    // runs over many, both as whole commands, alternating; and their peak
    // memory.
    const fs::path few = dir / "FEW.RDF", many = dir / "many" / "MANY.RDF";
    hp.save(few);
    {
        fs::create_directories(dir / "many");
        bench::HeadlessProgram big(dir / "many");
        big.writeModules(1000000);
        big.compute();
        big.save(many);
    }
    const std::vector<std::string> fewRuns = {binary, "simulate", few.string(), "--runs", "100000"};
    const std::vector<std::string> manyRuns = {binary, "simulate", many.string(), "--runs", "100"};
    auto [manyMs, fewMs] = sideBySide(
        7, [&] { processMs(manyRuns); }, [&] { processMs(fewRuns); });
    addTimeRow("zanto simulate, 1,000,000 modules x 100 runs", manyMs, "1,000 modules x 100,000 runs", fewMs, 1.5);
    const long peakFewModules = peakKiB({binary, "simulate", few.string(), "--runs", "100"}, "/dev/null", dir);
    const long peakManyModules = peakKiB(manyRuns, "/dev/null", dir);
    Row modulesMemory{"peak memory, zanto simulate, 1,000,000 modules x 100 runs",
                      std::to_string(peakManyModules) + " KiB", "1,000 modules x 100 runs",
                      std::to_string(peakFewModules) + " KiB",
                      std::to_string(peakManyModules - peakFewModules) + " KiB more"};
    modulesMemory.goal = "<= 32768 KiB more";
    modulesMemory.verdict = verdictOf(peakManyModules - peakFewModules <= 32768);
    rows.push_back(modulesMemory);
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
    for (auto [figure, bytes] : {std::pair{"terminal bytes: one highlight move", moveBytes},
                                 std::pair{"terminal bytes: one space-bar cycle", cycleBytes}}) {
        Row row{figure, std::to_string(bytes), "-", "-", "-"};
        row.goal = "< 100";
        row.verdict = verdictOf(bytes < 100);
        rows.push_back(row);
    }
}

// What a user waits for after a key, in a pty, from the key to the last byte
// of the answer: Escape closing a menu, and on the factors screen of a
// session of 100,000 modules a highlight move and F2 (which computes the
// estimate and shows the phase display).
void benchKeyLatency(const std::string& binary, const fs::path& root) {
    fs::path dir = root / "keys";
    fs::create_directories(dir);
    {
        bench::HeadlessProgram hp(dir);
        hp.writeModules(100000);
        hp.compute();
        hp.save(dir / "BENCH.RDF");
    }
    PtySession s(binary, dir.string());
    s.readUntil("Hit Return Key To Start");
    s.readUntilQuiet();
    // Files > Load data file, the one file in the picker; the load ends in
    // the phase display with the Files menu open.
    s.send("f");
    s.readUntilQuiet(100);
    s.send("l");
    s.readUntil("BENCH");
    s.readUntilQuiet(100);
    s.send("\r");
    s.readUntil("PHASE DISTRIBUTION");
    s.readUntilQuiet(100);
    s.send("\x1b");
    s.readUntilQuiet(100);

    std::vector<double> escapeMs, moveMs, f2Ms;
    for (int run = 0; run < 15; ++run) {
        // RETURN opens the highlighted menu, Escape closes it.
        s.send("\r");
        s.readUntilQuiet(100);
        escapeMs.push_back(s.answerMs("\x1b", 100));
    }
    for (int run = 0; run < 7; ++run) {
        // Environment > Edit factors; F2 leaves it with its menu open.
        s.send("e");
        s.readUntilQuiet(100);
        s.send("e");
        s.readUntil("ESC - EXIT SCREEN");
        s.readUntilQuiet(100);
        for (int move = 0; move < 3; ++move) moveMs.push_back(s.answerMs("\x1bOB", 100));
        f2Ms.push_back(s.answerMs("\x1bOQ", 100));
        s.send("\x1b");
        s.readUntilQuiet(100);
    }
    s.send("q");
    s.readUntilQuiet(100);
    s.send("\r");
    s.wait();

    const double delay = kEscapeDelayMs;
    Row escape{"Escape to screen, closing a menu", fixed(median(escapeMs), 2) + " ms", "escape delay",
               fixed(delay, 2) + " ms", fixed(median(escapeMs) / delay, 2) + "x"};
    escape.goal = "<= " + fixed(delay + 1, 0) + " ms";
    escape.verdict = verdictOf(median(escapeMs) <= delay + 1);
    rows.push_back(escape);
    rows.push_back({"key to screen: highlight move, factors screen, 100,000 modules", fixed(median(moveMs), 2) + " ms",
                    "-", "-", "-"});
    rows.push_back(
        {"key to screen: F2 on the factors screen, 100,000 modules", fixed(median(f2Ms), 2) + " ms", "-", "-", "-"});
}

// A source tree of 20,000 files in a git work tree: C, Python and shell in
// 200 folders, with comments and blank lines, and a tenth of them prose.
void writeSourceTree(const fs::path& tree) {
    for (int f = 0; f < 20000; ++f) {
        const fs::path folder = tree / ("part" + std::to_string(f % 20)) / ("unit" + std::to_string(f % 200));
        if (f < 200) fs::create_directories(folder);
        std::string text;
        std::string name;
        if (f % 10 == 9) {
            name = "notes" + std::to_string(f) + ".md";
            text = "# Notes\n\nSome prose about the unit.\n";
        } else if (f % 3 == 0) {
            name = "tool" + std::to_string(f) + ".py";
            text = "# A tool\nimport sys\n\n\ndef run(n):\n    return n * " + std::to_string(f) + "\n";
            for (int k = 0; k < 20; ++k)
                text += "\ndef f" + std::to_string(k) + "(x):\n    return x + " + std::to_string(k) + "\n";
        } else {
            name = "file" + std::to_string(f) + ".c";
            text = "/* unit " + std::to_string(f) + " */\n#include <stdio.h>\n\n";
            for (int k = 0; k < 20; ++k)
                text += "int f" + std::to_string(k) + "(int x) {\n    // step\n    return x + " +
                        std::to_string(k + f) + ";\n}\n\n";
        }
        std::ofstream(folder / name) << text;
    }
    processMs({"git", "-C", tree.string(), "init", "-q"});
    processMs({"git", "-C", tree.string(), "add", "."});
    processMs({"git", "-C", tree.string(), "-c", "user.name=bench", "-c", "user.email=bench@example.org", "commit",
               "-qm", "tree"});
}

// zanto estimate on a tree of 20,000 files against cloc alone on the same
// tree: the counter's time bounds it.
void benchEstimate(const std::string& binary, const fs::path& root) {
    if (runProcess({"cloc", "--version"}).status != 0) {
        std::cerr << "cloc is not installed: no estimate row\n";
        return;
    }
    const fs::path tree = root / "tree";
    writeSourceTree(tree);
    const std::vector<std::string> estimate = {binary, "estimate", tree.string(), "--format", "json"};
    const std::vector<std::string> cloc = {"cloc", "--quiet", "--by-file", "--json", tree.string()};
    processMs(estimate);  // the files in the page cache for both
    auto [estimateMs, clocMs] = sideBySide(
        3, [&] { processMs(estimate); }, [&] { processMs(cloc); });
    addTimeRow("zanto estimate, a git tree of 20,000 files", estimateMs, "cloc --by-file --json of the tree", clocMs,
               1.1);
}

void printTable() {
    const std::vector<std::string> heading = {"figure", "value", "baseline", "value", "ratio", "goal", ""};
    auto fields = [](const Row& r) {
        return std::vector<std::string>{r.figure, r.value, r.baseline, r.baselineValue, r.ratio, r.goal, r.verdict};
    };
    std::vector<std::size_t> w(heading.size());
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = heading[i].size();
    for (const auto& r : rows) {
        auto f = fields(r);
        for (std::size_t i = 0; i < w.size(); ++i) w[i] = std::max(w[i], f[i].size());
    }
    // Texts to the left, figures to the right.
    const bool right[] = {false, true, false, true, true, false, false};
    auto line = [&](const std::vector<std::string>& f) {
        std::string out;
        for (std::size_t i = 0; i < f.size(); ++i) {
            std::string pad(w[i] - f[i].size(), ' ');
            out += right[i] ? pad + f[i] : f[i] + pad;
            if (i + 1 < f.size()) out += "  ";
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        std::printf("%s\n", out.c_str());
    };
    line(heading);
    for (const auto& r : rows) line(fields(r));
}

}  // namespace

int main(int argc, char** argv) {
    std::string binary = argc > 1 ? argv[1] : "build-bench/zanto";
    binary = fs::absolute(binary).string();
    fs::path root = fs::temp_directory_path() / ("zanto-bench-" + std::to_string(getpid()));
    fs::create_directories(root);
    // An optional second argument picks one group: compute, files, search,
    // memory, simulate, subcommands, terminal, keys, calibrate or estimate.
    std::string only = argc > 2 ? argv[2] : "";
    auto wanted = [&](const char* group) { return only.empty() || only == group; };
    try {
        if (wanted("compute")) benchComputeEstimate(root);
        if (wanted("files")) benchSessionFiles(root);
        if (wanted("search")) benchScheduleSearch(root);
        if (wanted("memory")) benchMemory(root);
        if (wanted("simulate")) benchSimulate(binary, root);
        if (wanted("subcommands")) benchSubcommands(binary, root);
        if (wanted("terminal")) benchTerminal(binary, root);
        if (wanted("keys")) benchKeyLatency(binary, root);
        if (wanted("calibrate")) benchCalibrate(binary, root);
        if (wanted("estimate")) benchEstimate(binary, root);
    } catch (const std::exception& e) {
        std::cerr << "benchmark failed: " << e.what() << "\n";
    } catch (const RuntimeFailure& f) {
        std::cerr << "benchmark failed with error " << f.code << "\n";
    }
    printTable();
    // ZANTO_BENCH_KEEP keeps the generated files for a closer look.
    if (std::getenv("ZANTO_BENCH_KEEP")) {
        std::cerr << "benchmark files kept in " << root.string() << "\n";
        return 0;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
