// Control-flow and failure types. Only the menu loop catches ReturnToMenu and
// only main catches ProgramExit; RuntimeFailure carries the program's error code.
#pragma once

#include <string>

namespace zanto {

// A file, disk, printer or computation failure with the program's numeric code
// (53 file not found, 61 disk full, 71 disk not ready, 24 device timeout, ...).
struct RuntimeFailure {
    int code;
    int systemError = 0;  // the errno behind it, when there is one
};

// The failure for an errno value.
RuntimeFailure failureFromErrno(int err);

// Unwinds a command and its callers back to the menu loop (title mode).
struct ReturnToMenu {};

// Ends the program with an exit status; `report` is printed after the terminal
// has been restored (the standard report of a fatal error).
struct ProgramExit {
    int status = 0;
    std::string report;
};

// A signal asked the program to stop (SIGHUP, SIGTERM, SIGINT, SIGQUIT), or
// the terminal went away; the program ends with 128 + the first signal.
// `saveSession` when a hang-up or a shutdown was among the requests: the
// session is saved before the end.
struct StopRequested {
    int signal;
    bool saveSession = false;
};

// Thrown by the test keyboard when its script has run out.
struct ScriptEnded {};

// Text of the error table for a code ("File not found" for 53).
std::string errorText(int code);

// Maps an errno value onto the program's error codes.
int errorCodeFromErrno(int err);

}  // namespace zanto
