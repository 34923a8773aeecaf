/*
 * Drives the choice of a file name with scripted keys, both typed at a prompt and picked from a
 * directory listing, and then the question asked before a save replaces a file. The helpers run
 * selectFileName in a Scenario and turn its optional result into an Outcome that can also tell an
 * unanswered prompt from a cancelled one. The picker tests fill the scenario's folder first and
 * then check the chosen name, the highlighted cells, the beeps and the colours left behind. The
 * last tests go through the menus instead, because whether a file belongs to the session depends
 * on earlier saves, loads and restarts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "screens/SELECTNA.h"
#include "scenario.h"

using namespace zanto;
using zanto::test::Scenario;

namespace {

// What the name entry or the picker gave: result 0 a name, -1 nothing (the
// user cancelled, or no file was found), 99 no answer yet (still asking when
// the keys ran out).
struct Outcome {
    std::string fileName;
    // This start value stays when the keys run out before selectFileName returns, since the
    // assignments after the call are then not reached.
    float result = 99;
};

// The Outcome lives outside the callback and is captured by reference, so it can still be read
// when the callback was left early. An empty optional becomes -1 with an empty name.
Outcome select(Scenario& s, const std::vector<std::string>& keys, FileNameWay way, const std::string& extension) {
    Outcome o;
    s.call(keys, [&](Program& p) {
        const std::optional<std::string> name = selectFileName(p, way, "", extension);
        o.result = name ? 0 : -1;
        o.fileName = name.value_or("");
    });
    return o;
}

Outcome enterName(Scenario& s, const std::vector<std::string>& keys, const std::string& extension = ".RDF") {
    return select(s, keys, FileNameWay::Typed, extension);
}

// The picker is given a pattern with a star by default, while name entry gets the bare extension
// that it appends.
Outcome pick(Scenario& s, const std::vector<std::string>& keys, const std::string& extension = "*.RDF") {
    return select(s, keys, FileNameWay::Picked, extension);
}

// The cell of a listed file: name in 8, a blank, extension in 3.
std::string cell(const std::string& name, const std::string& ext = "RDF") {
    std::string c = name;
    // Padding to 8 gives a cell of 12 characters with a three-letter extension: "F001" becomes
    // F001, four blanks, one more blank and RDF.
    c.resize(8, ' ');
    return c + " " + ext;
}

// Files F001.RDF, F002.RDF, ... in the scenario's folder.
std::vector<std::string> makeFiles(Scenario& s, int count) {
    // The names are returned without their extension, and names[0] is F001. The zero padding keeps
    // the order by name the same as the order by number up to 999, which the position checks in
    // the picker tests rely on.
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d", i);
        names.push_back(name);
        s.folder.write(std::string(name) + ".RDF", "x");
    }
    return names;
}

}  // namespace

// ---- Name entry

TEST(NameEntry, ShowsItsTextsAndTheInputBar) {
    Scenario s;
    s.initialise();
    // There is no RETURN, so the prompt is still waiting and its texts can be read from the
    // screen.
    enterName(s, {"abc"});
    EXPECT_EQ(s.rowTrimmed(8), "Please enter a filename (8 characters maximum with no extension).");
    EXPECT_EQ(s.rowTrimmed(9), "The file will be saved in the current subdirectory (use the PATHNAME option");
    EXPECT_EQ(s.rowTrimmed(10), "under the ENVIRONMENT menu to change the current subdirectory.");
    EXPECT_EQ(s.rowTrimmed(11), "Hitting ENTER without entering anything will cancel this operation.");
    // The bar is 23 reverse cells from column 19 (the prompt's blank) on.
    EXPECT_TRUE(s.reverse(15, 19, 24));
    EXPECT_EQ(s.text(15, 19, 6), " ? abc");
    EXPECT_EQ(s.fg(15, 18), 15);
}

TEST(NameEntry, TakesEightCharactersAndAppendsTheExtension) {
    struct Case {
        std::string typed, extension, expected;
    } cases[] = {
        {"proj1", ".RDF", "proj1.RDF"},
        {"project12", ".RDF", "project1.RDF"},
        {"ABCDEFGH", ".RFF", "ABCDEFGH.RFF"},
        {"  Zz09  ", ".RCF", "Zz09.RCF"},  // line input drops the blanks around it
    };
    for (const Case& c : cases) {
        Scenario s;
        s.initialise();
        Outcome o = enterName(s, {c.typed, "RETURN"}, c.extension);
        EXPECT_EQ(o.fileName, c.expected) << c.typed;
        EXPECT_EQ(o.result, 0) << c.typed;
        EXPECT_EQ(s.rowTrimmed(8), "") << "screen cleared";
        EXPECT_EQ(s.p().console.foreground(), 15);
        EXPECT_EQ(s.p().console.background(), 0);
        // A name that is too long is cut without a beep: the 2 of "project12" is simply dropped.
        EXPECT_EQ(s.p().console.beepCount(), 0);
    }
}

TEST(NameEntry, RefusesEveryCharacterButLettersAndDigits) {
    // Blanks are dropped only around a name, so the one inside "a b" is refused. The last entry
    // ends in a byte outside ASCII, which does not count as a letter.
    for (const std::string bad : {"abc_1", "a.rdf", "my-file", "a b", "caf\xe9"}) {
        Scenario s;
        s.initialise();
        Outcome o = enterName(s, {bad, "RETURN"});
        EXPECT_EQ(o.result, 99) << bad;  // still asking
        EXPECT_EQ(o.fileName, "") << bad;
        EXPECT_EQ(s.p().console.beepCount(), 1) << bad;
        EXPECT_EQ(s.text(14, 10, 49), "INVALID FILENAME SPECIFICATION  -  PLEASE REENTER") << bad;
        EXPECT_TRUE(s.reverse(14, 10, 49)) << bad;
        // The bar is cleared for the next try.
        EXPECT_EQ(s.text(15, 19, 24), " ? " + std::string(21, ' ')) << bad;
    }
}

TEST(NameEntry, AGoodNameAfterARefusedOneIsTaken) {
    Scenario s;
    s.initialise();
    Outcome o = enterName(s, {"abc_1", "RETURN", "abc1", "RETURN"});
    EXPECT_EQ(o.fileName, "abc1.RDF");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(s.p().console.beepCount(), 1);
}

TEST(NameEntry, AnEmptyLineCancels) {
    Scenario s;
    s.initialise();
    Outcome o = enterName(s, {"RETURN"});
    // An empty line is an answer, so the result is -1 and not the 99 of a prompt still waiting.
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.fileName, "");
    EXPECT_EQ(s.rowTrimmed(8), "");
    EXPECT_EQ(s.rowTrimmed(15), "");
    EXPECT_EQ(s.p().console.foreground(), 15);
    EXPECT_EQ(s.p().console.background(), 0);
}

// ---- Picker

TEST(Picker, ShowsHeadingListingAndInstructions) {
    Scenario s;
    s.initialise();
    makeFiles(s, 3);
    pick(s, {});
    EXPECT_EQ(s.rowTrimmed(1), "");
    EXPECT_EQ(s.rowTrimmed(2), " Directory of " + s.folder.path().string());
    // Cells are 12 wide with 4 blanks between them, so they start at columns 1, 17, 33, 49 and 65.
    // Three cells and two gaps make 44 characters, and the rest of the row is blank.
    EXPECT_EQ(s.row(5), cell("F001") + "    " + cell("F002") + "    " + cell("F003") + std::string(80 - 44, ' '));
    EXPECT_EQ(s.rowTrimmed(6), "");  // the closing summary is not shown
    EXPECT_EQ(s.rowTrimmed(18), "Use the cursor and tab keys to move between fields.  Select a file name by");
    EXPECT_EQ(s.rowTrimmed(19), "hitting the ENTER key when ready.  Hit the 'ESCape' key when ready to exit.");
    EXPECT_EQ(s.rowTrimmed(20), "Exiting without selecting a file name will cancel this operation.");
    EXPECT_TRUE(s.reverse(5, 1, 12));
    // The bar covers the 12 characters of the cell only: column 13 is the gap and column 17 the
    // next cell.
    EXPECT_FALSE(s.reverse(5, 13, 1));
    EXPECT_FALSE(s.reverse(5, 17, 1));
}

TEST(Picker, OffersOnlyNamesThatFitTheListing) {
    Scenario s;
    s.initialise();
    // The first three fit, whatever the case of their extension. The others fail on an underscore,
    // a name over eight characters, a second dot, an empty name, a blank inside, or an extension
    // that is different, absent or too long.
    for (const std::string f : {"good.RDF", "low.rdf", "Mixed1.Rdf", "abc_1.RDF", "toolongname.RDF", "a.b.RDF", ".RDF",
                                "x y.RDF", "other.RFF", "NOEXT", "TEMP.TXT", "ok.RDFX"})
        s.folder.write(f, "x");
    // A folder must stay out of the listing even when its name matches the pattern.
    std::filesystem::create_directory(s.folder.path() / "FOLDER.RDF");
    pick(s, {});
    // Names keep their own case, and the order is not plain byte order, which would put the
    // capital M first.
    EXPECT_EQ(s.rowTrimmed(5), cell("good") + "    " + cell("low", "rdf") + "    " + cell("Mixed1", "Rdf"));
    EXPECT_EQ(s.rowTrimmed(6), "");
}

TEST(Picker, EnterSelectsTheCurrentCellWithBlanksRemoved) {
    Scenario s;
    s.initialise();
    s.folder.write("FILE1.RDF", "x");
    s.folder.write("lower.rdf", "x");
    Outcome o = pick(s, {"RETURN"});
    EXPECT_EQ(o.fileName, "FILE1.RDF");
    EXPECT_EQ(o.result, 0);
    // A new pick on the same scenario starts at the first cell again, so one RIGHT reaches the
    // second file.
    Outcome second = pick(s, {"RIGHT", "RETURN"});
    EXPECT_EQ(second.fileName, "lower.rdf");
    EXPECT_EQ(s.p().console.foreground(), 15);
    EXPECT_EQ(s.p().console.background(), 0);
}

TEST(Picker, EscapeCancels) {
    Scenario s;
    s.initialise();
    makeFiles(s, 2);
    // The bar has moved to the second file, but ESC must not take the file it stands on.
    Outcome o = pick(s, {"RIGHT", "ESC"});
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.fileName, "");
    EXPECT_EQ(s.p().console.foreground(), 15);
    EXPECT_EQ(s.p().console.background(), 0);
}

TEST(Picker, FiveFilesRightFromTheLastCellReturnsToTheFirst) {
    Scenario s;
    s.initialise();
    makeFiles(s, 5);
    // TAB moves like RIGHT, so four moves lead from column 1 to column 65, the fifth and last
    // cell.
    pick(s, {"RIGHT", "TAB", "RIGHT", "RIGHT"});
    EXPECT_TRUE(s.reverse(5, 65, 12));
    for (int c : {1, 17, 33, 49}) EXPECT_FALSE(s.reverse(5, c, 1)) << c;
    Outcome o = pick(s, {"RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RETURN"});
    EXPECT_EQ(o.fileName, "F001.RDF");
    // Unlike name entry, the picker leaves its listing on the screen after RETURN, so the final
    // place of the bar can be checked.
    EXPECT_TRUE(s.reverse(5, 1, 12));
    EXPECT_FALSE(s.reverse(5, 65, 1));
    EXPECT_EQ(s.p().console.beepCount(), 0);
}

TEST(Picker, LeftAndUpOnTheFirstRowBeep) {
    Scenario s;
    s.initialise();
    makeFiles(s, 7);
    // There is nothing before the first cell, so each of these three keys beeps and leaves the bar
    // where it is; RETURN then still takes F001.
    Outcome o = pick(s, {"LEFT", "UP", "SHIFT TAB", "RETURN"});
    EXPECT_EQ(o.fileName, "F001.RDF");
    EXPECT_EQ(s.p().console.beepCount(), 3);
}

TEST(Picker, MovesBetweenRowsAndCells) {
    Scenario s;
    s.initialise();
    makeFiles(s, 12);  // rows 5 and 6 full, row 7 with F011 and F012
    // RIGHT adds one to the file number and DOWN adds five, so DOWN from F001 gives F006. A move
    // onto a blank cell goes to the next page, and as 12 files make a single page, that is F001
    // again.
    struct Case {
        std::vector<std::string> keys;
        std::string expected;
    } cases[] = {
        {{"DOWN", "RETURN"}, "F006.RDF"},
        {{"DOWN", "DOWN", "RETURN"}, "F011.RDF"},
        {{"DOWN", "DOWN", "UP", "RETURN"}, "F006.RDF"},
        {{"RIGHT", "RIGHT", "DOWN", "DOWN", "RETURN"}, "F001.RDF"},  // below F008 is blank: next page, the first again
        {{"DOWN", "LEFT", "RETURN"}, "F005.RDF"},                    // from column 1 to column 65 of the row above
        {{"RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RETURN"}, "F006.RDF"},
        {{"DOWN", "RIGHT", "HOME", "RETURN"}, "F001.RDF"},
        {{"DOWN", "DOWN", "RIGHT", "RIGHT", "RETURN"}, "F001.RDF"},  // right of F012 is blank: next page
        {{"F1", "x", "END", "RETURN"}, "F001.RDF"},                  // other keys are ignored
    };
    for (const Case& c : cases) {
        Outcome o = pick(s, c.keys);
        EXPECT_EQ(o.fileName, c.expected) << c.keys.size() << " keys ending " << c.expected;
    }
    // A finished move leaves only the new cell in reverse.
    pick(s, {"DOWN", "RIGHT"});
    EXPECT_TRUE(s.reverse(6, 17, 12));
    EXPECT_FALSE(s.reverse(6, 1, 1));
    EXPECT_FALSE(s.reverse(5, 1, 1));
    // Taking the bar away must restore the colours without harming the text of the cell.
    EXPECT_EQ(s.text(6, 1, 12), cell("F006"));
}

TEST(Picker, PagesOfTenRowsWrapToTheFirstPage) {
    Scenario s;
    s.initialise();
    makeFiles(s, 120);  // 24 listing lines: pages of 10, 10 and 4 rows
    pick(s, {});
    // A page holds 10 rows of 5 cells, so the pages start at F001, F051 and F101.
    EXPECT_EQ(s.text(5, 1, 12), cell("F001"));
    EXPECT_EQ(s.text(14, 65, 12), cell("F050"));
    pick(s, {"PGDN"});
    EXPECT_EQ(s.text(5, 1, 12), cell("F051"));
    EXPECT_TRUE(s.reverse(5, 1, 12));
    pick(s, {"PGDN", "PGDN"});
    EXPECT_EQ(s.text(5, 1, 12), cell("F101"));
    // F120 is the 20th file of the third page, which puts it at the end of the fourth row: row 8,
    // column 65.
    EXPECT_EQ(s.text(8, 65, 12), cell("F120"));
    EXPECT_EQ(s.rowTrimmed(9), "");  // the rest of the last page is blank
    EXPECT_EQ(s.rowTrimmed(14), "");
    // Three PGDN go to pages 2 and 3 and then wrap to page 1.
    Outcome o = pick(s, {"PGDN", "PGDN", "PGDN", "RETURN"});
    EXPECT_EQ(o.fileName, "F001.RDF");
    // From the third page PGUP leads to the first page, not back to the second.
    EXPECT_EQ(pick(s, {"PGDN", "PGDN", "PGUP", "RETURN"}).fileName, "F001.RDF");
    // The end of a page's last row or its last cell leads to the next page.
    EXPECT_EQ(
        pick(s, {"DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "RETURN"}).fileName,
        "F051.RDF");
    // Nine DOWN reach F046 on the last row and four RIGHT reach F050; the fifth RIGHT leaves the
    // page.
    EXPECT_EQ(pick(s, {"DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "RIGHT", "RIGHT",
                       "RIGHT", "RIGHT", "RIGHT", "RETURN"})
                  .fileName,
              "F051.RDF");
    // Leaving a page at its end is an ordinary move and makes no beep, unlike moving back from the
    // first cell.
    EXPECT_EQ(s.p().console.beepCount(), 0);
}

TEST(Picker, EntriesThatFillThePagesExactlyWrapWithoutAnEmptyPage) {
    for (int count : {50, 100, 500}) {
        Scenario s;
        s.initialise();
        std::vector<std::string> names = makeFiles(s, count);
        const int pages = count / 50;
        // The loop runs one step past the last page on purpose. With 100 files there are 2 pages,
        // and the presses 0, 1 and 2 must give F001, F051 and F001; an empty third page would
        // break the last of these.
        for (int page = 0; page <= pages; ++page) {
            std::vector<std::string> keys(static_cast<std::size_t>(page), "PGDN");
            keys.push_back("RETURN");
            Outcome o = pick(s, keys);
            EXPECT_EQ(o.fileName, names[static_cast<std::size_t>((page % pages) * 50)] + ".RDF")
                << count << " " << page;
            EXPECT_EQ(o.result, 0);
        }
    }
}

TEST(Picker, HundredsOfFilesAllReachable) {
    Scenario s;
    s.initialise();
    std::vector<std::string> names = makeFiles(s, 333);
    // RIGHT walks every cell in order and comes back to the first.
    std::vector<std::string> keys(333, "RIGHT");
    keys.push_back("RETURN");
    EXPECT_EQ(pick(s, keys).fileName, "F001.RDF");
    std::vector<std::string> toLast(332, "RIGHT");
    toLast.push_back("RETURN");
    EXPECT_EQ(pick(s, toLast).fileName, "F333.RDF");
    // Six full pages hold 300 files, so F333 is the 33rd cell of the seventh. The 32 cells before
    // it are 6 rows of 5 and 2 more, which gives row 5 + 6 = 11 and column 1 + 2 x 16 = 33.
    EXPECT_EQ(s.text(11, 33, 12), cell("F333"));  // page 7, row 7
}

TEST(Picker, NoMatchingFilesShowsItsNotice) {
    Scenario s;
    s.initialise();
    s.folder.write("other.RFF", "x");
    Outcome o = pick(s, {"RETURN"});
    // Finding no files gives the same result as a cancel, so a caller cannot tell the two apart by
    // it.
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(s.text(8, 24, 36), "There were no files in the pathname ");
    EXPECT_TRUE(s.reverse(8, 24, 36));
    EXPECT_EQ(s.text(9, 24, 31), "Please hit any key to continue.");
    EXPECT_EQ(s.fg(9, 24), 15);
    EXPECT_EQ(zanto::test::asciiFrames(s.rowTrimmed(5)), "          +" + std::string(60, '-') + "+");
    EXPECT_EQ(s.terminal.pending(), 0u);  // the key was taken
    EXPECT_EQ(s.p().console.foreground(), 15);
    EXPECT_EQ(s.p().console.background(), 0);
}

TEST(Picker, LeavesAUsersListingFileAlone) {
    Scenario s;
    s.initialise();
    s.folder.write("TEMP.TXT", "my own notes\r\n");
    makeFiles(s, 2);
    // The snapshot is taken after the test's own files are made. Comparing it at the end shows
    // whether a selection, a cancel or an empty search left a file behind or removed one.
    std::set<std::string> before = s.folder.entries();
    pick(s, {"RIGHT", "RETURN"});
    pick(s, {"ESC"});
    pick(s, {"RETURN"}, ".RFF");  // no files
    EXPECT_EQ(s.folder.read("TEMP.TXT"), "my own notes\r\n");
    EXPECT_EQ(s.folder.entries(), before);
}

// ---- Replacing a file

namespace {

// The three kinds of file a save names, with the menu keys that save and load one.
struct FileKind {
    std::string extension;
    std::vector<std::string> save;
    // RETURN takes the picker's first file, so a test that loads needs the wanted file to come
    // first in the listing.
    std::vector<std::string> load;  // the picker's first file, and back to the menu
};

const FileKind kFileKinds[] = {
    {".RDF", {"F", "S"}, {"F", "L", "RETURN"}},
    {".RFF", {"E", "S"}, {"E", "L", "RETURN", "ESC"}},
    {".RCF", {"M", "E"}, {"E", "G", "RETURN"}},
};

// Looks for the question on the screen as the run left it, so the keys must end where the question
// would appear; once answered, it is gone.
bool asksToReplace(const Scenario& s) {
    for (int r = 1; r <= 25; ++r)
        if (s.row(r).find("already exists") != std::string::npos) return true;
    return false;
}

}  // namespace

// Names are cut to eight characters, so project1a and project1b are one file:
// replacing a file that is not the session's own is asked first.
TEST(NameEntry, ReplacingAnotherFileIsAskedFirst) {
    for (const FileKind& k : kFileKinds) {
        // The typed "project1b" is cut to "project1", so the save meets this file although the
        // user typed another name.
        const std::string file = "project1" + k.extension;
        Scenario no;
        no.folder.write(file, "theirs");
        no.run(test::concat(k.save, {"project1b", "RETURN"}));
        EXPECT_EQ(no.rowTrimmed(17), "         " + file + " already exists - replace it? (Y/[N])") << k.extension;
        no.run(test::concat(k.save, {"project1b", "RETURN", "N"}));
        EXPECT_EQ(no.rowTrimmed(17), "") << k.extension;  // a new entry
        EXPECT_EQ(no.text(15, 19, 4), " ?  ") << k.extension;
        // Answering N returns to an empty prompt, and the file must not have been opened for
        // writing on the way.
        EXPECT_EQ(no.folder.read(file), "theirs") << k.extension;

        Scenario yes;
        yes.folder.write(file, "theirs");
        yes.run(test::concat(k.save, {"project1b", "RETURN", "Y"}));
        // The program's own header in place of "theirs" shows that Y really let the save go
        // through.
        EXPECT_TRUE(yes.folder.read(file).starts_with("\"Version 8.7.6")) << k.extension;
    }
}

TEST(NameEntry, TheSessionsOwnFileIsReplacedWithoutAQuestion) {
    for (const FileKind& k : kFileKinds) {
        // Last saved to: the second save goes over the first without a word.
        Scenario saved;
        saved.run(
            test::concat(test::concat(k.save, {"project1", "RETURN"}), test::concat(k.save, {"project1a", "RETURN"})));
        EXPECT_FALSE(asksToReplace(saved)) << k.extension;
        // The bytes of a real save serve as the file to load in the two scenarios below. If they
        // were empty those checks would mean nothing, so the assertion ends the test there.
        const std::string bytes = saved.folder.read("project1" + k.extension);
        ASSERT_FALSE(bytes.empty()) << k.extension;

        // Loaded from.
        Scenario loaded;
        loaded.folder.write("project1" + k.extension, bytes);
        // Loading makes the file the session's own, so saving under the same name asks nothing
        // even though this session has not saved before.
        loaded.run(test::concat(k.load, test::concat(k.save, {"project1", "RETURN"})));
        EXPECT_FALSE(asksToReplace(loaded)) << k.extension;

        // Restart: a new session owns no file.
        Scenario restarted;
        restarted.folder.write("project1" + k.extension, bytes);
        // The same load and save with a restart between them must ask: the restart has to forget
        // the loaded name, or the new session would overwrite the file without a word.
        restarted.run(test::concat(test::concat(k.load, {"F", "R"}), test::concat(k.save, {"project1", "RETURN"})));
        EXPECT_TRUE(asksToReplace(restarted)) << k.extension;
    }
}
