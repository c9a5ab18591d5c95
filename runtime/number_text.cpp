// The text of printed numbers: a sign position, the value with at most 7 (Single) or 15
// (Double) significant digits, in fixed layout while the digits fit and in exponent layout
// otherwise.
//
// Whole numbers below 10^7 (Single) or 10^15 (Double) are written straight from the integer;
// as items (the text and a blank), those from 0 to 9999, which the countdown of the benchmark
// prints, are written more directly still. Every other finite value goes through
// the sixteen digits of its exact decimal expansion (number_digits.cpp), then the shortening to
// the kind's digits and the layout. Nothing here allocates, calls a library conversion or
// depends on a locale.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/number_digits.h"
#include "runtime/number_text.h"

namespace {

constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;
constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t hidden_bit = std::uint64_t{1} << 52;
constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 51;

// 10^0 .. 10^16.
struct PowersOfTen {
    std::uint64_t values[17];
};

constexpr PowersOfTen make_powers_of_ten() {
    PowersOfTen table{};
    table.values[0] = 1;
    for (int i = 1; i < 17; ++i)
        table.values[i] = table.values[i - 1] * 10;
    return table;
}

constexpr PowersOfTen ten_to = make_powers_of_ten();

// For values below 10^16.
int decimal_length(std::uint64_t value) {
    int length = 1;
    while (length < 16 && value >= ten_to.values[length])
        ++length;
    return length;
}

// Writes the `length` decimal digits of `value` (which has no more) at `out`.
void write_digits(char* out, std::uint64_t value, int length) {
    char* end = out + length;
    while (value >= 100) {
        const std::uint64_t pair = value % 100;
        value /= 100;
        end -= 2;
        end[0] = decimal_digit_pairs.pairs[2 * pair];
        end[1] = decimal_digit_pairs.pairs[2 * pair + 1];
    }
    if (value >= 10) {
        end -= 2;
        end[0] = decimal_digit_pairs.pairs[2 * value];
        end[1] = decimal_digit_pairs.pairs[2 * value + 1];
    } else {
        end[-1] = char('0' + value);
    }
}

char* write_text(char* out, std::string_view text) {
    for (const char c : text)
        *out++ = c;
    return out;
}

char* write_zeros(char* out, int count) {
    for (int i = 0; i < count; ++i)
        *out++ = '0';
    return out;
}

// The text of a value that is not finite: the fixed string with the point after its first
// character.
std::string_view not_finite_text(std::uint64_t fraction) {
    if (fraction == 0) return "1.#INF";
    if ((fraction & quiet_bit) == 0) return "1.#SNAN";
    return "1.#QNAN";
}

// Step 3: keeps N digits, a first dropped digit of 5 to 9 rounding up, and drops trailing
// zeros. It works on the digits of step 2, not on the exact value.
template <int N>
void shorten(DecimalDigits& decimal) {
    constexpr std::uint64_t kept_unit = ten_to.values[16 - N];
    std::uint64_t kept = decimal.digits / kept_unit;
    if ((decimal.digits / (kept_unit / 10)) % 10 >= 5) ++kept;
    if (kept == ten_to.values[N]) {
        // A carry out of the first digit leaves "1".
        kept = ten_to.values[N - 1];
        ++decimal.point;
    }
    int count = N;
    while (kept % 10 == 0) {
        kept /= 10;
        --count;
    }
    decimal.digits = kept;
    decimal.count = count;
}

// Steps 4 to 6: the sign position and the digits in fixed or exponent layout from `out`.
// Returns the end of the text.
template <int N>
char* lay_out(char* out, const DecimalDigits& decimal, char exponent_letter) {
    const std::uint64_t kept = decimal.digits;
    const int count = decimal.count;
    const int point = decimal.point;
    *out++ = decimal.sign;

    // Step 4: exponent layout when a digit falls outside the places 10^(N-1) .. 10^-N.
    const int last_place = point - count;
    if (point > N || last_place > N || last_place < -N) {
        // Step 6: d.ddd, the letter, the sign and at least two exponent digits. The digits go
        // one place right, and the first moves back before the point.
        if (count > 1) {
            write_digits(out + 1, kept, count);
            out[0] = out[1];
            out[1] = '.';
            out += count + 1;
        } else {
            *out++ = char('0' + kept);
        }
        *out++ = exponent_letter;
        const int exponent = point - 1;
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        const int length = magnitude >= 100 ? 3 : 2;
        write_digits(out, std::uint64_t(magnitude), length);
        if (magnitude < 10) out[0] = '0';
        return out + length;
    }
    // Step 5: the fixed layout; no "0" before the point.
    if (point <= 0) {
        *out++ = '.';
        out = write_zeros(out, -point);
        write_digits(out, kept, count);
        return out + count;
    }
    if (point < count) {
        // The digits one place right, then the whole part moves back before the point.
        write_digits(out + 1, kept, count);
        for (int i = 0; i < point; ++i)
            out[i] = out[i + 1];
        out[point] = '.';
        return out + count + 1;
    }
    write_digits(out, kept, count);
    return write_zeros(out + count, point - count);
}

}  // namespace

NumberTextState g_number_text;

std::string_view format_number(double value, NumberKind kind) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t magnitude_bits = bits & ~sign_bit;
    const int field = int(magnitude_bits >> 52);
    const std::uint64_t fraction = magnitude_bits & fraction_mask;
    char* const start = g_number_text.text;
    char* out = start;

    // Step 1: the sign position; negative zero has a blank.
    const char sign = (bits & sign_bit) != 0 && magnitude_bits != 0 ? '-' : ' ';
    if (magnitude_bits == 0) {
        *out++ = sign;
        *out++ = '0';
        return {start, std::size_t(out - start)};
    }
    if (field == 0x7FF) {
        // Step 7. The indefinite NaN: sign set, only the top fraction bit set.
        const bool indefinite = (bits & sign_bit) != 0 && fraction == quiet_bit;
        *out++ = sign;
        out = write_text(out, indefinite ? "1.#IND" : not_finite_text(fraction));
        return {start, std::size_t(out - start)};
    }

    // A whole number below 2^53 has exact digits, at most 16. Below 10^N they print as they
    // are.
    const int digit_budget = kind == NumberKind::single_kind ? 7 : 15;
    DecimalDigits decimal{};
    const int exponent = field - 1075;
    const std::uint64_t significand = fraction | hidden_bit;
    if (exponent >= -52 && exponent <= 0 &&
        (significand & ((std::uint64_t{1} << -exponent) - 1)) == 0) {
        const std::uint64_t whole = significand >> -exponent;
        const int length = decimal_length(whole);
        if (length <= digit_budget) {
            *out++ = sign;
            write_digits(out, whole, length);
            return {start, std::size_t(out + length - start)};
        }
        decimal = {sign, whole * ten_to.values[16 - length], 16, length};
    } else {
        // Step 2 for everything else.
        decimal = sixteen_digits(value);
    }
    if (kind == NumberKind::single_kind) {
        shorten<7>(decimal);
        out = lay_out<7>(out, decimal, 'E');
    } else {
        shorten<15>(decimal);
        out = lay_out<15>(out, decimal, 'D');
    }
    return {start, std::size_t(out - start)};
}

std::string_view format_number_item(double value, NumberKind kind) {
    // Whole numbers from 0 to 9999, as the countdown prints, have the same text in both kinds:
    // the sign position, their digits, and the blank. Written without the general path, which
    // writes the same (the tests compare the two over every whole number to 10^5 and the edges).
    // Negative zero passes the test and prints as zero, with a blank for its sign, as there.
    const unsigned whole = short_whole_number(value);
    if (whole != short_whole_none) return format_short_whole_item(whole);
    const std::string_view text = format_number(value, kind);
    g_number_text.text[text.size()] = ' ';
    return {g_number_text.text, text.size() + 1};
}
