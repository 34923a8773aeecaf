// A program without a terminal for benchmarks: scripted keys drive the same
// commands a user runs.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "text/clock.h"
#include "text/printer.h"
#include "terminal/virtual_terminal.h"
#include "app/program.h"

namespace zanto::bench {

struct SearchFigures {
    long long estimates = 0;
    long long reads = 0;
    double milliseconds = 0;  // the command alone
};

// Module lists as users build them: new and adapted modules in no order,
// sizes of every magnitude, rework percentages with a decimal, a tenth of the
// records deleted. The same seed gives the same list on every run.
class ModuleMix {
public:
    explicit ModuleMix(std::uint64_t seed = 20261222) : random_(seed) {}
    CodeModule next(long long record);

private:
    std::uint64_t below(std::uint64_t n) { return random_() % n; }
    std::mt19937_64 random_;
};

class HeadlessProgram {
public:
    explicit HeadlessProgram(const std::filesystem::path& folder);

    // Writes n modules of the mix and sets moduleCount.
    void writeModules(long long n);
    void compute();
    void phaseDisplay();
    // Save and load through the Files commands (name entry, picker).
    void save(const std::filesystem::path& file);
    void load(const std::filesystem::path& file);
    // The nominal total schedule (computes the estimate).
    float nominalSchedule();
    // The total-schedule command with `months` typed in.
    SearchFigures forceSchedule(float months);

    Program& program() { return program_; }

private:
    void runWithKeys(const std::string& keys, void (*command)(Program&));

    VirtualTerminal terminal_;
    MemoryPrinterSink sink_;
    Printer printer_{sink_};
    FixedClock clock_{2026, 12, 22, 14, 5, 9};
    Program program_;
};

}  // namespace zanto::bench
