// End-to-end harness: the real zanto binary in a private tmux server, keys
// sent by name, the pane read back with its colours; the fixture and the
// waiting assertions that the end-to-end tests share.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"

namespace zanto::e2e {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;
using test::kMenuTitles;
using test::kTitle;

// What a command printed and how it ended.
struct CommandResult {
    int status = -1;  // exit status, 128 + signal when killed, -1 when it could not run
    std::string out;
    std::string err;
};

// Runs a program (searched in PATH) without a shell and without a terminal:
// standard input is /dev/null and the child starts a session of its own.
// `environment` entries are added; an empty value removes the variable.
CommandResult runCommand(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& environment = {}, Duration timeout = 10s);

// The binary under test (ZANTO_BINARY), or the empty string.
std::string binaryPath();

// One cell of a captured pane. Colours are palette numbers, -1 for the
// terminal's default.
struct PaneCell {
    char32_t ch = U' ';
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool reverse = false;
};

// A pane as `capture-pane -e` shows it.
class PaneImage {
public:
    PaneImage() = default;
    // Parses captured text with SGR sequences and line-drawing shifts.
    static PaneImage parse(const std::string& captured, int rows = 25, int columns = 80);

    int rows() const { return static_cast<int>(cells_.size()); }
    // 1-based; outside the pane a blank default cell.
    const PaneCell& cell(int row, int column) const;
    // UTF-8 text of cells column .. column + length - 1.
    std::string text(int row, int column, int length) const;
    std::string row(int row) const;
    // The row without trailing blanks.
    std::string rowTrimmed(int row) const;
    // True when every one of the cells shows dark on light (black on white,
    // or reverse video), the program's highlight.
    bool highlighted(int row, int column, int length) const;
    // The whole pane, one line per row, for failure messages.
    std::string dump() const;

    // Text of the first run of highlighted cells in a row ("" when none).
    std::string highlightedRun(int row) const;
    // First row holding the text, or 0.
    int findRow(const std::string& text) const;
    bool contains(const std::string& text) const { return findRow(text) != 0; }
    // Empty when both panes look the same to the user (the characters, the
    // colours of non-blank cells, light or dark for blanks); otherwise the
    // first cell that differs.
    std::string appearanceDifference(const PaneImage& other) const;

private:
    std::vector<std::vector<PaneCell>> cells_;
};

struct Launch {
    std::vector<std::string> args;
    std::string term = "xterm-256color";
    std::string lang = "C.UTF-8";
    int columns = 80;
    int rows = 25;
    // More variables for the program.
    std::map<std::string, std::string> environment;
    // Shell commands run in the pane's shell just before the program, in its
    // folder (a `cd` there moves the program too).
    std::string before;
    // After the program an interactive shell takes the pane, so that a test
    // can type commands into the terminal the program left behind.
    bool shellAfterwards = false;
    // The pane runs an interactive bash, which starts the program as a job
    // of its own, as a user's login shell does: when the terminal closes,
    // the program hears of it twice (the shell passes its hang-up on).
    bool fromInteractiveShell = false;
};

// A tmux server of its own with one pane running zanto in a fresh temporary
// folder. The pane stays after the program ends; a wrapper script records the
// exit status and the terminal modes before and after, in that folder.
class TmuxSession {
public:
    explicit TmuxSession(const Launch& launch = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Why the session could not start; empty when it runs.
    const std::string& error() const { return error_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Keys by tmux name (Up, Down, Left, Right, Home, End, PPage, NPage, BTab,
    // F1 .. F10, Enter, Escape, Tab, Space, M-2, ...), in one send-keys.
    bool keys(const std::vector<std::string>& names);
    // Literal text, each character one key.
    bool type(const std::string& text);
    // Bytes as they are, for sequences no key name gives.
    bool sendBytes(const std::vector<unsigned char>& bytes);
    bool resize(int columns, int rows);
    // Closes the terminal under the program, as a closed terminal window or
    // a dropped connection does: the session and its pane go.
    bool hangUp();

    PaneImage capture();
    // Polls the pane until `ready` holds or the time is up; the last image
    // stays in last().
    bool waitFor(const std::function<bool(const PaneImage&)>& ready, Duration timeout = 5s);
    bool waitForText(int row, int column, const std::string& text, Duration timeout = 5s);
    const PaneImage& last() const { return last_; }

    // A tmux format of the pane, e.g. "#{alternate_on}".
    std::string format(const std::string& text);
    bool waitForFormat(const std::string& text, const std::string& expected, Duration timeout = 5s);
    // Process id of the program, once it has started.
    std::optional<int> programPid(Duration timeout = 5s);
    // Exit status of the program, once it has ended.
    std::optional<int> waitForExit(Duration timeout = 5s);
    // Terminal modes (stty -g) before the program ran and after it ended.
    std::string modesBefore() const;
    std::string modesAfter() const;
    // Empty when the program left the terminal as it found it (modes as
    // before, main screen, cursor shown, normal cursor keys); otherwise what
    // is wrong. Call after the program has ended.
    std::string terminalProblems();

private:
    CommandResult tmux(std::vector<std::string> args);
    // The number the wrapper script writes into a record of the folder, once it is there.
    std::optional<int> waitForNumber(const std::string& record, Duration timeout);

    std::filesystem::path folder_;
    std::string socket_;
    std::string error_;
    PaneImage last_;
};

// The fixture of every end-to-end test: each is skipped, with a word why,
// when ZANTO_BINARY does not name the binary under test.
class BinaryTest : public testing::Test {
protected:
    void SetUp() override;
};

template <class Param>
class BinaryTestWithParam : public BinaryTest, public testing::WithParamInterface<Param> {};

// ---------------------------------------------------------------------------
// Waiting for the pane, as assertions: each one fails with the reason the
// session could not start, or with what the pane last showed.

testing::AssertionResult until(TmuxSession& s, const std::function<bool(const PaneImage&)>& ready,
                               const std::string& what);
testing::AssertionResult shows(TmuxSession& s, int row, int column, const std::string& text);
// The first run of highlighted cells on the row is exactly `text`.
testing::AssertionResult highlights(TmuxSession& s, int row, const std::string& text);
// Every listed row (blanks at the end dropped) reads as given: a screen is
// drawn in several writes, so one row alone does not prove the rest.
testing::AssertionResult screenShows(TmuxSession& s, const std::vector<std::pair<int, std::string>>& rows);
// The pane looks like `expected` to the user (see appearanceDifference).
testing::AssertionResult looksLike(TmuxSession& s, const PaneImage& expected, const std::string& what);

// The title screen with its highlighted title.
bool titleShown(const PaneImage& p);
testing::AssertionResult showsTitle(TmuxSession& s);
// From the title screen to Environment > Edit factors, its bar on the first field.
testing::AssertionResult openFactorsScreen(TmuxSession& s);
// The program ends, with this status.
testing::AssertionResult exitsWith(TmuxSession& s, int status);

}  // namespace zanto::e2e
