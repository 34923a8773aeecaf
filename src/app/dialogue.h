// Small dialogue helpers shared by every command: console line input, single
// key answers, the message frame and its two standard notices.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zanto {

struct Program;

// Console line input: prints the prompt (followed by "? " when asked), echoes
// the typed line until RETURN, and returns it as one text item with leading
// and trailing blanks removed. A line with a comma outside double quotes is
// refused with "Redo from start" and asked again. ESC erases what was typed,
// and on an empty line answers as an empty RETURN.
std::string readLine(Program& program, std::string_view prompt, bool questionMark = true);

// A line ended by RETURN whose text is ignored.
void waitForLine(Program& program);

// Prints the prompt, waits for one key without echo and returns it
// upper-cased (also kept as the dialogue's answerKey).
std::string askKey(Program& program, std::string_view prompt);

// Waits for any key and discards it.
void waitForAnyKey(Program& program);

// Clears the screen and draws the double-line frame from row 5 over columns 11
// to 72 with the given number of inner rows.
void messageBox(Program& program, int innerRows);

// "Please choose your next action from the menu" in a 5-row frame.
void showChooseNextAction(Program& program);

// The Ada use notice.
void showAdaUseNote(Program& program);

// Prints text at a row and column.
void printAt(Program& program, int row, int column, std::string_view text);

// Prints lines one under the other from column 1 of a row.
void printLinesAt(Program& program, int row, std::initializer_list<std::string_view> lines);

// The key-help line of a screen: row 23, black on white.
void showKeyLine(Program& program, std::string_view text);

// Prints 79 blanks at column 1 of a row.
void blankRow(Program& program, int row);

}  // namespace zanto
