/*
 * Turns numbers and texts into comma-separated lines and reads such items back. LineBuilder
 * collects the items of one line, passing numbers through numberItem, and finish hands the line
 * over with its CR LF and empties the builder for the next. ItemReader walks either bytes held by
 * the caller or a buffer refilled through a callback, and next cuts out one item at a time for
 * text and number. A number read back goes through quickNumber first, and only what that declines
 * takes the slower isNumberText and textToNumber route.
 */
#include "files/line_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "console/numbers.h"

namespace zanto {

namespace {

// Powers of ten up to 1e22 are exact as doubles and 1e23 is not, so the table ends here. The scale
// check in quickNumber keeps the index inside it.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// False means only that this short path declines, not that the text is malformed; `value` is then
// left untouched. The whole text must be used up, so even a trailing space declines. Example:
// "-1.25E1" gives mantissa 125, fraction 2 and exponent 1, so scale is -1 and the result is -(125
// / 10) = -12.5.
bool quickNumber(std::string_view text, float& value) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    bool anyDigit = false;
    for (; i < n; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (point) ++fraction;
            // Leading zeros don't use up the digit limit, but those after the point have already
            // been counted in `fraction`: "0.001" ends as mantissa 1, fraction 3.
            if (mantissa == 0 && c == '0') continue;
            // Fifteen digits stay below 2^53, so the mantissa converts to double exactly.
            if (++digits > 15) return false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return false;
    int exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        ++i;
        bool exponentNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) exponentNegative = text[i++] == '-';
        int exponentDigits = 0;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (++exponentDigits > 4) return false;
            exponent = exponent * 10 + (text[i] - '0');
        }
        if (exponentDigits == 0) return false;
        if (exponentNegative) exponent = -exponent;
    }
    if (i != n) return false;
    // Zero is settled before the scale check, so "0E99" is accepted; the sign is dropped.
    if (mantissa == 0) {
        value = 0.0f;
        return true;
    }
    int scale = exponent - fraction;
    if (scale < -22 || scale > 22) return false;
    // Both operands are exact doubles, so one operation rounds correctly, and
    // rounding that double to single gives the correctly rounded single too.
    double m = static_cast<double>(mantissa);
    double v = scale >= 0 ? m * kPowersOfTen[scale] : m / kPowersOfTen[-scale];
    value = static_cast<float>(negative ? -v : v);
    return true;
}

std::string safeText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '"') c = '\'';
        if (c == '\r' || c == '\n') c = ' ';
    }
    return out;
}

// The result never has a leading space, and no zero stands before the point: 0.05 gives ".05". NaN
// is written as 0 and an infinity as the largest finite single of its sign.
std::string numberItem(float value) {
    if (std::isnan(value)) value = 0;
    if (std::isinf(value)) value = std::copysign(std::numeric_limits<float>::max(), value);
    // Whole numbers of up to seven digits are their own shortest form.
    if (std::fabs(value) < 1e7f && value == std::trunc(value)) {
        char whole[16];
        auto done = std::to_chars(whole, whole + sizeof whole, static_cast<long>(value));
        return value == 0 ? std::string("0") : std::string(whole, done.ptr);
    }
    // The plain form's steps on a small buffer: the shortest digits, rounded
    // to seven, halves away from zero. The exponent form is left to numberText.
    char scientific[32];
    auto converted = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
    const char* p = scientific;
    const char* end = converted.ptr;
    bool negative = *p == '-';
    if (negative) ++p;
    char digits[24];
    int count = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.' && count < 20) digits[count++] = *p;
    int exponent = 0;
    if (p < end) {
        const char* e = p + 1;
        bool exponentNegative = *e == '-';
        if (*e == '-' || *e == '+') ++e;
        for (; e < end; ++e) exponent = exponent * 10 + (*e - '0');
        if (exponentNegative) exponent = -exponent;
    }
    // `point` is the number of digits before the decimal point, zero or negative for values below
    // 0.1 or so: 12.5 arrives as 1.25e+01, giving digits 125 and point 2, while 0.05 gives digit 5
    // and point -1.
    int point = exponent + 1;
    int first = 0;
    while (first < count && digits[first] == '0') ++first;
    if (first == count) return "0";
    std::memmove(digits, digits + first, static_cast<std::size_t>(count - first));
    count -= first;
    point -= first;
    if (count > 7) {
        bool up = digits[7] >= '5';
        count = 7;
        for (int i = 6; up && i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                up = false;
            }
        }
        // The carry ran through all seven nines: digits 99999996 become a single 1 with the point
        // one place further right.
        if (up) {
            digits[0] = '1';
            count = 1;
            ++point;
        }
    }
    while (count > 0 && digits[count - 1] == '0') --count;
    int fraction = count - point;
    // Seven places on either side is the limit of the plain form. 0.00012345 has point -3 and five
    // digits, so it needs eight places and goes to numberText.
    if (point > 7 || fraction > 7) {
        std::string text = numberText(value);
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        return text;
    }
    std::string text;
    if (negative) text += '-';
    if (point <= 0) {
        text += '.';
        text.append(static_cast<std::size_t>(-point), '0');
        text.append(digits, static_cast<std::size_t>(count));
    } else if (point >= count) {
        // Rounding can leave a whole number here: 1999999.9 becomes digit 2 with point 7, and six
        // zeros fill it up.
        text.append(digits, static_cast<std::size_t>(count));
        text.append(static_cast<std::size_t>(point - count), '0');
    } else {
        text.append(digits, static_cast<std::size_t>(point));
        text += '.';
        text.append(digits + point, static_cast<std::size_t>(count - point));
    }
    return text;
}

void LineBuilder::separate() {
    if (!empty_) line_ += ',';
    empty_ = false;
}

// Quotes and line ends are replaced because ItemReader::next would end the item at them. The scan
// begins after the opening quote, leaving that quote and the earlier items alone.
LineBuilder& LineBuilder::text(std::string_view text) {
    separate();
    line_ += '"';
    std::size_t start = line_.size();
    line_ += text;
    for (std::size_t i = start; i < line_.size(); ++i) {
        if (line_[i] == '"') line_[i] = '\'';
        if (line_[i] == '\r' || line_[i] == '\n') line_[i] = ' ';
    }
    line_ += '"';
    return *this;
}

LineBuilder& LineBuilder::number(float value) {
    separate();
    line_ += numberItem(value);
    return *this;
}

std::string LineBuilder::finish() {
    std::string line = std::move(line_);
    line += "\r\n";
    // A moved-from string has no specified content, so it is cleared before the builder is used
    // again.
    line_.clear();
    empty_ = true;
    return line;
}

// Checks the form only, with no limit on digits or exponent, so it accepts numbers that
// quickNumber declines for their length. Spaces around the number are allowed, spaces inside are
// not.
bool isNumberText(std::string_view text) {
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return false;
    std::size_t e = text.find_last_not_of(' ');
    text = text.substr(b, e - b + 1);
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (digit(text[i])) {
            ++digits;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        int exponentDigits = 0;
        while (i < text.size() && digit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) return false;
    }
    return i == text.size();
}

// Only pointers are kept, so the bytes must outlive the reader.
ItemReader::ItemReader(std::string_view bytes) : pos_(bytes.data()), end_(bytes.data() + bytes.size()) {}

// At least one byte of buffer is needed: with none, more would take the first fill for the end of
// the input.
ItemReader::ItemReader(Fill fill, std::size_t chunk) : fill_(std::move(fill)), buffer_(std::max<std::size_t>(chunk, 1)) {}

// Overwrites the buffer, so call it only once pos_ has reached end_. The first empty fill is
// final; the callback is not asked again.
bool ItemReader::more() {
    if (finished_ || !fill_) return false;
    std::size_t n = std::min(fill_(buffer_.data(), buffer_.size()), buffer_.size());
    if (n == 0) {
        finished_ = true;
        return false;
    }
    pos_ = buffer_.data();
    end_ = pos_ + n;
    return true;
}

void ItemReader::append(std::string& item, const char* from, const char* to) {
    if (item.size() + static_cast<std::size_t>(to - from) > kItemLimit) throw FormatError{};
    item.append(from, to);
}

// Returns false only when no item is left. Blank lines are skipped, while two commas in a row give
// an empty item. A quoted item keeps its spaces; an unquoted one loses them at both ends.
bool ItemReader::next(std::string& item, bool& quoted) {
    for (;;) {
        if (pos_ == end_ && !more()) return false;
        char c = *pos_;
        if (c != ' ' && c != '\r' && c != '\n') break;
        ++pos_;
    }
    item.clear();
    quoted = *pos_ == '"';
    if (quoted) {
        ++pos_;
        for (;;) {
            if (pos_ == end_ && !more()) return true;
            const char* p = pos_;
            while (p < end_ && *p != '"' && *p != '\r' && *p != '\n') ++p;
            append(item, pos_, p);
            pos_ = p;
            // Stopping at end_ means the buffer ran out, not the item, so the loop refills and
            // appends the next piece.
            if (p < end_) break;
        }
        if (*pos_ == '"') ++pos_;
        // Whatever stands between the closing quote and the next comma is not
        // part of the item.
        for (;;) {
            if (pos_ == end_ && !more()) return true;
            char c = *pos_;
            if (c == '\r' || c == '\n') return true;
            ++pos_;
            if (c == ',') return true;
        }
    }
    for (;;) {
        if (pos_ == end_ && !more()) break;
        const char* p = pos_;
        while (p < end_ && *p != ',' && *p != '\r' && *p != '\n') ++p;
        append(item, pos_, p);
        pos_ = p;
        if (p < end_) {
            // A comma is consumed, but a line end stays for the next call to skip; consuming it
            // here would make no empty item either way.
            if (*p == ',') ++pos_;
            break;
        }
    }
    while (!item.empty() && item.back() == ' ') item.pop_back();
    return true;
}

std::string ItemReader::text() {
    bool quoted;
    if (!next(item_, quoted)) throw FormatError{};
    return item_;
}

float ItemReader::number() {
    bool quoted;
    // `quoted` is set only when next succeeds, so the order of this test matters. A quoted number
    // is refused, and an empty item fails the isNumberText check below.
    if (!next(item_, quoted) || quoted) throw FormatError{};
    float value;
    if (quickNumber(item_, value)) return value;
    if (!isNumberText(item_)) throw FormatError{};
    return textToNumber(item_);
}

}  // namespace zanto
