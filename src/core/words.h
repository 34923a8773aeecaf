// The words of the dialogue: key names that readKey decodes into actionWord,
// the menu bar's words, and the requests one routine passes to another
// through actionWord. One spelling each; compare and assign only these.
#pragma once

namespace zanto::words {

// Key names
inline constexpr char kUp[] = "UP";
inline constexpr char kDown[] = "DOWN";
inline constexpr char kLeft[] = "LEFT";
inline constexpr char kRight[] = "RIGHT";
inline constexpr char kHome[] = "HOME";
inline constexpr char kEnd[] = "END";
inline constexpr char kPageUp[] = "PGUP";
inline constexpr char kPageDown[] = "PGDN";
inline constexpr char kTab[] = "TAB";
inline constexpr char kShiftTab[] = "SHIFT TAB";
inline constexpr char kReturn[] = "RETURN";
inline constexpr char kEscape[] = "ESCAPE";
inline constexpr char kSpaceBar[] = "SPACE BAR";
inline constexpr char kF1[] = "F1";
inline constexpr char kF2[] = "F2";
inline constexpr char kF3[] = "F3";
inline constexpr char kF4[] = "F4";
inline constexpr char kF5[] = "F5";
inline constexpr char kF6[] = "F6";
inline constexpr char kF7[] = "F7";
inline constexpr char kF8[] = "F8";
inline constexpr char kChar[] = "CHAR";  // a character that types into a field
inline constexpr char kOff[] = "OFF";    // a key that means nothing here

// Menu bar words
inline constexpr char kAdd[] = "ADD";            // next title or item
inline constexpr char kSubtract[] = "SUBTRACT";  // previous title or item
inline constexpr char kSelect[] = "SELECT";      // RETURN
inline constexpr char kSearch[] = "SEARCH";      // a letter: the title or item it starts

// Read-back of a form field
inline constexpr char kValid[] = "VALID";
inline constexpr char kInvalid[] = "INVALID";  // the field reads as zero

// Requests between routines
inline constexpr char kNone[] = "";
inline constexpr char kQuick[] = "QUICK";  // a Sloc pass from the menu

}  // namespace zanto::words
