// The line format of the session, factors and coefficient files: items
// separated by commas, texts in double quotes, numbers in the plain form
// without blanks, CR LF at the end of every line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zanto {

// Content that cannot be read: an item missing at the end of the data, a
// number item that is not a number, an item longer than any text can be.
struct FormatError {
    enum Kind { EndOfData, NotANumber, TooLong } kind = EndOfData;
};

// Longest item the reader takes (the longest text the program can hold).
constexpr std::size_t kItemLimit = 32767;

// ---- Writing

// A text as it can stand between quotes: a double quote becomes a single
// quote, and a line end a blank, so every written file reads back.
std::string safeText(std::string_view text);

// "152", ".5", "-1", "1.234568E+07": the plain number form without blanks.
// A value that is not a finite number is written as the nearest one that is
// (0 for NaN, the largest single value for an infinity).
std::string numberItem(float value);
// Room numberChars needs.
constexpr std::size_t kNumberCharsRoom = 32;
// The same form written at `out` (kNumberCharsRoom bytes of room), without
// building a string; returns the end of the form. Up to eight bytes from
// its digits on, what lies after them may become blanks.
char* numberChars(float value, char* out);

// One line of items.
class LineBuilder {
public:
    LineBuilder& text(std::string_view text);
    LineBuilder& number(float value);
    // The line with its CR LF; the builder is empty again afterwards.
    std::string finish();

private:
    void separate();
    std::string line_;
    bool empty_ = true;
};

// ---- Reading

// True when the whole text (blanks around it aside) is a number: an optional
// sign, digits with at most one point (at least one digit), an optional
// exponent of E, e, D or d, an optional sign and digits.
bool isNumberText(std::string_view text);

// The text-to-number rule for the common short forms (up to 15 significant
// digits and powers of ten up to 22): true with the same value the rule
// gives, false when the text is not of that kind.
bool quickNumber(std::string_view text, float& value);

// Takes items in order, whatever the line splits: blanks and line ends before
// an item are skipped; a comma or a line end ends an item. A quoted item runs
// to its closing quote (commas inside belong to it), or to the line end when
// the quote is not closed; anything between the closing quote and the next
// comma or line end is ignored. An unquoted item loses its surrounding blanks.
class ItemReader {
public:
    // Fills the buffer with up to `capacity` bytes; 0 at the end of the data.
    using Fill = std::function<std::size_t(char* buffer, std::size_t capacity)>;

    // Reads data held in memory (not copied: it must outlive the reader).
    explicit ItemReader(std::string_view bytes);
    // Reads data in chunks of `chunk` bytes.
    explicit ItemReader(Fill fill, std::size_t chunk = 64 * 1024);

    // The next item; false when only blanks and line ends remain.
    bool next(std::string& item, bool& quoted);
    // The next item as a text; FormatError at the end of the data.
    std::string text();
    // The same into `into`, which keeps its storage from item to item.
    void text(std::string& into);
    // The next item as a number (text-to-number rule); FormatError at the end
    // of the data or when the item is quoted or not a number.
    float number();
    // The line (from 1) of the item last read, or of the end of the data
    // once it has been reached.
    long long line() const { return lineEnds_ + 1; }

    // The data from where the next item starts (blanks and line ends
    // skipped) to the end of what the buffer holds; empty at the end of the
    // data. For readers of whole lines in a form they know; skip() then
    // steps over what they took.
    std::string_view ahead();
    void skip(std::size_t count);
    // How many bytes of the data lie before the next one to be taken.
    long long offset() const { return before_ + (pos_ - base_); }

private:
    bool more();
    // Steps over blanks and line ends; false at the end of the data.
    bool skipToItem();
    static void append(std::string& item, const char* from, const char* to);

    Fill fill_;
    std::vector<char> buffer_;
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    const char* base_ = nullptr;  // where the bytes in hand start
    long long before_ = 0;        // bytes of the data before them
    bool finished_ = false;
    long long lineEnds_ = 0;  // line ends stepped over
    std::string item_;
};

}  // namespace zanto
