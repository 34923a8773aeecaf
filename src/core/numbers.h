// Number forms shared by every screen and report: numeric pictures, the plain
// number form, the text-to-number rule and whole-number rounding.
#pragma once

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

}  // namespace detail

// The digits of a whole number below 10^7 with blanks after them, eight
// bytes in all, written in one store; returns the end of the digits. The
// zeros before the first digit are the low bytes of the word that hold '0':
// the word is shifted down past them, and blanks come in from above.
inline char* wholeDigitsAndBlanks(std::uint32_t n, char* out) {
    const std::uint64_t digits = detail::eightDigits(n);
    // The last digit always counts, zero or not.
    const int zeros = __builtin_ctzll((digits - 0x3030303030303030ULL) | (1ULL << 56)) & ~7;
    const std::uint64_t word = (digits >> zeros) | (0x2020202020202020ULL << (64 - zeros));
    __builtin_memcpy(out, &word, 8);
    return out + 8 - zeros / 8;
}

// The digits of n (below 10^7), `decimals` of them (up to seven) after a
// point, with no zero before the point when n has no more digits than that
// (".5"); returns the end. The eight bytes from `out` on are written: those
// after the digits become blanks.
char* decimalChars(std::uint32_t n, int decimals, char* out);

// Room plainNumberChars needs.
constexpr std::size_t kPlainNumberRoom = 32;

namespace detail {
// plainNumberChars for the values other than the whole numbers below 1E+07.
char* otherPlainNumberChars(float value, char* out);
}  // namespace detail

// The plain number form, trailing blank included, written at `out`
// (kPlainNumberRoom bytes of room) without building a string; returns the
// end of the form. Up to nine bytes from `out` on, what lies after the form
// may be overwritten with blanks: a whole number goes in with its blanks in
// one store. For the reports that print numbers by the million: the whole
// numbers from 0 to 9,999,999 (most sizes, and every record number) are made
// in line.
inline char* plainNumberChars(float value, char* out) {
    if (value >= 0 && value < 1e7f) {
        const auto whole = static_cast<std::uint32_t>(value);
        if (static_cast<float>(whole) == value) {
            *out = ' ';
            return wholeDigitsAndBlanks(whole, out + 1) + 1;
        }
    }
    return detail::otherPlainNumberChars(value, out);
}
// The digits of the plain form alone, for a finite magnitude (no sign, no
// blanks).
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
