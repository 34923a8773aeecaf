// Recovery from device and disk failures. Every file, disk and printer
// operation runs through withRecovery, which shows the right message and then
// retries the operation, restarts the save command, or ends the program.
#pragma once

#include <functional>

#include "core/errors.h"

namespace zanto {

struct Program;

enum class FailurePlace {
    Elsewhere,
    WorkFileStartup,  // creating the work file at start-up
    SaveDataFile,     // writing the session data file in the save command
};

// Thrown after a full disk while the session data file was written: the save
// command starts again from its beginning.
struct RestartSave {};

// Handles one failure: returns when the operation is to be retried (drive not
// ready); otherwise throws RestartSave or ProgramExit.
void handleFailure(Program& program, const RuntimeFailure& failure, FailurePlace place);

// The program's exit step: clear the screen, close the open file, normal
// colours, end with the status (and a report for the fatal case).
[[noreturn]] void programExit(Program& program, int status, const std::string& report = {});

template <typename Operation>
auto withRecovery(Program& program, FailurePlace place, Operation&& operation) -> decltype(operation()) {
    for (;;) {
        try {
            return operation();
        } catch (const RuntimeFailure& failure) {
            handleFailure(program, failure, place);
        }
    }
}

template <typename Operation>
auto withRecovery(Program& program, Operation&& operation) -> decltype(operation()) {
    return withRecovery(program, FailurePlace::Elsewhere, std::forward<Operation>(operation));
}

}  // namespace zanto
