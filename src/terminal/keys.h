// Key decoding: raw keys (one character, or a zero byte and the PC scan code)
// into the program's keys, in one place for every screen family. Each family
// has its variant: which function keys mean something there and whether
// letters type.
#pragma once

#include <string>
#include <string_view>

namespace zanto {

enum class Key {
    Off,   // a key that means nothing here
    Char,  // a character that types into a field, or a menu letter
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Tab,
    ShiftTab,
    Return,
    Escape,
    SpaceBar,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    Alt2,
    Alt8,
};

enum class KeyVariant {
    Main,          // factors screen, phase staffing screens, printer warning
    Maintenance,   // maintenance display and inflation editor: F3, F4, no F6
    CodeModule,    // code-module screens: F1 to F8, letters and space type
    Coefficients,  // equation coefficient editor: F1, F2, F3, F5; letters type
    MenuBar,       // the menu bar: arrows, TAB, RETURN, ESC, letters, F1, Alt+2, Alt+8
    Picker,        // the file picker: arrows, HOME, PGUP, PGDN, TAB, SHIFT TAB, RETURN, ESC
};

Key decodeKey(KeyVariant variant, const std::string& rawKey);

// The key's name: "UP", "DOWN", "LEFT", "RIGHT", "HOME", "END", "PGUP",
// "PGDN", "TAB", "SHIFT TAB", "RETURN", "ESCAPE", "SPACE BAR", "F1" .. "F8",
// "ALT 2", "ALT 8", "CHAR" or "OFF".
std::string_view keyName(Key key);

// The raw key of a typed character that the cells cannot hold
// (raw::unheldCharacter).
bool isUnheldCharacter(const std::string& rawKey);

inline bool isExtendedKey(const std::string& rawKey) { return rawKey.size() == 2 && rawKey[0] == '\0'; }

}  // namespace zanto
