#include "console/keys.h"

#include "shell/program.h"

namespace zanto {

namespace {

std::string extendedName(KeyVariant variant, int scan) {
    switch (scan) {
        case 77: return "RIGHT";
        case 75: return "LEFT";
        case 72: return "UP";
        case 80: return "DOWN";
        case 71: return "HOME";
        case 73: return "PGUP";
        case 79: return "END";
        case 81: return "PGDN";
        case 15: return "SHIFT TAB";
        default: break;
    }
    if (scan < 59 || scan > 68) return "OFF";
    int f = scan - 58;
    switch (variant) {
        case KeyVariant::Main:
            return (f == 1 || f == 2 || f == 6) ? "F" + std::to_string(f) : "OFF";
        case KeyVariant::Maintenance:
            return (f >= 1 && f <= 4) ? "F" + std::to_string(f) : "OFF";
        case KeyVariant::CodeModule:
            return f <= 8 ? "F" + std::to_string(f) : "OFF";
        case KeyVariant::Coefficients:
            return (f == 1 || f == 2 || f == 3 || f == 5) ? "F" + std::to_string(f) : "OFF";
    }
    return "OFF";
}

}  // namespace

std::string decodeKey(KeyVariant variant, const std::string& rawKey) {
    if (rawKey.empty()) return "OFF";
    if (isExtendedKey(rawKey)) return extendedName(variant, static_cast<unsigned char>(rawKey[1]));
    if (rawKey.size() != 1) return "OFF";
    int c = static_cast<unsigned char>(rawKey[0]);
    bool typesLetters = variant == KeyVariant::CodeModule || variant == KeyVariant::Coefficients;
    switch (c) {
        case 9: return "TAB";
        case 13: return "RETURN";
        case 27: return "ESCAPE";
        case 32: return typesLetters ? "CHAR" : "SPACE BAR";
        default: break;
    }
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') return "CHAR";
    if (typesLetters && c >= 65 && c <= 125) return "CHAR";
    return "OFF";
}

std::string readKey(Program& program, KeyVariant variant) {
    auto& s = program.state;
    s.keyText = readRawKey(program);
    s.keyScanChar = isExtendedKey(s.keyText) ? s.keyText.substr(1) : std::string();
    s.actionWord = decodeKey(variant, s.keyText);
    return s.actionWord;
}

}  // namespace zanto
