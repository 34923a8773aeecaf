// Number forms shared by every screen and report: numeric pictures, the plain
// number form, the text-to-number rule and whole-number rounding.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace zanto {

// Shortest decimal digits that read back as the same single-precision value,
// e.g. 12.45f -> "12.45", 0.5f -> "0.5", 1e7f -> "10000000". No exponent form.
std::string shortestDecimal(float value);

// Plain number form: a blank (or "-"), up to seven significant digits without a
// zero before the point, exponent form where needed, then one trailing blank.
//   152 -> " 152 ", 0.5 -> " .5 ", -1 -> "-1 ", 1/3 -> " .3333333 ", 1e7 -> " 1E+07 "
std::string plainNumber(float value);

// The same text without the trailing blank (" 152", "-1"), used to build labels.
std::string numberText(float value);

// The shortest decimal of a single magnitude as digits x 10^exponent (the
// digits without trailing zeros), for the common values: whole numbers below
// 1E+07, and values of up to seven digits with at most seven after the point.
// False for every other value, which then needs the general conversion.
bool shortDecimal(float magnitude, std::uint32_t& digits, int& exponent);

namespace detail {

// The eight digits of n (below 10^8), zeros first, the first digit in the
// lowest byte: the halves, quarters and digits split at once in the lanes of
// one word.
inline std::uint64_t eightDigits(std::uint32_t n) {
    const std::uint64_t halves = (n / 10000) | (static_cast<std::uint64_t>(n % 10000) << 32);
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007FULL;
    const std::uint64_t quarters = hundreds | ((halves - 100 * hundreds) << 16);
    const std::uint64_t tens = ((quarters * 103) >> 10) & 0x000F000F000F000FULL;
    return (tens | ((quarters - 10 * tens) << 8)) + 0x3030303030303030ULL;
}

// How many digits the eight of eightDigits(n) come to, less the zeros
// before the first: the low bytes of the word that hold '0'. The last digit
// always counts, zero or not.
inline int digitCountOf(std::uint64_t digits) {
    return 8 - (__builtin_ctzll((digits - 0x3030303030303030ULL) | (1ULL << 56)) >> 3);
}

// plainNumberChars for the values other than those it makes in line.
char* otherPlainNumberChars(float value, char* out);

// Half a unit of a single's last place, as a double, and how a tie at it
// goes: what the search for the fewest decimals that read back as the
// single needs to know of it.
struct LastPlace {
    double half;
    bool powerOfTwo;  // the gap below it is half as wide
    bool even;        // a tie goes to an even single
};

inline LastPlace lastPlaceOf(float magnitude) {
    std::uint32_t bits;
    __builtin_memcpy(&bits, &magnitude, sizeof bits);
    // 2^(e - 24) for the single's exponent e, built as a double.
    const std::uint64_t halfBits = static_cast<std::uint64_t>((bits >> 23) + (1023 - 127 - 24)) << 52;
    double half;
    __builtin_memcpy(&half, &halfBits, sizeof half);
    return LastPlace{half, (bits & 0x7FFFFF) == 0, (bits & 1) == 0};
}

enum class AtDecimals { ReadsBack, Misses, Tie };

// The whole number nearest `scaled`, a magnitude times `power` (10^k, so
// that the product is exact), in `nearest`: ReadsBack when, as a number of k
// decimals, it reads back as the magnitude, whose last place `place` is;
// Tie, with no number, when two are nearest. The distance from the nearest
// whole number is exact too, and the number reads back when it lies within
// half a unit of the last place (scaled alike), a tie going to an even
// single.
inline AtDecimals nearestAt(double scaled, double power, const LastPlace& place, double& nearest) {
    const double below = std::floor(scaled);
    const double rest = scaled - below;
    if (rest == 0.5) return AtDecimals::Tie;
    nearest = rest > 0.5 ? below + 1 : below;
    const double distance = rest > 0.5 ? 1 - rest : rest;
    const double reach = place.half * power * (place.powerOfTwo && nearest < scaled ? 0.5 : 1.0);
    return distance < reach || (distance == reach && place.even) ? AtDecimals::ReadsBack : AtDecimals::Misses;
}

// A magnitude from 0.05 up to below 1E+06, no whole number, whose fewest
// decimals are one (a percentage, a tenth): its digits, the decimal
// included.
inline bool oneDecimalDigits(float magnitude, std::uint32_t& digits) {
    double nearest = 0;
    if (nearestAt(static_cast<double>(magnitude) * 10, 10, lastPlaceOf(magnitude), nearest) != AtDecimals::ReadsBack)
        return false;
    digits = static_cast<std::uint32_t>(nearest);
    // A last digit of zero would be a whole number: the general rule has it.
    return digits % 10 != 0;
}

}  // namespace detail

// The digits of a whole number below 10^7 with blanks after them, eight
// bytes in all, written in one store; returns the end of the digits. The
// word is shifted down past the zeros before the first digit, and blanks
// come in from above.
inline char* wholeDigitsAndBlanks(std::uint32_t n, char* out) {
    const std::uint64_t digits = detail::eightDigits(n);
    const int length = detail::digitCountOf(digits);
    const std::uint64_t word = (digits >> (8 * (8 - length))) | (0x2020202020202020ULL << (8 * length));
    __builtin_memcpy(out, &word, 8);
    return out + length;
}

// The digits of n (below 10^7), `decimals` of them (up to seven) after a
// point, with no zero before the point when n has no more digits than that
// (".5"); returns the end. The eight bytes from `out` on are written: those
// after the digits become blanks.
char* decimalChars(std::uint32_t n, int decimals, char* out);

// Room plainNumberChars needs.
constexpr std::size_t kPlainNumberRoom = 32;

// The plain number form, trailing blank included, written at `out`
// (kPlainNumberRoom bytes of room) without building a string; returns the
// end of the form. Up to nine bytes from `out` on, what lies after the form
// may be overwritten with blanks: a whole number goes in with its blanks in
// one store. For the reports that print numbers by the million: the whole
// numbers from 0 to 9,999,999 (most sizes, and every record number) and the
// values of one decimal below 1E+06 (percentages) are made in line.
inline char* plainNumberChars(float value, char* out) {
    if (value >= 0 && value < 1e7f) {
        const auto whole = static_cast<std::uint32_t>(value);
        if (static_cast<float>(whole) == value) {
            *out = ' ';
            return wholeDigitsAndBlanks(whole, out + 1) + 1;
        }
        std::uint32_t digits = 0;
        if (value >= 0.05f && value < 1e6f && detail::oneDecimalDigits(value, digits)) {
            *out = ' ';
            out = decimalChars(digits, 1, out + 1);
            *out = ' ';
            return out + 1;
        }
    }
    return detail::otherPlainNumberChars(value, out);
}
// The digits of the plain form alone, for a finite magnitude (no sign, no
// blanks). Up to eight bytes from `out` on, what lies after them may become
// blanks.
char* plainMagnitudeChars(float magnitude, char* out);

// Fills a numeric picture with values in order. "#" digit position, "." decimal
// point, "," left of the point asks for thousands separators (one position);
// every other character is copied. A value too wide for its field is printed whole
// after "%". Several fields in one picture take the values in order; a picture
// with more fields than values leaves the rest as literal text, and values
// beyond the last field are ignored. A value that is exactly a single is read by
// the single's shortest decimal form; other doubles by their own shortest form.
std::string picturedNumber(std::string_view picture, std::span<const double> values);
std::string picturedNumber(std::string_view picture, std::initializer_list<double> values);
std::string picturedNumber(std::string_view picture, double value);

// Text-to-number rule: skips leading blanks only, optional sign, digits with at
// most one point, optional exponent (E, e, D or d); stops at the first other
// character; 0 when the text does not begin a number; -0 reads as 0; values
// beyond the single range become the largest single value of the same sign.
float textToNumber(std::string_view text);

// Whole-number conversion: nearest whole number, halves to even.
float roundHalfEven(float value);

// INT: rounds down to the next lower whole number.
float intFloor(float value);

}  // namespace zanto
