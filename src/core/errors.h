// Control-flow and failure types. Only the menu loop catches ReturnToMenu and
// only main catches ProgramExit; RuntimeFailure carries the program's error code.
#pragma once

#include <string>

namespace zanto {

// The program's error codes, as its messages number them.
namespace error {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kDivisionByZero = 11;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace error

// A file, disk, printer or computation failure with the program's numeric code
// (error::kFileNotFound, error::kDiskFull, error::kDiskNotReady, ...).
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
