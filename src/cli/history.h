// The completed projects of a CSV history, for zanto calibrate: one row per
// project with its mode, size, factor multipliers (or ratings, or a session
// file) and actual effort and schedule.
#pragma once

#include <string>
#include <vector>

#include "model/calibration.h"

namespace zanto {
struct SessionState;
}

namespace zanto::cli {

struct HistoryProject {
    std::string label;  // as written in the file, or "line N"
    long long line = 0;
    CompletedProject project;
    // Where two size columns of the row give different sizes: why, and which
    // one the project has (the first of the header's order kdsi, loc, kloc,
    // ksloc, sloc, dsi). Empty when they agree.
    std::string sizeConflict;
};

// Short names of factors 1 to 19, in the order of the factors screen: the
// factor columns of a history.
extern const char* const kFactorColumns[19];

// Reads and checks the whole file before anything of it is used. `defaults`
// is a session as start-up sets it up: its multiplier table gives the
// multipliers of rating codes, and its ratings those of empty cells. Throws
// FileRefused naming `path`; a reason about one line begins "line N: ".
std::vector<HistoryProject> readHistory(const std::string& path, const SessionState& defaults);

}  // namespace zanto::cli
