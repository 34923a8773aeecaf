// A terminal for tests: keys come from a script, the screen is the cell model.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "terminal/terminal.h"

namespace zanto {

class VirtualTerminal : public Terminal {
public:
    VirtualTerminal() = default;
    explicit VirtualTerminal(const std::vector<std::string>& keys) { push(keys); }

    // Adds keys by name ("RIGHT", "F2", "RETURN", "ESC", "SPACE", "TAB",
    // "SHIFT TAB", "ALT2", "UNHELD" for a character code page 437 lacks, ...)
    // or as literal text, each character (a code page 437 byte) one key.
    void push(const std::vector<std::string>& keys);
    void pushRaw(const std::string& rawKey) { keys_.push_back(rawKey); }
    // Types each character of text as a key.
    void type(const std::string& text);

    void present(Console& console) override;
    std::string readRawKey() override;  // throws ScriptEnded when empty
    bool keyAvailable() override { return !keys_.empty(); }

    int presents() const { return presents_; }
    int bells() const { return bells_; }
    std::size_t pending() const { return keys_.size(); }

    // The raw key for a key name, or the empty string for an unknown name.
    static std::string keyByName(const std::string& name);

private:
    std::deque<std::string> keys_;
    int presents_ = 0;
    int bells_ = 0;
};

}  // namespace zanto
