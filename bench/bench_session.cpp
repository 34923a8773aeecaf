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

HeadlessProgram::HeadlessProgram(const std::filesystem::path& folder)
    : program_(terminal_, printer_, clock_, folder) {
    program_.state.actionWord = "OFF";
    initialiseSession(program_);
}

void HeadlessProgram::writeModules(long long n) {
    WorkFile& file = program_.workFile;
    file.recreate();
    for (long long i = 1; i <= n; ++i) {
        CodeModule m;
        char name[32];
        std::snprintf(name, sizeof name, "MOD%lld", i);
        m.name = name;
        if (i % 2) {
            m.kind = 1;
            m.value1 = 800;
            m.value2 = 1000;
            m.value3 = 1400;
            m.value4 = (800 + 4 * 1000 + 1400) / 6.0f;
        } else {
            m.kind = 2;
            m.value1 = 2000;
            m.value2 = 10;
            m.value3 = 20;
            m.value4 = 30;
        }
        file.write(i, m);
    }
    file.close();
    program_.state.moduleCount = static_cast<float>(n);
}

void HeadlessProgram::compute() {
    program_.state.actionWord = "";
    runEstimate(program_);
}

void HeadlessProgram::phaseDisplay() { showPhaseDisplay(program_); }

void HeadlessProgram::runWithKeys(const std::string& keys, void (*command)(Program&)) {
    terminal_.type(keys);
    try {
        command(program_);
    } catch (const ScriptEnded&) {
    } catch (const ReturnToMenu&) {
    }
}

void HeadlessProgram::save(const std::filesystem::path& file) {
    runWithKeys(file.stem().string() + "\r", saveSessionFile);
}

void HeadlessProgram::load(const std::filesystem::path&) { runWithKeys("\r", loadSessionFile); }

float HeadlessProgram::nominalSchedule() {
    compute();
    return program_.state.totalSchedule;
}

SearchFigures HeadlessProgram::forceSchedule(float months) {
    const long long estimates = program_.counters.estimates;
    const long long reads = program_.counters.moduleListReads;
    const std::string keys = numberText(months).substr(1) + "\r";
    auto start = std::chrono::steady_clock::now();
    runWithKeys(keys, forceTotalSchedule);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {program_.counters.estimates - estimates, program_.counters.moduleListReads - reads, ms};
}

}  // namespace zanto::bench
