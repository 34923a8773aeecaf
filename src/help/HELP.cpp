// HELP: draws the help page of a topic (the pages themselves are data in
// help_pages.cpp) and waits for a key.
#include "help/HELP.h"

#include "core/numbers.h"
#include "help/help_pages.h"
#include "app/dialogue.h"
#include "app/program.h"

namespace zanto {

namespace {

constexpr int kMenuTopic = 35;
constexpr int kMaintenanceTopic = 34;
constexpr int kDescriptionColumn = 10;

void printTitle(Program& program, int column, std::string_view title) {
    Console& con = program.console;
    con.setColour(kReverse);
    printAt(program, 1, column, title);
    con.setColour(kNormal);
}

void showFactorPage(Program& program, const FactorHelpPage& page) {
    Console& con = program.console;
    con.clearScreen();
    printTitle(program, 1, page.title);

    // Row 2 stays empty; the text ends above the empty row before the heading.
    int row = 3;
    for (std::string_view line : page.text) printAt(program, row++, 1, line);

    con.setColour(kReverse);
    printAt(program, page.headingRow, 1, "RATING");
    printAt(program, page.headingRow, kDescriptionColumn, "EXAMPLES");
    con.setColour(kNormal);

    row = page.headingRow + 1;
    for (const RatingRow& rating : page.ratings) {
        printAt(program, row, 1, rating.code);
        printAt(program, row, kDescriptionColumn, rating.description);
        ++row;
    }
    readRawKey(program);
}

void showTextPage(Program& program, int topic) {
    const TextHelpPage& page = textHelpPage(topic);
    Console& con = program.console;
    con.clearScreen();

    // The maintenance page has no title and keeps the caller's colours.
    int row = 1;
    if (topic != kMaintenanceTopic) {
        printTitle(program, topic == kMenuTopic ? 24 : 1, page.title);
        row = 2;
    }
    for (std::string_view line : page.lines) printAt(program, row++, 1, line);

    // The menu page stays on the screen above the menu bar.
    if (topic != kMenuTopic) readRawKey(program);
}

void showNoHelp(Program& program) {
    messageBox(program, 5);
    printAt(program, 7, 14, "SORRY - THERE IS NO HELP SCREEN FOR THIS ITEM.");
    printAt(program, 8, 14, "HIT ANY KEY TO CONTINUE");
    readRawKey(program);
}

}  // namespace

void showHelp(Program& program, float topic) {
    float rounded = roundHalfEven(topic);
    if (!(rounded >= 1 && rounded <= kMenuTopic)) {
        showNoHelp(program);
        return;
    }
    int page = static_cast<int>(rounded);
    if (page <= 18) {
        showFactorPage(program, factorHelpPage(page));
    } else {
        showTextPage(program, page);
    }
}

}  // namespace zanto
