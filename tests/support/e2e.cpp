/*
 * Runs a terminal program inside a private tmux server and reads back what its screen shows.
 * runCommand starts a process and collects its output; TmuxSession sends its tmux calls through
 * it, and PaneImage::parse turns a captured pane into a grid of coloured cells. The session's
 * constructor writes a shell script into a temporary folder, and that script leaves the process
 * id, exit status and terminal modes there as small files for other methods to read. Waiting
 * methods poll until a deadline. The functions at the end turn those waits into gtest results,
 * looking at error() first, since a session that failed to start has no pane to ask.
 */
#include "e2e.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable; runCommand reads it to build the
// child's environment.
extern char** environ;

namespace zanto::e2e {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Single quotes keep everything literal for the shell except a single quote, so each one closes
// the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
}

// Packs six bits into each continuation byte, with the rest in the lead byte. U+2518 takes the
// three-byte branch and gives E2 94 98.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The line-drawing set that SO switches to (VT100 special graphics).
char32_t lineDrawing(char32_t c) {
    // Characters without an entry come back unchanged, so a blank written while the set is on
    // stays a blank.
    switch (c) {
        case 'j': return U'\u2518';
        case 'k': return U'\u2510';
        case 'l': return U'\u250C';
        case 'm': return U'\u2514';
        case 'n': return U'\u253C';
        case 'q': return U'\u2500';
        case 't': return U'\u251C';
        case 'u': return U'\u2524';
        case 'v': return U'\u2534';
        case 'w': return U'\u252C';
        case 'x': return U'\u2502';
        case 'a': return U'\u2592';
        case '`': return U'\u25C6';
        case 'f': return U'\u00B0';
        case 'g': return U'\u00B1';
        case '~': return U'\u00B7';
        case '0': return U'\u2588';
        case 'y': return U'\u2264';
        case 'z': return U'\u2265';
        case '{': return U'\u03C0';
        case '}': return U'\u00A3';
        default: return c;
    }
}

// Palette number of an SGR 38/48 colour, -2 for a colour outside the palette.
int extendedColour(const std::vector<int>& p, std::size_t& i) {
    // On entry i stands on the 38 or 48; on return it stands on the last parameter used, so that
    // the caller's ++i reaches the next attribute. In 38;5;12;1 it moves from 0 to 2 and returns
    // 12, and the loop then reads the 1 as bold. Without the advance, the 5 and 12 would be read
    // as attributes themselves.
    if (i + 1 < p.size() && p[i + 1] == 5 && i + 2 < p.size()) {
        i += 2;
        return p[i];
    }
    if (i + 1 < p.size() && p[i + 1] == 2 && i + 4 < p.size()) {
        int r = p[i + 2], g = p[i + 3], b = p[i + 4];
        i += 4;
        // Only near black and near white are given palette numbers: 63,63,63 becomes 0 and
        // 193,193,193 becomes 15, while a mid grey such as 128,128,128 gives -2, which isLight
        // counts as dark.
        if (r < 64 && g < 64 && b < 64) return 0;
        if (r > 192 && g > 192 && b > 192) return 15;
        return -2;
    }
    return -2;
}

void applySgr(const std::string& params, PaneCell& pen) {
    std::vector<int> p;
    std::string number;
    // The added semicolon flushes the last number. It also makes an empty parameter string yield a
    // single 0, so that ESC [ m resets the pen as ESC [ 0 m does.
    for (char c : params + ";") {
        if (c == ';' || c == ':') {
            p.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
            number.clear();
        } else {
            number += c;
        }
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) {
            pen = PaneCell{};
        } else if (v == 1) {
            pen.bold = true;
        } else if (v == 22) {
            pen.bold = false;
        } else if (v == 7) {
            pen.reverse = true;
        } else if (v == 27) {
            pen.reverse = false;
        } else if (v >= 30 && v <= 37) {
            pen.fg = v - 30;
        } else if (v == 38) {
            pen.fg = extendedColour(p, i);
        } else if (v == 39) {
            pen.fg = -1;
        } else if (v >= 40 && v <= 47) {
            pen.bg = v - 40;
        } else if (v == 48) {
            pen.bg = extendedColour(p, i);
        } else if (v == 49) {
            pen.bg = -1;
        } else if (v >= 90 && v <= 97) {
            // The bright colours follow the eight plain ones as 8 to 15, so 97 becomes 15, which
            // isLight accepts.
            pen.fg = v - 90 + 8;
        } else if (v >= 100 && v <= 107) {
            pen.bg = v - 100 + 8;
        }
    }
}

// Besides 7 and 15 this takes 231, the white corner of the 256-colour cube, and the top of the
// grey ramp from 250 on. The default colour -1 is not light here; highlighted deals with it
// separately.
bool isLight(int colour) { return colour == 7 || colour == 15 || colour == 231 || colour >= 250; }

}  // namespace

// ---------------------------------------------------------------------------

CommandResult runCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                         Duration timeout) {
    CommandResult result;
    if (argv.empty()) return result;

    // An entry in `environment` replaces the inherited one of the same name, and an empty value
    // removes the variable altogether. The inherited entry is left out first, as the block would
    // otherwise hold the name twice.
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!environment.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
    }
    for (const auto& [name, value] : environment)
        if (!value.empty()) envText.push_back(name + "=" + value);
    // The pointers are taken only once envText is complete, because a later push_back could move
    // the strings they point into. The exec needs the null pointer to find the end of the list.
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    // A copy, since the exec takes pointers to non-const characters and argv is const.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0) return result;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
        return result;
    }
    if (pid == 0) {
        setsid();  // no controlling terminal
        int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0) dup2(devNull, STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        // The test against STDERR_FILENO keeps the three standard streams open and passes over a
        // devNull of -1.
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], devNull})
            if (fd > STDERR_FILENO) close(fd);
        // The command is looked up along PATH when its name has no slash, which is how plain
        // "tmux" is found. The call returns only on failure.
        execvpe(argp[0], argp.data(), envp.data());
        // 127 is the shell's status for a command that could not be found, and TmuxSession's
        // constructor reads it that way. _exit is used because exit would run the parent's exit
        // handlers and flush its copied stdio buffers a second time.
        _exit(127);
    }
    // The parent must give up its own write ends: while one is open, read never reports the end of
    // the output and the loop below would run to its deadline.
    close(outPipe[1]);
    close(errPipe[1]);

    Clock::time_point deadline = Clock::now() + timeout;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int openPipes = 2;
    bool timedOut = false;
    // Both pipes are read in one loop, because a child blocked on a full stderr pipe would never
    // finish if only stdout were being drained, and the other way round.
    while (openPipes > 0) {
        auto left = std::chrono::duration_cast<Duration>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        int n = poll(fds, 2, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        // When poll times out, the next round finds no time left and ends the loop as timed out.
        if (n <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP has to count as readable: once the writer is gone and the pipe is empty it
            // may be the only event, and the read that returns 0 is what takes the pipe off the
            // count.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                // poll ignores a negative descriptor, so the other pipe can go on being watched
                // with the same array.
                fds[i].fd = -1;
                --openPipes;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    // The kill comes before waitpid, which would otherwise wait for a child that has already
    // overrun its time. Such a run ends with status 137, that is 128 plus 9 for SIGKILL, unless
    // the child had already ended by itself.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
    return result;
}

// An unset variable and an empty one look the same to callers: both the session's constructor and
// BinaryTest::SetUp take an empty path to mean that there is no binary to run.
std::string binaryPath() {
    const char* path = std::getenv("ZANTO_BINARY");
    return path ? path : "";
}

// ---------------------------------------------------------------------------

PaneImage PaneImage::parse(const std::string& captured, int rows, int columns) {
    PaneImage image;
    image.cells_.assign(static_cast<std::size_t>(rows), std::vector<PaneCell>(static_cast<std::size_t>(columns)));
    // The pen and the character set carry over from one line to the next; a newline moves only the
    // position. Colours set on one row therefore hold on the following rows until another sequence
    // changes them.
    PaneCell pen;
    bool lineSet = false;
    int row = 0;
    int column = 0;
    for (std::size_t i = 0; i < captured.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(captured[i]);
        if (b == '\n') {
            ++row;
            column = 0;
            continue;
        }
        if (b == 0x1B) {
            if (i + 1 < captured.size() && captured[i + 1] == '[') {
                // Skips the parameters up to the final byte, which lies between 0x40 and 0x7E.
                // Only sequences ending in m change anything; for ESC [ 1;37 m applySgr gets
                // "1;37". Leaving i on the final byte lets the loop's ++i step past it, and a
                // sequence cut off at the end of the text ends the loop.
                std::size_t end = i + 2;
                while (end < captured.size() && !(captured[end] >= 0x40 && captured[end] <= 0x7E)) ++end;
                if (end < captured.size() && captured[end] == 'm') applySgr(captured.substr(i + 2, end - i - 2), pen);
                i = end;
            } else if (i + 2 < captured.size() && (captured[i + 1] == '(' || captured[i + 1] == ')')) {
                // The designation 0 selects line drawing and any other, such as B for ASCII, goes
                // back to plain characters.
                lineSet = captured[i + 2] == '0';
                i += 2;
            }
            continue;
        }
        if (b == 0x0E) {
            lineSet = true;
            continue;
        }
        if (b == 0x0F) {
            lineSet = false;
            continue;
        }
        if (b < 0x20) continue;
        // The lead byte tells how many continuation bytes follow and gives the top bits. E2 94 82
        // starts with 2, becomes 0x94 after the second byte and 0x2502, a vertical line, after the
        // third.
        char32_t c = b;
        int extra = 0;
        if (b >= 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else if (b >= 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if (b >= 0xC0) {
            c = b & 0x1F;
            extra = 1;
        }
        for (int k = 0; k < extra && i + 1 < captured.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(captured[++i]) & 0x3F);
        if (lineSet) c = lineDrawing(c);
        // Text beyond the grid is dropped but still counted, so the position stays right until the
        // next newline.
        if (row < rows && column < columns) {
            PaneCell& cell = image.cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            // The pen is copied first and the character set after it, as the copy would overwrite
            // the character.
            cell = pen;
            cell.ch = c;
        }
        ++column;
    }
    return image;
}

const PaneCell& PaneImage::cell(int row, int column) const {
    // Rows and columns count from 1. A position outside the grid gives this shared blank, so
    // callers can run past an edge and images of different sizes can be compared without checks of
    // their own.
    static const PaneCell blank;
    if (row < 1 || row > rows()) return blank;
    const auto& line = cells_[static_cast<std::size_t>(row - 1)];
    if (column < 1 || column > static_cast<int>(line.size())) return blank;
    return line[static_cast<std::size_t>(column - 1)];
}

std::string PaneImage::text(int row, int column, int length) const {
    // The length counts cells, not bytes: a frame character takes one cell and adds three bytes to
    // the result.
    std::string out;
    for (int c = column; c < column + length; ++c) appendUtf8(out, cell(row, c).ch);
    return out;
}

std::string PaneImage::row(int r) const {
    int width = cells_.empty() ? 0 : static_cast<int>(cells_[0].size());
    return text(r, 1, width);
}

std::string PaneImage::rowTrimmed(int r) const { return test::rightTrimmed(row(r)); }

bool PaneImage::highlighted(int row, int column, int length) const {
    for (int c = column; c < column + length; ++c) {
        const PaneCell& cell = this->cell(row, c);
        // The default colours count as light text on a dark screen.
        bool fgLight = cell.fg == -1 || isLight(cell.fg);
        // A default background counts as dark. With default colours in reverse video the
        // foreground starts as light and the background as dark; the swap below makes the
        // background light and the text dark, so the cell is highlighted.
        bool bgLight = cell.bg != -1 && isLight(cell.bg);
        if (cell.reverse) std::swap(fgLight, bgLight);
        // A blank may have been erased rather than written: only its background counts.
        if (!bgLight || (cell.ch != U' ' && fgLight)) return false;
    }
    // An empty span is not highlighted, although no cell in it failed the test.
    return length > 0;
}

std::string PaneImage::dump() const {
    std::string out;
    for (int r = 1; r <= rows(); ++r) {
        char label[16];
        std::snprintf(label, sizeof label, "%2d|", r);
        out += label + rowTrimmed(r) + "\n";
    }
    return out;
}

std::string PaneImage::highlightedRun(int row) const {
    int width = cells_.empty() ? 0 : static_cast<int>(cells_[0].size());
    // Only the first run in the row is returned, with any blanks at its ends. When there is none,
    // start passes the last column and the result is empty.
    int c = 1;
    while (c <= width && !highlighted(row, c, 1)) ++c;
    int start = c;
    while (c <= width && highlighted(row, c, 1)) ++c;
    return text(row, start, c - start);
}

int PaneImage::findRow(const std::string& text) const {
    for (int r = 1; r <= rows(); ++r)
        if (row(r).find(text) != std::string::npos) return r;
    // Rows count from 1, so 0 can stand for no match.
    return 0;
}

std::string PaneImage::appearanceDifference(const PaneImage& other) const {
    // What the eye sees: reverse video resolved, a blank's foreground
    // ignored, and a blank's background only light or dark, since a pane
    // capture shows an erased blank without its colours.
    struct Look {
        char32_t ch;
        int fg;
        int bg;
        bool bold;
        bool operator==(const Look&) const = default;
    };
    auto look = [](const PaneCell& cell) {
        Look l{cell.ch, cell.fg, cell.bg, cell.bold};
        // The swap must come before the rule for blanks, because the background a reversed blank
        // shows is its foreground colour.
        if (cell.reverse) std::swap(l.fg, l.bg);
        if (l.ch == U' ') {
            l.fg = 0;
            l.bold = false;
            // Backgrounds 7 and 15 under a blank both become 15 and so compare equal; a default or
            // dark one becomes 0.
            l.bg = l.bg != -1 && isLight(l.bg) ? 15 : 0;
        }
        return l;
    };
    // The larger size of the two is walked, so whatever one image has beyond the other's edge is
    // compared with a blank.
    int height = std::max(rows(), other.rows());
    int width = 0;
    for (const auto& line : cells_) width = std::max(width, static_cast<int>(line.size()));
    for (const auto& line : other.cells_) width = std::max(width, static_cast<int>(line.size()));
    for (int r = 1; r <= height; ++r) {
        for (int c = 1; c <= width; ++c) {
            Look a = look(cell(r, c));
            Look b = look(other.cell(r, c));
            if (a == b) continue;
            std::string where = "row " + std::to_string(r) + ", column " + std::to_string(c) + ": ";
            auto describe = [&](const PaneImage& image, const Look& l) {
                return "'" + image.text(r, c, 1) + "' fg " + std::to_string(l.fg) + " bg " + std::to_string(l.bg) +
                       (l.bold ? " bold" : "");
            };
            return where + describe(*this, a) + " against " + describe(other, b);
        }
    }
    return "";
}

// ---------------------------------------------------------------------------

TmuxSession::TmuxSession(const Launch& launch) {
    // Each failure before the folder exists leaves folder_ and socket_ empty, which tells the
    // destructor that there is nothing to stop or delete.
    std::string binary = binaryPath();
    if (binary.empty()) {
        error_ = "ZANTO_BINARY is not set: run the end-to-end tests through ctest, which names the zanto binary";
        return;
    }
    if (!fs::exists(binary)) {
        error_ = "ZANTO_BINARY names " + binary + ", which does not exist";
        return;
    }
    // A short path: the tmux socket lives in the folder.
    std::string pattern = "/tmp/zanto-e2e-XXXXXX";
    // mkdtemp writes the name it chose over the X's in the string's own buffer, so pattern holds
    // the real path afterwards.
    if (!mkdtemp(pattern.data())) {
        error_ = std::string("cannot create a temporary folder: ") + std::strerror(errno);
        return;
    }
    folder_ = pattern;
    socket_ = (folder_ / "tmux.sock").string();

    // With the status line off, the program gets all the rows asked for, and remain-on-exit keeps
    // a finished pane so that its last screen can still be captured. The temporary stream closes
    // at the end of the statement, so the file is complete before tmux reads it.
    std::ofstream(folder_ / "tmux.conf") << "set -g status off\n"
                                            "set -g remain-on-exit on\n"
                                            "set -g history-limit 200\n";
    // LC_ALL and the single categories would take precedence over LANG, so they are removed for
    // launch.lang to decide. The launch's own variables follow, and env lets a later assignment
    // win, so they can still replace LANG or TERM.
    std::string command = "env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES " + shellQuote("LANG=" + launch.lang) + " " +
                          shellQuote("TERM=" + launch.term);
    for (const auto& [name, value] : launch.environment) command += " " + shellQuote(name + "=" + value);
    command += " " + shellQuote(binary);
    for (const std::string& arg : launch.args) command += " " + shellQuote(arg);
    // The records go by their full names: `before` may leave the folder.
    std::ofstream(folder_ / "run.sh")
        << "r=" << shellQuote(folder_.string()) << "\n"
        << "ulimit -c 0 2>/dev/null\n"  // a crash on purpose leaves no core file
           "stty -g > \"$r/stty.before\" 2>/dev/null\n"
        << launch.before << "\n"
        << "sh -c 'echo $$ > \"$0/zanto.pid.tmp\" && mv \"$0/zanto.pid.tmp\" \"$0/zanto.pid\" && exec \"$@\"' \"$r\" "
        << command
        << "\n"
           "status=$?\n"
           "stty -g > \"$r/stty.after\" 2>/dev/null\n"
           "echo \"$status\" > \"$r/status.tmp\" && mv \"$r/status.tmp\" \"$r/status\"\n"
           "echo \"ZANTO EXITED $status\"\n"
        // The pane lives on, so that its modes can still be asked for.
        << (launch.shellAfterwards ? "cd \"$r\" && exec sh -i\n" : "exec sleep 3600\n");

    // The script can be named relative to the current folder because new-session starts the pane
    // in folder_.
    const std::string paneCommand = launch.fromInteractiveShell ? "bash --norc --noprofile -i" : "sh ./run.sh";
    CommandResult started = tmux({"new-session", "-d", "-s", "zanto", "-x", std::to_string(launch.columns), "-y",
                                  std::to_string(launch.rows), "-c", folder_.string(), paneCommand});
    if (started.status == 0 && launch.fromInteractiveShell) {
        // Typed at the shell's prompt: the script runs as a job of the shell.
        tmux({"send-keys", "-t", "zanto", "-l", "sh ./run.sh"});
        // Enter goes in a call of its own: with -l, as above, tmux would type its five letters.
        tmux({"send-keys", "-t", "zanto", "Enter"});
    }
    if (started.status == 127) {
        error_ = "tmux is needed for the end-to-end tests and could not be run; install tmux";
    } else if (started.status != 0) {
        error_ = "tmux new-session failed (status " + std::to_string(started.status) + "): " + started.err;
    }
}

TmuxSession::~TmuxSession() {
    // The server is stopped before the folder goes, since its socket, through which the order must
    // travel, lives there. It takes the pane and its processes along.
    if (!socket_.empty()) tmux({"kill-server"});
    if (!folder_.empty()) {
        std::error_code ignored;
        // The overload with an error code reports a failure without throwing, as an exception
        // leaving a destructor would end the test program.
        fs::remove_all(folder_, ignored);
    }
}

CommandResult TmuxSession::tmux(std::vector<std::string> args) {
    // A socket of its own keeps the session apart from any tmux server the user runs. TMUX and
    // TMUX_PANE are emptied, which makes runCommand remove them, so that tests started from inside
    // tmux behave the same.
    std::vector<std::string> argv = {"tmux", "-u", "-S", socket_, "-f", (folder_ / "tmux.conf").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv, {{"TMUX", ""}, {"TMUX_PANE", ""}});
}

bool TmuxSession::keys(const std::vector<std::string>& names) {
    std::vector<std::string> args = {"send-keys", "-t", "zanto"};
    args.insert(args.end(), names.begin(), names.end());
    return tmux(args).status == 0;
}

// With -l the text is taken as characters and never as key names, unlike in keys().
bool TmuxSession::type(const std::string& text) { return tmux({"send-keys", "-t", "zanto", "-l", text}).status == 0; }

// Each byte goes as two hexadecimal digits, so an escape byte is passed as 1b and needs no key
// name.
bool TmuxSession::sendBytes(const std::vector<unsigned char>& bytes) {
    std::vector<std::string> args = {"send-keys", "-t", "zanto", "-H"};
    for (unsigned char b : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", b);
        args.push_back(hex);
    }
    return tmux(args).status == 0;
}

bool TmuxSession::resize(int columns, int rows) {
    return tmux({"resize-window", "-t", "zanto", "-x", std::to_string(columns), "-y", std::to_string(rows)}).status ==
           0;
}

bool TmuxSession::hangUp() { return tmux({"kill-session", "-t", "zanto"}).status == 0; }

PaneImage TmuxSession::capture() {
    // -e keeps the colour sequences that parse needs, and -N keeps trailing blanks, without which
    // a highlight reaching past the last letter of a row would be cut short.
    CommandResult shot = tmux({"capture-pane", "-p", "-e", "-N", "-t", "zanto"});
    return PaneImage::parse(shot.out);
}

bool TmuxSession::waitFor(const std::function<bool(const PaneImage&)>& ready, Duration timeout) {
    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // The screen is looked at before the clock, so even a timeout of zero gets one try. The
        // capture stays in last_, where the failure messages find the screen that was judged last.
        last_ = capture();
        if (ready(last_)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
}

bool TmuxSession::waitForText(int row, int column, const std::string& text, Duration timeout) {
    int length = 0;
    // Counts characters by leaving out UTF-8 continuation bytes, which start with the bits 10,
    // because PaneImage::text wants a number of cells.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++length;
    return waitFor([&](const PaneImage& p) { return p.text(row, column, length) == text; }, timeout);
}

std::string TmuxSession::format(const std::string& text) {
    return trimmed(tmux({"display-message", "-p", "-t", "zanto", text}).out);
}

bool TmuxSession::waitForFormat(const std::string& text, const std::string& expected, Duration timeout) {
    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (format(text) == expected) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
}

// The script's inner shell records its own process id and then replaces itself with the program
// through exec, so the number is the program's own.
std::optional<int> TmuxSession::programPid(Duration timeout) { return waitForNumber("zanto.pid", timeout); }

// The status is the one the script's shell saw, so a program ended by a signal shows as 128 plus
// the signal's number.
std::optional<int> TmuxSession::waitForExit(Duration timeout) { return waitForNumber("status", timeout); }

std::optional<int> TmuxSession::waitForNumber(const std::string& record, Duration timeout) {
    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // An empty text means that the record is not there yet. The script writes each number
        // under a temporary name and renames it, so a half-written one is never read.
        std::string text = trimmed(test::readFile(folder_ / record));
        if (!text.empty()) return std::atoi(text.c_str());
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

std::string TmuxSession::modesBefore() const { return trimmed(test::readFile(folder_ / "stty.before")); }

std::string TmuxSession::modesAfter() const { return trimmed(test::readFile(folder_ / "stty.after")); }

// Ask only after waitForExit has given a status: the script records the modes afterwards just
// before it writes the status, and until then they would count as changed. The result is empty
// when nothing is wrong.
std::string TmuxSession::terminalProblems() {
    std::string problems;
    if (modesBefore().empty()) problems += "no terminal modes were recorded before the program; ";
    if (modesAfter() != modesBefore())
        problems += "terminal modes changed from '" + modesBefore() + "' to '" + modesAfter() + "'; ";
    if (format("#{alternate_on}") != "0") problems += "still on the alternate screen; ";
    if (format("#{cursor_flag}") != "1") problems += "cursor hidden; ";
    if (format("#{keypad_cursor_flag}") != "0") problems += "cursor keys left in application mode; ";
    return problems;
}

// ---------------------------------------------------------------------------

void BinaryTest::SetUp() {
    if (binaryPath().empty())
        GTEST_SKIP() << "ZANTO_BINARY is not set: the end-to-end tests run the zanto binary it names "
                        "(ctest sets it; by hand: ZANTO_BINARY=path/to/zanto zanto_e2e_tests)";
}

testing::AssertionResult until(TmuxSession& s, const std::function<bool(const PaneImage&)>& ready,
                               const std::string& what) {
    if (!s.error().empty()) return testing::AssertionFailure() << s.error();
    if (s.waitFor(ready)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "never saw " << what << ":\n" << s.last().dump();
}

testing::AssertionResult shows(TmuxSession& s, int row, int column, const std::string& text) {
    if (!s.error().empty()) return testing::AssertionFailure() << s.error();
    if (s.waitForText(row, column, text)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no '" << text << "' at row " << row << ", column " << column << ":\n"
                                       << s.last().dump();
}

testing::AssertionResult highlights(TmuxSession& s, int row, const std::string& text) {
    if (!s.error().empty()) return testing::AssertionFailure() << s.error();
    if (s.waitFor([&](const PaneImage& p) { return p.highlightedRun(row) == text; }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "row " << row << " highlights '" << s.last().highlightedRun(row) << "', not '"
                                       << text << "':\n"
                                       << s.last().dump();
}

testing::AssertionResult screenShows(TmuxSession& s, const std::vector<std::pair<int, std::string>>& rows) {
    // All rows must match in one and the same capture; rows that were right at different moments
    // do not count.
    auto matches = [&](const PaneImage& p) {
        for (const auto& [row, text] : rows)
            if (p.rowTrimmed(row) != text) return false;
        return true;
    };
    if (!s.error().empty()) return testing::AssertionFailure() << s.error();
    if (s.waitFor(matches)) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    for (const auto& [row, text] : rows)
        if (s.last().rowTrimmed(row) != text)
            failure << "row " << row << " is '" << s.last().rowTrimmed(row) << "', not '" << text << "'\n";
    return failure << s.last().dump();
}

testing::AssertionResult looksLike(TmuxSession& s, const PaneImage& expected, const std::string& what) {
    if (!s.error().empty()) return testing::AssertionFailure() << s.error();
    if (s.waitFor([&](const PaneImage& p) { return p.appearanceDifference(expected).empty(); }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << what << " differs at " << s.last().appearanceDifference(expected) << ":\n"
                                       << s.last().dump() << "expected:\n"
                                       << expected.dump();
}

// The whole title screen: the frame's title, and the menu bar, which is drawn
// after the frame (a capture can fall between the two).
bool titleShown(const PaneImage& p) {
    return p.text(9, 32, 19) == kTitle && p.highlighted(9, 32, 19) &&
           p.row(23).find("Files Reports Environment") != std::string::npos;
}

testing::AssertionResult showsTitle(TmuxSession& s) { return until(s, titleShown, "the title screen"); }

testing::AssertionResult openFactorsScreen(TmuxSession& s) {
    testing::AssertionResult title = showsTitle(s);
    // The keys are typed only once the title screen is up, so that they reach its menu.
    if (!title) return title;
    s.type("EE");  // Environment > Edit factors
    testing::AssertionResult shown =
        screenShows(s, {{1, "Environmental Factor    Rating  Value  Environmental Factor      Rating  Value"},
                        {23, " F1 - HELP       F2 - ENTER DATA      F6 - ADD COMMENTS      ESC - EXIT SCREEN"}});
    if (!shown) return shown;
    return highlights(s, 2, " NM ");
}

testing::AssertionResult exitsWith(TmuxSession& s, int status) {
    if (!s.error().empty()) return testing::AssertionFailure() << s.error();
    std::optional<int> ended = s.waitForExit();
    // waitForExit reads a file and takes no captures, so last() could be out of date; a fresh one
    // is taken for the message.
    if (!ended) return testing::AssertionFailure() << "the program did not end:\n" << s.capture().dump();
    if (*ended != status)
        return testing::AssertionFailure() << "the program ended with status " << *ended << ", not " << status;
    return testing::AssertionSuccess();
}

}  // namespace zanto::e2e
