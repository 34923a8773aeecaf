// What `simulate` and the HTML page share about a simulation: the options
// and their limits, the figures with their names and report pictures, and
// the set-up of the runs over a loaded session.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/simulation.h"

namespace zanto::cli {

class CliSession;

struct SimFigureInfo {
    SimFigure figure;
    const char* key;      // JSON and CSV name
    const char* heading;  // as in the tables of the printed reports
    const char* unit;     // "(mm)", "(months)" ...; empty for none
    const char* picture;  // the picture of the printed reports
    bool dollars;         // "$" before the number
};
extern const std::array<SimFigureInfo, kSimFigureCount> kSimFigureInfo;
const SimFigureInfo& infoOf(SimFigure figure);

// The number through the figure's picture, without the blanks the picture
// leaves in front: "1,234.5", "$1,088,432".
std::string shownFigure(const SimFigureInfo& info, double value);
// Any picture of the reports, leading blanks removed.
std::string shown(const char* picture, double value);

// Whole runs from 1 to kMaxSimulationRuns; anything else is a usage error
// naming the option.
long long runsOption(const std::string& option, const std::string& text);
std::uint64_t seedOption(const std::string& option, const std::string& text);
// A finite number from `low` to `high`.
double numberOption(const std::string& option, const std::string& text, double low, double high,
                    const std::string& range);
unsigned threadsOption(const std::string& option, const std::string& text);

// The runs over a loaded session. A session whose modules add up to no size
// is refused: there is nothing to draw.
SimulationResult simulateSession(CliSession& session, const std::string& path, const SimulationSettings& settings);

}  // namespace zanto::cli
