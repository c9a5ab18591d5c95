// The text form of printed numbers: a sign position, at most 7 (Single) or 15 (Double)
// significant digits, fixed or exponent layout.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

enum class NumberKind : bool { single_kind, double_kind };

// The text of `value` (a Single widens exactly), sign position first, without the trailing
// blank. The text lives in one buffer that the next conversion overwrites.
std::string_view format_number(double value, NumberKind kind);

// The text of `value` followed by one blank: the item print_number prints. Same buffer.
std::string_view format_number_item(double value, NumberKind kind);

// The one text buffer of number conversion: the sign position, at most 21 further characters,
// and the blank that print_number adds. Every conversion overwrites it.
struct NumberTextState {
    char text[23];  // the text of the latest conversion
};

extern NumberTextState g_number_text;

// "00" "01" ... "99": two digits a lookup.
struct DecimalDigitPairs {
    char pairs[200];
};

inline constexpr DecimalDigitPairs decimal_digit_pairs = [] {
    DecimalDigitPairs table{};
    for (int i = 0; i < 100; ++i) {
        table.pairs[2 * i] = char('0' + i / 10);
        table.pairs[2 * i + 1] = char('0' + i % 10);
    }
    return table;
}();

// The whole number from 0 to 9999 that `value` is (negative zero too), as the countdown of the
// benchmark is, or short_whole_none. Its item is the same in both kinds: a blank for the sign,
// its digits with no leading zero, and a blank.
//
// No value raises a floating-point flag here but the inexact one, which is never reported. The
// bits of a non-negative Double order as its values, so one comparison of the bits leaves only
// the values from 0 to below 10000 (a NaN, an infinity, a negative value and negative zero go
// to the rare path): a comparison of the values would raise the invalid operation for a NaN.
// Adding 2^52 to such a value leaves its whole part, rounded, in the low bits of the sum, and
// taking 2^52 away again gives the value back exactly when it is whole. Two additions and no
// conversion, whose results would come later.
inline constexpr unsigned short_whole_none = 10000;

// The same test for the values from +0 to 9999 alone, negative zero left to the caller's other
// path: whether `value` is one of them, and then which, in `whole`. The sum less 2^52 is exact,
// and a non-negative value, so its bits equal those of `value` exactly when the two are equal:
// one comparison of integers.
inline bool positive_short_whole_number(double value, unsigned& whole) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    whole = 0;
    if (bits >= std::bit_cast<std::uint64_t>(10000.0)) return false;
    constexpr double two_to_52 = 0x1p52;
    const double sum = value + two_to_52;
    // The exponent of the sum is that of 2^52, above the low 32 bits.
    whole = std::uint32_t(std::bit_cast<std::uint64_t>(sum));
    return std::bit_cast<std::uint64_t>(sum - two_to_52) == bits;
}

inline unsigned short_whole_number(double value) {
    unsigned whole;
    if (positive_short_whole_number(value, whole)) [[likely]]
        return whole;
    constexpr std::uint64_t negative_zero = std::uint64_t{1} << 63;
    return std::bit_cast<std::uint64_t>(value) == negative_zero ? 0 : short_whole_none;
}

// The number of digits of `whole`, 0 to 9999.
constexpr int short_whole_digits(unsigned whole) {
    return 1 + int(whole >= 10) + int(whole >= 100) + int(whole >= 1000);
}

// format_number_item of such a number, `whole` (0 to 9999), inline where the countdown is
// printed. Written without the general path, which writes the same (the tests compare the two
// over every whole number to 10^5 and the edges of the test above).
inline std::string_view format_short_whole_item(unsigned whole) {
    // Four digits with their leading zeros after the room for a sign position, then the blank;
    // the text starts at the sign position just before the first kept digit.
    char* const text = g_number_text.text;
    std::memcpy(text + 1, decimal_digit_pairs.pairs + 2 * (whole / 100), 2);
    std::memcpy(text + 3, decimal_digit_pairs.pairs + 2 * (whole % 100), 2);
    text[5] = ' ';
    const int digits = short_whole_digits(whole);
    char* const start = text + 4 - digits;
    *start = ' ';
    return {start, std::size_t(digits + 2)};
}
