#include "terminal/virtual_terminal.h"

#include <map>

#include "terminal/console.h"
#include "core/errors.h"

namespace zanto {

std::string VirtualTerminal::keyByName(const std::string& name) {
    static const std::map<std::string, std::string> names = {
        {"UP", raw::up},          {"DOWN", raw::down},           {"LEFT", raw::left},
        {"RIGHT", raw::right},    {"HOME", raw::home},           {"END", raw::end},
        {"PGUP", raw::pageUp},    {"PGDN", raw::pageDown},       {"SHIFT TAB", raw::shiftTab},
        {"TAB", raw::tab},        {"RETURN", raw::enter},        {"ENTER", raw::enter},
        {"ESC", raw::escape},     {"ESCAPE", raw::escape},       {"SPACE", " "},
        {"SPACE BAR", " "},       {"BACKSPACE", raw::backspace}, {"ALT2", raw::alt2},
        {"ALT8", raw::alt8},      {"F1", raw::function(1)},      {"F2", raw::function(2)},
        {"F3", raw::function(3)}, {"F4", raw::function(4)},      {"F5", raw::function(5)},
        {"F6", raw::function(6)}, {"F7", raw::function(7)},      {"F8", raw::function(8)},
        {"F9", raw::function(9)}, {"F10", raw::function(10)},    {"UNHELD", raw::unheldCharacter},
    };
    auto it = names.find(name);
    return it == names.end() ? std::string() : it->second;
}

void VirtualTerminal::push(const std::vector<std::string>& keys) {
    for (const auto& k : keys) {
        std::string rawKey = keyByName(k);
        if (!rawKey.empty()) {
            keys_.push_back(rawKey);
        } else {
            type(k);
        }
    }
}

void VirtualTerminal::type(const std::string& text) {
    for (char c : text) keys_.push_back(std::string(1, c));
}

void VirtualTerminal::present(Console& console) {
    ++presents_;
    bells_ += console.takeBells();
    console.clearDirty();
}

std::string VirtualTerminal::readRawKey() {
    if (keys_.empty()) throw ScriptEnded{};
    std::string k = keys_.front();
    keys_.pop_front();
    return k;
}

}  // namespace zanto
