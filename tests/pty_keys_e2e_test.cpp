// The real binary in a pseudo-terminal whose keys arrive byte by byte, as
// over a slow link: an escape sequence split into pieces is still one key.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e.h"
#include "pty_session.h"
#include "fixtures.h"

namespace {

using zanto::bench::PtySession;

// Each byte 10 ms after the one before: well inside the escape delay, yet
// far longer than a terminal ever leaves between the bytes of one key.
void sendSlowly(PtySession& s, const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        s.send(bytes.substr(i, 1));
    }
    s.readUntilQuiet(100);
}

// The menu bar starts on Begin; Right goes to Quit, Left back; Escape in a
// menu goes back to the bar on Files, and Left from there wraps to Quit.
// Only when every arrow is read as one key does the bar end on Quit, where
// RETURN opens the menu and a second RETURN ends the program. Read byte by
// byte, the last letter of a sequence would open another menu (C
// Constraints, D Displays) and the RETURNs would run one of its commands.
TEST(SlowLink, ArrowKeysSentByteByByteAreOneKeyEach) {
    const std::string binary = zanto::e2e::binaryPath();
    if (binary.empty()) GTEST_SKIP() << "ZANTO_BINARY is not set: run the tests through ctest";
    zanto::test::TempFolder folder;
    PtySession s(binary, folder.path().string());
    ASSERT_NE(s.readUntil("Hit Return Key To Start").find("Hit Return Key To Start"), std::string::npos);
    s.readUntilQuiet(100);

    // Both forms terminals send: ESC [ for normal cursor keys, ESC O in
    // keypad mode.
    sendSlowly(s, "\x1b[C");
    sendSlowly(s, "\x1b[D");
    sendSlowly(s, "\x1bOC");
    sendSlowly(s, "\x1bOD");
    sendSlowly(s, "\x1bOC");
    // On Quit: open it, leave it with a lone Escape, back to it and end.
    s.send("\r");
    s.readUntilQuiet(100);
    s.send("\x1b");
    s.readUntilQuiet(100);
    sendSlowly(s, "\x1b[D");
    s.send("\r");
    s.readUntilQuiet(100);
    s.send("\r");
    EXPECT_EQ(s.wait(5000), 0);
}

}  // namespace
