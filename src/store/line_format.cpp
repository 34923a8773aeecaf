/*
 * Turns values into the comma-separated items of a saved line and takes such items back out of
 * bytes held in memory or delivered in chunks. ItemReader moves pos_ towards end_, and more()
 * replaces the whole buffer once the two meet, so an item cut by a chunk's end is collected in a
 * string by next(). number() goes from the cheapest route to the most general: bare digits, an
 * item standing whole in the buffer, then next(). The last two ask quickNumber first and turn to
 * isNumberText and textToNumber when it declines.
 */
#include "store/line_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/numbers.h"

namespace zanto {

namespace {

// The index is the exponent. The table stops at 1e22, the largest power of ten a double holds
// exactly; a longer one would break the single rounding in quickNumber.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// False means only that the shortcut does not apply: `value` is then untouched and the text may
// still be a number. Blanks are not skipped, so the caller strips them first.
bool quickNumber(std::string_view text, float& value) {
    const std::size_t n = text.size();
    // Most items are whole numbers of a few digits: converting the integer
    // rounds once, as the rule does.
    if (n > 0 && n <= 9) {
        // Nine digits give at most 999999999, which fits 32 bits without an overflow check.
        std::uint32_t whole = 0;
        std::size_t d = 0;
        while (d < n && text[d] >= '0' && text[d] <= '9')
            whole = whole * 10 + static_cast<std::uint32_t>(text[d++] - '0');
        if (d == n) {
            value = static_cast<float>(whole);
            return true;
        }
    }
    std::size_t i = 0;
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
            // Leading zeros do not use up the 15 digits, but those after the point are already
            // counted: "0.05" gives mantissa 5 and fraction 2.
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
    // Tested before the scale, so "0E99" is answered here; "-0" loses its sign.
    if (mantissa == 0) {
        value = 0.0f;
        return true;
    }
    // "12.5E3" has mantissa 125, fraction 1 and exponent 3: scale 2, hence 125 * 100 = 12500.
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

char* numberChars(float value, char* out) {
    if (std::isnan(value)) value = 0;
    if (std::isinf(value)) value = std::copysign(std::numeric_limits<float>::max(), value);
    // Whole numbers of up to seven digits are their own shortest form.
    if (std::fabs(value) < 1e7f) {
        // The bound above, with NaN already replaced, keeps this cast within int. Negative zero
        // becomes whole 0 and is written without a sign.
        const int whole = static_cast<int>(value);
        if (static_cast<float>(whole) == value) {
            if (whole < 0) *out++ = '-';
            return wholeDigitsAndBlanks(static_cast<std::uint32_t>(whole < 0 ? -whole : whole), out);
        }
    }
    // Everything else in the plain form, less its blanks.
    if (value < 0) *out++ = '-';
    return plainMagnitudeChars(std::fabs(value), out);
}

std::string numberItem(float value) {
    char text[kNumberCharsRoom];
    return std::string(text, numberChars(value, text));
}

void LineBuilder::separate() {
    if (!empty_) line_ += ',';
    empty_ = false;
}

LineBuilder& LineBuilder::text(std::string_view text) {
    separate();
    line_ += '"';
    // Starts after the opening quote, so that quote and the earlier items on the line are left
    // alone.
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
    char text[kNumberCharsRoom];
    line_.append(text, numberChars(value, text));
    return *this;
}

std::string LineBuilder::finish() {
    std::string line = std::move(line_);
    line += "\r\n";
    // A moved-from string has no specified content, so it is cleared before the next line; without
    // the reset of empty_ that line would begin with a comma.
    line_.clear();
    empty_ = true;
    return line;
}

// Judges the form, not the range: "1E99" passes. ".5" and "5." pass too, while ".", "1E+" and "1
// 2" fail.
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

ItemReader::ItemReader(std::string_view bytes)
    : pos_(bytes.data()), end_(bytes.data() + bytes.size()), base_(bytes.data()) {}

// pos_ and end_ start out equal, so the first read calls more(). A chunk of 0 is raised to 1, as a
// fill of no bytes would look like the end of the data.
ItemReader::ItemReader(Fill fill, std::size_t chunk)
    : fill_(std::move(fill)), buffer_(std::max<std::size_t>(chunk, 1)) {}

// Call it only when pos_ has reached end_: the buffer is overwritten, and views into it no longer
// hold their text.
bool ItemReader::more() {
    if (finished_ || !fill_) return false;
    std::size_t n = std::min(fill_(buffer_.data(), buffer_.size()), buffer_.size());
    if (n == 0) {
        finished_ = true;
        return false;
    }
    // Adds the length of the old chunk before base_ moves, which keeps offset() continuous across
    // refills.
    before_ += end_ - base_;
    pos_ = buffer_.data();
    base_ = pos_;
    end_ = pos_ + n;
    return true;
}

void ItemReader::append(std::string& item, const char* from, const char* to) {
    if (item.size() + static_cast<std::size_t>(to - from) > kItemLimit) throw FormatError{FormatError::TooLong};
    item.append(from, to);
}

bool ItemReader::skipToItem() {
    for (;;) {
        if (pos_ == end_ && !more()) return false;
        char c = *pos_;
        if (c != ' ' && c != '\r' && c != '\n') return true;
        // CR LF counts once, through its LF. Commas are not skipped here, so ",," still yields an
        // empty item.
        if (c == '\n') ++lineEnds_;
        ++pos_;
    }
}

bool ItemReader::next(std::string& item, bool& quoted) {
    if (!skipToItem()) return false;
    item.clear();
    quoted = *pos_ == '"';
    if (quoted) {
        ++pos_;
        for (;;) {
            // Data that ends inside an open quote still gives the item collected so far.
            if (pos_ == end_ && !more()) return true;
            const char* p = pos_;
            while (p < end_ && *p != '"' && *p != '\r' && *p != '\n') ++p;
            append(item, pos_, p);
            pos_ = p;
            if (p < end_) break;
        }
        if (*pos_ == '"') ++pos_;
        // Whatever stands between the closing quote and the next comma is not
        // part of the item.
        for (;;) {
            if (pos_ == end_ && !more()) return true;
            char c = *pos_;
            // The line end stays unread, so line() still names this item's line; skipToItem counts
            // it on the next call.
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
            if (*p == ',') ++pos_;
            break;
        }
    }
    while (!item.empty() && item.back() == ' ') item.pop_back();
    return true;
}

// The view may stop in the middle of a line and lasts only until the next refill.
std::string_view ItemReader::ahead() {
    if (!skipToItem()) return {};
    return std::string_view(pos_, static_cast<std::size_t>(end_ - pos_));
}

// Line ends passed here are not counted, so line() stays right only when they are left to
// skipToItem.
void ItemReader::skip(std::size_t count) { pos_ += std::min(count, static_cast<std::size_t>(end_ - pos_)); }

std::string ItemReader::text() {
    text(item_);
    return item_;
}

void ItemReader::text(std::string& into) {
    bool quoted;
    if (!next(into, quoted)) throw FormatError{};
}

float ItemReader::number() {
    if (!skipToItem()) throw FormatError{};
    {
        // Up to nine digits and the end of the item: the common case, taken
        // in one pass (what quickNumber gives for such an item).
        const char* p = pos_;
        const char* limit = end_ - pos_ > 9 ? pos_ + 9 : end_;
        std::uint32_t whole = 0;
        while (p < limit && *p >= '0' && *p <= '9') whole = whole * 10 + static_cast<std::uint32_t>(*p++ - '0');
        // Digits that run up to the end of the buffer may go on in the next chunk, so they are not
        // accepted here; pos_ has not moved, and the routes below start afresh.
        if (p > pos_ && p < end_ && (*p == ',' || *p == '\r' || *p == '\n')) {
            pos_ = *p == ',' ? p + 1 : p;
            return static_cast<float>(whole);
        }
    }
    // An unquoted item that ends within the buffer is read where it stands.
    if (*pos_ != '"') {
        const char* p = pos_;
        while (p < end_ && *p != ',' && *p != '\r' && *p != '\n') ++p;
        if (p < end_) {
            // This route bypasses append(), so it applies the same limit itself.
            if (static_cast<std::size_t>(p - pos_) > kItemLimit) throw FormatError{FormatError::TooLong};
            std::string_view item(pos_, static_cast<std::size_t>(p - pos_));
            pos_ = *p == ',' ? p + 1 : p;
            while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
            float value;
            if (quickNumber(item, value)) return value;
            // An empty item, as between two commas, ends here as NotANumber.
            if (!isNumberText(item)) throw FormatError{FormatError::NotANumber};
            return textToNumber(item);
        }
    }
    bool quoted;
    if (!next(item_, quoted)) throw FormatError{};
    if (quoted) throw FormatError{FormatError::NotANumber};
    float value;
    if (quickNumber(item_, value)) return value;
    if (!isNumberText(item_)) throw FormatError{FormatError::NotANumber};
    return textToNumber(item_);
}

}  // namespace zanto
