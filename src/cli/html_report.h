// zanto report html: one self-contained page (inline style sheet and SVG,
// no script, nothing fetched) with the estimate's headline, charts, and the
// numbers of every chart in a table beside it, rounded as the printed
// reports round them.
#pragma once

#include <ostream>
#include <string>

#include "cli/commands.h"
#include "model/simulation.h"

namespace zanto {
class Clock;
}

namespace zanto::cli {

class CliSession;

// The longest module list the page shows; `export` has them all.
inline constexpr long long kHtmlModuleRows = 1000;
// The runs at each schedule of the trade-off's P80 band, at most, and the
// module sizes all its runs draw, about, beyond 100 runs a schedule.
inline constexpr long long kHtmlTradeoffRuns = 2000;
inline constexpr double kHtmlTradeoffDraws = 1e9;

// The page for a loaded session; `simulation` adds the simulated spread to
// the risk section.
std::string htmlPage(CliSession& session, const std::string& fileName, Clock& clock,
                     const SimulationResult* simulation);

// zanto report html SESSION.RDF [-o FILE.html] [--simulate N]
int htmlReportCommand(const Arguments& args, std::ostream& out, std::ostream& err, Clock& clock);

}  // namespace zanto::cli
