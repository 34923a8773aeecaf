// Session files and subcommand runs for the tests of the subcommands
// (report, export, calibrate, simulate and the HTML page): a session built on
// a console program and saved as the Files menu saves it, a run of a
// subcommand with the scenarios' clock, and the lines of its output.
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/estimating.h"
#include "cli/options_table.h"
#include "cli/subcommands.h"
#include "text/clock.h"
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

// The usage text that follows a usage error of the subcommand `name` run
// with these arguments: the synopsis of its entry in the options table.
inline std::string usageOf(const std::string& name, const std::vector<std::string>& rest = {}) {
    return cli::synopsis(*cli::commandEntry(name, rest));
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
    void estimate() { runEstimate(p()); }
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

// The session of the page tests and of the README's picture: seven modules of
// both kinds, factors off nominal, a total schedule forced to 90 % of the
// calculated one; at $95 an hour unless told.
inline std::string reportSession(float dollarsPerManHour = 95) {
    ConsoleSession s({newModule("FLIGHT DYNAMICS", 8000, 11000, 16000), newModule("COMMAND UPLINK", 5000, 6500, 9000),
                      newModule("TELEMETRY", 7000, 9000, 14000), newModule("SCHEDULER", 3000, 4000, 7000),
                      newModule("OPERATOR UI", 4000, 5500, 9500), adaptedModule("LEGACY ARCHIVE", 30000, 15, 25, 40),
                      adaptedModule("MATH LIBRARY", 12000, 5, 10, 30)});
    SessionState& st = s.state();
    st.sessionName = "ORBIT PLANNER";
    st.commentLine(1) = "Ground station flight software";
    rateFactor(st, 1, 4);   // Analyst Capability HI
    rateFactor(st, 2, 4);   // Programmer Capability HI
    rateFactor(st, 5, 2);   // Prog. Language Experience LO
    rateFactor(st, 6, 5);   // Execution Time Constraint VH
    rateFactor(st, 7, 4);   // Main Storage Constraint HI
    rateFactor(st, 11, 4);  // Product Reliability HI
    rateFactor(st, 13, 5);  // Product Complexity VH
    rateFactor(st, 15, 4);  // Modern Programming Practices HI
    rateFactor(st, 16, 2);  // Use Of S/W Tools LO
    st.dollarsPerManHour = dollarsPerManHour;
    s.estimate();
    if (!s.forceShare(0.9)) return {};
    return s.file();
}

// The console's session after loading the file through the Files menu.
inline void consoleLoad(Scenario& s, const std::string& session) {
    s.folder.write("CLI.RDF", session);
    s.run({"F", "L", "RETURN"});
}

// Files put in a fresh folder, named by their paths.
struct SessionFiles {
    TempFolder folder;
    std::string put(const std::string& name, const std::string& bytes) const {
        folder.write(name, bytes);
        return (folder.path() / name).string();
    }
};

// The JSON a subcommand writes, which must succeed.
inline nlohmann::json jsonOf(const std::vector<std::string>& args) {
    const CliOutcome o = runCli(args);
    EXPECT_EQ(o.status, 0) << o.err;
    return o.status == 0 ? nlohmann::json::parse(o.out) : nlohmann::json();
}

// The cells of a CSV line without quoted commas.
inline std::vector<std::string> csvCells(const std::string& line) {
    std::vector<std::string> cells(1);
    for (char c : line) {
        if (c == ',') {
            cells.emplace_back();
        } else {
            cells.back().push_back(c);
        }
    }
    return cells;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

}  // namespace zanto::test
