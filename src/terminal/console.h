// The 80 x 25 screen as the program sees it: cells of code page 437 characters
// with colours. All drawing changes the cells; the terminal only shows them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/layout.h"

namespace zanto {

// The colours the screens use: normal text, reverse video (highlights,
// typed values, key-help lines, help titles, errors) and grey (values not
// yet changed).
struct Colours {
    int foreground;
    int background;
};
inline constexpr Colours kNormal{15, 0};
inline constexpr Colours kReverse{0, 15};
inline constexpr Colours kGrey{7, 0};

struct Cell {
    unsigned char ch = ' ';
    std::uint8_t fg = 15;
    std::uint8_t bg = 0;
    bool operator==(const Cell&) const = default;
};

class Console : public LineLayout {
public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;

    Console();

    void clearScreen();
    void locate(int row, int column);
    void setColour(int foreground, int background);
    void setColour(Colours colours) { setColour(colours.foreground, colours.background); }
    void beep();

    int row() const { return row_; }
    int column() const override { return column_; }
    int foreground() const { return fg_; }
    int background() const { return bg_; }

    // Character code shown at a cell (1-based), blanks included.
    unsigned char screenChar(int row, int column) const;
    const Cell& cell(int row, int column) const;
    // Characters of cells column .. column + length - 1 of a row.
    std::string screenText(int row, int column, int length) const;
    // A whole row as text (80 characters).
    std::string rowText(int row) const;

    // Cursor shown while the user types a line.
    bool cursorVisible() const { return cursorVisible_; }
    void showCursor(bool visible) { cursorVisible_ = visible; }

    // Terminal bell requests not yet given to the terminal, and all of them.
    int takeBells();
    int beepCount() const { return beepCount_; }

    // Rows changed since the terminal last showed the screen.
    bool rowDirty(int row) const { return dirty_[row - 1]; }
    void clearDirty() { dirty_.fill(false); }
    void markAllDirty() { dirty_.fill(true); }

protected:
    void putChar(unsigned char c) override;
    void newLine() override;

private:
    void scrollUp();

    std::array<Cell, kRows * kColumns> cells_{};
    std::array<bool, kRows> dirty_{};
    int row_ = 1;
    int column_ = 1;
    int fg_ = 15;
    int bg_ = 0;
    bool cursorVisible_ = false;
    int pendingBells_ = 0;
    int beepCount_ = 0;
};

}  // namespace zanto
