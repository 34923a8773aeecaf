// Placeholder until this module is built.
#include "reports/document_pages.h"
#include "shell/dialogue.h"
#include "shell/program.h"

namespace zanto {

namespace {
[[maybe_unused]] void notice(Program& program) {
    messageBox(program, 5);
    printAt(program, 8, 14, "This command is not available yet.");
}
}  // namespace

void showDocumentPageEstimates(Program& program) { notice(program); }
void printDocumentPageEstimates(Program& program) { notice(program); }

}  // namespace zanto
