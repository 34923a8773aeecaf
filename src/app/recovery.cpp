#include "app/recovery.h"

#include <cctype>
#include <string>

#include "app/dialogue.h"
#include "core/numbers.h"
#include "app/program.h"

namespace zanto {

namespace {

void printReverseAt(Program& program, int row, std::string_view text) {
    program.console.setColour(kReverse);
    printAt(program, row, 1, text);
}

void blankBottomRow(Program& program, int row) {
    program.console.setColour(kNormal);
    blankRow(program, row);
}

// The error's text, a key, and back to the menu with the session intact.
[[noreturn]] void abandonCommand(Program& program, const RuntimeFailure& failure) {
    std::string text = errorText(failure.code);
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    printReverseAt(program, 24, text + " - THE COMMAND IS ABANDONED.  HIT ANY KEY FOR THE MENU.");
    waitForAnyKey(program);
    blankBottomRow(program, 24);
    throw ReturnToMenu{};
}

void handle(Program& program, const RuntimeFailure& failure, FailurePlace place) {
    switch (failure.code) {
        case error::kDiskNotReady:
            printReverseAt(program, 24, "DISK DRIVE IS NOT READY - FIX PROBLEM AND HIT ANY KEY WHEN READY!");
            waitForAnyKey(program);
            blankBottomRow(program, 24);
            return;  // retry
        case error::kDeviceTimeout:
            // The report is abandoned; the session and its files stay as
            // they are, and the user goes on from the menu.
            printReverseAt(program, 23, "YOU DID NOT FOLLOW THE INSTRUCTIONS - THE PRINTER IS NOT ON-LINE.");
            printAt(program, 24, 1, "THE REPORT IS ABANDONED - HIT ANY KEY TO RETURN TO THE MENU.");
            waitForAnyKey(program);
            program.printer.abandon();
            blankBottomRow(program, 24);
            blankBottomRow(program, 23);
            throw ReturnToMenu{};
        case error::kDiskFull:
            if (place == FailurePlace::WorkFileStartup) {
                printReverseAt(program, 23,
                               "DISK IS FULL, PROGRAM CANNOT CREATE TEMPORARY FILES TO RUN.  ERASE SOME FILES");
                printAt(program, 24, 1, "OR MOVE PROGRAM TO ANOTHER DISK AND RESTART-HIT ANY KEY TO QUIT.");
            } else if (place == FailurePlace::SaveDataFile) {
                printReverseAt(program, 24, "DISK IS FULL - TRY SAVING TO ANOTHER DISK -  HIT ANY KEY WHEN READY!");
            }
            if (place == FailurePlace::Elsewhere) abandonCommand(program, failure);
            waitForAnyKey(program);
            blankBottomRow(program, 24);
            blankBottomRow(program, 23);
            if (place == FailurePlace::SaveDataFile) throw RestartSave{};
            programExit(program, 1);
        case error::kBadFileName:
        case error::kPermissionDenied:
        case error::kPathFileAccess:
        case error::kPathNotFound:
            // A file that cannot be written here: the command is abandoned,
            // the file on the disk is as it was.
            if (place != FailurePlace::WorkFileStartup) abandonCommand(program, failure);
            break;
        default: break;
    }
    printReverseAt(program, 23, "SIGH!   UNEXPECTED ERROR RENDERS THIS PROGRAM UNABLE TO PROCEED.");
    printAt(program, 24, 1,
            "ERROR =" + plainNumber(static_cast<float>(failure.code)) + "   AT LINE #" + plainNumber(0) +
                "       HIT ANY KEY TO QUIT.");
    program.console.setColour(kNormal);
    program.console.locate(10, 1);
    waitForAnyKey(program);
    programExit(program, 1, errorText(failure.code));
}

}  // namespace

void handleFailure(Program& program, const RuntimeFailure& failure, FailurePlace place) {
    try {
        handle(program, failure, place);
    } catch (const RuntimeFailure& second) {
        // A failure inside the handler is not handled again.
        throw ProgramExit{1, errorText(second.code)};
    }
}

void programExit(Program& program, int status, const std::string& report) {
    program.console.setColour(kNormal);
    program.console.clearScreen();
    try {
        program.workFile.close();
    } catch (const RuntimeFailure&) {
    }
    throw ProgramExit{status, report};
}

}  // namespace zanto
