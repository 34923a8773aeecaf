/*
 * Checks the text form that lines of items take, in both directions: numberItem, safeText and
 * LineBuilder write it, ItemReader splits it into items again, and isNumberText, textToNumber and
 * quickNumber judge or convert a single number. Fixed cases pin the exact bytes and the items
 * expected from them. Two pseudo-random tests then compare pairs of functions that must agree:
 * numberItem with numberText, and quickNumber with textToNumber. Their generators start from fixed
 * seeds, so a failing value comes up again on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "store/line_format.h"

using namespace zanto;

namespace {

// One item as ItemReader.next hands it out. The comparison covers the flag too, so a quoted "1"
// and a bare 1 count as different items.
struct Item {
    std::string text;
    bool quoted;
    bool operator==(const Item&) const = default;
};

// Drains the reader until next returns false. The same string is refilled on each turn, so every
// item is copied into the list before the next call.
std::vector<Item> allItems(ItemReader& in) {
    std::vector<Item> items;
    std::string text;
    bool quoted;
    while (in.next(text, quoted)) items.push_back({text, quoted});
    return items;
}

std::vector<Item> itemsOf(std::string_view bytes) {
    ItemReader in(bytes);
    return allItems(in);
}

// The same bytes handed over `chunk` bytes at a time.
std::vector<Item> itemsInChunks(const std::string& bytes, std::size_t chunk) {
    // The callback holds this position by reference, so it must outlive the reader. For 8 bytes
    // asked for 3 at a time the callback returns 3, 3, 2 and then 0, which marks the end of the
    // data.
    std::size_t at = 0;
    ItemReader in(
        [&](char* buffer, std::size_t capacity) {
            std::size_t n = std::min(capacity, bytes.size() - at);
            bytes.copy(buffer, n, at);
            at += n;
            return n;
        },
        chunk);
    return allItems(in);
}

}  // namespace

TEST(LineFormat, NumbersAreThePlainFormWithoutBlanks) {
    // Seven significant digits are kept and no zero stands before the point: 1/3 gives .3333333,
    // and 12345678 rounds to 1.234568E+07. Infinities are written as the largest single with their
    // sign, and NaN as 0.
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {152, "152"},
        {0.5f, ".5"},
        {-1, "-1"},
        {0, "0"},
        {-0.0f, "0"},
        {1 / 3.0f, ".3333333"},
        {-0.0125f, "-.0125"},
        {12.45f, "12.45"},
        {1e7f, "1E+07"},
        {12345678, "1.234568E+07"},
        {1.2e-7f, "1.2E-07"},
        {std::numeric_limits<float>::infinity(), "3.402824E+38"},
        {-std::numeric_limits<float>::infinity(), "-3.402824E+38"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(numberItem(c.value), c.text) << c.value;
    // The largest single value reads back as itself, not as an infinity.
    const std::string largest = numberItem(std::numeric_limits<float>::max());
    ItemReader in(largest);
    // The seven digits 3.402824E+38 lie above the largest single, about 3.4028235E+38, far enough
    // that plain rounding would overflow. The reader has to clamp for this to hold.
    EXPECT_EQ(in.number(), std::numeric_limits<float>::max());
}

TEST(LineFormat, LinesQuoteTextsSeparateByCommasAndEndWithCrLf) {
    EXPECT_EQ(LineBuilder().text("PROJECT X").number(20.5f).number(-1).text("").finish(),
              "\"PROJECT X\",20.5,-1,\"\"\r\n");
    EXPECT_EQ(LineBuilder().finish(), "\r\n");
    LineBuilder b;
    b.number(1).finish();
    EXPECT_EQ(b.number(2).finish(), "2\r\n");  // a finished builder starts over
}

TEST(LineFormat, DoubleQuotesInTextsBecomeSingleQuotes) {
    EXPECT_EQ(safeText("say \"hi\""), "say 'hi'");
    // The carriage return and the line feed each become a blank, hence two blanks. Left in, they
    // would end the line inside the text.
    EXPECT_EQ(safeText("two\r\nlines"), "two  lines");
    std::string line = LineBuilder().text("a \"b, c\" d").number(3).finish();
    EXPECT_EQ(line, "\"a 'b, c' d\",3\r\n");
    ItemReader in(line);
    EXPECT_EQ(in.text(), "a 'b, c' d");
    EXPECT_EQ(in.number(), 3);
}

TEST(LineFormat, ItemsAreTakenInOrderWhateverTheLineSplits) {
    std::vector<Item> expected = {{"a", true}, {"1", false}, {"2", false}, {"b", false}, {"3", false}};
    EXPECT_EQ(itemsOf("\"a\",1,2,b,3\r\n"), expected);
    EXPECT_EQ(itemsOf("\"a\"\r\n1\r\n2,b\r\n3"), expected);
    // A comma right before a line end adds no empty item, and neither does a blank line.
    EXPECT_EQ(itemsOf("\"a\",1,\r\n\r\n2\nb,\n  3  \n"), expected);
}

TEST(LineFormat, QuotedAndUnquotedItems) {
    // An empty place between two commas is an item with empty text, while a line of blanks gives
    // none.
    struct Case {
        const char* bytes;
        std::vector<Item> items;
    } cases[] = {
        {"\" \",\"\"", {{" ", true}, {"", true}}},                    // blanks inside quotes stay
        {"\"x, y\",2", {{"x, y", true}, {"2", false}}},               // a comma inside quotes belongs to the text
        {"  plain text  ,2", {{"plain text", false}, {"2", false}}},  // unquoted: blanks around it go
        {"\"open\r\n5", {{"open", true}, {"5", false}}},              // an unclosed quote ends at the line end
        {"\"ab\"cd,5", {{"ab", true}, {"5", false}}},  // after the closing quote up to the comma: ignored
        {"1,,2", {{"1", false}, {"", false}, {"2", false}}},
        {"", {}},
        {" \r\n \r\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(itemsOf(c.bytes), c.items) << c.bytes;
}

TEST(LineFormat, ChunkBoundariesDoNotChangeTheItems) {
    std::string bytes = "\"Version 8.7.6 - 25 Oct 1989\"\r\n\"a, b\",1.5,-2\r\n  c ,\"d\"x,3E+02\r\n";
    std::vector<Item> whole = itemsOf(bytes);
    ASSERT_EQ(whole.size(), 7u);
    // At 1 byte a time, each CR and LF pair and each quoted text is split between reads. At 64 the
    // whole text of 63 bytes fits in one.
    for (std::size_t chunk : {1, 2, 3, 7, 64}) EXPECT_EQ(itemsInChunks(bytes, chunk), whole) << chunk;
}

TEST(LineFormat, NumberItemsMustBeWholeNumbers) {
    for (const char* good : {"152", " 12 ", "-1.5E+03", "+.5", "3d2", "7.", "1e-45"})
        EXPECT_TRUE(isNumberText(good)) << good;
    for (const char* bad : {"", "  ", "abc", ".", "-", "1E", "1E+", "12x", "1.2.3", "1 2", "--1", "0x10"})
        EXPECT_FALSE(isNumberText(bad)) << bad;
    ItemReader in("152,-1.5E+03,1E+99,-1E+99");
    EXPECT_EQ(in.number(), 152);
    EXPECT_EQ(in.number(), -1500);
    // Values beyond the range of a single are clamped to the largest one with their sign, and are
    // not errors.
    EXPECT_EQ(in.number(), std::numeric_limits<float>::max());
    EXPECT_EQ(in.number(), -std::numeric_limits<float>::max());
}

TEST(LineFormat, UnreadableItemsAndTheEndOfTheDataAreFormatErrors) {
    // In turn: no data, no number, a quoted number, an empty item and an exponent without digits.
    for (const char* bytes : {"", "abc", "\"5\"", ",", "1E"}) {
        ItemReader in(bytes);
        EXPECT_THROW(in.number(), FormatError) << bytes;
    }
    ItemReader text("\"only\"");
    EXPECT_EQ(text.text(), "only");
    EXPECT_THROW(text.text(), FormatError);
    std::string huge(kItemLimit + 1, 'x');
    ItemReader longItem(huge);
    EXPECT_THROW(longItem.text(), FormatError);
    // The limit itself is still allowed; one byte more throws.
    std::string longest(kItemLimit, 'x');
    ItemReader fits(longest);
    EXPECT_EQ(fits.text().size(), kItemLimit);
}

TEST(LineFormat, NumberItemsAgreeWithTheNumberText) {
    // Every kind of single: random bit patterns over the whole range, and
    // values with few digits near the forms' borders.
    std::uint32_t state = 12345;
    auto nextRandom = [&] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    // Some of these change form by rounding: 9999999.5f is already stored as 10000000, and
    // 0.99999995f rounds up to 1 at seven digits.
    std::vector<float> values = {9999999.0f, 9999999.5f, 0.99999995f, 1e-7f, 9.9999995e-8f, 1234567.5f, 0.00012345675f};
    for (int i = 0; i < 100000; ++i) {
        std::uint32_t bits = nextRandom();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
        // Steps of a thousandth from -1000 to 1000.
        values.push_back(static_cast<float>(static_cast<int>(nextRandom() % 2000001) - 1000000) / 1000.0f);
    }
    for (float v : values) {
        std::string expected = numberText(v);
        // numberText may put a blank in front of the number; an item has none.
        if (expected[0] == ' ') expected.erase(0, 1);
        ASSERT_EQ(numberItem(v), expected) << v;
    }
}

TEST(LineFormat, QuickNumbersAgreeWithTheTextToNumberRule) {
    std::uint32_t state = 777;
    auto nextRandom = [&] {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, the lowest simply alternating, so they
        // are dropped before the small remainders below are taken.
        return state >> 8;
    };
    for (int i = 0; i < 100000; ++i) {
        std::string text;
        if (nextRandom() % 4 == 0) text += nextRandom() % 2 ? "-" : "+";
        int digits = 1 + static_cast<int>(nextRandom() % 17);
        // Ranges from -1 to digits. Both ends mean no point, and 0 puts it before the first digit,
        // as in .123.
        int pointAt = static_cast<int>(nextRandom() % static_cast<std::uint32_t>(digits + 2)) - 1;
        for (int d = 0; d < digits; ++d) {
            if (d == pointAt) text += '.';
            text += static_cast<char>('0' + nextRandom() % 10);
        }
        if (nextRandom() % 3 == 0) {
            text += "EeDd"[nextRandom() % 4];
            if (nextRandom() % 2) text += nextRandom() % 2 ? "-" : "+";
            text += std::to_string(nextRandom() % 45);
        }
        float quick;
        // Forms that quickNumber declines are skipped; its result is read only after it returned
        // true.
        if (!quickNumber(text, quick)) continue;
        float rule = textToNumber(text);
        // Comparing bytes tells -0 from 0, which == would treat as equal.
        ASSERT_EQ(std::memcmp(&quick, &rule, sizeof quick), 0) << text << " " << quick << " " << rule;
    }
}
