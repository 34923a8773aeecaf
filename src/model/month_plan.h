// The estimate month by month from the start: the phases a month holds, its
// full-time staff and effort, the cumulative effort and cost, the reviews
// that fall in it; and the maintenance years after it.
#pragma once

#include <vector>

namespace zanto {

struct SessionState;

// The end review of a phase, at its place in months from the start.
struct PlanReview {
    int phase = 0;  // 1 to 6
    double atMonth = 0;
};

struct PlanMonth {
    int month = 0;            // from 1
    std::vector<int> phases;  // the phases with a share of the month, in order
    float staff = 0;          // full-time staff while the project runs in the month
    float effort = 0;         // man-months
    float cumulativeEffort = 0;
    float cumulativeCost = 0;
    std::vector<PlanReview> reviews;
};

// A maintenance year, the cumulative figures going on from the development.
struct PlanYear {
    int year = 0;  // 1 to 15
    float staff = 0;
    float effort = 0;
    float cost = 0;
    float cumulativeEffort = 0;
    float cumulativeCost = 0;
};

// The longest plan by month: a thousand years.
inline constexpr double kMaxPlanMonths = 12000;

// The phase schedule sum rounded up is the number of months. Each phase's
// effort is spread evenly over its months, a month shared by phases taking
// from each the part of the month the phase holds; the months add up to
// the phases' effort. A phase with effort but no months puts it into the
// month it stands at. No months for a schedule beyond kMaxPlanMonths.
std::vector<PlanMonth> monthPlan(const SessionState& state);

// The fifteen maintenance years of the session as they stand, after the
// development's total effort and cost.
std::vector<PlanYear> maintenancePlan(const SessionState& state);

}  // namespace zanto
