/*
 * Keeps a grid of coloured character cells, a 1-based cursor and the current colours. Writing
 * changes cells and marks their rows dirty, so a display can redraw just those. Out-of-range
 * positions are clamped to the grid.
 */
#include "terminal/console.h"

#include <algorithm>

namespace zanto {

Console::Console() { markAllDirty(); }

void Console::clearScreen() {
    for (auto& c : cells_) c = Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    row_ = 1;
    column_ = 1;
    markAllDirty();
}

void Console::locate(int row, int column) {
    row_ = std::clamp(row, 1, kRows);
    column_ = std::clamp(column, 1, kColumns);
}

void Console::setColour(int foreground, int background) {
    fg_ = foreground & 15;
    bg_ = background & 15;
}

void Console::beep() {
    ++pendingBells_;
    ++beepCount_;
}

int Console::takeBells() {
    // Reading empties the pending count, so each bell is handed out once; beepCount_ keeps the
    // running total.
    int n = pendingBells_;
    pendingBells_ = 0;
    return n;
}

unsigned char Console::screenChar(int row, int column) const { return cell(row, column).ch; }

const Cell& Console::cell(int row, int column) const {
    row = std::clamp(row, 1, kRows);
    column = std::clamp(column, 1, kColumns);
    return cells_[(row - 1) * kColumns + (column - 1)];
}

std::string Console::screenText(int row, int column, int length) const {
    std::string out;
    // Stops at the right edge without wrapping: column 78 with length 10 gives 3 characters.
    for (int i = 0; i < length && column + i <= kColumns; ++i) out += static_cast<char>(screenChar(row, column + i));
    return out;
}

std::string Console::rowText(int row) const { return screenText(row, 1, kColumns); }

void Console::putChar(unsigned char c) {
    // The wrap waits for the next character: filling column 80 leaves column_ at 81, so writing
    // the last cell of row 25 does not scroll by itself.
    if (column_ > kColumns) newLine();
    Cell& target = cells_[(row_ - 1) * kColumns + (column_ - 1)];
    target = Cell{c, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    dirty_[row_ - 1] = true;
    ++column_;
}

void Console::newLine() {
    column_ = 1;
    if (row_ < kRows) {
        ++row_;
    } else {
        scrollUp();
    }
}

void Console::scrollUp() {
    // A forward copy is correct here because the destination starts before the source.
    std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
    for (int c = 0; c < kColumns; ++c)
        cells_[(kRows - 1) * kColumns + c] = Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    markAllDirty();
}

}  // namespace zanto
