// The document page estimates on the console: the display and the report.
#include "reports/document_pages.h"

#include "app/estimating.h"
#include "app/program.h"
#include "reports/printer_prompts.h"
#include "sections/sections.h"

namespace zanto {

void showDocumentPageEstimates(Program& program) {
    recomputeIfNeeded(program);
    program.console.clearScreen();
    pageEstimateLines(program.console, program.clock, program.state, false);
}

void printDocumentPageEstimates(Program& program) {
    recomputeIfNeeded(program);
    askSessionName(program);
    if (!confirmPrinter(program)) return;
    writePageEstimateReport(consoleSectionOutput(program), program.state);
}

}  // namespace zanto
