// Initial page counts of the deliverable documents.
#include "text/printer.h"
#include "core/session_state.h"
#include "model/figures.h"
#include "sections/sections.h"

namespace zanto {

namespace {

// The labels of the ten documents on the screen; the counts follow the
// model's rules, and " ea." follows a count for each of several documents.
const char* const kPageLabels[10] = {
    "SSDD, SRS, STD, AND STR PAGES =",
    "IRS PAGES =",
    "SDP PAGES = ",
    "SDD (PRELIMINARY) PAGES =",
    "SDD PAGES (FINAL, WITHOUT LISTINGS) =",
    "STP, CSOM PAGES =",
    "IDD PAGES =",
    "SPS, SPM PAGES =",
    "SUM, CRISD PAGES =",
    "FSM PAGES =",
};

constexpr int kSdpLine = 2;

}  // namespace

void pageEstimateLines(LineLayout& out, Clock& clock, const SessionState& s, bool printed) {
    printResultsHeading(out, clock, s.sessionName);
    out.printLine("CDRL INITIAL PAGE ESTIMATES FOR DOD-STD-2167A/2168");
    out.endLine();

    for (int i = 0; i < 10; ++i) {
        // The printed SDP label has no blank of its own before the number.
        out.printItem(printed && i == kSdpLine ? "SDP PAGES =" : kPageLabels[i]);
        out.printNumber(documentPageCount(s, i));
        out.printItem(kDocumentRules[i].each ? " ea." : "");
        out.endLine();
    }

    out.printLine("VDD PAGES APPROXIMATELY 10 PER FORMAL MEDIA RELEASE.");
    out.endLine();
    out.printLine("S/W DEVELOPMENT FOLDER PAGES NOT INCLUDED HERE.");
    out.endLine();
    out.printLine("Page counts are approximate for each document.  See DOD-STD-2167A for");
    out.printLine("an explanation of the acronyms and a description of their content.");
}

void writePageEstimateReport(const SectionOutput& output, const SessionState& s) {
    output.block([&] {
        pageEstimateLines(output.out, output.clock, s, true);
        output.out.formFeed();
        output.out.finish();
    });
}

}  // namespace zanto
