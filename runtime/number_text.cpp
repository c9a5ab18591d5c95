// The text of printed numbers: a sign position, the value with at most 7 (Single) or 15
// (Double) significant digits, in fixed layout while the digits fit and in exponent layout
// otherwise.
//
// Whole numbers below 10^7 (Single) or 10^15 (Double) are written straight from the integer:
// the countdown of the benchmark takes only that path. Every other finite value goes through
// the sixteen digits of its exact decimal expansion (number_digits.cpp), then the shortening to
// the kind's digits and the layout. Nothing here allocates, calls a library conversion or
// depends on a locale.
#include <bit>
#include <cstdint>
#include <string_view>

#include "runtime/number_digits.h"
#include "runtime/number_text.h"

namespace {

// The sign position, at most 21 further characters, and the blank that print_number adds.
constexpr int text_capacity = 23;

struct NumberTextState {
    char text[text_capacity];  // the text of the latest conversion, overwritten by the next
};

NumberTextState number_text;

constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;
constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t hidden_bit = std::uint64_t{1} << 52;
constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 51;

constexpr std::uint64_t powers_of_ten[] = {1,
                                           10,
                                           100,
                                           1000,
                                           10000,
                                           100000,
                                           1000000,
                                           10000000,
                                           100000000,
                                           1000000000,
                                           10000000000,
                                           100000000000,
                                           1000000000000,
                                           10000000000000,
                                           100000000000000,
                                           1000000000000000,
                                           10000000000000000};

// "00" "01" ... "99": two digits per lookup.
struct DigitPairs {
    char pairs[200];
};

constexpr DigitPairs make_digit_pairs() {
    DigitPairs table{};
    for (int i = 0; i < 100; ++i) {
        table.pairs[2 * i] = char('0' + i / 10);
        table.pairs[2 * i + 1] = char('0' + i % 10);
    }
    return table;
}

constexpr DigitPairs digit_pairs = make_digit_pairs();

// For values below 10^16.
int decimal_length(std::uint64_t value) {
    int length = 1;
    while (length < 16 && value >= powers_of_ten[length])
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
        end[0] = digit_pairs.pairs[2 * pair];
        end[1] = digit_pairs.pairs[2 * pair + 1];
    }
    if (value >= 10) {
        end -= 2;
        end[0] = digit_pairs.pairs[2 * value];
        end[1] = digit_pairs.pairs[2 * value + 1];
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

// Steps 3 to 6 for `digits`, the sixteen digits with the point of their first digit: keeps N
// digits (a first dropped digit of 5 to 9 rounds up), drops trailing zeros and lays them out
// from `out`. Returns the end of the text.
template <int N>
char* lay_out(char* out, std::uint64_t digits, int point, char exponent_letter) {
    // Step 3: the kept digits and the first dropped one, from the digits of step 2 and not
    // from the exact value. A carry out of the first digit leaves "1".
    constexpr std::uint64_t kept_unit = powers_of_ten[16 - N];
    std::uint64_t kept = digits / kept_unit;
    if ((digits / (kept_unit / 10)) % 10 >= 5) ++kept;
    if (kept == powers_of_ten[N]) {
        kept = powers_of_ten[N - 1];
        ++point;
    }
    int count = N;
    while (kept % 10 == 0) {
        kept /= 10;
        --count;
    }

    // Step 4: exponent layout when a digit falls outside the places 10^(N-1) .. 10^-N.
    char significant[16];
    write_digits(significant, kept, count);
    const std::string_view all(significant, std::size_t(count));
    const int last_place = point - count;
    if (point > N || last_place > N || last_place < -N) {
        // Step 6: d.ddd, the letter, the sign and at least two exponent digits.
        *out++ = significant[0];
        if (count > 1) {
            *out++ = '.';
            out = write_text(out, all.substr(1));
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
        return write_text(out, all);
    }
    if (point < count) {
        out = write_text(out, all.substr(0, std::size_t(point)));
        *out++ = '.';
        return write_text(out, all.substr(std::size_t(point)));
    }
    out = write_text(out, all);
    return write_zeros(out, point - count);
}

}  // namespace

std::string_view format_number(double value, NumberKind kind) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t magnitude_bits = bits & ~sign_bit;
    const int field = int(magnitude_bits >> 52);
    const std::uint64_t fraction = magnitude_bits & fraction_mask;
    char* const start = number_text.text;
    char* out = start;

    // Step 1: the sign position; negative zero has a blank.
    *out++ = (bits & sign_bit) != 0 && magnitude_bits != 0 ? '-' : ' ';
    if (magnitude_bits == 0) {
        *out++ = '0';
        return {start, std::size_t(out - start)};
    }
    if (field == 0x7FF) {
        // The indefinite NaN: sign set, only the top fraction bit set.
        const bool indefinite = (bits & sign_bit) != 0 && fraction == quiet_bit;
        out = write_text(out, indefinite ? "1.#IND" : not_finite_text(fraction));
        return {start, std::size_t(out - start)};
    }

    const int digit_budget = kind == NumberKind::single_kind ? 7 : 15;
    // A whole number below 2^53: its digits are exact. Below 10^N they print as they are.
    std::uint64_t digits = 0;
    int point = 0;
    bool whole_number = false;
    const int exponent = field - 1075;
    if (exponent >= -52 && exponent <= 0) {
        const std::uint64_t significand = fraction | hidden_bit;
        const int shift = -exponent;
        if ((significand & ((std::uint64_t{1} << shift) - 1)) == 0) {
            const std::uint64_t whole = significand >> shift;
            const int length = decimal_length(whole);
            if (length <= digit_budget) {
                write_digits(out, whole, length);
                return {start, std::size_t(out + length - start)};
            }
            digits = whole * powers_of_ten[16 - length];
            point = length;
            whole_number = true;
        }
    }
    if (!whole_number) {
        // Step 2 for everything else.
        const SixteenDigits sixteen = sixteen_digits(std::bit_cast<double>(magnitude_bits));
        digits = sixteen.digits;
        point = sixteen.point;
    }
    out = kind == NumberKind::single_kind ? lay_out<7>(out, digits, point, 'E')
                                          : lay_out<15>(out, digits, point, 'D');
    return {start, std::size_t(out - start)};
}

void print_number(double value, NumberKind kind, EndOfLine end_of_line) {
    const std::string_view text = format_number(value, kind);
    number_text.text[text.size()] = ' ';
    print_text({number_text.text, text.size() + 1}, end_of_line);
}
