// Initial page counts of the deliverable documents, straight-line functions of
// the number of delivered source instructions.
#include "reports/document_pages.h"

#include "core/numbers.h"
#include "app/estimating.h"
#include "reports/printer_prompts.h"
#include "app/program.h"
#include "app/recovery.h"

namespace zanto {

namespace {

struct PageCount {
    const char* label;
    float divisor;
    float addend;
    const char* suffix;
};

const PageCount kCounts[10] = {
    {"SSDD, SRS, STD, AND STR PAGES =", 75, 5, " ea."},
    {"IRS PAGES =", 150, 10, ""},
    {"SDP PAGES = ", 400, 50, ""},
    {"SDD (PRELIMINARY) PAGES =", 30, 0, ""},
    {"SDD PAGES (FINAL, WITHOUT LISTINGS) =", 10, 0, ""},
    {"STP, CSOM PAGES =", 400, 10, " ea."},
    {"IDD PAGES =", 75, 10, ""},
    {"SPS, SPM PAGES =", 800, 10, " ea."},
    {"SUM, CRISD PAGES =", 800, 5, " ea."},
    {"FSM PAGES =", 1000, 3, ""},
};

constexpr int kSdpLine = 2;

void pageLines(LineLayout& out, Clock& clock, const SessionState& s, bool printed) {
    printResultsHeading(out, clock, s.sessionName);
    out.printLine("CDRL INITIAL PAGE ESTIMATES FOR DOD-STD-2167A/2168");
    out.endLine();

    float deliveredSourceInstructions = s.kdsiNominal * 1000;
    for (int i = 0; i < 10; ++i) {
        const PageCount& c = kCounts[i];
        // The printed SDP label has no blank of its own before the number.
        out.printItem(printed && i == kSdpLine ? "SDP PAGES =" : c.label);
        out.printNumber(intFloor(deliveredSourceInstructions / c.divisor + c.addend));
        out.printItem(c.suffix);
        out.endLine();
    }

    out.printLine("VDD PAGES APPROXIMATELY 10 PER FORMAL MEDIA RELEASE.");
    out.endLine();
    out.printLine("S/W DEVELOPMENT FOLDER PAGES NOT INCLUDED HERE.");
    out.endLine();
    out.printLine("Page counts are approximate for each document.  See DOD-STD-2167A for");
    out.printLine("an explanation of the acronyms and a description of their content.");
}

}  // namespace

void showDocumentPageEstimates(Program& program) {
    recomputeIfNeeded(program);
    program.console.clearScreen();
    pageLines(program.console, program.clock, program.state, false);
}

void printDocumentPageEstimates(Program& program) {
    recomputeIfNeeded(program);
    askSessionName(program);
    if (!confirmPrinter(program)) return;
    Printer& out = program.printer;
    withRecovery(program, [&] {
        pageLines(out, program.clock, program.state, true);
        out.formFeed();
        out.finish();
    });
}

}  // namespace zanto
