// The shared field editor: highlight moves, typing into fields, read-back.
// The screen is the edit buffer: values live in the console cells.
#pragma once

#include <string>

namespace zanto {

struct Program;

// Restores previousField in its normal colours and highlights currentField.
void moveHighlight(Program& program);
// Typing into currentField, started with the "CHAR" key in keyText; returns
// with the key that ended the typing decoded in actionWord. The caller's key
// loop then handles that key as if its own readKey had just returned it.
void typeIntoField(Program& program);
// Reads the cells of currentField into fieldText; actionWord "VALID" or "INVALID".
void readFieldText(Program& program);

// Picture through which typing echoes the value of a field.
std::string fieldPicture(int field);
// Value against which the factors screen colours its numeric fields 21 to 24.
float referenceValue(const Program& program, int field);

}  // namespace zanto
