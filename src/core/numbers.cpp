#include "core/numbers.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace zanto {

namespace {

// A decimal number as a digit string: value = 0.digits x 10^point, so `point`
// is the count of digits before the decimal point (it may be negative or
// larger than the digit count). No leading or trailing zeros; zero has no
// digits at all.
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0;

    bool isZero() const { return digits.empty(); }
};

// Reads the "d.ddde+XX" text of a shortest scientific conversion.
Decimal fromScientific(std::string_view text) {
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] != '.') d.digits += text[i];
    }
    int exponent = 0;
    if (i < text.size()) exponent = std::atoi(std::string(text.substr(i + 1)).c_str());
    d.point = exponent + 1;

    std::size_t first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) return Decimal{};  // zero, sign dropped
    d.digits.erase(0, first);
    d.point -= static_cast<int>(first);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    return d;
}

template <typename T>
Decimal shortestOf(T value) {
    std::array<char, 64> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    return fromScientific(std::string_view(buffer.data(), result.ptr - buffer.data()));
}

// Program values are single precision, so a double that holds a single value
// is read by the single's shortest form (12.45f stays 12.45). Anything else,
// e.g. an intermediate product kept in double, keeps its own shortest form.
Decimal shortestOfDouble(double value) {
    if (std::fabs(value) <= FLT_MAX) {
        float single = static_cast<float>(value);
        if (static_cast<double>(single) == value) return shortestOf(single);
    }
    return shortestOf(value);
}

// Keeps `keep` digits of the digit string, rounding exact halves and above
// away from zero (the digits are exact, so a 5 at the cut is at least half).
void roundToDigits(Decimal& d, int keep) {
    int count = static_cast<int>(d.digits.size());
    if (keep >= count) return;
    bool roundUp = keep >= 0 && d.digits[keep] >= '5';
    if (keep <= 0) {
        if (roundUp) {
            d.digits = "1";
            d.point += 1;
        } else {
            d.digits.clear();
        }
        return;
    }
    d.digits.resize(keep);
    if (roundUp) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.point += 1;
        } else {
            ++d.digits[i];
        }
    }
    std::size_t last = d.digits.find_last_not_of('0');
    if (last == std::string::npos) {
        d.digits.clear();
    } else {
        d.digits.erase(last + 1);
    }
}

// Digit `index` of the digit string; positions beyond either end are zeros.
char digitAt(const Decimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

// Whole part digits, without leading zeros ("" for a value below 1).
std::string wholeDigits(const Decimal& d) {
    std::string whole;
    for (int i = 0; i < d.point; ++i) whole += digitAt(d, i);
    return whole;
}

std::string fractionDigits(const Decimal& d, int count) {
    std::string fraction;
    for (int i = 0; i < count; ++i) fraction += digitAt(d, d.point + i);
    return fraction;
}

std::string withSeparators(const std::string& whole) {
    std::string grouped;
    int size = static_cast<int>(whole.size());
    for (int i = 0; i < size; ++i) {
        if (i > 0 && (size - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    return grouped;
}

struct Field {
    std::size_t width = 0;  // characters of the field, point and commas included
    int decimals = 0;
    bool separators = false;
};

// A field begins at "#" (or at "." followed by "#"): "#" and "," between them,
// then optionally "." and more "#".
bool fieldStartsAt(std::string_view picture, std::size_t i) {
    if (picture[i] == '#') return true;
    return picture[i] == '.' && i + 1 < picture.size() && picture[i + 1] == '#';
}

Field readField(std::string_view picture, std::size_t start) {
    Field field;
    std::size_t i = start;
    while (i < picture.size()) {
        if (picture[i] == '#') {
            ++i;
        } else if (picture[i] == ',' && i > start && i + 1 < picture.size() && picture[i + 1] == '#') {
            field.separators = true;
            ++i;
        } else {
            break;
        }
    }
    if (i + 1 < picture.size() && picture[i] == '.' && picture[i + 1] == '#') {
        ++i;
        while (i < picture.size() && picture[i] == '#') {
            ++field.decimals;
            ++i;
        }
    }
    field.width = i - start;
    return field;
}

std::string fillField(const Field& field, double value) {
    if (!std::isfinite(value)) {
        std::array<char, 16> buffer{};
        auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        return "%" + std::string(buffer.data(), result.ptr);
    }
    Decimal d = shortestOfDouble(value);
    bool negative = d.negative;  // kept even when the value rounds to zero
    roundToDigits(d, d.point + field.decimals);

    std::string whole = wholeDigits(d);
    if (whole.empty()) whole = "0";
    if (field.separators) whole = withSeparators(whole);
    std::string tail;
    if (field.decimals > 0) tail = "." + fractionDigits(d, field.decimals);
    std::string sign = negative ? "-" : "";

    std::string text = sign + whole + tail;
    if (text.size() > field.width && whole == "0" && field.decimals > 0) {
        // The zero before the point gives way when its position is needed.
        std::string shorter = sign + tail;
        if (shorter.size() <= field.width) text = shorter;
    }
    if (text.size() > field.width) return "%" + text;
    return std::string(field.width - text.size(), ' ') + text;
}

}  // namespace

std::string shortestDecimal(float value) {
    Decimal d = shortestOf(value);
    if (d.isZero()) return "0";
    std::string whole = wholeDigits(d);
    if (whole.empty()) whole = "0";
    int fractionCount = static_cast<int>(d.digits.size()) - d.point;
    std::string text = d.negative ? "-" : "";
    text += whole;
    if (fractionCount > 0) text += "." + fractionDigits(d, fractionCount);
    return text;
}

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

}  // namespace

// The digits are made at once in one word, the point let in by moving the
// digits after it up a byte, and the word is stored with blanks after the
// form.
char* decimalChars(std::uint32_t n, int decimals, char* out) {
    if (decimals == 0) return wholeDigitsAndBlanks(n, out);
    const std::uint64_t digits = detail::eightDigits(n);
    const int length = std::max(detail::digitCountOf(digits), decimals);
    const std::uint64_t word = digits >> (8 * (8 - length));
    const int before = length - decimals;
    const std::uint64_t low = before == 0 ? 0 : ~0ULL >> (64 - 8 * before);
    std::uint64_t form = (word & low) | (std::uint64_t{'.'} << (8 * before)) | ((word & ~low) << 8);
    const int end = length + 1;
    if (end < 8) form |= 0x2020202020202020ULL << (8 * end);
    std::memcpy(out, &form, 8);
    return out + end;
}

namespace {

enum class Search { Found, TooManyDigits, Other };

// The nearest k-decimal number that reads back as a magnitude that is no
// whole number and at least 1E-07, for the fewest decimals k up to
// `maxDecimals`, with fewer digits than `limit` allows: its digits and k.
// TooManyDigits when every k-decimal number up to the limit misses; `k7`
// then holds the k whose nearest number has seven digits.
//
// The fewest decimals k that give a number reading back as the value make
// the shortest form, and the nearest k-decimal number is the one it shows.
// The scaled value is exact: 24 bits times 5^k, k <= 8, fit a double.
Search fewestDecimals(float magnitude, double limit, int maxDecimals, std::uint32_t& digits, int& k, int& k7) {
    const detail::LastPlace place = detail::lastPlaceOf(magnitude);
    const double exact = magnitude;
    k7 = -1;
    for (k = 1; k <= maxDecimals; ++k) {
        const double scaled = exact * kPowersOfTen[k];
        if (k7 < 0 && scaled >= 1e6) k7 = k;
        double nearest = 0;
        const detail::AtDecimals at = detail::nearestAt(scaled, kPowersOfTen[k], place, nearest);
        if (at == detail::AtDecimals::Tie) return Search::Other;  // two nearest numbers
        if (nearest >= limit) return Search::TooManyDigits;
        if (at == detail::AtDecimals::ReadsBack) {
            digits = static_cast<std::uint32_t>(nearest);
            return Search::Found;
        }
    }
    return Search::Other;
}

// Whole numbers below 1E+07 in the plain form, and the values whose shortest
// form rounds to seven digits with at most seven after the point; false for
// the rest.
//
// A shortest form of eight digits is rounded at its last digit. When no
// number of eight digits or fewer reads back as the value, no rounding
// boundary of seven digits lies among the numbers that do, so the shortest
// form rounds as the value itself does.
bool commonPlainDigits(float magnitude, char*& out) {
    if (!(magnitude < 1e7f)) return false;
    const auto whole = static_cast<std::uint32_t>(magnitude);
    if (static_cast<float>(whole) == magnitude) {
        out = wholeDigitsAndBlanks(whole, out);
        return true;
    }
    if (magnitude < 1e-7f) return false;
    std::uint32_t digits = 0;
    int k = 0;
    int k7 = 0;
    switch (fewestDecimals(magnitude, 1e8, 8, digits, k, k7)) {
        case Search::Found:
            if (digits >= 10000000) {
                digits = digits / 10 + (digits % 10 >= 5 ? 1 : 0);
                --k;
            }
            break;
        case Search::TooManyDigits:
            if (k7 < 0) return false;
            digits = static_cast<std::uint32_t>(std::floor(static_cast<double>(magnitude) * kPowersOfTen[k7] + 0.5));
            k = k7;
            break;
        case Search::Other: return false;
    }
    while (k > 0 && digits % 10 == 0) {
        digits /= 10;
        --k;
    }
    if (digits >= 10000000 || k > 7) return false;  // the exponent form
    out = decimalChars(digits, k, out);
    return true;
}

// The plain form of any finite magnitude: its shortest digits rounded to
// seven, halves away from zero, in the exponent form when more than seven
// digits would stand before or after the point.
char* generalPlainDigits(float magnitude, char* out) {
    char scientific[32];
    char* end =
        std::to_chars(scientific, scientific + sizeof scientific - 1, magnitude, std::chars_format::scientific).ptr;
    *end = '\0';  // for the exponent's atoi
    char digits[16];
    int count = 0;
    const char* p = scientific;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.' && count < 12) digits[count++] = *p;
    int point = std::atoi(p + 1) + 1;  // digits before the point
    if (count > 7) {
        const bool up = digits[7] >= '5';
        count = 7;
        for (int i = 6; up && i >= 0; --i) {
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
            if (i == 0) {
                digits[0] = '1';
                ++point;
            }
        }
    }
    while (count > 1 && digits[count - 1] == '0') --count;
    if (count == 1 && digits[0] == '0') {
        *out++ = '0';
        return out;
    }
    const int fraction = count - point;
    if (point > 7 || fraction > 7) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, static_cast<std::size_t>(count - 1));
            out += count - 1;
        }
        const int e = point - 1;
        *out++ = 'E';
        *out++ = e < 0 ? '-' : '+';
        const int m = e < 0 ? -e : e;
        if (m >= 100) *out++ = static_cast<char>('0' + m / 100);
        *out++ = static_cast<char>('0' + m / 10 % 10);
        *out++ = static_cast<char>('0' + m % 10);
        return out;
    }
    for (int i = 0; i < point; ++i) *out++ = i < count ? digits[i] : '0';
    if (fraction > 0) {
        *out++ = '.';
        for (int i = point; i < count; ++i) *out++ = i < 0 ? '0' : digits[i];
    }
    return out;
}

}  // namespace

bool shortDecimal(float magnitude, std::uint32_t& digits, int& exponent) {
    if (!(magnitude < 1e7f)) return false;
    const auto whole = static_cast<std::uint32_t>(magnitude);
    if (static_cast<float>(whole) == magnitude) {
        digits = whole;
        exponent = 0;
        while (digits >= 10 && digits % 10 == 0) {
            digits /= 10;
            ++exponent;
        }
        return true;
    }
    if (magnitude < 1e-7f) return false;
    std::uint32_t found = 0;
    int k = 0;
    int k7 = 0;
    if (fewestDecimals(magnitude, 1e7, 7, found, k, k7) != Search::Found) return false;
    digits = found;
    exponent = -k;
    return true;
}

char* plainMagnitudeChars(float magnitude, char* out) {
    if (!commonPlainDigits(magnitude, out)) out = generalPlainDigits(magnitude, out);
    return out;
}

char* detail::otherPlainNumberChars(float value, char* out) {
    if (!std::isfinite(value)) {
        const char* text = std::isnan(value) ? " nan " : (value < 0 ? "-inf " : " inf ");
        std::memcpy(out, text, 5);
        return out + 5;
    }
    *out++ = value < 0 ? '-' : ' ';
    out = plainMagnitudeChars(std::fabs(value), out);
    *out++ = ' ';
    return out;
}

std::string numberText(float value) {
    char text[kPlainNumberRoom];
    return std::string(text, plainNumberChars(value, text) - 1);
}

std::string plainNumber(float value) {
    char text[kPlainNumberRoom];
    return std::string(text, plainNumberChars(value, text));
}

std::string picturedNumber(std::string_view picture, std::span<const double> values) {
    std::string out;
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < picture.size()) {
        if (next < values.size() && fieldStartsAt(picture, i)) {
            Field field = readField(picture, i);
            out += fillField(field, values[next++]);
            i += field.width;
        } else {
            out += picture[i++];
        }
    }
    return out;
}

std::string picturedNumber(std::string_view picture, std::initializer_list<double> values) {
    return picturedNumber(picture, std::span<const double>(values.begin(), values.size()));
}

std::string picturedNumber(std::string_view picture, double value) {
    return picturedNumber(picture, std::span<const double>(&value, 1));
}

float textToNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // Significant digits and the power of ten that scales them to the value.
    std::string digits;
    long long scale = 0;
    bool anyDigit = false;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (seenPoint) --scale;
            if (c != '0' || !digits.empty()) digits += c;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return 0.0f;

    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::size_t j = i + 1;
        bool exponentNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            exponentNegative = text[j] == '-';
            ++j;
        }
        long long exponent = 0;
        bool exponentDigit = false;
        for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) {
            exponentDigit = true;
            if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
        }
        if (exponentDigit) scale += exponentNegative ? -exponent : exponent;
    }
    if (digits.empty()) return 0.0f;  // "-0" and friends read as plain 0

    // Far outside the single range either way; spare the converter huge exponents.
    long long magnitude = static_cast<long long>(digits.size()) + scale;
    if (magnitude > 60) return negative ? -FLT_MAX : FLT_MAX;
    if (magnitude < -60) return 0.0f;

    // No decimal point in this text, so the conversion does not depend on the locale.
    std::string normalized = digits + "e" + std::to_string(scale);
    float value = std::strtof(normalized.c_str(), nullptr);
    if (std::isinf(value)) value = FLT_MAX;
    if (value == 0.0f) return 0.0f;
    return negative ? -value : value;
}

float roundHalfEven(float value) {
    double v = value;
    double below = std::floor(v);
    double rest = v - below;
    double result = below;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0)) result = below + 1.0;
    return static_cast<float>(result) + 0.0f;  // no negative zero
}

float intFloor(float value) { return std::floor(value) + 0.0f; }

}  // namespace zanto
