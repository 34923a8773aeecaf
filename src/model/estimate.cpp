// The estimation: size from the work file, effort at three sizes, the
// development schedule and the six phases. Figures are stored as single
// values; the arithmetic between two stored figures runs in double.
#include "model/estimate.h"

#include <cmath>

#include "core/numbers.h"
#include "core/session_state.h"
#include "model/activity.h"

namespace zanto {

namespace {

bool anyConstraint(const SessionState& s) {
    return isSet(s.totalScheduleForced) || isSet(s.phaseScheduleForced) || isSet(s.phaseStaffForced);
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

bool computeEstimate(SessionState& s, ModuleSource& modules, Sizing sizing, ModelCounters* counters) {
    if (counters) ++counters->estimates;
    s.recalcNeeded = kFalse;

    // A constraint search sizes once and then reuses the size.
    if (sizing == Sizing::ReadModules) {
        sumCodeModules(s, modules, counters);
        if (s.kdsiNominal == 0) {
            computeActivityDistribution(s);
            return false;
        }
    }

    computeEaf(s);

    // The equations of the development mode.
    int mode = static_cast<int>(roundHalfEven(s.factorRating(20)));
    s.coefA = s.modeCoefficients(mode, 1);
    s.coefB = s.modeCoefficients(mode, 2);
    s.coefC = s.modeCoefficients(mode, 3);
    s.coefD = s.modeCoefficients(mode, 4);

    // Effort at the nominal size and 3 sigma either side; a low size below
    // zero has no effort of its own.
    float spread = static_cast<float>(3.0 * s.kdsiSigma);
    s.effortNominal = effortEquation(s, s.kdsiNominal);
    s.effortHigh = effortEquation(s, s.kdsiNominal + spread);
    float lowSize = s.kdsiNominal - spread;
    s.effortLow = lowSize < 0 ? 0.0f : effortEquation(s, lowSize);

    // The environmental modifier.
    s.effortNominal = static_cast<float>(double(s.effortNominal) * s.eaf);
    s.effortLow = static_cast<float>(double(s.effortLow) * s.eaf);
    s.effortHigh = static_cast<float>(double(s.effortHigh) * s.eaf);

    // The development schedule; the schedule equation works on 152-hour
    // man-months. A constraint keeps the schedule it set.
    if (!anyConstraint(s)) s.tdev = scheduleEquation(s, s.effortNominal);

    // Man-months of the session's hours.
    s.effortNominal = static_cast<float>(double(s.effortNominal) * 152 / s.hoursPerManMonth);
    s.effortLow = static_cast<float>(double(s.effortLow) * 152 / s.hoursPerManMonth);
    s.effortHigh = static_cast<float>(double(s.effortHigh) * 152 / s.hoursPerManMonth);

    // Phase efforts; System Engineering and DT&E may be forced.
    float sysEng = isSet(s.sysEngForced) ? s.sysEngPercent : s.phasePercent(1, 1);
    s.phases(1).effort = static_cast<float>(double(sysEng) * s.effortNominal / 100);
    for (int k = 2; k <= 5; ++k)
        s.phases(k).effort = static_cast<float>(double(s.phasePercent(1, k)) * s.effortNominal / 100);
    float dte = isSet(s.dteForced) ? s.dtePercent : s.dteNominalPercent;
    s.phases(6).effort = static_cast<float>(double(dte) * s.effortNominal / 100);

    // System Engineering and DT&E on top: the same two amounts, from the
    // nominal size, go onto all three efforts.
    float sysEngEffort = s.phases(1).effort;
    float dteEffort = s.phases(6).effort;
    s.effortNominal = static_cast<float>(double(s.effortNominal) + sysEngEffort + dteEffort);
    s.effortLow = static_cast<float>(double(s.effortLow) + sysEngEffort + dteEffort);
    s.effortHigh = static_cast<float>(double(s.effortHigh) + sysEngEffort + dteEffort);

    phaseSchedulesAndStaff(s);

    double sum = 0;
    for (int k = 1; k <= 6; ++k) sum += s.phases(k).schedule;
    s.phaseScheduleSum = static_cast<float>(sum);

    // The total schedule keeps the calculated value while a constraint is in force.
    if (!anyConstraint(s)) s.totalSchedule = s.phaseScheduleSum;

    // A phase without effort has no schedule and no staff; cleared after the
    // sum, which keeps the schedules as they stood.
    for (int k : {1, 6}) {
        PhaseFigures& p = s.phases(k);
        if (p.effort == 0) {
            p.schedule = 0;
            p.staff = 0;
        }
    }

    computeActivityDistribution(s);
    return true;
}

void sumCodeModules(SessionState& s, ModuleSource& modules, ModelCounters* counters) {
    if (counters) ++counters->moduleListReads;
    SizeSums sums;
    modules.sumSizes(static_cast<long long>(roundHalfEven(s.moduleCount)), sums);
    s.kdsiNominal = static_cast<float>(sums.size / 1000);
    s.kdsiSigma = static_cast<float>(std::sqrt(sums.variance) / 1000);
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

}  // namespace zanto
