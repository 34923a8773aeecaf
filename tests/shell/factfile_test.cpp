/*
 * Runs the four save and load requests for factor files (.RFF) and coefficient files (.RCF) with
 * scripted keys, then checks the bytes on disk, the session's values and the screen rows. Factors
 * saved from the fixed set are compared with one exact text, which also serves as the base that
 * the refusal cases damage line by line. Round trips use two scenarios: one saves, and the bytes
 * are copied into a second whose values can then only match if the load read them. Refused,
 * cancelled and failed requests are checked by taking a snapshot of the fields or the folder
 * before and comparing it after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "shell/FACTFILE.h"
#include "scenario.h"

using namespace zanto;
using zanto::test::Scenario;

namespace {

// Must stay in step with kFixedFactors: changing a value here means changing the matching line
// there.
void fixedFactors(SessionState& st) {
    st.annualChangeTraffic = 12.5f;
    st.hoursPerManMonth = 160;
    st.dteNominalPercent = 22;
    st.dollarsPerManHour = 80.25f;
    // Gives .5 to 3 in halves, so the file shows both forms of number: no zero before the point
    // (.5) and no point after a whole number (1).
    for (int i = 1; i <= 6; ++i) st.adaWeightValue(i) = static_cast<float>(i) / 2.0f;
    // Cycles through 1 to 7: factor 1 gets 2, factor 6 gets 7 and factor 7 gets 1. Factor 19 is
    // overwritten just below, and factor 20 is outside the loop because its highest rating is 4.
    for (int i = 1; i <= 19; ++i) st.factorRating(i) = static_cast<float>(1 + i % 7);
    // Deliberately not 3, the rating that a save puts here, so the tests can tell whether the save
    // got that far.
    st.factorRating(19) = 5;
    st.factorRating(20) = 1;
    for (int i = 1; i <= 15; ++i) st.inflationPercent(i) = static_cast<float>(i);
    // Double quotes delimit texts in the file, so inner ones are written as single quotes and do
    // not come back as double ones.
    st.commentLine(1) = "Set for the \"ground\" segment";
    // An empty comment is written as a single blank between quotes, never as an empty pair.
    st.commentLine(2) = "";
    st.commentLine(3) = "three";
    st.commentLine(4) = "";
    st.commentLine(5) = "";
}

const char* const kFixedFactors =
    "\"Version 8.7.6 - 25 Oct 1989\"\r\n"
    "12.5,160,22,80.25\r\n"
    ".5,1,1.5,2,2.5,3\r\n"
    "2,3,4,5,6\r\n"
    "7,1,2,3,4\r\n"
    "5,6,7,1,2\r\n"
    "3,4,5,3,1\r\n"
    "1,2,3,4,5\r\n"
    "6,7,8,9,10\r\n"
    "11,12,13,14,15\r\n"
    "\"Set for the 'ground' segment\"\r\n"
    "\" \"\r\n"
    "\"three\"\r\n"
    "\" \"\r\n"
    "\" \"\r\n";

// The result is true when the request returned by itself. It is false when the keys ran out while
// it still waited, or when it was unwound to the menu, so a false result needs a second check to
// tell which.
bool request(Scenario& s, int number, const std::vector<std::string>& keys) {
    // 1 save factors, 2 load factors, 3 save coefficients, 4 load coefficients.
    return s.call(keys, [number](Program& p) { factorFileRequest(p, static_cast<FactorFileRequest>(number - 1)); });
}

// Every field a factors or coefficient file holds.
struct Saved {
    // The order is fixed by savedFields, and equality compares position by position.
    std::vector<float> numbers;
    std::vector<std::string> texts;
    bool operator==(const Saved&) const = default;
};

// Copies the values, so a snapshot stays as it was while the session goes on changing. The
// multipliers are included beside the ratings, so a refused load that touched just the multipliers
// is caught too.
Saved savedFields(const SessionState& st) {
    Saved out;
    for (float v : {st.annualChangeTraffic, st.hoursPerManMonth, st.dteNominalPercent, st.dollarsPerManHour})
        out.numbers.push_back(v);
    for (int i = 1; i <= 6; ++i) out.numbers.push_back(st.adaWeightValue(i));
    for (int i = 1; i <= 20; ++i) out.numbers.push_back(st.factorRating(i));
    for (int i = 1; i <= 20; ++i) out.numbers.push_back(st.factorValue(i));
    for (int i = 1; i <= 15; ++i) out.numbers.push_back(st.inflationPercent(i));
    for (int m = 1; m <= 4; ++m)
        for (int k = 1; k <= 4; ++k) out.numbers.push_back(st.modeCoefficients(m, k));
    for (int i = 1; i <= 5; ++i) out.texts.push_back(st.commentLine(i));
    // Lands at index 5, after comments 1 to 5 at indexes 0 to 4.
    out.texts.push_back(st.coefficientSetName);
    return out;
}

}  // namespace

// ---- Factors file

TEST(FactorsFile, SaveWritesTheExactFileWithRequiredScheduleNominal) {
    Scenario s;
    s.initialise();
    fixedFactors(s.state());
    // Read before the request, because the save changes the rating from 5 to 3 and the test must
    // show that the multiplier did not follow.
    const float multiplier19 = s.state().factorValue(19);
    ASSERT_TRUE(request(s, 1, {"SET1", "RETURN"}));
    EXPECT_EQ(s.folder.read("SET1.RFF"), kFixedFactors);
    // The session's Required Schedule rating is 3 afterwards; its multiplier waits
    // for the next change of the factors.
    EXPECT_EQ(s.state().factorRating(19), 3);
    EXPECT_EQ(s.state().factorValue(19), multiplier19);
    EXPECT_EQ(s.text(7, 32, 16), "WRITING THE DATA");
    EXPECT_EQ(s.text(8, 24, 33), "-  -  -  PLEASE STAND BY  -  -  -");
}

// RETURN without a name cancels. Rating 19 must still be 5, so the change to 3 may happen only
// once a name has been given.
TEST(FactorsFile, CancelledSaveWritesAndChangesNothing) {
    Scenario s;
    s.initialise();
    fixedFactors(s.state());
    std::set<std::string> before = s.folder.entries();
    ASSERT_TRUE(request(s, 1, {"RETURN"}));
    EXPECT_EQ(s.folder.entries(), before);
    EXPECT_EQ(s.state().factorRating(19), 5);
}

TEST(FactorsFile, LoadTakesEveryValueOfTheFile) {
    Scenario s;
    s.initialise();
    fixedFactors(s.state());
    ASSERT_TRUE(request(s, 1, {"SET1", "RETURN"}));
    // Taken after the save, so rating 19 is already the 3 that the file holds.
    Saved expected = savedFields(s.state());
    expected.texts[1] = expected.texts[3] = expected.texts[4] = " ";  // empty comments come back as one blank
    expected.texts[0] = "Set for the 'ground' segment";

    Scenario t;
    t.initialise();
    // A leftover text that the file's blank line must replace; a load that skipped blank comments
    // would leave it standing.
    t.state().commentLine(4) = "old comment";
    t.folder.write("SET1.RFF", s.folder.read("SET1.RFF"));
    // The picker has one file to offer, so RETURN alone takes it.
    ASSERT_TRUE(request(t, 2, {"RETURN"}));
    EXPECT_EQ(savedFields(t.state()), expected);
}

TEST(FactorsFile, ALaterReleaseOfTheSameVersionIsAccepted) {
    Scenario s;
    s.initialise();
    std::string text = kFixedFactors;
    // The first 29 characters are the quoted version text, 27 characters and its two quotes; the
    // CR LF after it stays. 8.7.9 is accepted where 9.0.0 is refused below.
    text.replace(0, 29, "\"Version 8.7.9 - 1 Mar 1991\"");
    s.folder.write("NEWER.RFF", text);
    ASSERT_TRUE(request(s, 2, {"RETURN"}));
    EXPECT_EQ(s.state().hoursPerManMonth, 160);
    EXPECT_EQ(s.state().commentLine(3), "three");
}

TEST(FactorsFile, CancelledLoadReadsNothing) {
    Scenario s;
    s.initialise();
    s.folder.write("SET1.RFF", kFixedFactors);
    Saved before = savedFields(s.state());
    // A valid file is on offer, so the unchanged fields are due to ESC and not to an empty folder.
    ASSERT_TRUE(request(s, 2, {"ESC"}));
    EXPECT_EQ(savedFields(s.state()), before);
}

TEST(FactorsFile, RefusedFilesChangeNothingAndWaitForAKey) {
    std::string fixed = kFixedFactors;
    auto withLine = [&](int number, const std::string& line) {
        std::size_t start = 0;
        for (int i = 1; i < number; ++i) start = fixed.find("\r\n", start) + 2;
        return fixed.substr(0, start) + line + fixed.substr(fixed.find("\r\n", start));
    };
    const std::string kDamaged = "THE DATA FILE IS DAMAGED AND CANNOT BE READ";
    struct Case {
        std::string bytes;
        std::vector<std::string> rows;  // 8 to 10 of the frame
        std::string what;
    } cases[] = {
        {withLine(1, "\"Version 9.0.0 - 1 Jan 1999\""),
         {"SORRY, THE DATA FILE WAS NOT CREATED BY ZANTO", "Version 8.7.6 - 25 Oct 1989 AND CANNOT BE READ",
          "BY THIS PROGRAM. HIT ANY KEY TO CONTINUE."},
         "another version"},
        {"", {kDamaged, "line 1: the data ends early", "HIT ANY KEY TO CONTINUE."}, "empty file"},
        {fixed.substr(0, fixed.find("\"three\"")),
         {kDamaged, "line 13: the data ends early", "HIT ANY KEY TO CONTINUE."},
         "ends early"},
        {withLine(4, "2,3,9,5,6"),
         {kDamaged, "line 4: factor 3 has a rating that is not 1 to 7", "HIT ANY KEY TO CONTINUE."},
         "rating above 7"},
        {withLine(7, "3,4,5,3,6"),
         {kDamaged, "line 7: the development mode is not 1 to 4", "HIT ANY KEY TO CONTINUE."},
         "mode above 4"},
        {withLine(2, "12.5,x,22,80.25"),
         {kDamaged, "line 2: an item is not a number", "HIT ANY KEY TO CONTINUE."},
         "a number that does not read"},
    };
    // Each case runs twice: first without a key, to inspect the notice while it waits, then with
    // one, to show that any key ends it.
    for (const Case& c : cases) {
        Scenario s;
        s.initialise();
        s.folder.write("BAD.RFF", c.bytes);
        Saved before = savedFields(s.state());
        EXPECT_FALSE(request(s, 2, {"RETURN"})) << c.what;  // stops waiting for the key
        for (int r = 8; r <= 10; ++r) EXPECT_EQ(test::rightTrimmed(s.text(r, 14, 58)), c.rows[r - 8]) << c.what;
        EXPECT_EQ(zanto::test::asciiFrames(s.text(13, 11, 62)), "+" + std::string(60, '-') + "+") << c.what;
        EXPECT_EQ(savedFields(s.state()), before) << c.what;
        EXPECT_TRUE(request(s, 2, {"RETURN", "k"})) << c.what;
        // Nothing left over proves that the notice itself took the k.
        EXPECT_EQ(s.terminal.pending(), 0u) << c.what;
    }
}

TEST(FactorsFile, DiskFullReturnsToTheMenuAndKeepsTheOldFile) {
    // The first pass stops at the message and the second answers it. Both return false, so the row
    // 24 text and the pending count tell them apart.
    for (bool key : {false, true}) {
        Scenario s;
        s.initialise();
        s.folder.write("SET1.RFF", "the old set");
        std::set<std::string> before = s.folder.entries();
        s.p().faults.failNext(FaultPlace::DataFileWrite, 61, 1);
        std::vector<std::string> keys = {"SET1", "RETURN", "Y"};  // not the session's own file
        if (key) keys.push_back("k");
        // Unwound: either waiting for the key, or back to the menu after it.
        EXPECT_FALSE(request(s, 1, keys));
        if (key) {
            EXPECT_EQ(s.terminal.pending(), 0u);
        } else {
            EXPECT_EQ(s.rowTrimmed(24), "DISK FULL - THE COMMAND IS ABANDONED.  HIT ANY KEY FOR THE MENU.");
        }
        EXPECT_FALSE(s.exited);
        EXPECT_EQ(s.folder.read("SET1.RFF"), "the old set");
        // The same list of names as before also shows that the failed save left no partial file
        // behind.
        EXPECT_EQ(s.folder.entries(), before);
    }
}

// ---- Coefficient file

TEST(CoefficientFile, SaveWritesTheExactFileAndShowsTheNotice) {
    Scenario s;
    s.initialise();
    // Sixteen different values from 11/4 = 2.75 to 44/4 = 11, so swapped modes or columns would
    // show. Quarters are exact in a float and print without rounding.
    for (int m = 1; m <= 4; ++m)
        for (int k = 1; k <= 4; ++k) s.state().modeCoefficients(m, k) = static_cast<float>(m * 10 + k) / 4.0f;
    s.state().coefficientSetName = "Shop \"B\" figures";
    ASSERT_TRUE(request(s, 3, {"SHOPB", "RETURN"}));
    EXPECT_EQ(s.folder.read("SHOPB.RCF"),
              "\"Version 8.7.6 - 25 Oct 1989\"\r\n"
              "\"Shop 'B' figures\"\r\n"
              "2.75,3,3.25,3.5\r\n"
              "5.25,5.5,5.75,6\r\n"
              "7.75,8,8.25,8.5\r\n"
              "10.25,10.5,10.75,11\r\n");
    EXPECT_EQ(s.text(8, 14, 44), "Please choose your next action from the menu");
}

TEST(CoefficientFile, DefaultTitleLoadsBackAsDefault) {
    Scenario s;
    s.initialise();
    s.state().modeCoefficients(2, 1) = 3.5f;
    s.state().modeCoefficients(4, 4) = 0.375f;
    ASSERT_EQ(s.state().coefficientSetName, "DEFAULT");
    ASSERT_TRUE(request(s, 3, {"MINE", "RETURN"}));
    // The line ends on both sides make sure that the title fills its whole line.
    EXPECT_NE(s.folder.read("MINE.RCF").find("\r\n\"DEFAULT\"\r\n"), std::string::npos);

    Scenario t;
    t.initialise();
    // Starts the second session with a different title and coefficient, so both must be replaced
    // by the load.
    t.state().coefficientSetName = "OTHER";
    t.state().modeCoefficients(2, 1) = 9;
    t.folder.write("MINE.RCF", s.folder.read("MINE.RCF"));
    ASSERT_TRUE(request(t, 4, {"RETURN"}));
    EXPECT_EQ(t.state().coefficientSetName, "DEFAULT");
    EXPECT_EQ(savedFields(t.state()).numbers, savedFields(s.state()).numbers);
}

TEST(CoefficientFile, RefusedFileChangesNothing) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"\"Version 7.0\"\r\n\"X\"\r\n1,2,3,4\r\n",
         {"SORRY, THE DATA FILE WAS NOT CREATED BY ZANTO", "Version 8.7.6 - 25 Oct 1989 AND CANNOT BE READ"}},
        {"\"Version 8.7.6\"\r\n\"X\"\r\n1,2,3,4\r\n5,6,7,8\r\n",
         {"THE DATA FILE IS DAMAGED AND CANNOT BE READ", "line 5: the data ends early"}},
        {"\"Version 8.7.6\"\r\n\"X\"\r\n1,2,3,4\r\n5,6,7,8\r\n1,2,\"3\",4\r\n1,2,3,4\r\n",
         {"THE DATA FILE IS DAMAGED AND CANNOT BE READ", "line 5: an item is not a number"}},
    };
    for (const auto& [bytes, rows] : cases) {
        Scenario s;
        s.initialise();
        s.folder.write("BAD.RCF", bytes);
        Saved before = savedFields(s.state());
        EXPECT_TRUE(request(s, 4, {"RETURN", "k"}));
        EXPECT_EQ(test::rightTrimmed(s.text(8, 14, 58)), rows[0]);
        EXPECT_EQ(test::rightTrimmed(s.text(9, 14, 58)), rows[1]);
        EXPECT_EQ(savedFields(s.state()), before);
    }
}

TEST(CoefficientFile, CancelledRequestsTouchNothing) {
    Scenario s;
    s.initialise();
    std::set<std::string> before = s.folder.entries();
    Saved fields = savedFields(s.state());
    ASSERT_TRUE(request(s, 3, {"RETURN"}));
    ASSERT_TRUE(request(s, 4, {"k"}));  // no .RCF files: the picker's notice and its key
    EXPECT_EQ(s.folder.entries(), before);
    EXPECT_EQ(savedFields(s.state()), fields);
    EXPECT_EQ(s.text(8, 24, 36), "There were no files in the pathname ");
}
