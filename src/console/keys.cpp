#include "console/keys.h"

#include "console/terminal.h"
#include "core/words.h"


namespace zanto {

namespace {

// "F1" to "F10", built in place (the compiler misreads a literal joined to a
// temporary string as an overlapping copy).
std::string functionKey(int f) {
    std::string name = "F";
    name += std::to_string(f);
    return name;
}

std::string extendedName(KeyVariant variant, int scan) {
    switch (scan) {
        case 77: return words::kRight;
        case 75: return words::kLeft;
        case 72: return words::kUp;
        case 80: return words::kDown;
        case 71: return words::kHome;
        case 73: return words::kPageUp;
        case 79: return words::kEnd;
        case 81: return words::kPageDown;
        case 15: return words::kShiftTab;
        default: break;
    }
    if (scan < 59 || scan > 68) return words::kOff;
    int f = scan - 58;
    switch (variant) {
        case KeyVariant::Main:
            return (f == 1 || f == 2 || f == 6) ? functionKey(f) : words::kOff;
        case KeyVariant::Maintenance:
            return (f >= 1 && f <= 4) ? functionKey(f) : words::kOff;
        case KeyVariant::CodeModule:
            return f <= 8 ? functionKey(f) : words::kOff;
        case KeyVariant::Coefficients:
            return (f == 1 || f == 2 || f == 3 || f == 5) ? functionKey(f) : words::kOff;
    }
    return words::kOff;
}

}  // namespace

bool isUnheldCharacter(const std::string& rawKey) { return rawKey == raw::unheldCharacter; }

std::string decodeKey(KeyVariant variant, const std::string& rawKey) {
    bool typesLetters = variant == KeyVariant::CodeModule || variant == KeyVariant::Coefficients;
    if (rawKey.empty()) return words::kOff;
    // Where letters are typed, so is a character the cells cannot hold: the
    // typing refuses it with the bell and goes on.
    if (rawKey == raw::unheldCharacter) return typesLetters ? words::kChar : words::kOff;
    if (isExtendedKey(rawKey)) return extendedName(variant, static_cast<unsigned char>(rawKey[1]));
    if (rawKey.size() != 1) return words::kOff;
    int c = static_cast<unsigned char>(rawKey[0]);
    switch (c) {
        case 9: return words::kTab;
        case 13: return words::kReturn;
        case 27: return words::kEscape;
        case 32: return typesLetters ? words::kChar : words::kSpaceBar;
        default: break;
    }
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') return words::kChar;
    // Letters, and every character of code page 437 beyond ASCII (é, ü, £ ...).
    if (typesLetters && ((c >= 65 && c <= 125) || c >= 128)) return words::kChar;
    return words::kOff;
}


}  // namespace zanto
