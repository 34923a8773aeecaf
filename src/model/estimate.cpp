// The estimation: size from the work file, effort at three sizes, the
// development schedule and the six phases. Figures are stored as single
// values; the arithmetic between two stored figures runs in double.
#include "model/estimate.h"

#include <cmath>

#include "console/numbers.h"
#include "shell/dialogue.h"
#include "shell/errors.h"
#include "shell/program.h"
#include "shell/recovery.h"

namespace zanto {

namespace {

bool anyConstraint(const SessionState& s) {
    return isSet(s.totalScheduleForced) || isSet(s.phaseScheduleForced) || isSet(s.phaseStaffForced);
}

[[noreturn]] void noCodeNotice(Program& program) {
    messageBox(program, 7);
    printAt(program, 8, 14, "You have not entered any new or adapted code modules.");
    printAt(program, 9, 14, "The program must have at least one entered to continue.");
    throw ReturnToMenu{};
}

// Schedules and staff of the six phases (the phase efforts are set).
void phaseSchedulesAndStaff(SessionState& s) {
    if (!isSet(s.phaseScheduleForced)) {
        if (isSet(s.phaseStaffForced)) {
            for (int k = 1; k <= 6; ++k) {
                PhaseFigures& p = s.phases(k);
                p.schedule = p.staff == 0 ? 0.0f : static_cast<float>(double(p.effort) / p.staff);
            }
        } else {
            // A forced System Engineering or DT&E phase keeps the schedule
            // entered on its own screen.
            if (!isSet(s.sysEngForced))
                s.phases(1).schedule = static_cast<float>(double(s.phasePercent(2, 1)) * s.tdev / 100);
            for (int k = 2; k <= 5; ++k)
                s.phases(k).schedule = static_cast<float>(double(s.phasePercent(2, k)) * s.tdev / 100);
            if (!isSet(s.dteForced))
                s.phases(6).schedule = static_cast<float>(double(s.dteNominalSchedulePercent) * s.tdev / 100);
        }
    }
    if (!isSet(s.phaseStaffForced)) {
        for (int k = 1; k <= 6; ++k) {
            PhaseFigures& p = s.phases(k);
            p.staff = p.schedule == 0 ? 0.0f : static_cast<float>(double(p.effort) / p.schedule);
        }
    }
}

}  // namespace

void computeEstimate(Program& program) {
    SessionState& s = program.state;
    ++program.counters.estimates;

    // 1
    program.console.clearScreen();
    s.recalcNeeded = kFalse;

    // 2: a constraint search sizes once ("force") and then reuses the size.
    if (s.actionWord != "iterate") {
        if (s.actionWord == "force") s.actionWord = "iterate";
        sumCodeModules(program);
        if (s.kdsiNominal == 0) noCodeNotice(program);
    }

    // 3
    computeEaf(s);

    // 4
    int mode = static_cast<int>(roundHalfEven(s.factorRating(20)));
    s.coefA = s.modeCoefficients(mode, 1);
    s.coefB = s.modeCoefficients(mode, 2);
    s.coefC = s.modeCoefficients(mode, 3);
    s.coefD = s.modeCoefficients(mode, 4);

    // 5: a low size below zero has no effort of its own.
    float spread = static_cast<float>(3.0 * s.kdsiSigma);
    s.effortNominal = effortEquation(s, s.kdsiNominal);
    s.effortHigh = effortEquation(s, s.kdsiNominal + spread);
    float lowSize = s.kdsiNominal - spread;
    s.effortLow = lowSize < 0 ? 0.0f : effortEquation(s, lowSize);

    // 6
    s.effortNominal = static_cast<float>(double(s.effortNominal) * s.eaf);
    s.effortLow = static_cast<float>(double(s.effortLow) * s.eaf);
    s.effortHigh = static_cast<float>(double(s.effortHigh) * s.eaf);

    // 7: the schedule equation works on 152-hour man-months.
    if (!anyConstraint(s)) s.tdev = scheduleEquation(s, s.effortNominal);

    // 8
    s.effortNominal = static_cast<float>(double(s.effortNominal) * 152 / s.hoursPerManMonth);
    s.effortLow = static_cast<float>(double(s.effortLow) * 152 / s.hoursPerManMonth);
    s.effortHigh = static_cast<float>(double(s.effortHigh) * 152 / s.hoursPerManMonth);

    // 9
    float sysEng = isSet(s.sysEngForced) ? s.sysEngPercent : s.phasePercent(1, 1);
    s.phases(1).effort = static_cast<float>(double(sysEng) * s.effortNominal / 100);
    for (int k = 2; k <= 5; ++k)
        s.phases(k).effort = static_cast<float>(double(s.phasePercent(1, k)) * s.effortNominal / 100);
    float dte = isSet(s.dteForced) ? s.dtePercent : s.dteNominalPercent;
    s.phases(6).effort = static_cast<float>(double(dte) * s.effortNominal / 100);

    // 10: the same two amounts, from the nominal size, go onto all three.
    float sysEngEffort = s.phases(1).effort;
    float dteEffort = s.phases(6).effort;
    s.effortNominal = static_cast<float>(double(s.effortNominal) + sysEngEffort + dteEffort);
    s.effortLow = static_cast<float>(double(s.effortLow) + sysEngEffort + dteEffort);
    s.effortHigh = static_cast<float>(double(s.effortHigh) + sysEngEffort + dteEffort);

    // 11
    phaseSchedulesAndStaff(s);

    // 12
    double sum = 0;
    for (int k = 1; k <= 6; ++k) sum += s.phases(k).schedule;
    s.phaseScheduleSum = static_cast<float>(sum);

    // 13
    if (!anyConstraint(s)) s.totalSchedule = s.phaseScheduleSum;

    // 14: after the sum, which keeps the schedules as they stood.
    for (int k : {1, 6}) {
        PhaseFigures& p = s.phases(k);
        if (p.effort == 0) {
            p.schedule = 0;
            p.staff = 0;
        }
    }
}

void sumCodeModules(Program& program) {
    SessionState& s = program.state;
    WorkFile& file = program.workFile;
    ++program.counters.moduleListReads;

    withRecovery(program, [&] { file.open(); });
    double size = 0;
    double variance = 0;
    long long count = static_cast<long long>(roundHalfEven(s.moduleCount));
    for (long long k = 1; k <= count; ++k) {
        ModuleSizes m = withRecovery(program, [&] { return file.readSizes(k); });
        if (m.kind == 1) {
            size += m.value4;
            double spread = (double(m.value3) - m.value1) / 6;
            variance += spread * spread;
        } else if (m.kind == 2) {
            double equivalent =
                double(m.value1) * (0.4 * m.value2 + 0.3 * m.value3 + 0.3 * m.value4) / 100;
            size += equivalent;
            variance += (0.2 * equivalent) * (0.2 * equivalent);
        }
    }
    withRecovery(program, [&] { file.close(); });

    s.kdsiNominal = static_cast<float>(size / 1000);
    s.kdsiSigma = static_cast<float>(std::sqrt(variance) / 1000);
}

void computeEaf(SessionState& state) {
    double product = 1.0;
    for (int i = 1; i <= 20; ++i) product *= state.factorValue(i);
    state.eaf = static_cast<float>(product);
}

float effortEquation(const SessionState& state, float kdsi) {
    return static_cast<float>(double(state.coefA) * std::pow(double(kdsi), double(state.coefB)));
}

float scheduleEquation(const SessionState& state, float effort) {
    return static_cast<float>(double(state.coefC) * std::pow(double(effort), double(state.coefD)));
}

void recomputeIfNeeded(Program& program) {
    while (isSet(program.state.recalcNeeded)) computeEstimate(program);
}

}  // namespace zanto
