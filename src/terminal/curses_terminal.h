// The real terminal: ncursesw renders the cell model and decodes the
// terminal's key sequences into the raw PC key form.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "terminal/terminal.h"

namespace zanto {

// How long curses waits for the rest of a key's escape sequence before it
// gives a lone Escape: long enough for a sequence that arrives in pieces over
// a slow link, short enough that Escape answers at once. The one setting of
// the kind: the decoder below never adds a wait of its own to it.
constexpr int kEscapeDelayMs = 25;

// One input as curses delivers it: a character, or a key code that curses
// made of an escape sequence (KEY_UP, KEY_F(1), ...).
struct TerminalInput {
    bool isKeyCode = false;
    int value = 0;
    bool operator==(const TerminalInput&) const = default;
};

// The raw key for one input. `following(waitMs)` gives the next input if it
// arrives within waitMs (the rest of an Alt key or of an escape sequence
// curses did not know), or nothing. Right after Escape the wait is 0: curses
// gives Escape only once it has waited for what follows, so anything that
// came in time is already there. Within a sequence the wait is
// kEscapeDelayMs. An input read that way but not part of this key comes back
// in `leftover`, to be decoded as the next key.
struct DecodedKey {
    std::string rawKey;
    std::optional<TerminalInput> leftover;
};
using FollowingInput = std::function<std::optional<TerminalInput>(int waitMs)>;
DecodedKey decodeTerminalInput(TerminalInput input, const FollowingInput& following);

// The raw form given to keys and sequences that mean nothing: an extended key
// with scan code 0, which every key decoder reads as "OFF".
inline const std::string kHarmlessKey = raw::extended(0);

class CursesTerminal : public Terminal {
public:
    // Takes over the terminal (raw keys, no echo, keypad, colours) and catches
    // SIGTERM, SIGHUP, SIGINT and SIGQUIT; a crash gives the terminal back
    // before it ends the program. Expects setlocale to have run already.
    // Throws std::runtime_error when there is no usable terminal.
    CursesTerminal();
    // Gives the terminal back as it was.
    ~CursesTerminal() override;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    void present(Console& console) override;
    // After one of those signals, or when the terminal is gone, throws
    // ProgramExit with status 128 + the signal number (SIGHUP for a lost
    // terminal), so that the program closes its files on the way out.
    // While the terminal is smaller than 80 x 25 it says so and drops keys.
    std::string readRawKey() override;
    bool keyAvailable() override;

    // Restores the terminal now (idempotent); used before the program ends.
    void restore();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zanto
