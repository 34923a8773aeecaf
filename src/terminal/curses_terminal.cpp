// The terminal backend on ncursesw. It is the only part of the program that
// touches curses: it shows the cells, turns the terminal's keys into raw PC
// keys, and gives the terminal back on every way out.
#include "terminal/curses_terminal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

#include "terminal/console.h"
#include "text/cp437.h"
#include "core/errors.h"

#define NCURSES_NOMACROS 1
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace zanto {

namespace {

// ---------------------------------------------------------------------------
// Raw keys

std::string rawKeyForCode(int code) {
    switch (code) {
        case KEY_UP:
        case KEY_SR: return raw::up;
        case KEY_DOWN:
        case KEY_SF: return raw::down;
        case KEY_LEFT:
        case KEY_SLEFT: return raw::left;
        case KEY_RIGHT:
        case KEY_SRIGHT: return raw::right;
        case KEY_HOME:
        case KEY_FIND:
        case KEY_A1:
        case KEY_SHOME: return raw::home;
        case KEY_END:
        case KEY_SELECT:
        case KEY_C1:
        case KEY_LL:
        case KEY_SEND: return raw::end;
        case KEY_PPAGE:
        case KEY_A3:
        case KEY_SPREVIOUS: return raw::pageUp;
        case KEY_NPAGE:
        case KEY_C3:
        case KEY_SNEXT: return raw::pageDown;
        case KEY_BTAB: return raw::shiftTab;
        case KEY_ENTER: return raw::enter;
        case KEY_BACKSPACE: return raw::backspace;
        case KEY_IC: return raw::extended(82);
        case KEY_DC: return raw::extended(83);
        case KEY_B2:
        case KEY_BEG: return raw::extended(76);
        default: break;
    }
    if (code >= KEY_F(1) && code <= KEY_F(10)) return raw::function(code - KEY_F0);
    if (code == KEY_F(11)) return raw::extended(133);
    if (code == KEY_F(12)) return raw::extended(134);
    // Keys that curses numbers from the extended names of the terminal
    // description; some give Shift+Tab only so ("kcbt2" of the Linux console).
    if (code > KEY_MAX) {
        const char* name = keyname(code);
        if (name && std::strncmp(name, "kcbt", 4) == 0) return raw::shiftTab;
    }
    return kHarmlessKey;
}

std::string rawKeyForChar(int c) {
    switch (c) {
        case '\r':
        case '\n': return raw::enter;
        case 8:
        case 127: return raw::backspace;
        case '\t': return raw::tab;
        case 0: return kHarmlessKey;
        default: break;
    }
    if (c < 128) return std::string(1, static_cast<char>(c));
    // A character beyond ASCII is its code page 437 code, one byte like a
    // letter; the glyphs of the control codes (such as the section sign) would
    // read as control keys and break a line of a saved file, so they go with
    // those the code page lacks.
    int code = cp437::fromUnicode(static_cast<char32_t>(c));
    return code >= 128 ? std::string(1, static_cast<char>(code)) : raw::unheldCharacter;
}

// ---------------------------------------------------------------------------
// Restoring the terminal from a signal handler: only the saved terminal modes
// and a prepared reset string, written with async-signal-safe calls.

volatile std::sig_atomic_t gStopSignal = 0;
volatile std::sig_atomic_t gTerminalActive = 0;
termios gSavedModes{};
bool gHaveSavedModes = false;
char gResetText[256];
std::size_t gResetLength = 0;

void emergencyRestore() {
    if (!gTerminalActive) return;
    gTerminalActive = 0;
    std::size_t done = 0;
    while (done < gResetLength) {
        ssize_t n = ::write(STDOUT_FILENO, gResetText + done, gResetLength - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (gHaveSavedModes) tcsetattr(STDOUT_FILENO, TCSANOW, &gSavedModes);
}

extern "C" void restoreAtExit() { emergencyRestore(); }

// A request to stop: the key reader ends the program cleanly at once, so the
// files are closed. A hang-up or a shutdown first saves the session, and
// nothing cuts that short: a terminal that closes under a shell sends its
// hang-up twice (the shell passes one on, the kernel sends another), and a
// shutdown may repeat its request. Interrupt and quit save nothing, so a
// second one of them, with no save asked for, does not wait any more.
volatile std::sig_atomic_t gSaveAsked = 0;

extern "C" void onStopSignal(int sig) {
    if (sig == SIGHUP || sig == SIGTERM) gSaveAsked = 1;
    if (gStopSignal == 0) {
        gStopSignal = sig;
        return;
    }
    if (gSaveAsked) return;
    emergencyRestore();
    _exit(128 + sig);
}

constexpr std::array<int, 4> kStopSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Every other signal whose default action ends the program.
constexpr std::array<int, 15> kFatalSignals = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGABRT, SIGTRAP, SIGSYS, SIGXCPU,
                                               SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR};
constexpr int kSignalSlots = 65;
struct sigaction gPreviousAction[kSignalSlots];

// A crash: give the terminal back, then let the previous handler (or the
// default action) deal with the signal.
extern "C" void onFatalSignal(int sig) {
    emergencyRestore();
    if (sig > 0 && sig < kSignalSlots) sigaction(sig, &gPreviousAction[sig], nullptr);
    raise(sig);
}

void installHandler(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a waiting key read must return
    sigaction(sig, &action, &gPreviousAction[sig]);
}

void installSignalHandlers() {
    for (int sig : kStopSignals) installHandler(sig, onStopSignal);
    for (int sig : kFatalSignals) installHandler(sig, onFatalSignal);
}

void removeSignalHandlers() {
    for (int sig : kStopSignals) sigaction(sig, &gPreviousAction[sig], nullptr);
    for (int sig : kFatalSignals) sigaction(sig, &gPreviousAction[sig], nullptr);
}

void appendCapability(const char* name) {
    char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) return;
    std::size_t n = std::strlen(text);
    if (gResetLength + n > sizeof gResetText) return;
    std::memcpy(gResetText + gResetLength, text, n);
    gResetLength += n;
}

void prepareEmergencyReset() {
    gResetLength = 0;
    appendCapability("sgr0");
    appendCapability("cnorm");
    appendCapability("rmkx");
    appendCapability("rmcup");
}

// Sequences that many terminals send but some terminal descriptions leave
// out (a TERM that does not quite match the terminal in use).
struct KnownSequence {
    const char* text;
    int code;
};
const KnownSequence kCommonSequences[] = {
    {"\033[A", KEY_UP},      {"\033[B", KEY_DOWN},    {"\033[C", KEY_RIGHT},  {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},      {"\033OB", KEY_DOWN},    {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},
    {"\033[H", KEY_HOME},    {"\033OH", KEY_HOME},    {"\033[1~", KEY_HOME},  {"\033[7~", KEY_HOME},
    {"\033[F", KEY_END},     {"\033OF", KEY_END},     {"\033[4~", KEY_END},   {"\033[8~", KEY_END},
    {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},  {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},
    {"\033[Z", KEY_BTAB},    {"\033OP", KEY_F(1)},    {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},
    {"\033OS", KEY_F(4)},    {"\033[11~", KEY_F(1)},  {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)},
    {"\033[14~", KEY_F(4)},  {"\033[[A", KEY_F(1)},   {"\033[[B", KEY_F(2)},  {"\033[[C", KEY_F(3)},
    {"\033[[D", KEY_F(4)},   {"\033[[E", KEY_F(5)},   {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)},
    {"\033[18~", KEY_F(7)},  {"\033[19~", KEY_F(8)},  {"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)},
    {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
};

void addCommonSequences() {
    for (const KnownSequence& s : kCommonSequences)
        if (key_defined(s.text) == 0) define_key(s.text, s.code);
}

// Palette number (0..7) to curses colour.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool isLightBackground(int bg) { return bg == 7 || bg >= 9; }

// Stand-in for a cell code when the locale is not UTF-8.
chtype narrowGlyph(unsigned char code) {
    using namespace cp437;
    switch (lineArms(code)) {
        case 0: break;
        case kUp | kDown: return ACS_VLINE;
        case kLeft | kRight: return ACS_HLINE;
        case kDown | kRight: return ACS_ULCORNER;
        case kDown | kLeft: return ACS_URCORNER;
        case kUp | kRight: return ACS_LLCORNER;
        case kUp | kLeft: return ACS_LRCORNER;
        case kUp | kDown | kRight: return ACS_LTEE;
        case kUp | kDown | kLeft: return ACS_RTEE;
        case kDown | kLeft | kRight: return ACS_TTEE;
        case kUp | kLeft | kRight: return ACS_BTEE;
        default: return ACS_PLUS;
    }
    switch (code) {
        case 176:
        case 177:
        case 178: return ACS_CKBOARD;
        case 219: return ACS_BLOCK;
        case 248: return ACS_DEGREE;
        case 241: return ACS_PLMINUS;
        case 242: return ACS_GEQUAL;
        case 243: return ACS_LEQUAL;
        case 227: return ACS_PI;
        case 156: return ACS_STERLING;
        case 4: return ACS_DIAMOND;
        case 7:
        case 249:
        case 250: return ACS_BULLET;
        case 24:
        case 30: return ACS_UARROW;
        case 25:
        case 31: return ACS_DARROW;
        case 16:
        case 26: return ACS_RARROW;
        case 17:
        case 27: return ACS_LARROW;
        default: return static_cast<chtype>(static_cast<unsigned char>(toAscii(code)));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Decoding

DecodedKey decodeTerminalInput(TerminalInput input, const FollowingInput& following) {
    if (input.isKeyCode) return {rawKeyForCode(input.value), std::nullopt};
    if (input.value != 27) return {rawKeyForChar(input.value), std::nullopt};

    // Escape: alone, the start of Alt+digit, or of a sequence curses did not
    // know. Curses has waited for the next byte already; the rest of a
    // sequence may still be on its way.
    std::optional<TerminalInput> next = following(0);
    if (!next) return {raw::escape, std::nullopt};
    if (next->isKeyCode) return {raw::escape, next};
    switch (next->value) {
        case '2': return {raw::alt2, std::nullopt};
        case '8': return {raw::alt8, std::nullopt};
        case 'O': {
            // ESC O and one final character.
            std::optional<TerminalInput> last = following(kEscapeDelayMs);
            if (!last) return {raw::escape, next};
            if (last->isKeyCode) return {kHarmlessKey, last};
            return {kHarmlessKey, std::nullopt};
        }
        case '[': {
            // ESC [, parameters and intermediates, then one final character;
            // the Linux console's function keys are ESC [ [ and a letter.
            std::optional<TerminalInput> c = following(kEscapeDelayMs);
            if (!c) return {raw::escape, next};
            for (int length = 0; length < 32; ++length) {
                if (c->isKeyCode) return {kHarmlessKey, c};
                int v = c->value;
                if (v == '[' && length == 0) {
                    std::optional<TerminalInput> letter = following(kEscapeDelayMs);
                    if (letter && letter->isKeyCode) return {kHarmlessKey, letter};
                    return {kHarmlessKey, std::nullopt};
                }
                if (v >= 0x40 && v <= 0x7E) return {kHarmlessKey, std::nullopt};
                if (v < 0x20 || v > 0x3F) return {kHarmlessKey, c};
                c = following(kEscapeDelayMs);
                if (!c) return {kHarmlessKey, std::nullopt};
            }
            return {kHarmlessKey, std::nullopt};
        }
        default: return {raw::escape, next};
    }
}

// ---------------------------------------------------------------------------
// The terminal

struct CursesTerminal::Impl {
    struct Look {
        attr_t attr = A_NORMAL;
        short pair = 0;
    };

    SCREEN* screen = nullptr;
    bool active = false;
    bool utf8 = false;
    bool tooSmall = false;
    bool fullRedraw = true;
    int cursorState = -1;  // as last given to curs_set
    Console* lastConsole = nullptr;
    std::deque<std::string> pending;
    std::optional<TerminalInput> leftover;
    std::array<std::optional<Look>, 256> looks{};
    short nextPair = 1;

    Look look(int fg, int bg);
    void drawRow(const Console& console, int row);
    void draw(Console& console);
    void showTooSmall();
    void afterResize();
    void repaint();
    std::optional<TerminalInput> readInput(int waitMs);
    std::optional<int> takeUtf8Byte(int b);
    int utf8Code = 0;
    int utf8Left = 0;
    void handle(TerminalInput input);
    void setCursor(int state);
};

CursesTerminal::Impl::Look CursesTerminal::Impl::look(int fg, int bg) {
    std::optional<Look>& slot = looks[(fg & 15) * 16 + (bg & 15)];
    if (slot) return *slot;
    Look result;
    if (!has_colors()) {
        if (isLightBackground(bg)) result.attr = A_REVERSE;
    } else {
        short f = kCursesColour[fg & 7];
        short b = kCursesColour[bg & 7];
        if (COLORS >= 16) {
            f = static_cast<short>(f + (fg & 8));
            b = static_cast<short>(b + (bg & 8));
        } else if (fg & 8) {
            result.attr = A_BOLD;  // bright foregrounds on eight colours
        }
        if (nextPair < COLOR_PAIRS && init_pair(nextPair, f, b) == OK) {
            result.pair = nextPair++;
        } else if (isLightBackground(bg)) {
            result.attr |= A_REVERSE;  // out of colour pairs
        }
    }
    slot = result;
    return result;
}

void CursesTerminal::Impl::drawRow(const Console& console, int row) {
    if (utf8) {
        std::array<cchar_t, Console::kColumns> cells{};
        for (int c = 1; c <= Console::kColumns; ++c) {
            const Cell& cell = console.cell(row, c);
            Look l = look(cell.fg, cell.bg);
            wchar_t text[2] = {static_cast<wchar_t>(cp437::toUnicode(cell.ch)), L'\0'};
            setcchar(&cells[c - 1], text, l.attr, l.pair, nullptr);
        }
        mvadd_wchnstr(row - 1, 0, cells.data(), Console::kColumns);
    } else {
        std::array<chtype, Console::kColumns + 1> cells{};
        for (int c = 1; c <= Console::kColumns; ++c) {
            const Cell& cell = console.cell(row, c);
            Look l = look(cell.fg, cell.bg);
            cells[c - 1] = narrowGlyph(cell.ch) | l.attr | COLOR_PAIR(l.pair);
        }
        mvaddchnstr(row - 1, 0, cells.data(), Console::kColumns);
    }
}

void CursesTerminal::Impl::setCursor(int state) {
    if (state == cursorState) return;
    curs_set(state);
    cursorState = state;
}

void CursesTerminal::Impl::draw(Console& console) {
    for (int r = 1; r <= Console::kRows; ++r)
        if (fullRedraw || console.rowDirty(r)) drawRow(console, r);
    console.clearDirty();
    fullRedraw = false;
    if (console.cursorVisible()) {
        setCursor(1);
        wmove(stdscr, std::clamp(console.row(), 1, Console::kRows) - 1,
              std::clamp(console.column(), 1, Console::kColumns) - 1);
    } else {
        setCursor(0);
    }
    wrefresh(stdscr);
}

void CursesTerminal::Impl::showTooSmall() {
    werase(stdscr);
    wattrset(stdscr, A_NORMAL);
    std::string notice = "ZANTO needs a terminal of at least 80 x 25 - now " + std::to_string(COLS) + " x " +
                         std::to_string(LINES) + ". Please make it larger.";
    // Wrapped at blanks by hand, so that a narrow window still shows all of it.
    int width = std::max(COLS, 1);
    int row = 0;
    std::size_t start = 0;
    while (start < notice.size() && row < LINES) {
        std::size_t end = std::min(notice.size(), start + static_cast<std::size_t>(width));
        if (end < notice.size()) {
            std::size_t blank = notice.rfind(' ', end);
            if (blank != std::string::npos && blank > start) end = blank;
        }
        mvwaddnstr(stdscr, row++, 0, notice.c_str() + start, static_cast<int>(end - start));
        start = end;
        while (start < notice.size() && notice[start] == ' ') ++start;
    }
    setCursor(0);
    wrefresh(stdscr);
}

void CursesTerminal::Impl::afterResize() {
    tooSmall = LINES < Console::kRows || COLS < Console::kColumns;
    repaint();
}

void CursesTerminal::Impl::repaint() {
    if (tooSmall) {
        showTooSmall();
        return;
    }
    wclear(stdscr);  // the terminal may have moved or lost what it showed
    fullRedraw = true;
    if (lastConsole) draw(*lastConsole);
}

// Bytes of a UTF-8 character are put together here rather than by curses:
// after a byte that begins no character, curses would go on swallowing the
// keys that follow. A byte that begins nothing is dropped; one that breaks a
// pending character drops that character and is taken afresh.
std::optional<int> CursesTerminal::Impl::takeUtf8Byte(int b) {
    if (utf8Left > 0) {
        if ((b & 0xC0) == 0x80) {
            utf8Code = (utf8Code << 6) | (b & 0x3F);
            if (--utf8Left == 0) return utf8Code;
            return std::nullopt;
        }
        utf8Left = 0;
    }
    if (b < 0x80) return b;
    if (b >= 0xC2 && b <= 0xDF) {
        utf8Code = b & 0x1F;
        utf8Left = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        utf8Code = b & 0x0F;
        utf8Left = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
        utf8Code = b & 0x07;
        utf8Left = 3;
    }
    return std::nullopt;
}

std::optional<TerminalInput> CursesTerminal::Impl::readInput(int waitMs) {
    wtimeout(stdscr, waitMs);
    int failures = 0;
    for (;;) {
        if (gStopSignal) throw StopRequested{gStopSignal, gSaveAsked != 0};
        errno = 0;
        int ch = wgetch(stdscr);
        if (ch != ERR) {
            if (ch >= KEY_MIN) {
                utf8Left = 0;
                return TerminalInput{true, ch};
            }
            if (!utf8) return TerminalInput{false, ch};
            if (std::optional<int> code = takeUtf8Byte(ch)) return TerminalInput{false, *code};
            continue;
        }
        if (gStopSignal) throw StopRequested{gStopSignal, gSaveAsked != 0};
        if (waitMs >= 0) return std::nullopt;
        if (errno == EINTR) continue;
        // A blocking read that keeps failing: the terminal has gone away.
        if (++failures >= 3) throw StopRequested{SIGHUP, true};
    }
}

void CursesTerminal::Impl::handle(TerminalInput input) {
    if (input.isKeyCode && input.value == KEY_RESIZE) {
        afterResize();
        return;
    }
    if (!input.isKeyCode && input.value == 12) {  // Ctrl+L
        repaint();
        return;
    }
    DecodedKey key = decodeTerminalInput(input, [this](int waitMs) { return readInput(waitMs); });
    leftover = key.leftover;
    if (tooSmall) return;  // keys for a screen the user cannot see are dropped
    pending.push_back(key.rawKey);
}

CursesTerminal::CursesTerminal() : impl_(std::make_unique<Impl>()) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        throw std::runtime_error("zanto needs a terminal: standard input and output must be a terminal");
    gHaveSavedModes = tcgetattr(STDOUT_FILENO, &gSavedModes) == 0;
    // Before curses starts, so that it leaves these signals to us.
    installSignalHandlers();
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        removeSignalHandlers();
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("zanto cannot use the terminal type '") + (term ? term : "") + "'");
    }
    Impl& m = *impl_;
    m.screen = screen;
    set_term(screen);
    // A full-screen program needs cursor addressing.
    char* moveCursor = tigetstr("cup");
    if (moveCursor == nullptr || moveCursor == reinterpret_cast<char*>(-1)) {
        endwin();
        delscreen(screen);
        removeSignalHandlers();
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("zanto cannot use the terminal type '") + (term ? term : "") +
                                 "': it cannot place the cursor");
    }
    ::raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(kEscapeDelayMs);
    if (has_colors()) start_color();
    addCommonSequences();
    const char* codeset = nl_langinfo(CODESET);
    m.utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
    m.setCursor(0);
    m.active = true;

    prepareEmergencyReset();
    static bool atExitInstalled = false;
    if (!atExitInstalled) {
        std::atexit(restoreAtExit);
        atExitInstalled = true;
    }
    gStopSignal = 0;
    gTerminalActive = 1;

    m.tooSmall = LINES < Console::kRows || COLS < Console::kColumns;
    if (m.tooSmall) m.showTooSmall();
}

CursesTerminal::~CursesTerminal() { restore(); }

void CursesTerminal::restore() {
    if (!impl_ || !impl_->active) return;
    Impl& m = *impl_;
    m.active = false;
    gTerminalActive = 0;
    curs_set(1);
    endwin();
    delscreen(m.screen);
    m.screen = nullptr;
    removeSignalHandlers();
}

void CursesTerminal::present(Console& console) {
    Impl& m = *impl_;
    m.lastConsole = &console;
    int bells = console.takeBells();
    if (!m.active) return;
    if (!m.tooSmall) m.draw(console);
    for (int i = 0; i < std::min(bells, 3); ++i) beep();
}

std::string CursesTerminal::readRawKey() {
    Impl& m = *impl_;
    if (!m.active) throw std::runtime_error("zanto: the terminal has been given back");
    for (;;) {
        if (!m.pending.empty()) {
            std::string key = m.pending.front();
            m.pending.pop_front();
            return key;
        }
        std::optional<TerminalInput> input = m.leftover ? m.leftover : m.readInput(-1);
        m.leftover.reset();
        if (input) m.handle(*input);
    }
}

bool CursesTerminal::keyAvailable() {
    Impl& m = *impl_;
    if (!m.active) return false;
    for (;;) {
        if (!m.pending.empty()) return true;
        std::optional<TerminalInput> input = m.leftover ? m.leftover : m.readInput(0);
        m.leftover.reset();
        if (!input) return false;
        m.handle(*input);
    }
}

}  // namespace zanto
