// Session files and subcommand runs for the tests of simulate and the HTML
// page: a session built on a console program and saved as the Files menu
// saves it, and a run of a subcommand with the scenarios' clock.
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/estimating.h"
#include "cli/subcommands.h"
#include "console/clock.h"
#include "core/numbers.h"
#include "scenario.h"
#include "screens/constraint_screens.h"
#include "store/file_layouts.h"

namespace zanto::test {

struct CliOutcome {
    int status = 0;
    std::string out;
    std::string err;
};

inline CliOutcome runCli(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    FixedClock clock{2026, 12, 22, 14, 5, 9};
    CliOutcome o;
    o.status = runSubcommand(args, out, err, clock);
    o.out = out.str();
    o.err = err.str();
    return o;
}

inline void rateFactor(SessionState& st, int factor, int rating) {
    st.factorRating(factor) = static_cast<float>(rating);
    st.factorValue(factor) = st.developmentMultiplier(factor, rating);
}

// A console session with these modules, estimated; the file it saves.
struct ConsoleSession : Scenario {
    std::vector<CodeModule> modules;

    explicit ConsoleSession(std::vector<CodeModule> list) : modules(std::move(list)) {
        initialise();
        writeModules(modules);
    }
    void estimate() {
        state().actionWord = "";
        runEstimate(p());
    }
    // The total-schedule command with this share of the calculated schedule
    // typed in; false when the console did not accept it.
    bool forceShare(double share) {
        const float months = static_cast<float>(std::round(state().totalSchedule * share * 10) / 10);
        return call({shortestDecimal(months), "RETURN"}, forceTotalSchedule) && isSet(state().totalScheduleForced);
    }
    std::string file() {
        std::string bytes;
        writeSessionHead(state(), [&](const std::string& line) { bytes += line; });
        for (const CodeModule& m : modules) bytes += moduleLine(m);
        return bytes;
    }
};

}  // namespace zanto::test
