// A program without a terminal for benchmarks: scripted keys drive the same
// commands a user runs.
#pragma once

#include <filesystem>
#include <string>

#include "console/clock.h"
#include "console/printer.h"
#include "console/virtual_terminal.h"
#include "app/program.h"

namespace zanto::bench {

struct SearchFigures {
    long long estimates = 0;
    long long reads = 0;
    double milliseconds = 0;  // the command alone
};

class HeadlessProgram {
public:
    explicit HeadlessProgram(const std::filesystem::path& folder);

    // Writes n modules, new and adapted in turn, and sets moduleCount.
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
