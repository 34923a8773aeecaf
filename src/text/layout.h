// Line layout shared by the screen and the printer: items placed one after
// another, at an absolute column (TAB) or at the next print zone, wrapping at 80.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zanto {

class LineLayout {
public:
    static constexpr int kWidth = 80;

    virtual ~LineLayout() = default;

    // Text item: when it does not fit into the rest of the line and the line is
    // not empty, it starts at column 1 of the next line; longer texts continue.
    void printItem(std::string_view text);
    // A number in the plain number form, placed like a text item.
    void printNumber(float value);
    // A numeric picture filled with values; characters flow like raw text.
    void printUsing(std::string_view picture, std::initializer_list<double> values);
    void printUsing(std::string_view picture, double value);
    // Characters written as they come, wrapping at column 80.
    void printRaw(std::string_view text);
    // TAB(column): spaces up to the column; a new line first when already past it.
    void tab(int column);
    // Next print zone (columns 1, 15, 29, 43, 57, 71).
    void nextZone();
    // Ends the line.
    void endLine();
    // Convenience: printItem then endLine.
    void printLine(std::string_view text);

    // Column of the next character, 1-based; kWidth + 1 after a full line.
    virtual int column() const = 0;

protected:
    // Writes one character at the print position and advances it; a character
    // that arrives after column 80 goes to column 1 of the next line first.
    virtual void putChar(unsigned char c) = 0;
    // The same for each character of the text, or for `count` blanks; a
    // device may take them as a run.
    virtual void putText(std::string_view text) {
        for (char c : text) putChar(static_cast<unsigned char>(c));
    }
    virtual void putBlanks(int count) {
        for (int i = 0; i < count; ++i) putChar(' ');
    }
    virtual void newLine() = 0;
};

}  // namespace zanto
