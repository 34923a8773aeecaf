/*
 * Compares the printed reports with expected text that helper functions build section by section.
 * The section tests and the whole-report tests use the same helpers, so a change of layout is made
 * in one place. ReportSession prepares fixed results, factor ratings and modules; call then runs a
 * report with scripted keys and printed gives back what reached the printer. When the keys run out
 * the report is left waiting, which the prompt tests use to read the screen at that point.
 */
#include <gtest/gtest.h>

#include "reports/activity.h"
#include "reports/document_pages.h"
#include "reports/phase_display.h"
#include "reports/printed_reports.h"
#include "reports/printer_prompts.h"
#include "reports/results_display.h"
#include "reports_fixture.h"
#include "scenario.h"
#include "shell/ZANTO.h"
#include "core/errors.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// Ends every item with CR LF, the last one too, so an empty string in the list is a blank printed
// line and sections can be joined with a plain +.
std::string lines(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& line : items) out += line + "\r\n";
    return out;
}

std::string emptyLines(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\r\n";
    return out;
}

// Ten characters of date, three blanks and eight of time: 21 in all, so printed from column 50 it
// ends in column 70.
const std::string kDateAndTime = "12-22-2026   14:05:09";

// The phase section of the report session (modifier and mode of listedFactors).
std::string expectedPhaseSection() {
    // Four heading lines, the table, five closing lines and four blanks. The mode line keeps its
    // trailing blank when no note follows; a note about forced personnel continues on that same
    // line.
    return lines({kDateAndTime, "ZANTO MODEL RESULTS FOR     TEST RUN",
                  "LOC to be developed is         10.0 KDSI (152 HRS/MM, $ 73.00 /HR)", ""}) +
           lines(expectedPhaseTable()) +
           lines({"", "Total Productivity =    99.0 (  151.8) loc/mm",
                  "Environmental Modifier =  1.234 with a NM schedule", "Total Direct Labor Hours =        20,520",
                  "ORGANIC Software Development Mode "}) +
           emptyLines(4);
}

std::string expectedActivitySection() {
    return lines({"ZANTO MODEL ACTIVITY DISTRIBUTION FOR TEST RUN", ""}) + lines(expectedActivityTable()) +
           emptyLines(2);
}

std::string expectedResultsSection() {
    // The name starts in column 29 and the date in column 50, which leaves 21 columns for the
    // name. A longer name moves the date to the next line.
    return lines({placed({{1, "ZANTO MODEL RESULTS FOR   "}, {29, "TEST RUN"}, {50, kDateAndTime}})}) +
           lines(expectedResultsTable()) + emptyLines(3);
}

// Factor ratings and values for the factors listing: all nominal but a few.
void listedFactors(SessionState& s) {
    for (int i = 1; i <= 20; ++i) {
        s.factorRating(i) = 3;
        s.factorValue(i) = 1;
    }
    // The listing puts factors 1 to 10 on the left and 11 to 20 on the right, so factor 12 with
    // rating 5 appears as VH and 1.16 in the second row on the right.
    s.factorRating(1) = 1;
    s.factorValue(1) = 1.46f;
    s.factorRating(12) = 5;
    s.factorValue(12) = 1.16f;
    s.factorRating(17) = 4;
    s.factorValue(17) = 1.1f;
    // Factors 18 and 20 change only their rating. Their values stay 1 and print as 1.00, because
    // text and value come from separate fields.
    s.factorRating(18) = 1;
    s.factorRating(20) = 2;
    s.eaf = 1.234f;
    s.commentLine(4) = "SHORT";
}

std::string expectedFactorsSection() {
    // One table row, with factor i on the left and factor i + 10 on the right. The right rating
    // text has columns 70 to 74 before its value.
    auto pair = [](const char* left, const char* code, const char* value, const char* rightName, const char* rightText,
                   const char* rightValue) {
        return placed({{1, left}, {29, code}, {34, value}, {40, rightName}, {70, rightText}, {75, rightValue}});
    };
    return lines({
        placed({{1, "Environmental Factors for "}, {27, "TEST RUN"}, {50, kDateAndTime}}),
        placed({{1, "ENVIRONMENTAL FACTOR"},
                {25, "RATING"},
                {33, "VALUE"},
                {40, "ENVIRONMENTAL FACTOR"},
                {66, "RATING"},
                {74, "VALUE"}}),
        pair("Analyst Capability", "VL", "1.46", "Product Reliability", "NM", "1.00"),
        pair("Programmer Capability", "NM", "1.00", "Data Base Size", "VH", "1.16"),
        pair("Applications Experience", "NM", "1.00", "Product Complexity", "NM", "1.00"),
        pair("Virtual Machine Experience", "NM", "1.00", "Required Reuse", "NM", "1.00"),
        pair("Prog. Language Experience", "NM", "1.00", "Modern Programming Practices", "NM", "1.00"),
        pair("Execution Time Constraint", "NM", "1.00", "Use Of S/W Tools", "NM", "1.00"),
        pair("Main Storage Constraint", "NM", "1.00", "Required Security", "CL", "1.10"),
        pair("Virt. Machine Volatility", "NM", "1.00", "Mgmt Reserve For Risk", "VL", "1.00"),
        pair("Computer Turnaround Time", "NM", "1.00", "Required Schedule", "NM", "1.00"),
        pair("Requirements Volatility", "NM", "1.00", "Software Development Mode", "OR", "1.00"),
        "The environmental modifier is   1.234",
        "Version 8.7.6 - 25 Oct 1989",
        "",
        "",
        "",
        "",
        "SHORT",
        "",
        "",
        "",
    });
}

void listedModules(Scenario& s) {
    // Kind 0 marks a deleted record. It takes position 3, so B must be listed as 4: the index is
    // the record number, not a running count of the printed rows.
    CodeModule deleted = newModule("GONE", 1, 2, 3);
    deleted.kind = 0;
    s.writeModules({newModule("A", 1000, 4000, 7000), adaptedModule("OLD", 20000, 10, 20, 30), deleted,
                    newModule("B", 2000, 5000, 8000)});
}

// New modules come first and adapted ones second, whatever their order in the file. A positive
// number has a blank in the place of its sign, so " 1000 " printed from column 30 has its first
// digit in column 31.
std::string expectedModuleListing() {
    return lines({
        "",
        placed({{1, "INDEX #"}, {10, "NAME"}, {32, "LE"}, {42, "MP"}, {52, "HE"}}),
        placed({{1, " 1 "}, {10, "A               "}, {30, " 1000 "}, {40, " 4000 "}, {50, " 7000 "}}),
        placed({{1, " 4 "}, {10, "B               "}, {30, " 2000 "}, {40, " 5000 "}, {50, " 8000 "}}),
        "",
        placed({{1, "INDEX #"}, {10, "NAME"}, {31, "ADSI"}, {41, "DM"}, {51, "CM"}, {61, "IM"}}),
        placed({{1, " 2 "}, {10, "OLD             "}, {30, " 20000 "}, {40, " 10 "}, {50, " 20 "}, {60, " 30 "}}),
    });
}

// A session ready for the reports: fixed results, listed factors and modules.
struct ReportSession {
    Scenario s;
    ReportSession() {
        s.initialise();
        fixedSession(s.state());
        // Runs after fixedSession so that its ratings, modifier and fourth comment are the ones
        // that stand.
        listedFactors(s.state());
        listedModules(s);
    }
};

std::vector<std::string> printedLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Only text closed by CR LF becomes an entry; anything after the last pair is dropped. Two
    // pairs in a row give an empty entry, so blank lines keep their index.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    return out;
}

const char* const kWarning[4] = {
    "BE SURE YOUR PRINTER IS TURNED ON WITH THE PAPER POSITIONED AT THE TOP OF",
    "THE FORM, AND IS SELECTED 'ON LINE'.  IF YOU DO NOT HAVE A LINE PRINTER",
    "CONNECTED, THE PROGRAM MAY CRASH WITH A SUBSEQUENT LOSS OF DATA.",
    "HIT 'F2' TO CONTINUE PRINTING OR 'ESCape'TO CANCEL PRINTING.",
};

}  // namespace

TEST(PrintedSections, Phase) {
    ReportSession r;
    // No keys are scripted, so call would return false if the section asked for one.
    ASSERT_TRUE(r.s.call({}, printPhaseSection));
    EXPECT_EQ(r.s.printed(), expectedPhaseSection());
}

TEST(PrintedSections, PhaseWithNotesAndCoefficientSet) {
    ReportSession r;
    r.s.state().coefficientSetName = "MYSET";
    r.s.state().phaseStaffForced = kTrue;
    r.s.state().phaseScheduleForced = kTrue;
    r.s.call({}, printPhaseSection);
    std::vector<std::string> got = printedLines(r.s.printed());
    // Four heading lines, 11 table rows, five closing lines, two note lines and four blanks. The
    // personnel note lengthens the mode line and adds no line of its own.
    ASSERT_EQ(got.size(), 26u);
    EXPECT_EQ(got[19], "ORGANIC Software Development Mode and Personnel have been FORCED");
    EXPECT_EQ(got[20], "and the schedule has been FORCED");
    EXPECT_EQ(got[21], "MYSET equation coefficients have been used.");
    for (int i = 22; i < 26; ++i) EXPECT_EQ(got[i], "");
}

TEST(PrintedSections, Activity) {
    ReportSession r;
    ASSERT_TRUE(r.s.call({}, printActivitySection));
    EXPECT_EQ(r.s.printed(), expectedActivitySection());

    ReportSession named;
    named.s.state().coefficientSetName = "MYSET";
    named.s.call({}, printActivitySection);
    // The note goes between the two closing blanks, which makes this section one line longer than
    // the plain one.
    EXPECT_EQ(named.s.printed(), lines({"ZANTO MODEL ACTIVITY DISTRIBUTION FOR TEST RUN", ""}) +
                                     lines(expectedActivityTable()) +
                                     lines({"", "MYSET equation coefficients have been used.", ""}));
}

TEST(PrintedSections, Results) {
    ReportSession r;
    ASSERT_TRUE(r.s.call({}, printResultsSection));
    EXPECT_EQ(r.s.printed(), expectedResultsSection());

    ReportSession named;
    named.s.state().coefficientSetName = "MYSET";
    // 22 characters from column 29 reach column 50, where the date would begin, so the date drops
    // to a line of its own, still at column 50.
    named.s.state().sessionName = std::string(22, 'N');
    named.s.call({}, printResultsSection);
    std::vector<std::string> got = printedLines(named.s.printed());
    ASSERT_EQ(got.size(), 15u);
    EXPECT_EQ(got[0], "ZANTO MODEL RESULTS FOR     " + std::string(22, 'N'));
    EXPECT_EQ(got[1], placed({{50, kDateAndTime}}));
    EXPECT_EQ(got[11], "MYSET equation coefficients have been used.");
}

TEST(PrintedSections, EnvironmentalFactors) {
    ReportSession r;
    ASSERT_TRUE(r.s.call({}, printEnvironmentalFactorsSection));
    EXPECT_EQ(r.s.printed(), expectedFactorsSection());
}

TEST(PrintedSections, RightHandRatingTextsOfSecurityAndMode) {
    struct Case {
        int security, mode;
        const char* securityText;
        const char* modeText;
    };
    // Security ratings 3 and 4 lie on the two sides of the change from UN to CL. The four modes 1,
    // 2, 3 and 4 give ADA, OR, SD and EB.
    const Case cases[] = {{1, 1, "UN", "ADA"}, {3, 3, "UN", "SD"}, {4, 4, "CL", "EB"}, {7, 2, "CL", "OR"}};
    for (const Case& c : cases) {
        ReportSession r;
        r.s.state().factorRating(17) = static_cast<float>(c.security);
        r.s.state().factorRating(20) = static_cast<float>(c.mode);
        r.s.call({}, printEnvironmentalFactorsSection);
        std::vector<std::string> got = printedLines(r.s.printed());
        ASSERT_GE(got.size(), 12u);
        // Security is factor 17, the seventh row: two heading lines and six rows before it give
        // index 8. Mode, factor 20, gives 11 in the same way. The five characters from offset 69
        // are columns 70 to 74, so a short text must be filled with blanks up to the value.
        EXPECT_EQ(got[8].substr(69, 5), placed({{1, c.securityText}, {5, " "}})) << c.security;
        EXPECT_EQ(got[11].substr(69, 5), placed({{1, c.modeText}, {5, " "}})) << c.mode;
    }
}

TEST(PrintedSections, CommentsInPiecesOf79AndALongNamePushesTheDate) {
    ReportSession r;
    // Lengths around the 79-character piece: 238 is 3 x 79 + 1 and leaves a fourth piece of one
    // character, 237 fills three pieces and must not add an empty fourth, and 80 splits into 79 +
    // 1. An empty comment still prints one blank line.
    std::string c238, c237, c80;
    for (int i = 0; i < 238; ++i) c238 += static_cast<char>('A' + i % 26);
    c237 = c238.substr(0, 237);
    c80 = c238.substr(0, 80);
    SessionState& st = r.s.state();
    st.commentLine(1) = c238;
    st.commentLine(2) = c237;
    st.commentLine(3) = "";
    st.commentLine(4) = "SHORT";
    st.commentLine(5) = c80;
    // The name starts in column 27 in this heading, so 24 characters end in column 50 and push the
    // date down.
    st.sessionName = std::string(24, 'N');
    r.s.call({}, printEnvironmentalFactorsSection);
    std::vector<std::string> got = printedLines(r.s.printed());
    const std::vector<std::string> comments = {
        c238.substr(0, 79),
        c238.substr(79, 79),
        c238.substr(158, 79),
        c238.substr(237),
        c237.substr(0, 79),
        c237.substr(79, 79),
        c237.substr(158),
        "",
        "SHORT",
        c80.substr(0, 79),
        c80.substr(79),
        "",
        "",
    };
    EXPECT_EQ(got[0], "Environmental Factors for " + std::string(24, 'N'));
    EXPECT_EQ(got[1], placed({{50, kDateAndTime}}));
    // Sixteen lines come before the comments: name, date, column titles, ten factor rows,
    // modifier, version and a blank. The 13 entries are 4 + 3 + 1 + 1 + 2 pieces and two closing
    // blanks.
    ASSERT_EQ(got.size(), 16u + comments.size());
    EXPECT_EQ(got[3 + 12], "");
    for (std::size_t i = 0; i < comments.size(); ++i) EXPECT_EQ(got[16 + i], comments[i]) << "comment line " << i;
}

TEST(PrintedSections, CodeModuleListingSkipsDeletedRecords) {
    ReportSession r;
    ASSERT_TRUE(r.s.call({}, printCodeModuleListing));
    EXPECT_EQ(r.s.printed(), expectedModuleListing());
    // The listing has to close the work file again before it returns.
    EXPECT_FALSE(r.s.p().workFile.isOpen());
}

// Values of every width: a row whose values all fit before the next column
// is printed in one piece; one that does not goes to the next line at the
// column, as the layout places it.
TEST(PrintedSections, CodeModuleListingPlacesValuesTooWideForTheirColumn) {
    Scenario s;
    s.initialise();
    // Numbers show at most seven significant digits: 12345678 becomes " 1.234568E+07 ", 14
    // characters in columns 30 to 43, so the value due at column 40 starts a new line. " 9999999 "
    // takes nine and stays in its row. A minus takes the place of the leading blank, and a
    // fraction has no zero before its point.
    s.writeModules({newModule("WIDE", 12345678, 1 / 3.0f, -1 / 3.0f), newModule("FITS", 0.5f, 9999999, -0.25f),
                    adaptedModule("ADAPTED", 1e-20f, 123456789, 65.9f, -1234567.5f)});
    ASSERT_TRUE(s.call({}, printCodeModuleListing));
    EXPECT_EQ(printedLines(s.printed()),
              (std::vector<std::string>{
                  "",
                  placed({{1, "INDEX #"}, {10, "NAME"}, {32, "LE"}, {42, "MP"}, {52, "HE"}}),
                  placed({{1, " 1 "}, {10, "WIDE            "}, {30, " 1.234568E+07 "}}),
                  placed({{40, " .3333333 "}, {50, "-.3333333 "}}),
                  placed({{1, " 2 "}, {10, "FITS            "}, {30, " .5 "}, {40, " 9999999 "}, {50, "-.25 "}}),
                  "",
                  placed({{1, "INDEX #"}, {10, "NAME"}, {31, "ADSI"}, {41, "DM"}, {51, "CM"}, {61, "IM"}}),
                  placed({{1, " 3 "}, {10, "ADAPTED         "}, {30, " 1E-20 "}, {40, " 1.234568E+08 "}}),
                  placed({{50, " 65.9 "}, {60, "-1234568 "}}),
              }));
}

TEST(PrintedSections, CodeModuleListingWithoutAdaptedCodeKeepsItsHeading) {
    Scenario s;
    s.initialise();
    s.writeModules({newModule("A", 1000, 4000, 7000)});
    s.call({}, printCodeModuleListing);
    std::vector<std::string> got = printedLines(s.printed());
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[3], "");
    EXPECT_EQ(got[4], placed({{1, "INDEX #"}, {10, "NAME"}, {31, "ADSI"}, {41, "DM"}, {51, "CM"}, {61, "IM"}}));
}

TEST(PrintedReports, FullReport) {
    ReportSession r;
    // RETURN at the name prompt keeps the session name; F2 at the printer warning starts the
    // printing.
    ASSERT_TRUE(r.s.call({"RETURN", "F2"}, printFullReport));
    // A form feed is itself ended by CR LF. The first one puts the factors on a new page, the
    // second ends the report.
    EXPECT_EQ(r.s.printed(), expectedPhaseSection() + expectedActivitySection() + expectedResultsSection() + "\f\r\n" +
                                 expectedFactorsSection() + expectedModuleListing() + "\f\r\n");
    EXPECT_EQ(r.s.state().sessionName, "TEST RUN");
    EXPECT_EQ(asciiFrames(r.s.rowTrimmed(5)), "          +" + std::string(60, '-') + "+");
    EXPECT_EQ(asciiFrames(r.s.rowTrimmed(11)), "          +" + std::string(60, '-') + "+");
    // The message takes 29 of the 46 columns. The 17 blanks check that no end of a longer message
    // is left in the frame.
    EXPECT_EQ(r.s.text(8, 14, 46), "PRINTING LINE OF CODE MODULES" + std::string(17, ' '));
}

TEST(PrintedReports, PhaseReport) {
    ReportSession r;
    ASSERT_TRUE(r.s.call({"RETURN", "F2"}, printPhaseReport));
    EXPECT_EQ(r.s.printed(), expectedPhaseSection() + expectedFactorsSection() + "\f\r\n");
    EXPECT_EQ(r.s.text(8, 14, 30), "PRINTING ENVIRONMENTAL FACTORS");
}

TEST(PrintedReports, ReportsRecomputeFirstWhenNeeded) {
    Scenario s;
    // Uses a plain Scenario, because the fixed results of ReportSession would hide a computation
    // that did not take place.
    s.initialise();
    s.writeModules({newModule("MAIN", 8000, 10000, 14000)});
    s.state().recalcNeeded = kTrue;
    ASSERT_TRUE(s.call({"RETURN", "F2"}, printPhaseReport));
    EXPECT_EQ(s.p().counters.estimates, 1);
    EXPECT_GT(s.state().effortNominal, 0);
    // (8000 + 4 x 10000 + 14000) / 6 = 10333 lines, printed as 10.3 KDSI.
    EXPECT_NE(s.printed().find("LOC to be developed is         10.3 KDSI"), std::string::npos);
}

TEST(PrintedReports, DocumentPageEstimates) {
    ReportSession r;
    ASSERT_TRUE(r.s.call({"NEW NAME", "RETURN", "F2"}, printDocumentPageEstimates));
    EXPECT_EQ(r.s.state().sessionName, "NEW NAME");
    EXPECT_EQ(r.s.printed(),
              lines(concat({placed({{1, "ZANTO MODEL RESULTS FOR   "}, {29, "NEW NAME"}, {50, kDateAndTime}})},
                           expectedDocumentPages("SDP PAGES = 75 "))) +
                  "\f\r\n");
    // The prompt and the warning stay on the screen while printing.
    EXPECT_EQ(r.s.rowTrimmed(8), "Enter a name for this session NEW NAME");
    EXPECT_EQ(r.s.rowTrimmed(18), kWarning[3]);
}

TEST(PrinterPrompts, SessionNamePromptAndWarningScreens) {
    Scenario s;
    s.initialise();
    s.state().sessionName = "OLD";
    // The blanks and the first RETURN answer the name prompt; x and the second RETURN are both
    // ignored by the warning. With the keys used up the report is still waiting, hence false.
    EXPECT_FALSE(s.call({"   ", "RETURN", "x", "RETURN"}, printFullReport));
    const char* const prompt[6] = {
        "The session name will appear on the output and is used for identification",
        "if you save the data to a file later in the program by choosing the",
        "'Save Data File' option from the File menu.  If you enter a name, it will",
        "replace the name you originally entered when starting this session; however,",
        "if you hit RETURN without entering anything, the original session name will",
        "be used on the printed report.",
    };
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(s.rowTrimmed(r), prompt[r - 1]);
    EXPECT_EQ(s.rowTrimmed(7), "");
    // Compares 30 characters of the whole row, because the prompt ends in a blank that trimming
    // would remove.
    EXPECT_EQ(s.row(8).substr(0, 30), "Enter a name for this session ");
    // Blanks only keep the name; keys other than F2 and ESCAPE keep the warning.
    EXPECT_EQ(s.state().sessionName, "OLD");
    for (int r = 15; r <= 18; ++r) EXPECT_EQ(s.rowTrimmed(r), kWarning[r - 15]);
    EXPECT_EQ(s.printed(), "");
}

TEST(PrinterPrompts, EscapeAtTheWarningPrintsNothing) {
    // The braced list compiles only while the three reports have the same function type.
    for (auto report : {printFullReport, printPhaseReport, printDocumentPageEstimates}) {
        ReportSession r;
        // ESC lets the report return normally, so call gives true although nothing is printed.
        EXPECT_TRUE(r.s.call({"RETURN", "x", "ESC"}, report));
        EXPECT_EQ(r.s.printed(), "");
        EXPECT_EQ(r.s.rowTrimmed(18), kWarning[3]);
    }
}

TEST(PrinterPrompts, ConfirmPrinterAnswers) {
    Scenario s;
    s.initialise();
    bool go = false;
    s.call({"F2"}, [&](Program& p) { go = confirmPrinter(p); });
    EXPECT_TRUE(go);
    // The flag is still true from the first call, so false can only come from this answer. F1 has
    // to be ignored before ESC counts.
    s.call({"F1", "ESC"}, [&](Program& p) { go = confirmPrinter(p); });
    EXPECT_FALSE(go);
}

namespace {

// Fails on each write, so the first text a section sends to the printer already raises the error.
class OffLinePrinterSink : public PrinterSink {
public:
    void write(const std::string&) override { throw RuntimeFailure{24}; }
};

}  // namespace

TEST(PrintedSections, PrinterOffLineGoesToTheRecovery) {
    Scenario s;
    OffLinePrinterSink sink;
    Printer offLine(sink);
    // Built by hand to give the program the failing printer; terminal, clock and folder still come
    // from the Scenario.
    Program program(s.terminal, offLine, s.clock, s.folder.path());
    initialiseSession(program);
    fixedSession(program.state);
    // No keys are scripted, so the recovery ends in ScriptEnded as soon as it asks for one. A
    // normal return would mean that the printer error was passed over.
    try {
        printPhaseSection(program);
        FAIL() << "the section returned";
    } catch (const ScriptEnded&) {
    }
    EXPECT_EQ(program.console.screenText(23, 1, 65),
              "YOU DID NOT FOLLOW THE INSTRUCTIONS - THE PRINTER IS NOT ON-LINE.");
}
