// Placeholder until this module is built.
#include "files/SELECTNA.h"
#include "shell/dialogue.h"
#include "shell/program.h"

namespace zanto {

namespace {
[[maybe_unused]] void notice(Program& program) {
    messageBox(program, 5);
    printAt(program, 8, 14, "This command is not available yet.");
}
}  // namespace

void selectFileName(Program& program, int, const std::string&, std::string&, float& result, const std::string&) { notice(program); result = -1; }

}  // namespace zanto
