#include "app/dialogue.h"

#include "terminal/keys.h"
#include "app/program.h"

namespace zanto {

namespace {

std::string trimBlanks(std::string_view text) {
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    std::size_t e = text.find_last_not_of(' ');
    return std::string(text.substr(b, e - b + 1));
}

// One text item of an input line; false when a comma stands outside double
// quotes (a quote opens a quoted part, the next one closes it; one never
// closed runs to the end of the line). A reply that is one quoted part, such
// as "a, b", is taken without its quotes; any other stands as it was typed.
bool takeItem(const std::string& line, std::string& item) {
    std::string t = trimBlanks(line);
    bool quoted = false;
    std::size_t quotes = 0;
    for (char c : t) {
        if (c == '"') {
            quoted = !quoted;
            ++quotes;
        } else if (c == ',' && !quoted) {
            return false;
        }
    }
    const bool onePart = !t.empty() && t[0] == '"' && (quotes == 1 || (quotes == 2 && t.back() == '"'));
    if (!onePart) {
        item = t;
    } else {
        item = t.substr(1, t.size() - (quotes == 2 ? 2 : 1));
    }
    return true;
}

constexpr std::size_t kLineLimit = 255;

std::string typeLine(Program& program) {
    Console& con = program.console;
    std::string line;
    // Takes the last character off the line and the screen.
    auto eraseLast = [&] {
        line.pop_back();
        int row = con.row();
        int col = con.column();
        if (col > 1) {
            con.locate(row, col - 1);
            con.printRaw(" ");
            con.locate(row, col - 1);
        } else if (row > 1) {
            con.locate(row - 1, Console::kColumns);
            con.printRaw(" ");
            con.locate(row - 1, Console::kColumns);
        }
    };
    con.showCursor(true);
    for (;;) {
        std::string key = readRawKey(program);
        if (isUnheldCharacter(key)) {
            con.beep();  // a character the cells cannot hold; the line stays
            continue;
        }
        if (isExtendedKey(key) || key.empty()) continue;
        unsigned char c = static_cast<unsigned char>(key[0]);
        if (c == '\r' || c == '\n') break;
        // ESC on an empty line answers as an empty RETURN does; on a line
        // with text it erases the text.
        if (c == 27) {
            if (line.empty()) break;
            while (!line.empty()) eraseLast();
            continue;
        }
        if (c == 8 || c == 127) {
            if (!line.empty()) eraseLast();
            continue;
        }
        if (c < 32 || line.size() >= kLineLimit) continue;
        line.push_back(static_cast<char>(c));
        con.printRaw(std::string(1, static_cast<char>(c)));
    }
    con.showCursor(false);
    con.endLine();
    return line;
}

}  // namespace

std::string readLine(Program& program, std::string_view prompt, bool questionMark) {
    Console& con = program.console;
    for (;;) {
        con.printRaw(prompt);
        if (questionMark) con.printRaw("? ");
        std::string item;
        if (takeItem(typeLine(program), item)) return item;
        con.printLine("Redo from start");
    }
}

void waitForLine(Program& program) { typeLine(program); }

std::string askKey(Program& program, std::string_view prompt) {
    program.console.printRaw(prompt);
    std::string key = readRawKey(program);
    if (key.size() == 1) {
        unsigned char c = static_cast<unsigned char>(key[0]);
        if (c > 90) key[0] = static_cast<char>(c - 32);
    }
    program.dialogue.answerKey = key;
    return key;
}

void waitForAnyKey(Program& program) { readRawKey(program); }

void messageBox(Program& program, int innerRows) {
    Console& con = program.console;
    con.clearScreen();
    con.locate(5, 1);
    std::string top = std::string(10, ' ') + static_cast<char>(201) + std::string(60, static_cast<char>(205)) +
                      static_cast<char>(187);
    std::string middle = std::string(10, ' ') + static_cast<char>(186) + std::string(60, ' ') + static_cast<char>(186);
    std::string bottom = std::string(10, ' ') + static_cast<char>(200) + std::string(60, static_cast<char>(205)) +
                         static_cast<char>(188);
    con.printLine(top);
    for (int i = 0; i < innerRows; ++i) con.printLine(middle);
    con.printLine(bottom);
}

void showChooseNextAction(Program& program) {
    messageBox(program, 5);
    printAt(program, 8, 14, "Please choose your next action from the menu");
}

void showAdaUseNote(Program& program) {
    messageBox(program, 8);
    printAt(program, 8, 14, "Ada is implemented as another mode similar to Organic,");
    printAt(program, 9, 14, "Semidetached, and Embedded.  Use the environmental");
    printAt(program, 10, 14, "factors screen to select the Ada mode.");
}

void printAt(Program& program, int row, int column, std::string_view text) {
    program.console.locate(row, column);
    program.console.printRaw(text);
}

void printLinesAt(Program& program, int row, std::initializer_list<std::string_view> lines) {
    program.console.locate(row, 1);
    for (std::string_view line : lines) program.console.printLine(line);
}

void showKeyLine(Program& program, std::string_view text) {
    program.console.setColour(kReverse);
    printAt(program, 23, 1, text);
    program.console.setColour(kNormal);
}

void blankRow(Program& program, int row) {
    program.console.locate(row, 1);
    program.console.printRaw(std::string(79, ' '));
}

}  // namespace zanto
