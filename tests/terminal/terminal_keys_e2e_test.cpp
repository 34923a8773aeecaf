// Keys as a real terminal sends them to the real binary (tmux at 80 x 25):
// typed ahead, in bursts, Escape with a key behind it, Alt digits, and input
// that means nothing: unknown sequences, control bytes, bytes that are not
// UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"

namespace {

using namespace zanto::e2e;

using BadInput = BinaryTest;
using EndToEnd = BinaryTest;

TEST_F(EndToEnd, KeysTypedAheadAllArriveInOrder) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    std::vector<std::string> burst(13, "Right");
    burst.insert(burst.end(), 5, "Left");
    s.keys(burst);  // from Begin 13 to the right is Environment, 5 back is Sloc
    EXPECT_TRUE(highlights(s, 23, "Sloc"));
    s.type("Dx");  // Displays, then an item that does not exist: bell and first item
    EXPECT_TRUE(highlights(s, 23, "Phase,"));
    EXPECT_TRUE(s.waitForFormat("#{window_bell_flag}", "1"));
}

TEST_F(EndToEnd, EscapeThenAKeyAltDigitsAndUnknownSequences) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    s.keys({"Right", "Right"});
    EXPECT_TRUE(highlights(s, 23, "Files"));
    s.keys({"Enter"});
    EXPECT_TRUE(highlights(s, 23, "Save data file,"));
    // Escape with a key right behind it: both arrive, in order.
    s.keys({"Escape", "Right"});
    EXPECT_TRUE(highlights(s, 23, "Reports"));

    // Sequences no terminal description knows mean nothing: no Escape, and
    // none of their characters searches the menu ("Q" would open Quit).
    s.sendBytes({0x1B, '[', '9', '9', '~'});
    s.sendBytes({0x1B, '[', '1', ';', '5', 'Q'});
    s.sendBytes({0x1B, '[', ';', ';', 'x'});
    s.sendBytes({0x1B, 'O', 'z'});
    s.keys({"Right"});
    EXPECT_TRUE(highlights(s, 23, "Environment"));
    EXPECT_EQ(s.last().rowTrimmed(23), kMenuTitles);

    // Alt+2 arrives as Escape and 2: the equations short-cut leaves the title.
    s.keys({"M-2"});
    EXPECT_TRUE(s.waitFor([](const PaneImage& p) { return p.text(9, 32, 19) != kTitle; })) << s.last().dump();
}

TEST_F(BadInput, BurstOfKeysOnTheFactorsScreenIsHandledInOrder) {
    TmuxSession s;
    ASSERT_TRUE(openFactorsScreen(s));
    // Ratings run through seven codes, so the count of space bars decides
    // where each factor ends; the moves between them decide which factor.
    std::vector<std::string> burst;
    auto add = [&](const std::string& key, int times) {
        burst.insert(burst.end(), static_cast<std::size_t>(times), key);
    };
    add("Space", 300);  // Analyst Capability: NM + 300 = LO (1.19)
    add("Down", 1);
    add("Space", 100);  // Programmer Capability: NM + 100 = VH (0.70)
    add("Right", 1);
    add("Space", 50);  // Data Base Size: NM + 50 = HI (1.08)
    add("Down", 5);
    add("Space", 7);  // Required Security: UN and CL in turn, CL after an odd count (1.10)
    add("Down", 3);
    add("Space", 9);  // the mode: EB + 9 = Ada
    ASSERT_EQ(burst.size(), 476u);
    ASSERT_TRUE(s.keys(burst));
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return p.text(11, 70, 3) == "Ada" && p.highlighted(11, 69, 4); },
        "the burst handled to its end"));
    const PaneImage& p = s.last();
    EXPECT_EQ(p.text(2, 29, 9), "LO   1.19");
    EXPECT_EQ(p.text(3, 29, 9), "VH   0.70");
    EXPECT_EQ(p.text(3, 70, 9), "HI   1.08");
    EXPECT_EQ(p.text(8, 70, 9), "CL   1.10");
    EXPECT_EQ(p.text(12, 40, 7), "  0.990");  // 1.19 x 0.70 x 1.08 x 1.10
    for (int r = 4; r <= 11; ++r) EXPECT_EQ(p.text(r, 29, 9), "NM   1.00") << "row " << r;
    EXPECT_EQ(p.highlightedRun(11), " Ada");
}

TEST_F(BadInput, UnknownSequencesAndControlBytesChangeNothingOnTheFactorsScreen) {
    TmuxSession s;
    ASSERT_TRUE(openFactorsScreen(s));
    s.keys({"Space"});
    ASSERT_TRUE(shows(s, 2, 29, "HI   0.86"));
    const PaneImage before = s.last();
    // Sequences no terminal description knows, function keys the screen has
    // no use for, control characters, letters, and Ctrl+L (a repaint).
    s.sendBytes({0x1B, '[', '9', '9', '~'});
    s.sendBytes({0x1B, '[', '1', ';', '5', 'Q'});
    s.sendBytes({0x1B, '[', '2', '0', '0', '~'});
    s.sendBytes({0x1B, 'O', 'z'});
    s.sendBytes({0x1B, '[', ';', ';', 'x'});
    s.keys({"F9", "F10", "F7"});
    s.sendBytes({0x00, 0x01, 0x02, 0x08, 0x0C, 0x1C, 0x1F, 0x7F});
    s.type("xyz!?");
    // A key the screen knows, behind them all: when it has arrived, everything
    // before it has been read.
    s.keys({"Down"});
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return p.highlighted(3, 28, 4); }, "the highlight moved to field 2"));
    s.keys({"Up"});
    EXPECT_TRUE(looksLike(s, before, "the factors screen after the odd input"));
    s.keys({"Space"});
    EXPECT_TRUE(shows(s, 2, 29, "VH   0.71"));
}

// A byte that begins no UTF-8 character (a Latin-1 terminal, a stray paste)
// must cost that byte alone, not the keys typed after it.
TEST_F(BadInput, BytesThatAreNotUtf8SwallowNoKeys) {
    TmuxSession s;
    ASSERT_TRUE(openFactorsScreen(s));
    // A lone continuation byte, a byte that never occurs in UTF-8, and the
    // first byte of a character cut short, each followed by the space bar.
    s.sendBytes({0x80, ' ', 0xFF, ' ', 0xC3, ' '});
    s.keys({"Down"});  // a key curses decodes itself, which ends any pending character
    EXPECT_TRUE(until(
        s, [](const PaneImage& p) { return p.text(2, 29, 9) == "XH   0.71" && p.highlighted(3, 28, 4); },
        "three space bars on Analyst Capability (NM to XH), then the move down"));
}

// Letters beyond ASCII arrive as UTF-8 and go into a module name as code page
// 437 codes, shown back as typed and saved as those codes; a character the
// code page lacks rings the bell and takes nothing away.
TEST_F(EndToEnd, ANameTakesTheLettersOfCodePage437) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    s.type("SN");  // Sloc > New Code Only
    ASSERT_TRUE(shows(s, 12, 22, "Module Name ="));
    s.keys({"Home"});
    s.type("Caf\u00e9 \u2603\u00fc {x}");
    EXPECT_TRUE(shows(s, 12, 40, "Caf\u00e9 \u00fc {x}"));
    EXPECT_TRUE(s.waitForFormat("#{window_bell_flag}", "1"));
    s.keys({"Down", "Down"});
    s.type("1000");
    s.keys({"F2", "Escape"});
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return p.rowTrimmed(23) == kMenuTitles; }, "the menu bar"));
    s.type("FS");
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return p.contains("Please enter a filename"); }, "the name entry"));
    s.type("P");
    s.keys({"Enter"});
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return p.contains("Please choose your next action"); }, "saved"));
    EXPECT_NE(zanto::test::readFile(s.folder() / "P.RDF").find("1,\"Caf\x82 \x81 {x}      \",1000,"),
              std::string::npos);
}

}  // namespace
