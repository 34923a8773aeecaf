// Maintenance costs over fifteen years, their display and printed report, and
// the editor of the yearly inflation percentages.
#include "core/words.h"
#include "reports/MAINT.h"

#include <cmath>
#include <string>

#include "console/keys.h"
#include "core/numbers.h"
#include "model/maintenance.h"
#include "help/HELP.h"
#include "reports/printer_prompts.h"
#include "sections/sections.h"
#include "app/dialogue.h"
#include "app/program.h"
#include "app/recovery.h"

namespace zanto {

namespace {

// --- Maintenance display and report -------------------------------------

void drawMaintenanceDisplay(Program& program) {
    Console& con = program.console;
    const SessionState& s = program.state;
    MaintenanceFigures m = computeMaintenance(s);

    con.setColour(15, 0);
    con.clearScreen();
    con.locate(1, 1);
    maintenanceHeadingLine(con);
    for (int y = 1; y <= 15; ++y) {
        con.locate(y + 2, 1);
        con.printNumber(static_cast<float>(y));
        maintenanceYearValues(con, s, m, y);
    }
    printAt(program, 18, 55, "_______________");
    con.locate(19, 1);
    con.printUsing("Annual Change Traffic = ##.#", s.annualChangeTraffic);
    con.tab(40);
    con.printRaw("TOTAL COST");
    con.tab(55);
    con.printUsing("$##,###,###,###", m.totalMaintenanceCost);

    showKeyLine(program, " F1 - Help                   F2 - Print                    ESC - Exit Screen ");
}

// The printed report; false when the user cancelled at the printer warning.
bool printMaintenanceReport(Program& program) {
    program.console.clearScreen();
    askSessionName(program);
    if (!confirmPrinter(program)) return false;
    messageBox(program, 5);
    printAt(program, 8, 14, "PRINTING THE MAINTENANCE DISPLAY");
    writeMaintenanceReport(consoleSectionOutput(program), program.state);
    return true;
}

void showMaintenanceDisplay(Program& program) {
    drawMaintenanceDisplay(program);
    for (;;) {
        std::string key = readKey(program, KeyVariant::Maintenance);
        if (key == words::kEscape) return;
        if (key == words::kF1) {
            program.state.helpTopic = 34;
            showHelp(program, program.state.helpTopic);
            drawMaintenanceDisplay(program);
        } else if (key == words::kF2) {
            printMaintenanceReport(program);
            drawMaintenanceDisplay(program);
        }
    }
}

// --- Inflation factors editor -------------------------------------------

constexpr int kFieldWidth = 4;
constexpr float kFieldLimit = 99.9f;

struct InflationField {
    int row;
    int labelColumn;
    int valueColumn;
};

// Three columns of five years: 1-5, 6-10, 11-15 on rows 6 to 10.
InflationField inflationField(int year) {
    if (year <= 5) return {year + 5, 15, 23};
    if (year <= 10) return {year, 35, 43};
    return {year - 5, 55, 63};
}

std::string fieldCells(Program& program, int year) {
    InflationField f = inflationField(year);
    return program.console.screenText(f.row, f.valueColumn, kFieldWidth);
}

void drawInflationScreen(Program& program) {
    Console& con = program.console;
    const SessionState& s = program.state;
    con.setColour(15, 0);
    con.clearScreen();
    for (int y = 1; y <= 15; ++y) {
        InflationField f = inflationField(y);
        printAt(program, f.row, f.labelColumn, numberText(static_cast<float>(y)) + (y <= 5 ? "   =" : " ="));
        con.setColour(7, 0);
        con.locate(f.row, f.valueColumn);
        con.printUsing("##.#", s.inflationPercent(y));
        con.setColour(15, 0);
    }
    printAt(program, 2, 33, "INFLATION  FACTORS");
    printAt(program, 4, 15, "YEAR");
    printAt(program, 4, 35, "YEAR");
    printAt(program, 4, 55, "YEAR");
    con.locate(15, 1);
    con.printLine("Use the cursor and tab keys to move between fields.  Change the fields");
    con.printLine("manually as desired.  Hit the 'ESCape' key when ready to exit.  The values");
    con.printLine("being displayed when you exit will be used by the program to calculate the");
    con.printLine("yearly inflation for the maintenance costs.  Hitting the 'F3' key will reset");
    con.printLine("all values to zero.  Hitting the 'F4' key will set all values to year 1.");
    showKeyLine(program, " ESC - Exit                  F3 - Zero Reset                  F4 - Year 1 Reset ");
}

// Re-prints the previous field's bar in normal colours and puts the bar on
// the current one, rebuilt from the characters the cells hold.
void moveInflationHighlight(Program& program, int previous, int current) {
    Console& con = program.console;
    InflationField p = inflationField(previous);
    std::string bar = con.screenText(p.row, p.valueColumn - 1, kFieldWidth + 2);
    con.setColour(15, 0);
    printAt(program, p.row, p.valueColumn - 1, bar);

    InflationField c = inflationField(current);
    std::string value = fieldCells(program, current);
    con.setColour(0, 15);
    printAt(program, c.row, c.valueColumn - 1, " " + value + " ");
    con.setColour(15, 0);
}

void showTypedValue(Program& program, int year, const std::string& typed) {
    Console& con = program.console;
    InflationField f = inflationField(year);
    con.setColour(0, 15);
    printAt(program, f.row, f.valueColumn, std::string(kFieldWidth, ' '));
    con.locate(f.row, f.valueColumn);
    con.printUsing("##.#", textToNumber(typed));
}

// Collects typed characters while the keys are "CHAR"; the key that ends the
// entry stays in actionWord for the editor's key loop.
void typeInflation(Program& program, int year) {
    SessionState& s = program.state;
    std::string typed;
    do {
        typed += s.keyText;
        if (static_cast<int>(typed.size()) > kFieldWidth) typed.resize(kFieldWidth);
        if (textToNumber(typed) > kFieldLimit) typed.clear();
        // A value the picture cannot show within the field (-10 and below)
        // would read back as no number at all: it is erased like one over
        // the limit.
        if (picturedNumber("##.#", textToNumber(typed)).size() > static_cast<std::size_t>(kFieldWidth))
            typed.clear();
        showTypedValue(program, year, typed);
    } while (readKey(program, KeyVariant::Maintenance) == words::kChar);
    showTypedValue(program, year, typed);
    program.console.setColour(15, 0);
}

void editInflation(Program& program) {
    SessionState& s = program.state;
    int current = 1;
    auto redraw = [&] {
        drawInflationScreen(program);
        current = 1;
        moveInflationHighlight(program, current, current);
    };
    redraw();

    bool keyPending = false;
    for (;;) {
        int previous = current;
        std::string key = keyPending ? s.actionWord : readKey(program, KeyVariant::Maintenance);
        keyPending = false;

        if (key == words::kUp || key == words::kPageUp) {
            current = current == 1 ? 15 : current - 1;
        } else if (key == words::kDown || key == words::kPageDown || key == words::kReturn) {
            current = current == 15 ? 1 : current + 1;
        } else if (key == words::kRight || key == words::kTab) {
            current = current <= 10 ? current + 5 : current - 10;
        } else if (key == words::kLeft || key == words::kShiftTab) {
            current = current > 5 ? current - 5 : current + 10;
        } else if (key == words::kHome) {
            current = 1;
        } else if (key == words::kEnd) {
            current = 15;
        } else if (key == words::kChar) {
            typeInflation(program, current);
            keyPending = true;
            continue;
        } else if (key == words::kF3) {
            for (int y = 1; y <= 15; ++y) s.inflationPercent(y) = 0;
            redraw();
            continue;
        } else if (key == words::kF4) {
            float first = textToNumber(fieldCells(program, 1));
            if (first != 0)
                for (int y = 1; y <= 15; ++y) s.inflationPercent(y) = std::fabs(first);
            redraw();
            continue;
        } else if (key == words::kEscape) {
            for (int y = 1; y <= 15; ++y) s.inflationPercent(y) = std::fabs(textToNumber(fieldCells(program, y)));
            return;
        } else {
            continue;
        }
        moveInflationHighlight(program, previous, current);
    }
}

}  // namespace

void maintenance(Program& program, float requestCode) {
    if (requestCode == 1) {
        editInflation(program);
    } else if (requestCode == 2) {
        showMaintenanceDisplay(program);
    } else if (requestCode == 3) {
        printMaintenanceReport(program);
    } else {
        return;
    }
    showChooseNextAction(program);
}

}  // namespace zanto
