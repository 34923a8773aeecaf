#include "model/activity.h"

#include "core/session_state.h"

namespace zanto {

namespace {

// Effort that activity phase k splits; DT&E takes no part.
float splitEffort(const SessionState& s, int k) {
    switch (k) {
        case 1: return s.phases(1).effort;
        case 2: return s.phases(2).effort;
        case 3: return s.phases(3).effort + s.phases(4).effort;
        default: return s.phases(5).effort;
    }
}

}  // namespace

void computeActivityDistribution(SessionState& state) {
    // The last test that holds wins.
    state.sizeClass = 13;
    if (state.kdsiNominal < 128) state.sizeClass = 9;
    if (state.kdsiNominal < 32) state.sizeClass = 5;
    if (state.kdsiNominal < 8) state.sizeClass = 1;

    for (int a = 1; a <= 8; ++a)
        for (int k = 1; k <= 4; ++k)
            state.activityEffort(a, k) = static_cast<float>(double(state.activityPercent(state.sizeClass + k - 1, a)) *
                                                            splitEffort(state, k) / 100);
}

}  // namespace zanto
