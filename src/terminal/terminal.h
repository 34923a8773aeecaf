// What the program needs from a terminal: show the cell model, read keys in
// the raw PC form, ring the bell. Raw keys are one character, or a zero byte
// followed by the PC scan code for extended keys.
#pragma once

#include <string>

namespace zanto {

class Console;

class Terminal {
public:
    virtual ~Terminal() = default;
    // Brings the terminal up to date with the cells (and rings pending bells).
    virtual void present(Console& console) = 0;
    // Waits for one key and returns it in the raw form.
    virtual std::string readRawKey() = 0;
    virtual bool keyAvailable() = 0;
};

// Raw forms of the extended keys.
namespace raw {
inline std::string extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }
inline const std::string up = extended(72);
inline const std::string down = extended(80);
inline const std::string left = extended(75);
inline const std::string right = extended(77);
inline const std::string home = extended(71);
inline const std::string end = extended(79);
inline const std::string pageUp = extended(73);
inline const std::string pageDown = extended(81);
inline const std::string shiftTab = extended(15);
inline std::string function(int n) { return extended(58 + n); }  // F1 = 59 .. F10 = 68
inline const std::string alt2 = extended(121);
inline const std::string alt8 = extended(127);
inline const std::string tab = "\t";
inline const std::string enter = "\r";
inline const std::string escape = "\x1b";
inline const std::string backspace = "\b";
// A typed character that the cells cannot hold: code page 437 lacks it, or
// holds it only at a control code (a line end or an escape in a saved file
// or on the printer). Screens that take text answer it with the bell.
inline const std::string unheldCharacter = extended(255);
}  // namespace raw

}  // namespace zanto
