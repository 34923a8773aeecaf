// The Full report and the Phase report on the console: the session name, the
// printer warning, the progress frame and the sections.
#include "reports/printed_reports.h"

#include "app/dialogue.h"
#include "app/estimating.h"
#include "app/program.h"
#include "core/numbers.h"
#include "reports/printer_prompts.h"
#include "sections/sections.h"

namespace zanto {

namespace {

// The session name, then the printer warning; false when cancelled.
bool preparePrinting(Program& program) {
    recomputeIfNeeded(program);
    askSessionName(program);
    return confirmPrinter(program);
}

}  // namespace

void printFullReport(Program& program) {
    if (!preparePrinting(program)) return;
    messageBox(program, 5);
    WorkFileModules modules(program);
    writeFullReport(consoleSectionOutput(program), program.state, modules);
}

void printPhaseReport(Program& program) {
    if (!preparePrinting(program)) return;
    messageBox(program, 5);
    writePhaseReport(consoleSectionOutput(program), program.state);
}

void printEnvironmentalFactorsSection(Program& program) {
    writeEnvironmentalFactorsSection(consoleSectionOutput(program), program.state);
}

void printCodeModuleListing(Program& program) {
    WorkFileModules modules(program);
    writeCodeModuleListing(consoleSectionOutput(program),
                           static_cast<long long>(roundHalfEven(program.state.moduleCount)), modules);
}

}  // namespace zanto
