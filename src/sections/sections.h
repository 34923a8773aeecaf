// The printed sections of the reports, written over the shared line layout
// to the printer or to any byte stream, from the session and its modules.
// They compute nothing beyond what they show and know nothing of the
// console: the console's reports run them with its recovery around each
// block of output, the subcommands run them as they are.
#pragma once

#include <functional>
#include <string_view>

namespace zanto {

class Clock;
class LineLayout;
class ModuleSource;
class Printer;
struct MaintenanceFigures;
struct SessionState;

struct SectionOutput {
    Printer& out;
    Clock& clock;
    // Runs one block of output; the console retries a block after a
    // recoverable failure. None: the block simply runs.
    std::function<void(const std::function<void()>&)> guard;
    // A progress line on the console while a report prints; none: nothing.
    std::function<void(std::string_view)> progress;

    template <typename Write>
    void block(Write&& write) const {
        if (guard) {
            guard(write);
        } else {
            write();
        }
    }
    void note(std::string_view text) const {
        if (progress) progress(text);
    }
};

// ---- Headings and notes

// The date, three blanks and the time, as report headings show them.
void printDateAndTime(LineLayout& out, Clock& clock);
// "ZANTO MODEL RESULTS FOR   ", the name in the next print zone, then the date
// and time from column 50 (on a line of their own when the name is too long).
void printResultsHeading(LineLayout& out, Clock& clock, std::string_view sessionName);
// "<set> equation coefficients have been used." unless the set is DEFAULT.
void coefficientNote(LineLayout& out, const SessionState& state);

// ---- Lines that a display and its printed section share

// "LOC to be developed is ..." with the hours and rate.
void phaseLocLine(LineLayout& out, const SessionState& state);
// The phase table from its heading down to the TOTALS line.
void phaseTable(LineLayout& out, const SessionState& state);
// The one or two figures after "Total Productivity =".
void productivityFigures(LineLayout& out, const SessionState& state);
// The environmental modifier, labour hours and mode lines.
void phaseClosingLines(LineLayout& out, const SessionState& state);
// The risk table, the standard deviation and the coefficient note.
void resultsLines(LineLayout& out, const SessionState& state);
// The activity table and its notes.
void activityLines(LineLayout& out, const SessionState& state);
// The page estimates with their heading; `printed` for the paper's labels.
void pageEstimateLines(LineLayout& out, Clock& clock, const SessionState& state, bool printed);
// The heading of the maintenance years, and the values of one year.
void maintenanceHeadingLine(LineLayout& out);
void maintenanceYearValues(LineLayout& out, const SessionState& state, const MaintenanceFigures& figures, int year);

// ---- Printed sections

void writePhaseSection(const SectionOutput& out, const SessionState& state);
void writeResultsSection(const SectionOutput& out, const SessionState& state);
void writeActivitySection(const SectionOutput& out, const SessionState& state);
void writeEnvironmentalFactorsSection(const SectionOutput& out, const SessionState& state);
// The new modules of records 1 to `count` with their three sizes, then the
// adapted ones with their size and rework percentages, each under its
// heading; a blank line before the second heading, and before the first
// when asked.
void writeCodeModuleListing(const SectionOutput& out, long long count, ModuleSource& modules,
                            bool blankLineFirst = true);

// ---- Whole reports, each ending with a form feed and handed on

void writeFullReport(const SectionOutput& out, SessionState& state, ModuleSource& modules);
void writePhaseReport(const SectionOutput& out, SessionState& state);
void writePageEstimateReport(const SectionOutput& out, const SessionState& state);
void writeMaintenanceReport(const SectionOutput& out, const SessionState& state);
// A section that has no report of its own, closed by a form feed.
void endWithFormFeed(const SectionOutput& out);

}  // namespace zanto
