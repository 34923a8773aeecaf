/*
 * Starts a program on a pseudo-terminal and lets a test type at it, read its output and collect
 * its exit status. After the fork the parent keeps the master descriptor, which the sending and
 * reading methods share. Bytes read by one call are gone for the next, so the order of calls
 * decides who sees which output. Once wait has collected the child it clears pid_, which tells the
 * destructor that nothing is left to kill.
 */
#include "pty_session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace zanto::test {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

PtySession::PtySession(const std::string& binary, const std::string& folder, const std::string& term,
                       const std::string& extraArg) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    // Only the child runs this block. It leaves through _exit so that the exit handlers and
    // buffered output copied from the test process do not run or appear twice.
    if (pid_ == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("TERM", term.c_str(), 1);
        setenv("LANG", "C.UTF-8", 1);
        if (extraArg.empty()) {
            execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        } else {
            execl(binary.c_str(), binary.c_str(), extraArg.c_str(), static_cast<char*>(nullptr));
        }
        _exit(127);
    }
}

PtySession::~PtySession() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Collects the killed child, which would otherwise stay as a zombie while the tests run
        // on.
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

void PtySession::send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the loop goes on from done.
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string PtySession::readUntil(const std::string& needle, int timeoutMs) {
    std::string out;
    auto start = std::chrono::steady_clock::now();
    while (millisecondsSince(start) < timeoutMs) {
        pollfd pfd{master_, POLLIN, 0};
        int left = timeoutMs - static_cast<int>(millisecondsSince(start));
        if (poll(&pfd, 1, left > 0 ? left : 0) <= 0) break;
        char buf[65536];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        // Searches all of out, so a needle split over two reads is found; an empty needle never
        // ends the loop.
        if (!needle.empty() && out.find(needle) != std::string::npos) break;
    }
    return out;
}

std::string PtySession::readUntilQuiet(int quietMs, int timeoutMs) {
    std::string out;
    auto start = std::chrono::steady_clock::now();
    while (millisecondsSince(start) < timeoutMs) {
        pollfd pfd{master_, POLLIN, 0};
        // The quiet time starts anew after each read. timeoutMs is checked only between polls, so
        // the call can last up to quietMs longer.
        if (poll(&pfd, 1, quietMs) <= 0) break;
        char buf[65536];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

double PtySession::answerMs(const std::string& bytes, int quietMs, int timeoutMs) {
    auto start = std::chrono::steady_clock::now();
    send(bytes);
    double last = -1;
    while (millisecondsSince(start) < timeoutMs) {
        pollfd pfd{master_, POLLIN, 0};
        if (poll(&pfd, 1, quietMs) <= 0) break;
        char buf[65536];
        if (read(master_, buf, sizeof buf) <= 0) break;
        // Overwritten by each read, so the closing silence is not counted: output at 5 and 12 ms
        // gives about 12.
        last = millisecondsSince(start);
    }
    return last;
}

int PtySession::wait(int timeoutMs) {
    auto start = std::chrono::steady_clock::now();
    while (millisecondsSince(start) < timeoutMs) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            // A child ended by a signal gives -1, as a timeout does.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // Drain output so the child never blocks on a full pty.
        pollfd pfd{master_, POLLIN, 0};
        if (poll(&pfd, 1, 2) > 0) {
            char buf[4096];
            // With the child's side closed, poll returns at once; the pause keeps the loop from
            // spinning until waitpid reports the end.
            if (read(master_, buf, sizeof buf) <= 0) usleep(1000);
        }
    }
    return -1;
}

}  // namespace zanto::test
