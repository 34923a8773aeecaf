/*
 * Checks the code page 437 tables in both directions: codes to Unicode and back, codes to plain
 * ASCII substitutes, and frame characters to the directions their lines run.
 */
#include <gtest/gtest.h>

#include "text/cp437.h"

namespace cp437 = zanto::cp437;

TEST(CodePage437, FrameCharactersAndAscii) {
    EXPECT_EQ(cp437::toUnicode(201), U'\u2554');  // ╔
    EXPECT_EQ(cp437::toUnicode(205), U'\u2550');  // ═
    EXPECT_EQ(cp437::toUnicode(187), U'\u2557');  // ╗
    EXPECT_EQ(cp437::toUnicode(186), U'\u2551');  // ║
    EXPECT_EQ(cp437::toUnicode(200), U'\u255A');  // ╚
    EXPECT_EQ(cp437::toUnicode(188), U'\u255D');  // ╝
    EXPECT_EQ(cp437::toUnicode(0), U' ');
    for (int c = 32; c < 127; ++c) EXPECT_EQ(cp437::toUnicode(static_cast<unsigned char>(c)), static_cast<char32_t>(c));
}

TEST(CodePage437, EveryCodeReadsBackFromItsUnicodeForm) {
    // Starts at 1 because code 0 shares the blank with code 32, and the blank reads back as 32. A
    // full pass also proves that codes 1 to 255 have distinct Unicode forms.
    for (int c = 1; c < 256; ++c)
        EXPECT_EQ(cp437::fromUnicode(cp437::toUnicode(static_cast<unsigned char>(c))), c) << "code " << c;
    // -1 lies outside 0 to 255, so it cannot be mistaken for a code.
    EXPECT_EQ(cp437::fromUnicode(U'\u2603'), -1);
}

TEST(CodePage437, AsciiStandIns) {
    EXPECT_EQ(cp437::toAscii(201), '+');
    EXPECT_EQ(cp437::toAscii(188), '+');
    EXPECT_EQ(cp437::toAscii(205), '-');
    EXPECT_EQ(cp437::toAscii(196), '-');
    EXPECT_EQ(cp437::toAscii(186), '|');
    EXPECT_EQ(cp437::toAscii(179), '|');
    EXPECT_EQ(cp437::toAscii(197), '+');
    EXPECT_EQ(cp437::toAscii(130), 'e');  // é
    EXPECT_EQ(cp437::toAscii(154), 'U');  // Ü
    EXPECT_EQ(cp437::toAscii(219), '#');  // full block
    EXPECT_EQ(cp437::toAscii('A'), 'A');
    // Control codes and 0 must give printable ASCII too.
    for (int c = 0; c < 256; ++c) {
        char a = cp437::toAscii(static_cast<unsigned char>(c));
        EXPECT_TRUE(a >= 32 && a < 127) << "code " << c;
    }
    // Arms combine as bits: 201, the top left corner ╔, runs down and right.
    EXPECT_EQ(cp437::lineArms(201), cp437::kDown | cp437::kRight);
    EXPECT_EQ(cp437::lineArms(188), cp437::kUp | cp437::kLeft);
    EXPECT_EQ(cp437::lineArms(206), cp437::kUp | cp437::kDown | cp437::kLeft | cp437::kRight);
    EXPECT_EQ(cp437::lineArms(65), 0u);
}
