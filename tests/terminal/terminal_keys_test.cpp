// Turning terminal input into raw PC keys, without a terminal.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "terminal/curses_terminal.h"
#include "terminal/keys.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace {

using zanto::TerminalInput;
namespace raw = zanto::raw;

TerminalInput ch(int c) { return {false, c}; }
TerminalInput code(int k) { return {true, k}; }
const int kEsc = 27;

// Decodes a stream as the terminal does: a leftover input is the next key's
// start; an empty stream is a pause. The waits the decoder asks for go into
// `waits`.
std::vector<std::string> decodeAll(std::deque<TerminalInput> inputs, std::vector<int>* waits = nullptr) {
    std::vector<std::string> keys;
    std::optional<TerminalInput> leftover;
    auto following = [&](int waitMs) -> std::optional<TerminalInput> {
        if (waits) waits->push_back(waitMs);
        if (inputs.empty()) return std::nullopt;
        TerminalInput next = inputs.front();
        inputs.pop_front();
        return next;
    };
    while (leftover || !inputs.empty()) {
        TerminalInput input = leftover ? *leftover : *following(-1);
        zanto::DecodedKey key = zanto::decodeTerminalInput(input, following);
        keys.push_back(key.rawKey);
        leftover = key.leftover;
    }
    return keys;
}

TEST(TerminalKeys, SingleInputs) {
    struct Case {
        TerminalInput input;
        std::string rawKey;
    };
    const std::vector<Case> cases = {
        {code(KEY_UP), raw::up},
        {code(KEY_DOWN), raw::down},
        {code(KEY_LEFT), raw::left},
        {code(KEY_RIGHT), raw::right},
        {code(KEY_HOME), raw::home},
        {code(KEY_FIND), raw::home},
        {code(KEY_A1), raw::home},
        {code(KEY_END), raw::end},
        {code(KEY_SELECT), raw::end},
        {code(KEY_C1), raw::end},
        {code(KEY_PPAGE), raw::pageUp},
        {code(KEY_A3), raw::pageUp},
        {code(KEY_NPAGE), raw::pageDown},
        {code(KEY_C3), raw::pageDown},
        {code(KEY_BTAB), raw::shiftTab},
        {code(KEY_F(1)), raw::function(1)},
        {code(KEY_F(2)), raw::function(2)},
        {code(KEY_F(8)), raw::function(8)},
        {code(KEY_F(10)), raw::function(10)},
        {code(KEY_ENTER), raw::enter},
        {code(KEY_BACKSPACE), raw::backspace},
        {code(KEY_F(30)), zanto::kHarmlessKey},
        {code(KEY_MOUSE), zanto::kHarmlessKey},
        {ch('\r'), raw::enter},
        {ch('\n'), raw::enter},
        {ch(127), raw::backspace},
        {ch(8), raw::backspace},
        {ch('\t'), raw::tab},
        {ch(' '), " "},
        {ch('a'), "a"},
        {ch('7'), "7"},
        {ch(0), zanto::kHarmlessKey},
        {ch(0xE9), "\x82"},                  // é has a code page 437 cell
        {ch(0xFC), "\x81"},                  // ü
        {ch(0xA3), "\x9C"},                  // £
        {ch(0x2603), raw::unheldCharacter},  // a snowman has none
        {ch(0x4E2D), raw::unheldCharacter},
        // The section sign and the note stand at control codes (21, and 13,
        // which would be RETURN): not keys of their own.
        {ch(0xA7), raw::unheldCharacter},
        {ch(0x266A), raw::unheldCharacter},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeAll({c.input}), std::vector<std::string>{c.rawKey})
            << (c.input.isKeyCode ? "key code " : "character ") << c.input.value;
    }
}

TEST(TerminalKeys, EscapeAltDigitsAndUnknownSequences) {
    const std::string off = zanto::kHarmlessKey;
    struct Case {
        std::deque<TerminalInput> inputs;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {
        {{ch(kEsc)}, {raw::escape}},
        {{ch(kEsc), ch('2')}, {raw::alt2}},
        {{ch(kEsc), ch('8')}, {raw::alt8}},
        {{ch(kEsc), ch('x')}, {raw::escape, "x"}},
        {{ch(kEsc), code(KEY_UP)}, {raw::escape, raw::up}},
        {{ch(kEsc), ch(kEsc), ch('2')}, {raw::escape, raw::alt2}},
        {{ch(kEsc), ch('['), ch('9'), ch('9'), ch('~'), ch('q')}, {off, "q"}},
        {{ch(kEsc), ch('['), ch('1'), ch(';'), ch('5'), ch('Q')}, {off}},
        {{ch(kEsc), ch('['), ch('['), ch('A'), ch('Q')}, {off, "Q"}},
        {{ch(kEsc), ch('O'), ch('z')}, {off}},
        {{ch(kEsc), ch('[')}, {raw::escape, "["}},
        {{ch(kEsc), ch('O')}, {raw::escape, "O"}},
        {{ch(kEsc), ch('['), ch('1'), code(KEY_DOWN)}, {off, raw::down}},
        {{ch(kEsc), ch('['), ch('1'), ch('\r')}, {off, raw::enter}},
        {{ch(kEsc), ch('['), ch('1')}, {off}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(decodeAll(cases[i].inputs), cases[i].keys) << "case " << i;
}

// Curses hands over Escape only after its own escape delay, so the decoder
// takes what came in that time without waiting again; only the later bytes
// of a sequence it reads itself may still be on their way.
TEST(TerminalKeys, EscapeWaitsOnceAndSequencesWaitForTheirRest) {
    const int d = zanto::kEscapeDelayMs;
    struct Case {
        std::deque<TerminalInput> inputs;
        std::vector<int> waits;  // after the first, blocking read
    };
    const std::vector<Case> cases = {
        {{ch(kEsc)}, {0}},
        {{ch(kEsc), ch('2')}, {0}},
        {{ch(kEsc), ch('x')}, {0}},
        {{ch(kEsc), ch(kEsc)}, {0, 0}},
        {{ch(kEsc), ch('O'), ch('z')}, {0, d}},
        {{ch(kEsc), ch('['), ch('9'), ch('9'), ch('~')}, {0, d, d, d}},
        {{ch(kEsc), ch('['), ch('[')}, {0, d, d}},
        {{ch('a'), code(KEY_UP)}, {-1}},  // the next key: a blocking read again
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<int> waits;
        decodeAll(cases[i].inputs, &waits);
        ASSERT_FALSE(waits.empty());
        EXPECT_EQ(waits.front(), -1);
        EXPECT_EQ(std::vector<int>(waits.begin() + 1, waits.end()), cases[i].waits) << "case " << i;
    }
}

TEST(TerminalKeys, HarmlessKeyMeansNothingToEveryDecoder) {
    using zanto::KeyVariant;
    for (KeyVariant v : {KeyVariant::Main, KeyVariant::Maintenance, KeyVariant::CodeModule, KeyVariant::Coefficients,
                         KeyVariant::MenuBar, KeyVariant::Picker})
        EXPECT_EQ(zanto::decodeKey(v, zanto::kHarmlessKey), zanto::Key::Off);
}

}  // namespace
