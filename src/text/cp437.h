// Code page 437, the character set of the console cells, and its stand-ins on
// terminals that can show Unicode, line-drawing characters or only ASCII.
#pragma once

namespace zanto::cp437 {

// The Unicode character a cell code looks like (0 shows as a blank).
char32_t toUnicode(unsigned char code);

// The cell code of a Unicode character, or -1 when the code page lacks it.
int fromUnicode(char32_t ch);

// Directions in which a line-drawing character (codes 179 to 218) reaches out
// of its cell; 0 for every other code.
enum LineArm : unsigned { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };
unsigned lineArms(unsigned char code);

// A printable ASCII character standing in for a cell code: the code itself
// from 32 to 126, + - | for lines, the plain letter for accented ones.
char toAscii(unsigned char code);

}  // namespace zanto::cp437
