/*
 * Checks the conversions between numbers and text, and two rounding helpers, mostly by tables of a
 * value and the exact text or number it must give. Text is compared whole, so blanks, signs and
 * the point count as much as the digits. For the plain form there is also a second, slow
 * implementation that works on the decimal digits; the bulk test compares the two over many
 * thousands of singles. The tests that write into a caller's buffer fill it with a marker first,
 * so that any byte written too far shows up.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using zanto::intFloor;
using zanto::numberText;
using zanto::picturedNumber;
using zanto::plainNumber;
using zanto::roundHalfEven;
using zanto::shortestDecimal;
using zanto::textToNumber;

namespace {

// One picture, the values to fill it and the exact text wanted. An empty list is allowed and
// leaves the marks of the picture standing.
struct PictureCase {
    const char* picture;
    std::vector<double> values;
    const char* expected;
};

// A failure names the picture and the first value. The empty list needs its own branch, since
// values[0] would read past the end there.
void checkPictures(const std::vector<PictureCase>& cases) {
    for (const auto& c : cases) {
        std::string shown = c.values.empty() ? "" : std::to_string(c.values[0]);
        EXPECT_EQ(picturedNumber(c.picture, c.values), c.expected)
            << "picture \"" << c.picture << "\", first value " << shown;
    }
}

}  // namespace

// Digits beyond the shortest form become zeros: the single nearest 123456789 is 123456792, and
// 12345679 followed by a zero is enough to read it back. Exponents are written out in full, and
// negative zero loses its sign.
TEST(ShortestDecimal, FewestDigitsThatReadBackAsTheSameSingle) {
    struct Case {
        float value;
        const char* expected;
    };
    const Case cases[] = {
        {12.45f, "12.45"},
        {0.5f, "0.5"},
        {1e7f, "10000000"},
        {-0.25f, "-0.25"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {13698012.0f, "13698012"},
        {1e-7f, "0.0000001"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {123456789.0f, "123456790"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortestDecimal(c.value), c.expected) << c.expected;
}

// Rounding can lengthen the whole part: 9.96 with one decimal carries into 10.0. Halves go away
// from zero on both sides, so 2.5 gives 3 and -2.5 gives -3, unlike roundHalfEven.
TEST(PicturedNumber, RoundsTheDecimalFormHalvesAwayFromZero) {
    checkPictures({
        // The binary values of 0.15f, 12.45f and 2.0005f lie below the half.
        {"#.#", {0.05}, "0.1"},
        {"#.#", {0.15f}, "0.2"},
        {"#.#", {0.25}, "0.3"},
        {"##.#", {12.45f}, "12.5"},
        {"###.### KDSI", {2.0005f}, "  2.001 KDSI"},
        {"#", {2.5}, "3"},
        {"#", {3.5}, "4"},
        {"##", {-2.5}, "-3"},
        {"#.##", {0.004}, "0.00"},
        {"#.##", {0.005}, "0.01"},
        {"##.#", {9.96}, "10.0"},
        {"#######", {1234567.5}, "1234568"},
        {"###.##", {0.0}, "  0.00"},
    });
}

// The minus sign takes a position of the field. In "#.##" the only place before the point goes to
// the sign, so -0.5 loses its zero and shows as "-.50", while "##.#" has room for both. A value
// that rounds to zero keeps its minus, as -0.04 does, but negative zero itself has none.
TEST(PicturedNumber, ZeroBeforeThePointAndTheMinusSign) {
    checkPictures({
        {"##.#", {0.5}, " 0.5"},
        {"#.##", {0.5}, "0.50"},
        {"#.##", {-0.5}, "-.50"},
        {"##.#", {-0.5}, "-0.5"},
        {"##.#", {-0.04}, "-0.0"},
        {"##", {-0.4}, "-0"},
        {"#", {0.4}, "0"},
        {"##.#", {-0.0}, " 0.0"},
        {"###.#", {-12.34}, "-12.3"},
    });
}

// Width is judged after rounding: 999.5 becomes 1000, which is four digits for three positions.
// The number is then shown whole behind a percent sign, never cut. A percent sign after the marks
// is plain text, so "##.#%" with 123 has one at each end.
TEST(PicturedNumber, TooWideShowsPercentAndTheWholeNumber) {
    checkPictures({
        {"#.##", {-1.0}, "%-1.00"},
        {"##,###.#", {123456.7}, "%123,456.7"},
        {"#", {-2.5}, "%-3"},
        {"#", {-0.4}, "%-0"},
        {"###", {999.5}, "%1000"},
        {"##.#%", {123.0}, "%123.0%"},
        {"#,###", {99999.0}, "%99,999"},
        {"###", {1e9}, "%1000000000"},
    });
}

// "#,###" is five positions wide. -999 needs no comma and fits with a blank to spare; -1,000 needs
// six and overflows.
TEST(PicturedNumber, ThousandsSeparatorsCountAsPositions) {
    checkPictures({
        {"#,###", {1234.0}, "1,234"},
        {"#,###", {9999.0}, "9,999"},
        {"#,###", {999.0}, "  999"},
        {"#,###", {-999.0}, " -999"},
        {"#,###", {-1000.0}, "%-1,000"},
        {"#,###,###,###", {13698012.0f}, "   13,698,012"},
        {"#,###,###,###", {0.0}, "            0"},
        // 1234567.25f reads back from 1234567.2, its shortest form.
        {"##,###,###.#", {1234567.25f}, " 1,234,567.2"},
        {"###,###,###,###", {123456789.0f}, "    123,456,790"},
        {"$###,###,###,###", {1.5e11}, "$150,000,000,000"},
    });
}

// Text outside the marks is copied as it stands, including a blank at the end of the picture. The
// padding belongs to the field, so it falls between the dollar sign and the first digit.
TEST(PicturedNumber, LiteralTextAroundTheFields) {
    checkPictures({
        {"$#,###,###,###", {12345.0}, "$       12,345"},
        {"$###.##", {50.0}, "$ 50.00"},
        {"$##,###,###,###", {-7.0}, "$            -7"},
        {"#,###,###,### ", {1500.0}, "        1,500 "},
        {"##.#%", {5.0}, " 5.0%"},
        {"#,###.# loc/mm", {0.0}, "    0.0 loc/mm"},
        {"(#,###.#) loc/mm", {1234.56}, "(1,234.6) loc/mm"},
        {"Annual Change Traffic = ##.#", {12.0}, "Annual Change Traffic = 12.0"},
        {"The nominal calculated schedule is #####.# months.",
         {20.34},
         "The nominal calculated schedule is    20.3 months."},
        {"The mininum allowed schedule is #####.## months.",
         {15.255},
         "The mininum allowed schedule is    15.26 months."},
    });
}

// A field that overflows pushes the rest to the right but does not disturb the next field. Fields
// left without a value keep their marks.
TEST(PicturedNumber, SeveralFieldsTakeTheValuesInOrder) {
    checkPictures({
        {"##,###,###.# KDSI (### HRS/MM, $###.## /HR)",
         {12.5, 152.0, 50.0},
         "        12.5 KDSI (152 HRS/MM, $ 50.00 /HR)"},
        {"## and ##", {123.0, 4.0}, "%123 and  4"},
        {"## and ##", {7.0}, " 7 and ##"},
        {"## and ##", {}, "## and ##"},
    });
    // A float variable and a double constant must be accepted together in one braced list, and a
    // single number without braces.
    const float kdsi = 3.25f;
    EXPECT_EQ(picturedNumber("##.## / ##", {kdsi, 9.0}), " 3.25 /  9");
    EXPECT_EQ(picturedNumber("###.#", 42.0), " 42.0");
}

// The first column holds a blank or the minus, and a blank follows the number. 9999999 is the last
// whole number written out; 1e7 turns to exponent form. Below one the count of decimals decides:
// 1e-7 needs seven and stays, 1.2e-7 would need eight. FLT_MAX is 3.4028235E+38 in its shortest
// digits, which round up to 3.402824.
TEST(PlainNumber, SevenSignificantDigitsAndExponentForm) {
    struct Case {
        float value;
        const char* expected;
    };
    const Case cases[] = {
        {0.0f, " 0 "},
        {-0.0f, " 0 "},
        {152.0f, " 152 "},
        {100.0f, " 100 "},
        {0.5f, " .5 "},
        {-1.0f, "-1 "},
        {-0.25f, "-.25 "},
        {0.1f, " .1 "},
        {1234.5f, " 1234.5 "},
        {123456.7f, " 123456.7 "},
        {1.0f / 3.0f, " .3333333 "},
        {2.0f / 3.0f, " .6666667 "},
        {1234567.5f, " 1234568 "},
        {9999999.0f, " 9999999 "},
        {1e7f, " 1E+07 "},
        {-1e7f, "-1E+07 "},
        {1e8f, " 1E+08 "},
        {12345678.0f, " 1.234568E+07 "},
        {13698012.0f, " 1.369801E+07 "},
        {1e-7f, " .0000001 "},
        {1.2e-7f, " 1.2E-07 "},
        {-0.01234567f, "-1.234567E-02 "},
        {0.0015f, " .0015 "},
        {0.1234567f, " .1234567 "},
        {123.4567f, " 123.4567 "},
        {-12.5f, "-12.5 "},
        {0.05f, " .05 "},
        {1e-20f, " 1E-20 "},
        {FLT_MAX, " 3.402824E+38 "},
    };
    for (const auto& c : cases) EXPECT_EQ(plainNumber(c.value), c.expected) << c.expected;
}

namespace {

// The plain form straight from its rule: the shortest digits of the single,
// rounded to seven (halves up: the digits are exact), exponent form when
// more than seven digits would stand before or after the point.
std::string plainFormByTheRule(float value) {
    // Without a precision, to_chars gives the fewest digits that read back as the same single,
    // with one digit before the point: 1234.5f becomes "1.2345e+03".
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    std::string text(buffer, end);
    const bool negative = text[0] == '-';
    // The sign is taken off here so that the digit positions below start at zero, and is put back
    // when the text is built.
    if (negative) text.erase(0, 1);
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    // The number of digits before the decimal point. 1234.5f has exponent 3 and so 4; 0.05f has
    // exponent -2 and so -1, meaning one zero stands between the point and the first digit.
    int point = std::stoi(text.substr(e + 1)) + 1;
    if (digits.size() > 7) {
        // The eighth digit alone decides, because halves go up and later digits cannot change
        // that.
        const bool up = digits[7] >= '5';
        digits.resize(7);
        int i = 6;
        // Carries through trailing nines and stops at the digit to be raised: 12999996 is cut to
        // 1299999, the nines turn to zeros and the 2 becomes 3.
        for (; up && i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i)
            digits[static_cast<std::size_t>(i)] = '0';
        // All seven digits were nines. A leading 1 takes their place, one zero is dropped to stay
        // at seven digits, and the point moves one to the right.
        if (up && i < 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++point;
        } else if (up) {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    // Only zero has no digits left after its trailing zeros are gone. Returning here also drops
    // the sign of negative zero.
    if (digits.empty()) return " 0 ";
    std::string out = negative ? "-" : " ";
    // The decimals the written-out form would need. It is zero or less for whole numbers: 100 has
    // the one digit 1 and point 3, which gives -2.
    const int fraction = static_cast<int>(digits.size()) - point;
    // For 1.2e-7 the point is -6 and there are two digits, so eight decimals and exponent form;
    // 1e-7 has one digit and just fits with seven.
    if (point > 7 || fraction > 7) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int exponent = point - 1;
        out += exponent < 0 ? "E-" : "E+";
        // The exponent has at least two digits, as in E+07.
        out += (std::abs(exponent) < 10 ? "0" : "") + std::to_string(std::abs(exponent));
        return out + " ";
    }
    // Puts back the zeros trimmed from whole numbers. With a point of zero or less nothing is
    // written, so 0.5 starts with the point.
    for (int i = 0; i < point; ++i)
        out += i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)] : '0';
    if (fraction > 0) {
        out += '.';
        // Starts below zero when zeros follow the point: 0.0015f has point -2, so two zeros come
        // before 15.
        for (int i = point; i < static_cast<int>(digits.size()); ++i)
            out += i < 0 ? '0' : digits[static_cast<std::size_t>(i)];
    }
    return out + " ";
}

}  // namespace

// The values reports print by the million: sizes, thirds and sixths of
// them, percentages with a decimal, and single values of every magnitude.
TEST(PlainNumber, AgreesWithTheRuleOverManyValues) {
    std::vector<float> values;
    for (int n = 0; n <= 200000; n += 13) {
        for (float divisor : {1.0f, 3.0f, 6.0f, 7.0f, 10.0f, 100.0f, 1000.0f, 1e6f})
            values.push_back(static_cast<float>(n) / divisor);
    }
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int i = 0; i < 60000; ++i) {
        // Random bits taken as a single cover every exponent evenly, tiny values included.
        // Infinities and NaN are left out, as they have no decimal digits to compare.
        std::uint32_t bits = random();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
        // and the range of sizes, where the short cuts apply
        values.push_back(std::ldexp(static_cast<float>(random() % (1 << 24)), static_cast<int>(random() % 48) - 40));
    }
    // Values beside the limits of the seven digits and of the exponent form, and exact binary
    // fractions. 9999999.5f cannot be held by a single and becomes 1e7.
    for (float edge : {9999999.0f, 9999999.5f, 1e7f, 1234567.5f, 999999.94f, 0.99999994f, 0.25f, 0.125f, 2.5e-8f, 1e-7f,
                       0x1p-20f, 0x1p-3f, 1048576.5f, 8388607.5f})
        values.push_back(edge);
    int wrong = 0;
    for (float v : values) {
        for (float signedValue : {v, -v}) {
            const std::string plain = plainNumber(signedValue);
            const std::string byRule = plainFormByTheRule(signedValue);
            // Every mismatch is counted but only the first ten are printed, so a broken rule does
            // not flood the log.
            if (plain != byRule && ++wrong <= 10)
                ADD_FAILURE() << signedValue << ": '" << plain << "', by the rule '" << byRule << "'";
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The form written in place: what it may write after itself is blanks, in
// the nine bytes from its start, and nothing further on.
TEST(PlainNumber, WrittenInPlaceLeavesBlanksAtMostNineBytesOn) {
    for (float v : {0.0f, 7.0f, 42.0f, 999.0f, 1000.0f, 65535.0f, 123456.0f, 9999999.0f, 1e7f, 0.5f, -3.0f, 16777216.0f,
                    0.1234567f, 65.9f, -0.25f, 1234.567f}) {
        SCOPED_TRACE(v);
        // Eight bytes more than the form may need, so that a write past its room lands in the
        // marker and not outside the array.
        char out[zanto::kPlainNumberRoom + 8];
        std::memset(out, 'x', sizeof out);
        char* end = zanto::plainNumberChars(v, out);
        // The end comes from the returned pointer; no terminating null is expected.
        const std::string form(out, end);
        EXPECT_EQ(form, plainFormByTheRule(v));
        for (const char* p = end; p < out + sizeof out; ++p) {
            // Blanks here are allowed, not required. Longer forms, such as that of 16777216, end
            // beyond the ninth byte and meet only the strict check.
            if (p < out + 9) {
                EXPECT_TRUE(*p == ' ' || *p == 'x') << "byte " << p - out;
            } else {
                EXPECT_EQ(*p, 'x') << "byte " << p - out;
            }
        }
    }
}

// The digit writers the reports and the exports share: the digits, then
// blanks up to the eighth byte.
TEST(DigitWriters, DigitsThenBlanksToTheEighthByte) {
    struct Case {
        std::uint32_t n;
        int decimals;  // -1: wholeDigitsAndBlanks
        const char* text;
    };
    // The second number says how many of the digits stand after the point: 659 with 1 is 65.9.
    // Missing places are filled with zeros, so 42 with 3 is .042, with no zero before the point.
    const Case cases[] = {
        {0, -1, "0"},
        {9, -1, "9"},
        {10, -1, "10"},
        {1234567, -1, "1234567"},
        {9999999, -1, "9999999"},
        {0, 0, "0"},
        {42, 0, "42"},
        {5, 1, ".5"},
        {659, 1, "65.9"},
        {42, 3, ".042"},
        {1234567, 3, "1234.567"},
        {1234567, 7, ".1234567"},
        {1, 7, ".0000001"},
        {9999999, 1, "999999.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char out[16];
        std::memset(out, 'x', sizeof out);
        char* end = c.decimals < 0 ? zanto::wholeDigitsAndBlanks(c.n, out) : zanto::decimalChars(c.n, c.decimals, out);
        EXPECT_EQ(std::string(out, end), c.text);
        // Stricter than for the plain form: here the blanks must be there, and a marker left
        // before the eighth byte is a failure.
        for (const char* p = end; p < out + 8; ++p) EXPECT_EQ(*p, ' ') << "byte " << p - out;
        for (const char* p = std::max(end, out + 8); p < out + sizeof out; ++p)
            EXPECT_EQ(*p, 'x') << "byte " << p - out;
    }
}

// The column of the sign stays, so a positive number still begins with a blank.
TEST(NumberText, IsThePlainFormWithoutTheTrailingBlank) {
    EXPECT_EQ(numberText(152.0f), " 152");
    EXPECT_EQ(numberText(-1.0f), "-1");
    EXPECT_EQ(numberText(0.5f), " .5");
    EXPECT_EQ(numberText(0.0f), " 0");
    EXPECT_EQ(numberText(12345678.0f), " 1.234568E+07");
}

// Leading blanks are skipped but a tab is not. D serves as an exponent letter like E, and an
// exponent without digits is ignored, so "1E+" is 1. Values too large stop at FLT_MAX with their
// sign, and values too small become zero.
TEST(TextToNumber, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        float expected;
    };
    const Case cases[] = {
        {"12", 12.0f},
        {"   12", 12.0f},
        {"\t12", 0.0f},
        {"-3.5", -3.5f},
        {"+2", 2.0f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"00012", 12.0f},
        {"12.45", 12.45f},
        {"0.1", 0.1f},
        {"123456789", 123456789.0f},
        {"1 2", 1.0f},
        {"1.2.3", 1.2f},
        {"12abc", 12.0f},
        {"12 ", 12.0f},
        {"1E3", 1000.0f},
        {"1e-2", 0.01f},
        {"2D2", 200.0f},
        {"2d+2", 200.0f},
        {"-1.5E1", -15.0f},
        {".5e1", 5.0f},
        {"1E", 1.0f},
        {"1E+", 1.0f},
        {"1E 2", 1.0f},
        {"abc", 0.0f},
        {"", 0.0f},
        {"   ", 0.0f},
        {"-", 0.0f},
        {".", 0.0f},
        {"- 5", 0.0f},
        {"e5", 0.0f},
        {"1e39", FLT_MAX},
        {"-1e39", -FLT_MAX},
        {"3.4028236e38", FLT_MAX},
        {"1e999999999999999", FLT_MAX},
        {"-1e999999999999999", -FLT_MAX},
        {"1e-50", 0.0f},
        {"0e999999", 0.0f},
        {"3.4028234e38", FLT_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(textToNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TextToNumber, NegativeZeroReadsAsZero) {
    for (const char* text : {"-0", "-0.000", "-0E5", "-1e-60"}) {
        float value = textToNumber(text);
        EXPECT_EQ(value, 0.0f) << text;
        // Negative zero compares equal to 0.0f, so only the sign bit tells them apart.
        EXPECT_FALSE(std::signbit(value)) << text;
    }
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        float value;
        float expected;
    };
    // 8388607.5 is the largest single with a half; 1e20 is beyond 64-bit integers and must come
    // through unchanged.
    const Case cases[] = {
        {2.5f, 2.0f}, {3.5f, 4.0f}, {-2.5f, -2.0f}, {-3.5f, -4.0f}, {0.5f, 0.0f},   {1.5f, 2.0f},
        {2.4f, 2.0f}, {2.6f, 3.0f}, {-2.6f, -3.0f}, {7.0f, 7.0f},   {1e20f, 1e20f}, {8388607.5f, 8388608.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.value), c.expected) << c.value;
    EXPECT_FALSE(std::signbit(roundHalfEven(-0.4f)));
}

// Downwards means towards minus infinity, not towards zero: -0.5 gives -1.
TEST(IntFloor, RoundsDown) {
    struct Case {
        float value;
        float expected;
    };
    const Case cases[] = {
        {-1.5f, -2.0f}, {1.9f, 1.0f}, {-0.5f, -1.0f}, {2.0f, 2.0f}, {0.0f, 0.0f}, {-3.0f, -3.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(intFloor(c.value), c.expected) << c.value;
}
