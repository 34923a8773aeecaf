/*
 * Runs the program's own commands on a virtual terminal and measures what a schedule search costs.
 * Random module records fill the work file first. The commands then share one Program, so its
 * state and counters carry over from call to call.
 */
#include "bench_session.h"

#include <chrono>
#include <cstdio>

#include "core/numbers.h"
#include "shell/session_file.h"
#include "model/constraints.h"
#include "screens/constraint_screens.h"
#include "app/estimating.h"
#include "reports/phase_display.h"
#include "shell/ZANTO.h"
#include "core/errors.h"

namespace zanto::bench {

// program_ is declared last in the class, so the terminal, printer and clock passed to it are
// built before it and destroyed after it.
HeadlessProgram::HeadlessProgram(const std::filesystem::path& folder) : program_(terminal_, printer_, clock_, folder) {
    initialiseSession(program_);
}

CodeModule ModuleMix::next(long long record) {
    CodeModule m;
    // Names of one to sixteen characters, some left for the record number.
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    std::size_t length = below(17);
    if (length == 0) {
        m.name = "MOD" + std::to_string(record);
    } else {
        for (std::size_t i = 0; i < length; ++i) m.name += kLetters[below(sizeof kLetters - 1)];
    }
    const std::uint64_t roll = below(100);
    // Rolls 62 to 89 and 95 to 99 are adapted, 33 in 100. Rolls from 90 up are also deleted, so 92
    // gives a deleted new module and 97 a deleted adapted one.
    const bool adapted = (roll >= 62 && roll < 90) || roll >= 95;
    if (!adapted) {
        // Most probable size from tens to hundreds of thousands of lines.
        static const std::uint64_t kScales[] = {10, 100, 1000, 10000, 100000};
        const float mostProbable = 1 + static_cast<float>(below(kScales[below(5)]));
        // Keeps low <= most probable <= high: for 100, low falls in 50 to 100 and high in 100 to
        // 200.
        const float low = mostProbable - static_cast<float>(below(static_cast<std::uint64_t>(mostProbable / 2) + 1));
        const float high = mostProbable + static_cast<float>(below(static_cast<std::uint64_t>(mostProbable) + 1));
        m.kind = 1;
        m.value1 = low;
        m.value2 = mostProbable;
        m.value3 = high;
        m.value4 = (4.0f * mostProbable + low + high) / 6.0f;
    } else {
        m.kind = 2;
        m.value1 = 10 + static_cast<float>(below(200000));
        m.value2 = static_cast<float>(below(1001)) / 10.0f;
        m.value3 = static_cast<float>(below(1001)) / 10.0f;
        m.value4 = static_cast<float>(below(1001)) / 10.0f;
    }
    // A deleted record keeps the values it had.
    if (roll >= 90) m.kind = 0;
    return m;
}

void HeadlessProgram::writeModules(long long n) {
    WorkFile& file = program_.workFile;
    file.recreate();
    ModuleMix mix;
    for (long long i = 1; i <= n; ++i) file.write(i, mix.next(i));
    file.close();
    program_.state.moduleCount = static_cast<float>(n);
}

void HeadlessProgram::compute() { runEstimate(program_); }

void HeadlessProgram::phaseDisplay() { showPhaseDisplay(program_); }

// The keys are queued before the command starts, and either exception counts as its end, so the
// caller goes on with the state reached.
void HeadlessProgram::runWithKeys(const std::string& keys, void (*command)(Program&)) {
    terminal_.type(keys);
    try {
        command(program_);
    } catch (const ScriptEnded&) {
    } catch (const ReturnToMenu&) {
    }
}

void HeadlessProgram::save(const std::filesystem::path& file) {
    // Only the stem is typed; the folder and extension of the argument have no effect.
    runWithKeys(file.stem().string() + "\r", saveSessionFile);
}

void HeadlessProgram::load(const std::filesystem::path&) {
    runWithKeys("\r", [](Program& p) { loadSessionFile(p); });
}

float HeadlessProgram::nominalSchedule() {
    compute();
    return program_.state.totalSchedule;
}

SearchFigures HeadlessProgram::forceSchedule(float months) {
    // The counters run on across commands, so the figures are differences from these starting
    // values.
    const long long estimates = program_.counters.estimates;
    const long long reads = program_.counters.moduleListReads;
    // Drops the leading blank of a positive number, so 20.5 is typed as "20.5" and Enter; a
    // negative one would lose its sign.
    const std::string keys = numberText(months).substr(1) + "\r";
    auto start = std::chrono::steady_clock::now();
    runWithKeys(keys, forceTotalSchedule);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {program_.counters.estimates - estimates, program_.counters.moduleListReads - reads, ms};
}

}  // namespace zanto::bench
