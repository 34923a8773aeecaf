// The activity distribution: the phase efforts split over eight activities by
// the percentages of the project's size class.
#pragma once

namespace zanto {

struct SessionState;

// Sets sizeClass from the nominal size and activityEffort from the phase
// efforts.
void computeActivityDistribution(SessionState& state);

}  // namespace zanto
