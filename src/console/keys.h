// Key decoding: raw keys (one character, or a zero byte and the PC scan code)
// into the program's key names. Each screen family has its own variant.
#pragma once

#include <string>

namespace zanto {

enum class KeyVariant {
    Main,          // factors screen, phase staffing screens, printer warning
    Maintenance,   // maintenance display and inflation editor: F3, F4, no F6
    CodeModule,    // code-module screens: F1 to F8, letters and space type
    Coefficients,  // equation coefficient editor: F1, F2, F3, F5; letters type
};

// Key name of a raw key: "UP", "DOWN", "LEFT", "RIGHT", "HOME", "END", "PGUP",
// "PGDN", "TAB", "SHIFT TAB", "RETURN", "ESCAPE", "SPACE BAR", "F1" .. "F8",
// "CHAR" or "OFF".
std::string decodeKey(KeyVariant variant, const std::string& rawKey);

// The raw key of a typed character that the cells cannot hold
// (raw::unheldCharacter).
bool isUnheldCharacter(const std::string& rawKey);

inline bool isExtendedKey(const std::string& rawKey) {
    return rawKey.size() == 2 && rawKey[0] == '\0';
}

}  // namespace zanto
