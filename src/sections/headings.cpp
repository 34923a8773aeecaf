// Headings and notes that several sections share.
#include "text/clock.h"
#include "text/printer.h"
#include "core/session_state.h"
#include "sections/sections.h"

namespace zanto {

// Shared pieces of text for the sections. The date and time leave their line open for the caller
// to end, while the results heading and the coefficient note end their own.
void printDateAndTime(LineLayout& out, Clock& clock) {
    out.printItem(clock.dateText());
    out.printItem("   ");
    out.printItem(clock.timeText());
}

void printResultsHeading(LineLayout& out, Clock& clock, std::string_view sessionName) {
    out.printItem("ZANTO MODEL RESULTS FOR   ");
    out.nextZone();
    out.printItem(sessionName);
    out.tab(50);
    printDateAndTime(out, clock);
    out.endLine();
}

void coefficientNote(LineLayout& out, const SessionState& s) {
    // Returns before any line end, so the default set leaves the caller's spacing unchanged.
    if (s.coefficientSetName == "DEFAULT") return;
    out.printItem(s.coefficientSetName);
    out.printItem(" equation coefficients have been used.");
    out.endLine();
}

void endWithFormFeed(const SectionOutput& out) {
    out.block([&] {
        out.out.formFeed();
        out.out.finish();
    });
}

}  // namespace zanto
