// The Full report and the Phase report, with the two sections only they print:
// the environmental factors and the code module listing.
#include "reports/printed_reports.h"

#include <string>

#include "core/numbers.h"
#include "app/estimating.h"
#include "reports/activity.h"
#include "reports/phase_display.h"
#include "reports/printer_prompts.h"
#include "reports/results_display.h"
#include "app/dialogue.h"
#include "app/program.h"
#include "app/recovery.h"

namespace zanto {

namespace {

// The session name, then the printer warning; false when cancelled.
bool preparePrinting(Program& program) {
    recomputeIfNeeded(program);
    askSessionName(program);
    return confirmPrinter(program);
}

void progress(Program& program, const char* text) { printAt(program, 8, 14, text); }

void endReport(Program& program) {
    withRecovery(program, [&] {
        program.printer.formFeed();
        program.printer.finish();
    });
}

int indexOf(float rating) { return static_cast<int>(roundHalfEven(rating)); }

// One comment in pieces of at most 79 characters, at most four of them.
void commentPieces(LineLayout& out, const std::string& comment) {
    constexpr std::size_t kPiece = 79;
    out.printLine(comment.substr(0, kPiece));
    for (std::size_t start = kPiece; start < 4 * kPiece && comment.size() > start; start += kPiece)
        out.printLine(comment.substr(start, kPiece));
}

CodeModule readRecord(Program& program, long long record) {
    return withRecovery(program, [&] { return program.workFile.read(record); });
}

}  // namespace

std::string factorRatingText(const SessionState& s, int factor) {
    int rating = indexOf(s.factorRating(factor));
    if (factor == 17) return rating >= 4 ? "CL" : "UN";
    if (factor == 20) {
        switch (rating) {
            case 1: return "ADA";
            case 2: return "OR";
            case 3: return "SD";
            case 4: return "EB";
            default: break;
        }
    }
    return s.ratingCode(rating);
}

void printFullReport(Program& program) {
    if (!preparePrinting(program)) return;
    messageBox(program, 5);
    progress(program, "PRINTING PHASE DISPLAY                      ");
    printPhaseSection(program);
    progress(program, "PRINTING ACTIVITY DISPLAY       ");
    printActivitySection(program);
    progress(program, "PRINTING RISK DISPLAY           ");
    printResultsSection(program);
    withRecovery(program, [&] { program.printer.formFeed(); });
    progress(program, "PRINTING ENVIRONMENTAL DISPLAY  ");
    printEnvironmentalFactorsSection(program);
    progress(program, "PRINTING LINE OF CODE MODULES   ");
    printCodeModuleListing(program);
    endReport(program);
}

void printPhaseReport(Program& program) {
    if (!preparePrinting(program)) return;
    messageBox(program, 5);
    progress(program, "PRINTING PHASE DISPLAY");
    printPhaseSection(program);
    progress(program, "PRINTING ENVIRONMENTAL FACTORS");
    printEnvironmentalFactorsSection(program);
    endReport(program);
}

void printEnvironmentalFactorsSection(Program& program) {
    const SessionState& s = program.state;
    Printer& out = program.printer;
    withRecovery(program, [&] {
        out.printItem("Environmental Factors for ");
        out.printItem(s.sessionName);
        out.tab(50);
        printDateAndTime(program);
        out.endLine();

        out.printItem("ENVIRONMENTAL FACTOR");
        out.tab(25);
        out.printItem("RATING");
        out.tab(33);
        out.printItem("VALUE");
        out.tab(40);
        out.printItem("ENVIRONMENTAL FACTOR");
        out.tab(66);
        out.printItem("RATING");
        out.tab(74);
        out.printItem("VALUE");
        out.endLine();

        for (int i = 1; i <= 10; ++i) {
            out.printItem(s.factorName(i));
            out.tab(29);
            out.printItem(s.ratingCode(indexOf(s.factorRating(i))));
            out.tab(34);
            out.printUsing("#.##", s.factorValue(i));
            out.tab(40);
            out.printItem(s.factorName(i + 10));
            out.tab(70);
            out.printItem(factorRatingText(s, i + 10));
            out.tab(75);
            out.printUsing("#.##", s.factorValue(i + 10));
            out.endLine();
        }

        out.printItem("The environmental modifier is ");
        out.printUsing("###.###", s.eaf);
        out.endLine();
        out.printLine(s.versionText);
        out.endLine();
        for (int c = 1; c <= 5; ++c) commentPieces(out, s.commentLine(c));
        out.endLine();
        out.endLine();
    });
}

void printCodeModuleListing(Program& program) {
    const SessionState& s = program.state;
    Printer& out = program.printer;
    long long count = static_cast<long long>(roundHalfEven(s.moduleCount));

    withRecovery(program, [&] { program.workFile.open(); });
    withRecovery(program, [&] {
        out.endLine();
        out.printItem("INDEX #");
        out.tab(10);
        out.printItem("NAME");
        out.tab(32);
        out.printItem("LE");
        out.tab(42);
        out.printItem("MP");
        out.tab(52);
        out.printItem("HE");
        out.endLine();
    });
    for (long long k = 1; k <= count; ++k) {
        CodeModule m = readRecord(program, k);
        if (m.kind != 1) continue;
        withRecovery(program, [&] {
            out.printNumber(static_cast<float>(k));
            out.tab(10);
            out.printItem(m.name);
            out.tab(30);
            out.printNumber(m.value1);
            out.tab(40);
            out.printNumber(m.value2);
            out.tab(50);
            out.printNumber(m.value3);
            out.endLine();
        });
    }

    withRecovery(program, [&] {
        out.endLine();
        out.printItem("INDEX #");
        out.tab(10);
        out.printItem("NAME");
        out.tab(31);
        out.printItem("ADSI");
        out.tab(41);
        out.printItem("DM");
        out.tab(51);
        out.printItem("CM");
        out.tab(61);
        out.printItem("IM");
        out.endLine();
    });
    for (long long k = 1; k <= count; ++k) {
        CodeModule m = readRecord(program, k);
        if (m.kind != 2) continue;
        withRecovery(program, [&] {
            out.printNumber(static_cast<float>(k));
            out.tab(10);
            out.printItem(m.name);
            out.tab(30);
            out.printNumber(m.value1);
            out.tab(40);
            out.printNumber(m.value2);
            out.tab(50);
            out.printNumber(m.value3);
            out.tab(60);
            out.printNumber(m.value4);
            out.endLine();
        });
    }
    withRecovery(program, [&] { program.workFile.close(); });
}

}  // namespace zanto
