// Runs the real zanto binary in a pseudo-terminal and counts what it writes.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

namespace zanto::test {

class PtySession {
public:
    // Starts `argv0` (with optional arguments) in `folder` on an 80 x 25 pty.
    PtySession(const std::string& binary, const std::string& folder, const std::string& term = "xterm-256color",
               const std::string& extraArg = "");
    ~PtySession();

    // Sends bytes as typed keys.
    void send(const std::string& bytes);
    // Reads until `needle` has appeared in the output read since the last
    // call, or the timeout passes; returns the bytes read.
    std::string readUntil(const std::string& needle, int timeoutMs = 5000);
    // Reads until nothing arrives for quietMs.
    std::string readUntilQuiet(int quietMs = 150, int timeoutMs = 5000);
    // Sends bytes and reads the answer until nothing arrives for quietMs;
    // returns the time from the send to the last byte of the answer, or -1
    // when nothing came.
    double answerMs(const std::string& bytes, int quietMs = 150, int timeoutMs = 5000);
    // Waits for the child to end; returns its exit status or -1.
    int wait(int timeoutMs = 5000);

private:
    pid_t pid_ = -1;
    int master_ = -1;
};

double millisecondsSince(std::chrono::steady_clock::time_point start);

}  // namespace zanto::test
