#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <set>
#include <string>
#include <vector>

#include "store/file_layouts.h"
#include "store/line_format.h"
#include "shell/session_file.h"
#include "scenario.h"
#include "store/work_file.h"

using namespace zanto;
using zanto::test::adaptedModule;
using zanto::test::newModule;
using zanto::test::Scenario;

namespace {

// A session with every saved field set to a value of its own.
void fixedSession(Scenario& s) {
    SessionState& st = s.state();
    st.commentLine(1) = "First comment";
    st.commentLine(2) = "";
    st.commentLine(3) = "a, b";
    st.commentLine(4) = "";
    st.commentLine(5) = "end";
    st.sessionName = "PROJECT X";
    st.phaseScheduleSum = 20.5f;
    st.totalSchedule = 21.25f;
    st.effortNominal = 152;
    st.effortHigh = 300.5f;
    st.effortLow = 0.5f;
    st.kdsiNominal = 12.45f;
    st.kdsiSigma = 1.5f;
    st.dollarsPerManHour = 73;
    st.hoursPerManMonth = 152;
    st.totalScheduleForced = kTrue;
    st.phaseScheduleForced = kFalse;
    st.phaseStaffForced = kFalse;
    st.sysEngForced = kTrue;
    st.dteForced = kFalse;
    st.sysEngPercent = 7.5f;
    st.dtePercent = 0;
    st.tdev = 14.25f;
    st.phases(1).schedule = 2.5f;
    st.phases(6).schedule = 3;
    for (int i = 1; i <= 19; ++i) st.factorRating(i) = static_cast<float>(1 + i % 7);
    st.factorRating(20) = 2;
    for (int i = 1; i <= 20; ++i) st.factorValue(i) = 1.0f + static_cast<float>(i) / 100.0f;
    st.coefficientSetName = "MY SET";
    for (int m = 1; m <= 4; ++m)
        for (int k = 1; k <= 4; ++k) st.modeCoefficients(m, k) = static_cast<float>(m) + static_cast<float>(k) / 10.0f;
    s.writeModules({newModule("ALPHA", 100, 200, 400), adaptedModule("BETA SIXTEEN CHR", 5000, 10, 20, 30)});
}

const char* const kFixedFile =
    "\"Version 8.7.6 - 25 Oct 1989\"\r\n"
    "\"First comment\"\r\n"
    "\" \"\r\n"
    "\"a, b\"\r\n"
    "\" \"\r\n"
    "\"end\"\r\n"
    "\"PROJECT X\",20.5,21.25,152,300.5,.5,12.45,1.5,73\r\n"
    "152,-1,0,0,-1,0\r\n"
    "7.5,0,14.25,2.5,3\r\n"
    "2,3,4,5,6\r\n"
    "7,1,2,3,4\r\n"
    "5,6,7,1,2\r\n"
    "3,4,5,6,2\r\n"
    "1.01,1.02,1.03,1.04,1.05\r\n"
    "1.06,1.07,1.08,1.09,1.1\r\n"
    "1.11,1.12,1.13,1.14,1.15\r\n"
    "1.16,1.17,1.18,1.19,1.2\r\n"
    "\"MY SET\"\r\n"
    "1.1,1.2,1.3,1.4\r\n"
    "2.1,2.2,2.3,2.4\r\n"
    "3.1,3.2,3.3,3.4\r\n"
    "4.1,4.2,4.3,4.4\r\n"
    "2\r\n"
    "1,\"ALPHA           \",100,200,400,216.6667\r\n"
    "2,\"BETA SIXTEEN CHR\",5000,10,20,30\r\n";

bool save(Scenario& s, const std::string& name) {
    return s.call({name, "RETURN"}, [](Program& p) { saveSessionFile(p); });
}

// True when the command returned (rather than ending in the menu loop or
// running out of keys); `chosen` says whether a file was chosen.
bool load(Scenario& s, const std::vector<std::string>& keys = {"RETURN"}, bool* chosen = nullptr) {
    return s.call(keys, [&](Program& p) {
        const bool c = loadSessionFile(p);
        if (chosen) *chosen = c;
    });
}

// Lines 1 to 23 as the session would write them: every saved field.
std::string headOf(SessionState& st) {
    std::string text;
    writeSessionHead(st, [&](const std::string& line) { text += line; });
    return text;
}

std::vector<CodeModule> records(Scenario& s, long long n) {
    WorkFile file(s.folder.path() / "WORKLOC.CDE");
    file.open();
    std::vector<CodeModule> out;
    for (long long k = 1; k <= n; ++k) out.push_back(file.read(k));
    file.close();
    return out;
}

void expectSameModule(const CodeModule& a, const CodeModule& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.value1, b.value1);
    EXPECT_EQ(a.value2, b.value2);
    EXPECT_EQ(a.value3, b.value3);
    EXPECT_FLOAT_EQ(a.value4, b.value4);
}

int lineCount(const std::string& text) {
    int n = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
}

}  // namespace

// ---- Save

TEST(SessionFileSave, WritesTheExactFile) {
    Scenario s;
    s.initialise();
    fixedSession(s);
    ASSERT_TRUE(save(s, "FIXED"));
    EXPECT_EQ(s.folder.read("FIXED.RDF"), kFixedFile);
    EXPECT_EQ(s.text(8, 14, 44), "Please choose your next action from the menu");
}

TEST(SessionFileSave, NoModulesGiveTwentyThreeLinesAndEmptyCommentsOneBlank) {
    Scenario s;
    s.initialise();
    ASSERT_TRUE(save(s, "EMPTY"));
    std::string text = s.folder.read("EMPTY.RDF");
    EXPECT_EQ(lineCount(text), 23);
    EXPECT_EQ(text.substr(text.size() - 3), "0\r\n");
    EXPECT_NE(text.find("\r\n\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n"), std::string::npos);
}

TEST(SessionFileSave, ReplacesAnOldFileAndLeavesNoTemporaryFile) {
    Scenario s;
    s.initialise();
    fixedSession(s);
    s.folder.write("FIXED.RDF", "old");
    std::set<std::string> before = s.folder.entries();
    // Not the session's own file: replaced after a Y.
    ASSERT_TRUE(s.call({"FIXED", "RETURN", "Y"}, [](Program& p) { saveSessionFile(p); }));
    EXPECT_EQ(s.folder.read("FIXED.RDF"), kFixedFile);
    EXPECT_EQ(s.folder.entries(), before);
}

TEST(SessionFileSave, DoubleQuotesAreSavedAsSingleQuotes) {
    Scenario s;
    s.initialise();
    s.state().commentLine(1) = "the \"big\" one";
    s.state().sessionName = "\"Q\"";
    s.writeModules({newModule("MOD \"A\"", 1, 2, 3)});
    ASSERT_TRUE(save(s, "QUOTES"));
    std::string text = s.folder.read("QUOTES.RDF");
    EXPECT_NE(text.find("\r\n\"the 'big' one\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n\"'Q'\",0,"), std::string::npos);
    EXPECT_NE(text.find("\r\n1,\"MOD 'A'         \",1,2,3,2\r\n"), std::string::npos);

    Scenario t;
    t.initialise();
    t.folder.write("QUOTES.RDF", text);
    load(t);
    EXPECT_EQ(t.state().commentLine(1), "the 'big' one");
    EXPECT_EQ(t.state().sessionName, "'Q'");
    EXPECT_EQ(records(t, 1)[0].name, "MOD 'A'         ");
}

TEST(SessionFileSave, CancelWritesNothing) {
    Scenario s;
    s.initialise();
    std::set<std::string> before = s.folder.entries();
    EXPECT_TRUE(s.call({"RETURN"}, [](Program& p) { saveSessionFile(p); }));
    EXPECT_EQ(s.folder.entries(), before);
}

TEST(SessionFileSave, ShowsItsMessagesWhileWriting) {
    Scenario s;
    s.initialise();
    // A drive that is not ready stops the save at its first line.
    s.p().faults.failNext(FaultPlace::DataFileWrite, 71, 1);
    save(s, "SLOW");
    EXPECT_EQ(s.text(7, 32, 16), "WRITING THE DATA");
    EXPECT_EQ(s.text(8, 24, 33), "-  -  -  PLEASE STAND BY  -  -  -");
    EXPECT_EQ(zanto::test::asciiFrames(s.text(5, 11, 62)), "+" + std::string(60, '-') + "+");
    EXPECT_EQ(zanto::test::asciiFrames(s.text(11, 11, 62)), "+" + std::string(60, '-') + "+");
    EXPECT_EQ(s.rowTrimmed(24), "DISK DRIVE IS NOT READY - FIX PROBLEM AND HIT ANY KEY WHEN READY!");
}

TEST(SessionFileSave, DriveNotReadyIsRetriedAndTheFileIsComplete) {
    for (FaultPlace place : {FaultPlace::DataFileOpen, FaultPlace::DataFileWrite, FaultPlace::WorkFileRead}) {
        Scenario s;
        s.initialise();
        fixedSession(s);
        s.p().faults.failNext(place, 71, 2);
        EXPECT_TRUE(s.call({"FIXED", "RETURN", "k", "k"}, [](Program& p) { saveSessionFile(p); }));
        EXPECT_EQ(s.folder.read("FIXED.RDF"), kFixedFile);
        EXPECT_EQ(s.terminal.pending(), 0u);
    }
}

TEST(SessionFileSave, DiskFullKeepsTheOldFileAndStartsTheSaveAgain) {
    Scenario s;
    s.initialise();
    fixedSession(s);
    s.folder.write("FIXED.RDF", "the old session");
    std::set<std::string> before = s.folder.entries();
    s.p().faults.failNext(FaultPlace::DataFileWrite, 61, 1);
    // Not the session's own file: replaced after a Y. The save ends waiting
    // for a key under the message.
    s.call({"FIXED", "RETURN", "Y"}, [](Program& p) { saveSessionFile(p); });
    EXPECT_EQ(s.rowTrimmed(24), "DISK IS FULL - TRY SAVING TO ANOTHER DISK -  HIT ANY KEY WHEN READY!");
    EXPECT_EQ(s.folder.read("FIXED.RDF"), "the old session");
    EXPECT_EQ(s.folder.entries(), before);

    s.p().faults.failNext(FaultPlace::DataFileWrite, 61, 1);
    // After the key the save starts again at the name entry.
    EXPECT_FALSE(s.call({"FIXED", "RETURN", "Y", "k"}, [](Program& p) { saveSessionFile(p); }));
    EXPECT_EQ(s.rowTrimmed(8), "Please enter a filename (8 characters maximum with no extension).");
    EXPECT_EQ(s.rowTrimmed(24), "");
    EXPECT_EQ(s.folder.read("FIXED.RDF"), "the old session");
    EXPECT_EQ(s.folder.entries(), before);

    s.p().faults.failNext(FaultPlace::DataFileWrite, 61, 1);
    EXPECT_TRUE(s.call({"FIXED", "RETURN", "Y", "k", "FIXED", "RETURN", "Y"}, [](Program& p) { saveSessionFile(p); }));
    EXPECT_EQ(s.folder.read("FIXED.RDF"), kFixedFile);
    EXPECT_EQ(s.folder.entries(), before);
}

// A work file that holds fewer records than the module count: the lines of
// the records it holds are made, then the missing record is an input past
// the end of the file, which nothing can mend; the old file stays and no
// temporary file is left.
TEST(SessionFileSave, AWorkFileShortOfTheModuleCountIsAnInputPastItsEnd) {
    auto shortSession = [](Scenario& s) {
        s.initialise();
        std::vector<CodeModule> modules;
        for (int k = 1; k <= 3000; ++k) modules.push_back(newModule("M" + std::to_string(k), 1, 2, 3));
        s.writeModules(modules);
        s.state().moduleCount = 3500;
        s.folder.write("SHORT.RDF", "the old session");
    };
    // The message, waiting for its key.
    Scenario waiting;
    shortSession(waiting);
    EXPECT_FALSE(waiting.call({"SHORT", "RETURN", "Y"}, [](Program& p) { saveSessionFile(p); }));
    EXPECT_EQ(waiting.rowTrimmed(23), "SIGH!   UNEXPECTED ERROR RENDERS THIS PROGRAM UNABLE TO PROCEED.");
    EXPECT_EQ(waiting.rowTrimmed(24).rfind("ERROR = 62 ", 0), 0u) << waiting.rowTrimmed(24);

    // After the key the program ends; the old file stays, nothing is left.
    Scenario s;
    shortSession(s);
    const std::set<std::string> before = s.folder.entries();
    EXPECT_FALSE(s.call({"SHORT", "RETURN", "Y", "k"}, [](Program& p) { saveSessionFile(p); }));
    EXPECT_TRUE(s.exited);
    EXPECT_EQ(s.exitStatus, 1);
    EXPECT_EQ(s.exitReport, "Input past end of file");
    EXPECT_EQ(s.folder.read("SHORT.RDF"), "the old session");
    EXPECT_EQ(s.folder.entries(), before);
}

// A read of the work file that fails while the lines of a long list are made
// is retried after the key: the file is whole, each line once.
TEST(SessionFileSave, AFailedReadOfTheWorkFileIsRetriedAndEveryLineWrittenOnce) {
    Scenario s;
    s.initialise();
    std::vector<CodeModule> modules;
    for (int k = 1; k <= 2000; ++k) modules.push_back(newModule("M" + std::to_string(k), 1, 2, 3));
    s.writeModules(modules);
    s.p().faults.failNext(FaultPlace::WorkFileRead, 71, 1);
    EXPECT_TRUE(s.call({"MANY", "RETURN", "k"}, [](Program& p) { saveSessionFile(p); }));
    const std::string saved = s.folder.read("MANY.RDF");
    EXPECT_EQ(lineCount(saved), 23 + 2000);
    EXPECT_NE(saved.find("1,\"M1              \",1,2,3,"), std::string::npos);
    EXPECT_NE(saved.find("1,\"M2000           \",1,2,3,"), std::string::npos);
    EXPECT_EQ(saved.find("1,\"M1              \""), saved.rfind("1,\"M1              \""));
}

TEST(SessionFileSave, SavingChangesNothingInTheSession) {
    Scenario s;
    s.initialise();
    fixedSession(s);
    std::string head = headOf(s.state());
    ASSERT_TRUE(save(s, "FIXED"));
    EXPECT_EQ(headOf(s.state()), head);
}

// ---- Reading back

TEST(SessionFileRead, ASavedFileReadsBackToTheSameSession) {
    Scenario s;
    s.initialise();
    fixedSession(s);
    ASSERT_TRUE(save(s, "FIXED"));
    std::string text = s.folder.read("FIXED.RDF");

    SessionState staged;
    std::vector<CodeModule> modules;
    ItemReader in(text);
    ASSERT_EQ(readSessionFile(in, staged,
                              [&](long long k, const CodeModule& m) {
                                  EXPECT_EQ(k, static_cast<long long>(modules.size()) + 1);
                                  modules.push_back(m);
                              }),
              FileCheck::Good);
    EXPECT_EQ(headOf(staged), headOf(s.state()));
    EXPECT_EQ(staged.commentLine(2), " ");  // an empty comment comes back as one blank
    EXPECT_EQ(staged.phases(1).schedule, 2.5f);
    EXPECT_EQ(staged.factorValue(20), s.state().factorValue(20));
    ASSERT_EQ(modules.size(), 2u);
    std::vector<CodeModule> saved = records(s, 2);
    for (int i = 0; i < 2; ++i)
        expectSameModule(modules[static_cast<std::size_t>(i)], saved[static_cast<std::size_t>(i)]);
    EXPECT_EQ(modules[0].name, "ALPHA           ");  // trailing blanks kept
}

TEST(SessionFileRead, VersionsAgreeingInTheirFirstElevenCharactersAreAccepted) {
    struct Case {
        std::string version;
        FileCheck::Outcome check;
    } cases[] = {
        {"Version 8.7.6 - 25 Oct 1989", FileCheck::Good},
        {"Version 8.7.9 - 1 Jan 1990", FileCheck::Good},
        {"Version 8.7", FileCheck::Good},
        {"Version 8.6.6 - 25 Oct 1989", FileCheck::OtherVersion},
        {"version 8.7.6 - 25 Oct 1989", FileCheck::OtherVersion},
        {"Version 8.", FileCheck::OtherVersion},
        {"", FileCheck::OtherVersion},
    };
    std::string body = std::string(kFixedFile).substr(std::string(kFixedFile).find("\r\n"));
    for (const Case& c : cases) {
        SessionState staged;
        std::string text = "\"" + c.version + "\"" + body;
        ItemReader in(text);
        EXPECT_EQ(readSessionFile(in, staged, [](long long, const CodeModule&) {}), c.check) << c.version;
    }
}

// ---- Load

TEST(SessionFileLoad, LoadsTheSessionAndTheModulesThenShowsTheEstimate) {
    Scenario s;
    s.initialise();
    s.folder.write("FIXED.RDF", kFixedFile);
    EXPECT_FALSE(load(s));  // a finished load goes back to the menu
    const SessionState& st = s.state();
    EXPECT_EQ(st.commentLine(1), "First comment");
    EXPECT_EQ(st.commentLine(2), " ");
    EXPECT_EQ(st.commentLine(3), "a, b");
    EXPECT_EQ(st.sessionName, "PROJECT X");
    EXPECT_EQ(st.coefficientSetName, "MY SET");
    EXPECT_EQ(st.factorRating(1), 2);
    EXPECT_EQ(st.factorRating(20), 2);
    EXPECT_EQ(st.factorValue(10), 1.1f);
    EXPECT_EQ(st.modeCoefficients(3, 2), 3.2f);
    EXPECT_EQ(st.hoursPerManMonth, 152);
    EXPECT_EQ(st.moduleCount, 2);
    std::vector<CodeModule> modules = records(s, 2);
    expectSameModule(modules[0], newModule("ALPHA           ", 100, 200, 400));
    expectSameModule(modules[1], adaptedModule("BETA SIXTEEN CHR", 5000, 10, 20, 30));
    // The estimate is made again from the loaded modules and shown.
    EXPECT_GT(st.kdsiNominal, 0);
    EXPECT_EQ(s.rowTrimmed(1), "ZANTO MODEL PHASE DISTRIBUTION FOR PROJECT X");
}

TEST(SessionFileLoad, RoundTripThroughTheCommands) {
    Scenario s;
    s.initialise();
    fixedSession(s);
    ASSERT_TRUE(save(s, "TRIP"));
    std::vector<CodeModule> saved = records(s, 2);

    Scenario t;
    t.initialise();
    t.writeModules({newModule("OTHER", 1, 1, 1)});
    t.folder.write("TRIP.RDF", s.folder.read("TRIP.RDF"));
    load(t);
    EXPECT_EQ(t.state().moduleCount, 2);
    std::vector<CodeModule> loaded = records(t, 2);
    for (int i = 0; i < 2; ++i)
        expectSameModule(loaded[static_cast<std::size_t>(i)], saved[static_cast<std::size_t>(i)]);
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(t.state().factorRating(i), s.state().factorRating(i)) << i;
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(t.state().commentLine(i), s.state().commentLine(i).empty() ? " " : s.state().commentLine(i));
}

TEST(SessionFileLoad, ShowsItsMessagesWhileReading) {
    Scenario s;
    s.initialise();
    s.folder.write("FIXED.RDF", kFixedFile);
    s.p().faults.failNext(FaultPlace::DataFileRead, 71, 1);
    load(s);  // stops under the drive message
    EXPECT_EQ(s.text(8, 14, 46), "           NOW READING THE DATA               ");
    EXPECT_EQ(s.text(9, 14, 46), "        -  -  PLEASE STAND BY  -  -           ");
    EXPECT_EQ(s.rowTrimmed(24), "DISK DRIVE IS NOT READY - FIX PROBLEM AND HIT ANY KEY WHEN READY!");
    EXPECT_EQ(s.state().sessionName, "");
    // After the key the same read is made again and the load goes on.
    s.p().faults.failNext(FaultPlace::DataFileRead, 71, 1);
    load(s, {"RETURN", "k"});
    EXPECT_EQ(s.terminal.pending(), 0u);
    EXPECT_EQ(s.state().sessionName, "PROJECT X");
}

TEST(SessionFileLoad, NoModulesLoadsAnEmptyModuleList) {
    Scenario s;
    s.initialise();
    ASSERT_TRUE(save(s, "EMPTY"));
    Scenario t;
    t.initialise();
    t.writeModules({newModule("OLD", 1, 2, 3)});
    std::string work = t.folder.read("WORKLOC.CDE");
    t.folder.write("EMPTY.RDF", s.folder.read("EMPTY.RDF"));
    load(t);
    EXPECT_EQ(t.state().moduleCount, 0);
    EXPECT_EQ(t.state().commentLine(1), " ");
    EXPECT_EQ(t.folder.read("WORKLOC.CDE"), work);  // records beyond the count are left alone
    // Nothing to estimate: the computation's notice.
    EXPECT_EQ(t.text(8, 14, 53), "You have not entered any new or adapted code modules.");
}

// A loaded work file holds the loaded records only: a long tail of the old
// file, which nothing reads again, is not copied (a sparse 4 GiB tail would
// take seconds and real disk).
TEST(SessionFileLoad, TheLoadedWorkFileHoldsTheLoadedRecordsOnly) {
    Scenario s;
    s.initialise();
    s.folder.write("FIXED.RDF", kFixedFile);
    std::vector<CodeModule> old = {newModule("OLD1", 1, 2, 3), newModule("OLD2", 4, 5, 6), newModule("OLD3", 7, 8, 9),
                                   adaptedModule("OLD4", 10, 11, 12, 13)};
    s.writeModules(old);
    {
        // A sparse tail far beyond the records.
        std::filesystem::resize_file(s.folder.path() / "WORKLOC.CDE", 1LL << 32);
    }
    std::set<std::string> before = s.folder.entries();
    load(s);
    std::vector<CodeModule> now = records(s, 2);
    EXPECT_EQ(now[0].name, "ALPHA           ");
    EXPECT_EQ(now[1].name, "BETA SIXTEEN CHR");
    EXPECT_EQ(s.state().moduleCount, 2);
    EXPECT_EQ(std::filesystem::file_size(s.folder.path() / "WORKLOC.CDE"), 2u * 64u);
    EXPECT_EQ(s.folder.entries(), before);
}

TEST(SessionFileLoad, CancelChoosesNothingAndShowsTheNotice) {
    Scenario s;
    s.initialise();
    s.folder.write("FIXED.RDF", kFixedFile);
    bool chosen = true;
    EXPECT_TRUE(load(s, {"ESC"}, &chosen));
    EXPECT_FALSE(chosen);
    EXPECT_EQ(s.text(8, 14, 44), "Please choose your next action from the menu");
    EXPECT_EQ(s.state().sessionName, "");
    // No file at all: the picker's notice, a key, then the same.
    Scenario t;
    t.initialise();
    chosen = true;
    EXPECT_TRUE(load(t, {"k"}, &chosen));
    EXPECT_FALSE(chosen);
    EXPECT_EQ(t.text(8, 14, 44), "Please choose your next action from the menu");
}

// A file that cannot be used leaves everything as it was.
class SessionFileRefusal : public ::testing::Test {
protected:
    void SetUp() override {
        s.initialise();
        s.state().sessionName = "MINE";
        s.state().commentLine(1) = "keep me";
        s.writeModules({newModule("KEEP1", 1, 2, 3), adaptedModule("KEEP2", 4, 5, 6, 7)});
        head = headOf(s.state());
        work = s.folder.read("WORKLOC.CDE");
    }

    // Loads the bytes, which are refused: rows 8 to 10 of the frame read as given.
    void expectRefused(const std::string& bytes, const std::vector<std::string>& rows, const std::string& what) {
        s.folder.write("BAD.RDF", bytes);
        std::set<std::string> before = s.folder.entries();
        bool chosen = false;
        EXPECT_TRUE(load(s, {"RETURN"}, &chosen)) << what;  // refused: back to the caller, no key wait
        EXPECT_TRUE(chosen) << what;
        EXPECT_EQ(s.terminal.pending(), 0u) << what;
        for (int r = 8; r <= 10; ++r) EXPECT_EQ(test::rightTrimmed(s.text(r, 14, 58)), rows[r - 8]) << what;
        EXPECT_EQ(zanto::test::asciiFrames(s.text(13, 11, 62)), "+" + std::string(60, '-') + "+") << what;
        EXPECT_EQ(headOf(s.state()), head) << what;
        EXPECT_EQ(s.folder.read("WORKLOC.CDE"), work) << what;
        EXPECT_EQ(s.folder.entries(), before) << what;
    }

    void expectOtherVersion(const std::string& bytes, const std::string& what) {
        expectRefused(
            bytes,
            {"SORRY, THE DATA FILE WAS NOT CREATED BY ZANTO", "Version 8.7 AND CANNOT BE READ", "BY THIS PROGRAM."},
            what);
    }

    // The fixed file with one line replaced (1-based).
    static std::string withLine(int number, const std::string& line) {
        std::string text = kFixedFile;
        std::size_t start = 0;
        for (int i = 1; i < number; ++i) start = text.find("\r\n", start) + 2;
        std::size_t end = text.find("\r\n", start);
        return text.substr(0, start) + line + text.substr(end);
    }

    Scenario s;
    std::string head;
    std::string work;
};

TEST_F(SessionFileRefusal, AnotherVersion) {
    expectOtherVersion(withLine(1, "\"Version 8.6.6 - 25 Oct 1989\""), "another version");
    expectOtherVersion(withLine(1, "\"ZANTO\""), "another program");
}

// A damaged file is not called foreign: the frame says what is wrong and on
// which line, in the words the subcommands use.
TEST_F(SessionFileRefusal, DamagedFilesNameTheLineAndTheFault) {
    std::string fixed = kFixedFile;
    std::string longName(40000, 'x');
    std::string split = withLine(7, "\"PROJECT X\",20.5,21.25,152,300.5,.5,12.45,1.5\r\n73");
    std::string splitThenCut = split.substr(0, split.find("\"MY SET\""));
    struct Case {
        std::string bytes;
        std::string reason;
        std::string what;
    } cases[] = {
        {"", "line 1: the data ends early", "empty file"},
        {fixed.substr(0, fixed.find("\"MY SET\"")), "line 18: the data ends early", "ends early"},
        {fixed.substr(0, fixed.rfind("2,\"BETA")), "line 25: the data ends early", "fewer module lines than the count"},
        {fixed.substr(0, fixed.rfind("2,\"BETA")) + "2,\"BETA\",5000,10", "line 25: the data ends early",
         "module line cut short"},
        {withLine(23, "3"), "line 26: the data ends early", "count larger than the module lines"},
        {withLine(23, "-1"), "line 23: the module count is not a whole number from 0 up", "negative count"},
        {withLine(23, "1.5"), "line 23: the module count is not a whole number from 0 up", "count not a whole number"},
        {withLine(10, "2,3,4,5,8"), "line 10: factor 5 has a rating that is not 1 to 7", "rating above 7"},
        {withLine(12, "0,3,4,5,6"), "line 12: factor 11 has a rating that is not 1 to 7", "rating below 1"},
        {withLine(13, "3,4,5,6,5"), "line 13: the development mode is not 1 to 4", "mode above 4"},
        {withLine(13, "3,4,5,6,0"), "line 13: the development mode is not 1 to 4", "mode below 1"},
        {withLine(8, "0,-1,0,0,-1,0"), "line 8: the hours per man-month are not above zero", "no hours in a man-month"},
        {withLine(8, "152,-1,abc,0,-1,0"), "line 8: an item is not a number", "a number that does not read"},
        {withLine(8, "152,-1,,0,-1,0"), "line 8: an item is not a number", "an empty number"},
        {withLine(9, "7.5,0,\"14.25\",2.5,3"), "line 9: an item is not a number", "a quoted number"},
        {withLine(3, "\"" + longName + "\""), "line 3: an item is too long", "a comment no text can hold"},
        {withLine(24, "7,\"ALPHA           \",100,200,400,216.6667"), "line 24: the kind of a module is not 0, 1 or 2",
         "a module kind that does not exist"},
        {withLine(25, "1,\"ALPHA           \",3E+38,200,400,216.6667"),
         "line 25: a module value is too large for a record", "a value the work file cannot hold"},
        // Items are taken whatever the lines: the line named is the file's own.
        {splitThenCut, "line 19: the data ends early", "a line split in two, then cut"},
    };
    for (const Case& c : cases)
        expectRefused(c.bytes, {"THE DATA FILE IS DAMAGED AND CANNOT BE READ", c.reason, ""}, c.what);
}

// A module whose values no estimate takes has a frame of its own: the module
// on one row, its value and the limit on the next.
TEST_F(SessionFileRefusal, AModuleNoEstimateTakesIsNamed) {
    expectRefused(withLine(25, "2,\"BETA            \",1E+38,100,100,100"),
                  {"THE DATA FILE HOLDS A MODULE THAT CANNOT BE ESTIMATED", "line 25: module 2 \"BETA\"",
                   "the total DSI 1E+38 is above 1E+10 DSI"},
                  "a size beyond any real one");
    expectRefused(withLine(24, "1,\"ALPHA           \",-100,200,400,216.6667"),
                  {"THE DATA FILE HOLDS A MODULE THAT CANNOT BE ESTIMATED", "line 24: module 1 \"ALPHA\"",
                   "the low estimate -100 is below zero"},
                  "a size below zero");
}

TEST(SessionFileLoad, LargeSessionsSaveAndLoad) {
    Scenario s;
    s.initialise();
    const long long n = 100000;
    {
        WorkFile file(s.folder.path() / "WORKLOC.CDE");
        file.recreate();
        for (long long k = 1; k <= n; ++k)
            file.write(k, k % 2 ? newModule("N" + std::to_string(k), 800, 1000, 1200)
                                : adaptedModule("A" + std::to_string(k), 2000, 10, 20, 30));
        file.close();
    }
    s.state().moduleCount = static_cast<float>(n);
    ASSERT_TRUE(save(s, "BIG"));
    std::string text = s.folder.read("BIG.RDF");
    EXPECT_EQ(lineCount(text), 23 + n);
    const std::string last = "\r\n2,\"A100000         \",2000,10,20,30\r\n";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);

    Scenario t;
    t.initialise();
    t.folder.write("BIG.RDF", text);
    load(t);
    EXPECT_EQ(t.state().moduleCount, n);
    std::vector<CodeModule> loaded = records(t, n);
    EXPECT_EQ(loaded[0].name, "N1              ");
    expectSameModule(loaded[static_cast<std::size_t>(n - 1)], adaptedModule("A100000         ", 2000, 10, 20, 30));
    EXPECT_EQ(t.folder.read("WORKLOC.CDE"), s.folder.read("WORKLOC.CDE"));
}

TEST(SessionFileRead, ModuleValuesAtTheWorkFilesLimitLoadAgain) {
    // The largest value a record holds is written rounded up past that limit.
    const float limit = 0x1.fffffep126f;
    Scenario s;
    s.initialise();
    // A deleted record, which may hold values no estimate takes.
    s.writeModules({CodeModule{0, "EDGE", limit, -limit, 1, 2}});
    ASSERT_TRUE(save(s, "EDGE"));
    std::string text = s.folder.read("EDGE.RDF");
    EXPECT_NE(text.find(",1.701412E+38,-1.701412E+38,1,2\r\n"), std::string::npos);

    Scenario t;
    t.initialise();
    t.folder.write("EDGE.RDF", text);
    load(t);
    EXPECT_EQ(t.state().moduleCount, 1);
    CodeModule m = records(t, 1)[0];
    EXPECT_EQ(m.value1, limit);
    EXPECT_EQ(m.value2, -limit);
}

// A save killed half way leaves its hidden temporary file; the next save in
// the folder removes those whose process is gone, and no other.
TEST(SessionFileSave, RemovesTemporaryFilesOfSavesWhoseProcessIsGone) {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    Scenario s;
    s.initialise();
    const std::string gone = ".OLD.RDF." + std::to_string(child) + ".Ab12Cd";
    const std::string alive = ".BUSY.RDF." + std::to_string(::getppid()) + ".Ef34Gh";
    const std::string foreign = ".notes.txt";
    s.folder.write(gone, "half a save");
    s.folder.write(alive, "a save going on elsewhere");
    s.folder.write(foreign, "not ours");
    ASSERT_TRUE(save(s, "NEW"));
    EXPECT_FALSE(s.folder.exists(gone));
    EXPECT_TRUE(s.folder.exists(alive));
    EXPECT_TRUE(s.folder.exists(foreign));
    EXPECT_TRUE(s.folder.exists("NEW.RDF"));
}

// ---- Rescue after a hang-up

TEST(SessionFileRescue, NamesOfTheSeriesHaveEightCharacters) {
    const std::pair<int, const char*> cases[] = {
        {0, "ZANTOSAV"},  {1, "ZANTOS01"},   {9, "ZANTOS09"},    {10, "ZANTOS10"},
        {99, "ZANTOS99"}, {100, "ZANTO100"}, {1000, "ZANT1000"}, {kLastRescueNumber, "99999999"}};
    for (const auto& [n, name] : cases) EXPECT_EQ(rescueFileName(n), name) << n;
}

// A rescue takes the first free name and never replaces a file, an earlier
// rescue least of all; a session with nothing typed or loaded is not saved.
TEST(SessionFileRescue, TakesTheNextFreeNameAndSavesNothingOfAnUntouchedSession) {
    Scenario s;
    s.initialise();
    std::set<std::string> before = s.folder.entries();
    EXPECT_EQ(saveRescueSession(s.p()), "zanto: nothing was typed or loaded, so no session was saved");
    EXPECT_EQ(s.folder.entries(), before);

    fixedSession(s);
    const std::string first = saveRescueSession(s.p());
    EXPECT_EQ(first, "zanto: the session was saved in " + (s.folder.path() / "ZANTOSAV.RDF").string() +
                         "; load ZANTOSAV to go on with it");
    EXPECT_EQ(s.folder.read("ZANTOSAV.RDF"), kFixedFile);

    // A second rescue of another session, and one with a gap in the series.
    s.state().sessionName = "SECOND";
    EXPECT_NE(saveRescueSession(s.p()).find("load ZANTOS01 to go on"), std::string::npos);
    s.folder.write("ZANTOS03.RDF", "someone's own file");
    s.folder.write("ZANTOS02.RDF", "another");
    EXPECT_NE(saveRescueSession(s.p()).find("ZANTOS04.RDF; load ZANTOS04"), std::string::npos);
    EXPECT_EQ(s.folder.read("ZANTOSAV.RDF"), kFixedFile);
    EXPECT_NE(s.folder.read("ZANTOS01.RDF").find("\"SECOND\""), std::string::npos);
    EXPECT_EQ(s.folder.read("ZANTOS02.RDF"), "another");
    EXPECT_EQ(s.folder.read("ZANTOS03.RDF"), "someone's own file");
    // No temporary file is left beside them.
    for (const std::string& name : s.folder.entries()) EXPECT_NE(name[0], '.') << name;

    // A name taken by something that is not a file is passed over too.
    std::filesystem::create_directory(s.folder.path() / "ZANTOS05.RDF");
    EXPECT_NE(saveRescueSession(s.p()).find("load ZANTOS06 to go on"), std::string::npos);
}

// Any change from the session as the program started is kept: a module, or
// one factor rated.
TEST(SessionFileRescue, ASessionWithModulesOrChangedFactorsIsSaved) {
    for (int change = 0; change < 2; ++change) {
        Scenario s;
        s.initialise();
        if (change == 0) s.writeModules({newModule("ONE", 1, 2, 3)});
        if (change == 1) s.state().factorRating(3) = 5;
        EXPECT_NE(saveRescueSession(s.p()).find("load ZANTOSAV"), std::string::npos) << change;
    }
}
