/*
 * Lays the six phases end to end on a time line and cuts it into months, then carries effort and
 * cost on through the maintenance years. Both plans read a computed session and leave it
 * unchanged. Sums run in double and become single only when stored, so rounding does not build up
 * from row to row.
 */
#include "model/month_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/session_state.h"
#include "model/maintenance.h"

namespace zanto {

namespace {

struct PhaseSpan {
    double from = 0;
    double to = 0;
    double effort = 0;
    double staff = 0;
};

double costOf(const SessionState& s, double effort) { return effort * s.hoursPerManMonth * s.dollarsPerManHour; }

}  // namespace

std::vector<PlanMonth> monthPlan(const SessionState& s) {
    PhaseSpan spans[6];
    double begin = 0;
    bool anyEffort = false;
    for (int k = 1; k <= 6; ++k) {
        const PhaseFigures& p = s.phases(k);
        // Each phase starts exactly where the last one ended, so no gap or overlap can lose
        // effort.
        spans[k - 1] = {begin, begin + p.schedule, p.effort, p.staff};
        begin += p.schedule;
        anyEffort = anyEffort || p.effort != 0;
    }
    std::vector<PlanMonth> months;
    const double total = s.phaseScheduleSum;
    // Must come before the cast below: an infinite, NaN or huge total has no int value.
    if (!std::isfinite(total) || total > kMaxPlanMonths) return months;
    // 10.2 months give 11 rows; a zero total still gives one row if a phase has effort to place.
    const int count = total > 0 ? static_cast<int>(std::ceil(total)) : (anyEffort ? 1 : 0);
    // The month a point in time falls in: (m - 1, m] is month m.
    auto monthAt = [&](double at) { return std::clamp(static_cast<int>(std::ceil(at)), 1, count); };

    months.resize(static_cast<std::size_t>(count));
    double cumulative = 0;
    for (int m = 1; m <= count; ++m) {
        PlanMonth& month = months[static_cast<std::size_t>(m - 1)];
        month.month = m;
        const double low = m - 1;
        // The last month takes whatever the phases hold beyond it (a sum in
        // double that passes the single total).
        const double high = m == count ? std::numeric_limits<double>::infinity() : m;
        double effort = 0, staffMonths = 0, held = 0;
        for (int k = 1; k <= 6; ++k) {
            const PhaseSpan& p = spans[k - 1];
            const double length = p.to - p.from;
            if (length > 0) {
                // A phase from 2.5 to 4.25 has a share of 0.5 in month 3; with effort 7 it adds 7
                // * 0.5 / 1.75 = 2.
                const double share = std::min(high, p.to) - std::max(low, p.from);
                if (!(share > 0)) continue;
                effort += p.effort * share / length;
                staffMonths += p.staff * share;
                held += share;
                month.phases.push_back(k);
            } else if (p.effort != 0 && monthAt(std::floor(p.from) + 1) == m) {
                effort += p.effort;
                month.phases.push_back(k);
            }
        }
        for (int k = 1; k <= 6; ++k) {
            const PhaseSpan& p = spans[k - 1];
            // A phase ending at exactly 3.0 is reviewed in month 3, while one without length
            // standing at 3.0 counts in month 4, if there is one.
            if (p.to > p.from && monthAt(p.to) == m) month.reviews.push_back({k, p.to});
        }
        cumulative += effort;
        month.effort = static_cast<float>(effort);
        // Divided by the time held, not by a whole month: 5 staff for the last 0.2 month show as
        // 5, not 1.
        month.staff = static_cast<float>(held > 0 ? staffMonths / held : 0);
        month.cumulativeEffort = static_cast<float>(cumulative);
        month.cumulativeCost = static_cast<float>(costOf(s, cumulative));
    }
    return months;
}

std::vector<PlanYear> maintenancePlan(const SessionState& s) {
    const MaintenanceFigures m = computeMaintenance(s);
    std::vector<PlanYear> years;
    double effort = s.effortNominal;
    double cost = costOf(s, s.effortNominal);
    for (int y = 1; y <= 15; ++y) {
        effort += m.yearEffort(y);
        cost += m.yearCost(y);
        years.push_back(
            {y, m.yearStaff(y), m.yearEffort(y), m.yearCost(y), static_cast<float>(effort), static_cast<float>(cost)});
    }
    return years;
}

}  // namespace zanto
