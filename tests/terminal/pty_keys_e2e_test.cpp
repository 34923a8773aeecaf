// The real binary in a pseudo-terminal whose keys arrive byte by byte, as
// over a slow link: an escape sequence split into pieces is still one key.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "e2e.h"
#include "pty_session.h"
#include "fixtures.h"

namespace {

using zanto::test::millisecondsSince;
using zanto::test::PtySession;

// Each byte 10 ms after the one before: well inside the escape delay, yet
// far longer than a terminal ever leaves between the bytes of one key.
// Returns the longest gap there really was.
double sendSlowly(PtySession& s, const std::string& bytes) {
    double longest = 0;
    auto last = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        longest = std::max(longest, i > 0 ? millisecondsSince(last) : 0.0);
        last = std::chrono::steady_clock::now();
        s.send(bytes.substr(i, 1));
    }
    s.readUntilQuiet(100);
    return longest;
}

struct Round {
    bool ended = false;     // the program ended with status 0 on Quit
    double longestGap = 0;  // ms between two bytes of one key
};

// The menu bar starts on Begin; Right goes to Quit, Left back; Escape in a
// menu goes back to the bar on Files, and Left from there wraps to Quit.
// Only when every arrow is read as one key does the bar end on Quit, where
// RETURN opens the menu and a second RETURN ends the program. Read byte by
// byte, the last letter of a sequence would open another menu (C
// Constraints, D Displays) and the RETURNs would run one of its commands.
Round slowRound(const std::string& binary) {
    zanto::test::TempFolder folder;
    PtySession s(binary, folder.path().string());
    Round round;
    if (s.readUntil("Hit Return Key To Start").find("Hit Return Key To Start") == std::string::npos) return round;
    s.readUntilQuiet(100);
    // Both forms terminals send: ESC [ for normal cursor keys, ESC O in
    // keypad mode.
    for (const char* key : {"\x1b[C", "\x1b[D", "\x1bOC", "\x1bOD", "\x1bOC"})
        round.longestGap = std::max(round.longestGap, sendSlowly(s, key));
    // On Quit: open it, leave it with a lone Escape, back to it and end.
    s.send("\r");
    s.readUntilQuiet(100);
    s.send("\x1b");
    s.readUntilQuiet(100);
    round.longestGap = std::max(round.longestGap, sendSlowly(s, "\x1b[D"));
    s.send("\r");
    s.readUntilQuiet(100);
    s.send("\r");
    round.ended = s.wait(5000) == 0;
    return round;
}

TEST(SlowLink, ArrowKeysSentByteByByteAreOneKeyEach) {
    const std::string binary = zanto::e2e::binaryPath();
    if (binary.empty()) GTEST_SKIP() << "ZANTO_BINARY is not set: run the tests through ctest";
    // A machine too busy to keep the bytes near 10 ms apart proves nothing
    // either way: such a round is run again.
    const double tooLate = 20;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Round round = slowRound(binary);
        if (round.longestGap < tooLate) {
            EXPECT_TRUE(round.ended) << "the bytes were at most " << round.longestGap << " ms apart";
            return;
        }
        if (round.ended) return;
    }
    GTEST_SKIP() << "could not send the bytes of a key within " << tooLate << " ms of each other";
}

}  // namespace
