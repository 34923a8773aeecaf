// How the real binary ends (tmux at 80 x 25): its exit status on each way
// out, and the terminal it leaves behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"

namespace {

using namespace zanto::e2e;

using EndToEnd = BinaryTest;
using zanto::test::readFile;
using zanto::test::TempFolder;

std::string signalName(const testing::TestParamInfo<int>& info) {
    switch (info.param) {
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGINT: return "SIGINT";
        case SIGQUIT: return "SIGQUIT";
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        case SIGUSR1: return "SIGUSR1";
        case SIGUSR2: return "SIGUSR2";
        case SIGALRM: return "SIGALRM";
        default: return "signal" + std::to_string(info.param);
    }
}

// Sends the signal to the program once the title screen is up.
testing::AssertionResult signalOnTheTitleScreen(TmuxSession& s, int sig) {
    testing::AssertionResult title = showsTitle(s);
    if (!title) return title;
    std::optional<int> pid = s.programPid();
    if (!pid) return testing::AssertionFailure() << "the program's process id was never recorded";
    if (kill(*pid, sig) != 0) return testing::AssertionFailure() << "kill: " << std::strerror(errno);
    return testing::AssertionSuccess();
}

TEST_F(EndToEnd, QuitEndsWithStatusZeroAndRestoresTheTerminal) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    s.type("Q");
    EXPECT_TRUE(highlights(s, 23, "Hit Return Key to Exit Zanto or Esc Key to Resume"));
    s.keys({"Enter"});
    ASSERT_TRUE(exitsWith(s, 0));
    EXPECT_TRUE(s.waitFor([](const PaneImage& p) { return p.contains("ZANTO EXITED 0"); })) << s.last().dump();
    EXPECT_FALSE(s.last().contains("Z   A   N   T   O"));
    EXPECT_FALSE(s.last().contains("Hit Return Key"));
    EXPECT_EQ(s.terminalProblems(), "");
}

// A hang-up (an ssh connection that drops) saves the session before the
// program ends; the next session in the folder loads it back from the picker
// and shows the same estimate.
TEST_F(EndToEnd, HangUpSavesTheSessionForTheNextRun) {
    TmuxSession first;
    ASSERT_TRUE(showsTitle(first));
    first.keys({"Enter", "Enter", "Enter", "F2"});
    ASSERT_TRUE(first.waitFor([](const PaneImage& p) { return p.contains("Hit any key to continue."); }))
        << first.last().dump();
    first.type("a");
    first.keys({"Home"});
    first.type("RESCUED");
    first.keys({"Down"});
    first.type("1000");
    first.keys({"Down"});
    first.type("2000");
    first.keys({"Down"});
    first.type("4000");
    first.keys({"F2", "Escape"});
    ASSERT_TRUE(first.waitFor([](const PaneImage& p) { return p.contains("Hit any key to continue."); }))
        << first.last().dump();
    first.type("a");
    first.keys({"Escape"});
    // The whole display, down to its last line and the menu bar.
    auto phaseDisplay = [](const PaneImage& p) {
        return p.contains("ZANTO MODEL PHASE DISTRIBUTION") &&
               p.contains("*  -  Items are included in Total Productivity calculation") &&
               p.row(23).find("Files Reports Environment") != std::string::npos;
    };
    ASSERT_TRUE(first.waitFor(phaseDisplay)) << first.last().dump();
    std::vector<std::string> shown;
    for (int r = 1; r <= 20; ++r) shown.push_back(first.last().row(r));

    std::optional<int> pid = first.programPid();
    ASSERT_TRUE(pid.has_value());
    ASSERT_EQ(kill(*pid, SIGHUP), 0);
    ASSERT_TRUE(exitsWith(first, 128 + SIGHUP));
    EXPECT_EQ(first.terminalProblems(), "");
    EXPECT_TRUE(first.waitFor([](const PaneImage& p) { return p.contains("the session was saved in"); }))
        << first.last().dump();
    ASSERT_TRUE(std::filesystem::exists(first.folder() / "ZANTOSAV.RDF"));

    Launch again;
    again.before = "cd '" + first.folder().string() + "'";
    TmuxSession second(again);
    ASSERT_TRUE(showsTitle(second));
    second.type("FL");
    ASSERT_TRUE(second.waitFor([](const PaneImage& p) { return p.contains("ZANTOSAV RDF"); })) << second.last().dump();
    second.keys({"Enter"});
    ASSERT_TRUE(second.waitFor(phaseDisplay)) << second.last().dump();
    for (int r = 1; r <= 20; ++r) EXPECT_EQ(second.last().row(r), shown[r - 1]) << "row " << r;
}

// Shell commands that make SMALL.RDF, a session of two modules, with the
// binary itself, in the folder they run in.
std::string makeSmallSession() {
    return "printf 'language,filename,blank,comment,code\\nC,core/a.c,0,0,1200\\nC,ui/b.c,0,0,800\\n' > counts.csv && "
           "'" +
           binaryPath() + "' import-sloc counts.csv -o SMALL.RDF && rm counts.csv";
}

// Files > Load data file, the first file of the picker, up to the phase display.
testing::AssertionResult loadFirstSession(TmuxSession& s, Duration timeout = 5s) {
    testing::AssertionResult title = showsTitle(s);
    if (!title) return title;
    s.type("FL");
    testing::AssertionResult picker = until(
        s, [](const PaneImage& p) { return p.contains("Exiting without selecting a file name will cancel"); },
        "the picker");
    if (!picker) return picker;
    s.keys({"Enter"});
    if (!s.waitFor(
            [](const PaneImage& p) {
                return p.contains("ZANTO MODEL PHASE DISTRIBUTION") &&
                       p.row(23).find("Files Reports Environment") != std::string::npos;
            },
            timeout))
        return testing::AssertionFailure() << "no phase display after the load:\n" << s.last().dump();
    return testing::AssertionSuccess();
}

// Names in the folder that begin with a period (a save's temporary file).
std::vector<std::string> hiddenFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().filename().string());
    return names;
}

// Waits until the file is there (a rescue appears under its name whole).
bool appears(const std::filesystem::path& file, Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A terminal that closes under the program sends its hang-up twice, half a
// millisecond apart: the second must not end the program before the session
// is saved. An earlier rescue in the folder is kept: the new one takes the
// next name of the series, and the exit line names it.
TEST_F(EndToEnd, TwoHangUpsSaveTheSessionUnderTheNextFreeName) {
    Launch launch;
    launch.before = makeSmallSession() + " && printf 'earlier rescue' > ZANTOSAV.RDF";
    TmuxSession s(launch);
    ASSERT_TRUE(loadFirstSession(s));
    std::optional<int> pid = s.programPid();
    ASSERT_TRUE(pid.has_value());
    ASSERT_EQ(kill(*pid, SIGHUP), 0);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    ASSERT_EQ(kill(*pid, SIGHUP), 0);
    ASSERT_TRUE(exitsWith(s, 128 + SIGHUP));
    EXPECT_EQ(s.terminalProblems(), "");
    EXPECT_EQ(readFile(s.folder() / "ZANTOSAV.RDF"), "earlier rescue");
    EXPECT_EQ(readFile(s.folder() / "ZANTOS01.RDF"), readFile(s.folder() / "SMALL.RDF"));
    EXPECT_TRUE(hiddenFiles(s.folder()).empty());
    EXPECT_TRUE(s.waitFor([](const PaneImage& p) { return p.contains("ZANTOS01.RDF; load ZANTOS0"); }))
        << s.last().dump();
}

// Nothing typed or loaded: a hang-up at the title screen saves nothing, so
// it cannot bury an earlier rescue that was never loaded again.
TEST_F(EndToEnd, AHangUpOfAnUntouchedSessionSavesNothing) {
    Launch launch;
    launch.before = "printf 'earlier rescue' > ZANTOSAV.RDF";
    TmuxSession s(launch);
    ASSERT_TRUE(signalOnTheTitleScreen(s, SIGHUP));
    ASSERT_TRUE(exitsWith(s, 128 + SIGHUP));
    EXPECT_EQ(readFile(s.folder() / "ZANTOSAV.RDF"), "earlier rescue");
    EXPECT_FALSE(std::filesystem::exists(s.folder() / "ZANTOS01.RDF"));
    EXPECT_TRUE(s.waitFor([](const PaneImage& p) { return p.contains("so no session was saved"); })) << s.last().dump();
}

// A second stop request while a large session is being saved neither cuts
// the save short nor leaves its temporary file.
TEST_F(EndToEnd, ASecondSignalDuringTheRescueOfALargeSessionWaitsForIt) {
    constexpr int kModules = 200000;
    TempFolder made;
    std::string counts = "language,filename,blank,comment,code\n";
    for (int k = 1; k <= kModules; ++k)
        counts += "C,m" + std::to_string(k) + "/a.c,0,0," + std::to_string(1 + k % 50) + "\n";
    made.write("counts.csv", counts);
    CommandResult imported = runCommand(
        {binaryPath(), "import-sloc", (made.path() / "counts.csv").string(), "-o", (made.path() / "BIG.RDF").string()},
        {}, 60s);
    ASSERT_EQ(imported.status, 0) << imported.err;
    const std::string session = readFile(made.path() / "BIG.RDF");

    Launch launch;
    launch.before = "cp '" + (made.path() / "BIG.RDF").string() + "' BIG.RDF";
    TmuxSession s(launch);
    ASSERT_TRUE(loadFirstSession(s, 60s));
    std::optional<int> pid = s.programPid();
    ASSERT_TRUE(pid.has_value());
    ASSERT_EQ(kill(*pid, SIGTERM), 0);
    // The second request once the rescue's temporary file is there.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (hiddenFiles(s.folder()).empty() && !std::filesystem::exists(s.folder() / "ZANTOSAV.RDF") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_EQ(kill(*pid, SIGHUP), 0);
    std::this_thread::sleep_for(50ms);
    kill(*pid, SIGTERM);
    ASSERT_TRUE(s.waitForExit(60s).has_value());
    ASSERT_TRUE(exitsWith(s, 128 + SIGTERM));
    EXPECT_EQ(readFile(s.folder() / "ZANTOSAV.RDF"), session);
    EXPECT_TRUE(hiddenFiles(s.folder()).empty());
}

// The real thing: the terminal window closes under an interactive shell that
// started the program; the session is saved.
TEST_F(EndToEnd, AClosedTerminalUnderAnInteractiveShellSavesTheSession) {
    Launch launch;
    launch.fromInteractiveShell = true;
    launch.before = makeSmallSession();
    TmuxSession s(launch);
    ASSERT_TRUE(loadFirstSession(s));
    const std::filesystem::path folder = s.folder();
    ASSERT_TRUE(s.hangUp());
    ASSERT_TRUE(appears(folder / "ZANTOSAV.RDF", 20s));
    EXPECT_EQ(readFile(folder / "ZANTOSAV.RDF"), readFile(folder / "SMALL.RDF"));
    EXPECT_TRUE(hiddenFiles(folder).empty());
}

// The folder stays locked for the whole session, whatever becomes of the
// work file's name: after Files > Restart deleted it, or when it is removed
// by hand, a second console is still turned away and changes nothing.
TEST_F(EndToEnd, TheFolderStaysLockedAfterRestartAndWithoutTheWorkFile) {
    for (bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "after Restart" : "work file removed by hand");
        TmuxSession first;
        ASSERT_TRUE(showsTitle(first));
        std::optional<int> pid = first.programPid();
        ASSERT_TRUE(pid.has_value());
        if (restart) {
            first.type("FR");
            ASSERT_TRUE(until(first, titleShown, "the title screen after Restart"));
        } else {
            std::filesystem::remove(first.folder() / "WORKLOC.CDE");
        }
        ASSERT_FALSE(std::filesystem::exists(first.folder() / "WORKLOC.CDE"));

        Launch again;
        again.before = "cd '" + first.folder().string() + "'";
        TmuxSession second(again);
        ASSERT_TRUE(exitsWith(second, 1));
        const std::string said = "ZANTO is already running in this folder (process " + std::to_string(*pid) + ")";
        EXPECT_TRUE(second.waitFor([&](const PaneImage& p) { return p.contains(said); })) << second.last().dump();
        EXPECT_FALSE(std::filesystem::exists(first.folder() / "WORKLOC.CDE"));

        // Once the first has ended the folder is free again.
        first.type("Q");
        first.keys({"Enter"});
        ASSERT_TRUE(exitsWith(first, 0));
        TmuxSession third(again);
        EXPECT_TRUE(showsTitle(third));
    }
}

// Two consoles in one folder would share the work file: the second one says
// the first is running (with its process number) and leaves, touching
// nothing; the first goes on.
TEST_F(EndToEnd, ASecondConsoleInTheSameFolderIsTurnedAway) {
    TmuxSession first;
    ASSERT_TRUE(showsTitle(first));
    std::optional<int> pid = first.programPid();
    ASSERT_TRUE(pid.has_value());
    const std::string before = readFile(first.folder() / "WORKLOC.CDE");

    Launch again;
    again.before = "cd '" + first.folder().string() + "'";
    TmuxSession second(again);
    ASSERT_TRUE(exitsWith(second, 1));
    EXPECT_EQ(second.terminalProblems(), "");
    const std::string said = "ZANTO is already running in this folder (process " + std::to_string(*pid) + ")";
    EXPECT_TRUE(second.waitFor([&](const PaneImage& p) { return p.contains(said); })) << second.last().dump();
    EXPECT_EQ(readFile(first.folder() / "WORKLOC.CDE"), before);

    EXPECT_FALSE(first.waitForExit(0ms).has_value());
    first.type("Q");
    first.keys({"Enter"});
    ASSERT_TRUE(exitsWith(first, 0));
}

// A symbolic link under the work file's name is never followed: refused at
// start, the file it names left as it was (a dangling one is not created).
TEST_F(EndToEnd, AWorkFileThatIsALinkIsRefusedAtStart) {
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "dangling link" : "link to a file");
        Launch launch;
        launch.before = dangling ? "ln -s victim WORKLOC.CDE" : "printf precious > victim && ln -s victim WORKLOC.CDE";
        TmuxSession s(launch);
        ASSERT_TRUE(exitsWith(s, 1));
        EXPECT_TRUE(s.waitFor([](const PaneImage& p) { return p.contains("is a symbolic link, not a work file"); }))
            << s.last().dump();
        if (dangling) {
            EXPECT_FALSE(std::filesystem::exists(s.folder() / "victim"));
        } else {
            EXPECT_EQ(readFile(s.folder() / "victim"), "precious");
        }
    }
}

// Under a file-size limit a write beyond it fails with an error, like a full
// disk, instead of the signal ending the program on the spot.
TEST_F(EndToEnd, AFileSizeLimitIsAWriteErrorNotAnEnd) {
    TempFolder folder;
    folder.write("counts.json", "{\"src/a.c\":{\"blank\":0,\"comment\":0,\"code\":120,\"language\":\"C\"}}");
    const std::string script = "cd '" + folder.path().string() + "' && ulimit -f 0 && exec '" + binaryPath() +
                               "' import-sloc counts.json -o OUT.RDF";
    CommandResult r = runCommand({"/bin/sh", "-c", script});
    // Without the signal ignored the process would die of it (128 + 25).
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Disk full"), std::string::npos) << r.err;
    EXPECT_FALSE(folder.exists("OUT.RDF"));
}

TEST_F(EndToEnd, HelpVersionAndNoTerminal) {
    std::string binary = binaryPath();
    ASSERT_FALSE(binary.empty()) << "ZANTO_BINARY is not set: run the tests through ctest";

    CommandResult help = runCommand({binary, "--help"}, {{"TERM", ""}});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: zanto", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    CommandResult version = runCommand({binary, "--version"}, {{"TERM", ""}});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zanto " ZANTO_VERSION " (data files: Version 8.7.6 - 25 Oct 1989)\n");

    // Without a terminal the program says so instead of drawing anything.
    CommandResult plain = runCommand({binary}, {{"TERM", "xterm"}});
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.err.find("needs a terminal"), std::string::npos) << plain.err;
    EXPECT_EQ(plain.out, "");

    CommandResult wrong = runCommand({binary, "--colour"});
    EXPECT_EQ(wrong.status, 64);
}

class StopSignal : public BinaryTestWithParam<int> {};

TEST_P(StopSignal, RestoresTheTerminalAndEndsWith128PlusTheSignal) {
    TmuxSession s;
    ASSERT_TRUE(signalOnTheTitleScreen(s, GetParam()));
    ASSERT_TRUE(exitsWith(s, 128 + GetParam()));
    EXPECT_EQ(s.terminalProblems(), "");
    EXPECT_TRUE(s.waitFor([](const PaneImage& p) { return p.contains("ZANTO EXITED"); })) << s.last().dump();
    EXPECT_FALSE(s.last().contains("Z   A   N   T   O"));
    EXPECT_TRUE(std::filesystem::exists(s.folder() / "WORKLOC.CDE"));
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, StopSignal, testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT), signalName);

// A crash: the terminal is given back before the signal ends the program, so
// the shell after it works as before (what is typed shows, a command runs).
class FatalSignal : public BinaryTestWithParam<int> {};

TEST_P(FatalSignal, GivesTheTerminalBackToTheShell) {
    Launch launch;
    launch.shellAfterwards = true;
    // A sanitizer build would report the crash itself and end with a status
    // of its own; here the signal's own action is wanted.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    launch.environment["ASAN_OPTIONS"] = std::string(sanitizer && *sanitizer ? std::string(sanitizer) + ":" : "") +
                                         "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
    TmuxSession s(launch);
    ASSERT_TRUE(signalOnTheTitleScreen(s, GetParam()));
    ASSERT_TRUE(exitsWith(s, 128 + GetParam()));
    EXPECT_EQ(s.terminalProblems(), "");

    const std::string command = "echo restored-$((6*7))";
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return p.contains("ZANTO EXITED"); }, "the exit line"));
    s.type(command);
    s.keys({"Enter"});
    EXPECT_TRUE(until(
        s,
        [&](const PaneImage& p) {
            int typed = p.findRow(command);
            return typed != 0 && p.findRow("restored-42") > typed;
        },
        "the command as typed, then its output"));
    EXPECT_FALSE(s.last().contains("Z   A   N   T   O"));
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, FatalSignal,
                         testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM),
                         signalName);

// Something else than a work file under the work file's name (here a folder)
// is refused before the title screen: a line that says what is there, and
// status 1, with the folder left as it is.
TEST_F(EndToEnd, AFolderNamedLikeTheWorkFileIsRefusedAtStart) {
    Launch launch;
    launch.before = "mkdir WORKLOC.CDE";
    TmuxSession s(launch);
    ASSERT_TRUE(exitsWith(s, 1));
    EXPECT_EQ(s.terminalProblems(), "");
    EXPECT_TRUE(until(
        s,
        [](const PaneImage& p) {
            int said = p.findRow("WORKLOC.CDE in ");
            return said != 0 && p.findRow("is a folder, not a work file") != 0 && p.findRow("ZANTO EXITED 1") > said;
        },
        "the refusal, then the exit line"));
    EXPECT_TRUE(std::filesystem::is_directory(s.folder() / "WORKLOC.CDE"));
}

// An error outside any recovery (the folder it was started in is gone before
// it could ask for it): the terminal comes back, then the reason and status 1.
TEST_F(EndToEnd, FatalErrorGivesTheTerminalBackAndEndsWithStatusOne) {
    Launch launch;
    launch.before = "mkdir gone && cd gone && rmdir ../gone";
    TmuxSession s(launch);
    ASSERT_TRUE(exitsWith(s, 1));
    EXPECT_EQ(s.terminalProblems(), "");
    EXPECT_TRUE(until(
        s,
        [](const PaneImage& p) {
            int reason = p.findRow("zanto: fatal error: ");
            return reason != 0 && p.findRow("ZANTO EXITED 1") > reason;
        },
        "the fatal error, then the exit line"));
}

}  // namespace
