/*
 * Prepares the console for printing and connects it to the section writers. A report first asks
 * for the session name, which clears the screen, then shows the printer warning, and only after F2
 * passes the output bundle to a writer. The prompts share the program's console and state, and a
 * typed name is stored there at once, before the warning can cancel anything.
 */
#include "reports/printer_prompts.h"

#include <string>

#include "app/dialogue.h"
#include "app/program.h"
#include "app/recovery.h"
#include "terminal/keys.h"

namespace zanto {

void askSessionName(Program& program) {
    Console& con = program.console;
    con.clearScreen();
    con.printLine("The session name will appear on the output and is used for identification");
    con.printLine("if you save the data to a file later in the program by choosing the");
    con.printLine("'Save Data File' option from the File menu.  If you enter a name, it will");
    con.printLine("replace the name you originally entered when starting this session; however,");
    con.printLine("if you hit RETURN without entering anything, the original session name will");
    con.printLine("be used on the printed report.");
    con.endLine();
    std::string name = readLine(program, "Enter a name for this session ", false);
    // An empty answer keeps the present name, as the text above promises.
    if (!name.empty()) program.state.sessionName = name;
}

bool confirmPrinter(Program& program) {
    Console& con = program.console;
    // Any key other than F2 or ESCAPE prints the warning again from row 15, over itself, and
    // leaves the rows above alone.
    for (;;) {
        con.locate(15, 1);
        con.printLine("BE SURE YOUR PRINTER IS TURNED ON WITH THE PAPER POSITIONED AT THE TOP OF");
        con.printLine("THE FORM, AND IS SELECTED 'ON LINE'.  IF YOU DO NOT HAVE A LINE PRINTER");
        con.printLine("CONNECTED, THE PROGRAM MAY CRASH WITH A SUBSEQUENT LOSS OF DATA.");
        con.printLine("HIT 'F2' TO CONTINUE PRINTING OR 'ESCape'TO CANCEL PRINTING.");
        Key key = readKey(program, KeyVariant::Main);
        if (key == Key::Escape) return false;
        if (key == Key::F2) return true;
    }
}

// Both callbacks hold the program by reference, so the returned bundle must not outlive it.
SectionOutput consoleSectionOutput(Program& program) {
    return SectionOutput{
        program.printer,
        program.clock,
        [&program](const std::function<void()>& write) { withRecovery(program, write); },
        [&program](std::string_view text) { printAt(program, 8, 14, text); },
    };
}

}  // namespace zanto
