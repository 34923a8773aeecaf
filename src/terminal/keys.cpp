#include "terminal/keys.h"

#include "terminal/terminal.h"

namespace zanto {

namespace {

// PC scan codes of the extended keys.
constexpr int kScanShiftTab = 15;
constexpr int kScanF1 = 59;
constexpr int kScanF10 = 68;
constexpr int kScanHome = 71;
constexpr int kScanUp = 72;
constexpr int kScanPageUp = 73;
constexpr int kScanLeft = 75;
constexpr int kScanRight = 77;
constexpr int kScanEnd = 79;
constexpr int kScanDown = 80;
constexpr int kScanPageDown = 81;
constexpr int kScanAlt2 = 121;
constexpr int kScanAlt8 = 127;

constexpr char kTabChar = 9;
constexpr char kReturnChar = 13;
constexpr char kEscapeChar = 27;

Key functionKey(int f) { return static_cast<Key>(static_cast<int>(Key::F1) + f - 1); }

Key extendedKey(KeyVariant variant, int scan) {
    if (variant == KeyVariant::MenuBar) {
        // The menu bar answers to its arrows and three shortcuts only.
        switch (scan) {
            case kScanRight: return Key::Right;
            case kScanLeft: return Key::Left;
            case kScanF1: return Key::F1;
            case kScanAlt2: return Key::Alt2;
            case kScanAlt8: return Key::Alt8;
            default: return Key::Off;
        }
    }
    switch (scan) {
        case kScanRight: return Key::Right;
        case kScanLeft: return Key::Left;
        case kScanUp: return Key::Up;
        case kScanDown: return Key::Down;
        case kScanHome: return Key::Home;
        case kScanPageUp: return Key::PageUp;
        case kScanEnd: return variant == KeyVariant::Picker ? Key::Off : Key::End;
        case kScanPageDown: return Key::PageDown;
        case kScanShiftTab: return Key::ShiftTab;
        default: break;
    }
    if (scan < kScanF1 || scan > kScanF10) return Key::Off;
    const int f = scan - kScanF1 + 1;
    switch (variant) {
        case KeyVariant::Main: return (f == 1 || f == 2 || f == 6) ? functionKey(f) : Key::Off;
        case KeyVariant::Maintenance: return (f >= 1 && f <= 4) ? functionKey(f) : Key::Off;
        case KeyVariant::CodeModule: return f <= 8 ? functionKey(f) : Key::Off;
        case KeyVariant::Coefficients: return (f == 1 || f == 2 || f == 3 || f == 5) ? functionKey(f) : Key::Off;
        case KeyVariant::MenuBar:
        case KeyVariant::Picker: return Key::Off;
    }
    return Key::Off;
}

}  // namespace

bool isUnheldCharacter(const std::string& rawKey) { return rawKey == raw::unheldCharacter; }

Key decodeKey(KeyVariant variant, const std::string& rawKey) {
    const bool typesLetters = variant == KeyVariant::CodeModule || variant == KeyVariant::Coefficients;
    if (rawKey.empty()) return Key::Off;
    // Where letters are typed, so is a character the cells cannot hold: the
    // typing refuses it with the bell and goes on.
    if (rawKey == raw::unheldCharacter) return typesLetters ? Key::Char : Key::Off;
    if (isExtendedKey(rawKey)) return extendedKey(variant, static_cast<unsigned char>(rawKey[1]));
    if (rawKey.size() != 1) return Key::Off;
    const int c = static_cast<unsigned char>(rawKey[0]);
    switch (c) {
        case kTabChar: return Key::Tab;
        case kReturnChar: return Key::Return;
        case kEscapeChar: return Key::Escape;
        default: break;
    }
    switch (variant) {
        case KeyVariant::MenuBar:
            // A letter (or any character up to "z") looks for a title or item.
            return c >= 32 && c <= 122 ? Key::Char : Key::Off;
        case KeyVariant::Picker: return Key::Off;
        default: break;
    }
    if (c == ' ') return typesLetters ? Key::Char : Key::SpaceBar;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') return Key::Char;
    // Letters, and every character of code page 437 beyond ASCII (é, ü, £ ...).
    if (typesLetters && ((c >= 65 && c <= 125) || c >= 128)) return Key::Char;
    return Key::Off;
}

std::string_view keyName(Key key) {
    switch (key) {
        case Key::Off: return "OFF";
        case Key::Char: return "CHAR";
        case Key::Up: return "UP";
        case Key::Down: return "DOWN";
        case Key::Left: return "LEFT";
        case Key::Right: return "RIGHT";
        case Key::Home: return "HOME";
        case Key::End: return "END";
        case Key::PageUp: return "PGUP";
        case Key::PageDown: return "PGDN";
        case Key::Tab: return "TAB";
        case Key::ShiftTab: return "SHIFT TAB";
        case Key::Return: return "RETURN";
        case Key::Escape: return "ESCAPE";
        case Key::SpaceBar: return "SPACE BAR";
        case Key::F1: return "F1";
        case Key::F2: return "F2";
        case Key::F3: return "F3";
        case Key::F4: return "F4";
        case Key::F5: return "F5";
        case Key::F6: return "F6";
        case Key::F7: return "F7";
        case Key::F8: return "F8";
        case Key::Alt2: return "ALT 2";
        case Key::Alt8: return "ALT 8";
    }
    return "OFF";
}

}  // namespace zanto
