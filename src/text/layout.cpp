#include "text/layout.h"

#include "core/numbers.h"

namespace zanto {

void LineLayout::printItem(std::string_view text) {
    int col = column();
    if (col > 1 && static_cast<int>(text.size()) > kWidth - col + 1) newLine();
    printRaw(text);
}

void LineLayout::printNumber(float value) {
    char text[kPlainNumberRoom];
    printItem(std::string_view(text, static_cast<std::size_t>(plainNumberChars(value, text) - text)));
}

void LineLayout::printUsing(std::string_view picture, std::initializer_list<double> values) {
    printRaw(picturedNumber(picture, values));
}

void LineLayout::printUsing(std::string_view picture, double value) { printRaw(picturedNumber(picture, value)); }

void LineLayout::printRaw(std::string_view text) { putText(text); }

void LineLayout::tab(int target) {
    if (target < 1) target = 1;
    if (target > kWidth) target = kWidth;
    if (column() > target) newLine();
    if (column() < target) putBlanks(target - column());
}

void LineLayout::nextZone() {
    int col = column();
    int next = ((col - 1) / 14 + 1) * 14 + 1;
    if (next > 71) {
        newLine();
        return;
    }
    if (column() < next) putBlanks(next - column());
}

void LineLayout::endLine() { newLine(); }

void LineLayout::printLine(std::string_view text) {
    printItem(text);
    endLine();
}

}  // namespace zanto
