// The guided first run.
#pragma once

namespace zanto {

struct Program;

// Ends in the menu loop (ReturnToMenu); never returns to the dispatcher.
[[noreturn]] void beginSession(Program& program);

}  // namespace zanto
