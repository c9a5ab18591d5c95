// The sixteen significant digits of a Double, from its exact decimal expansion.
//
// The usual way is one product of the 64-bit significand with the top 128 bits of a power of
// ten: its error is below 2^-71 of the last digit, so it decides every rounding except those
// that lie within 2^-64 below a half. Those (exact ties among them) are settled by an exact
// comparison in wide integers. Everything is fixed-size: no heap, no library conversion.
#include "runtime/number_digits.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

using Wide128 = unsigned __int128;

constexpr std::uint64_t ten_to_15 = 1000000000000000u;
constexpr std::uint64_t ten_to_16 = 10000000000000000u;
constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t hidden_bit = std::uint64_t{1} << 52;

// A non-negative integer in base 2^32, least significant word first. 40 words (1280 bits) hold
// the widest value formed: 10^340 (1130 bits) and 2^1120 while the table below is made, and at
// most 878 bits in compare_with_midpoint.
struct WideInteger {
    std::uint32_t words[40] = {};
    int size = 0;  // words in use; the top one is non-zero, and 0 means the value zero
};

constexpr WideInteger wide_from(std::uint64_t value) {
    WideInteger x;
    while (value != 0) {
        x.words[x.size++] = std::uint32_t(value);
        value >>= 32;
    }
    return x;
}

constexpr void multiply_small(WideInteger& x, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < x.size; ++i) {
        // At most (2^32 - 1)^2 + 2^32 - 1 < 2^64.
        const std::uint64_t product = std::uint64_t{x.words[i]} * factor + carry;
        x.words[i] = std::uint32_t(product);
        carry = product >> 32;
    }
    if (carry != 0) x.words[x.size++] = std::uint32_t(carry);
}

constexpr void multiply_power_of_five(WideInteger& x, int exponent) {
    constexpr std::uint32_t five_to_13 = 1220703125;  // the largest power of 5 below 2^32
    for (; exponent >= 13; exponent -= 13)
        multiply_small(x, five_to_13);
    std::uint32_t rest = 1;
    for (; exponent > 0; --exponent)
        rest *= 5;
    multiply_small(x, rest);
}

// Divides in place, rounding down.
constexpr void divide_small(WideInteger& x, std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = x.size - 1; i >= 0; --i) {
        const std::uint64_t part = (remainder << 32) | x.words[i];
        x.words[i] = std::uint32_t(part / divisor);
        remainder = part % divisor;
    }
    while (x.size > 0 && x.words[x.size - 1] == 0)
        --x.size;
}

constexpr void shift_left(WideInteger& x, int bits) {
    if (x.size == 0) return;
    const int word_shift = bits / 32;
    const int bit_shift = bits % 32;
    int top = x.size - 1 + word_shift;
    if (bit_shift != 0) {
        x.words[top + 1] = x.words[x.size - 1] >> (32 - bit_shift);
        for (int i = x.size - 1; i > 0; --i) {
            x.words[i + word_shift] =
                (x.words[i] << bit_shift) | (x.words[i - 1] >> (32 - bit_shift));
        }
        x.words[word_shift] = x.words[0] << bit_shift;
        if (x.words[top + 1] != 0) ++top;
    } else {
        for (int i = x.size - 1; i >= 0; --i)
            x.words[i + word_shift] = x.words[i];
    }
    for (int i = 0; i < word_shift; ++i)
        x.words[i] = 0;
    x.size = top + 1;
}

constexpr int bit_length(const WideInteger& x) {
    if (x.size == 0) return 0;
    return 32 * x.size - std::countl_zero(x.words[x.size - 1]);
}

constexpr bool bit_at(const WideInteger& x, int index) {
    if (index < 0 || index >= 32 * x.size) return false;
    return (x.words[index / 32] >> (index % 32)) & 1;
}

constexpr int compare(const WideInteger& a, const WideInteger& b) {
    if (a.size != b.size) return a.size < b.size ? -1 : 1;
    for (int i = a.size - 1; i >= 0; --i) {
        if (a.words[i] != b.words[i]) return a.words[i] < b.words[i] ? -1 : 1;
    }
    return 0;
}

// 10^scale from below: (high x 2^64 + low) x 2^exponent with high >= 2^63, the top 128 bits of
// the power rounded down, so the relative error is below 2^-127.
struct PowerOfTen {
    std::uint64_t high;
    std::uint64_t low;
    int exponent;
};

// The scales 16 - point over all finite Doubles: point runs from -323 (the least subnormal,
// 4.9E-324) to 309 (the largest Double, 1.8E+308).
constexpr int min_scale = -293;
constexpr int max_scale = 339;
// 2^1120 / 10^293 still has 147 bits, more than the 128 kept.
constexpr int reciprocal_bits = 1120;

constexpr PowerOfTen top_bits(const WideInteger& x, int exponent_offset) {
    const int length = bit_length(x);
    PowerOfTen power{0, 0, length - 128 + exponent_offset};
    for (int i = 0; i < 128; ++i) {
        if (!bit_at(x, length - 128 + i)) continue;
        if (i >= 64) {
            power.high |= std::uint64_t{1} << (i - 64);
        } else {
            power.low |= std::uint64_t{1} << i;
        }
    }
    return power;
}

constexpr std::array<PowerOfTen, max_scale - min_scale + 1> make_powers_of_ten() {
    std::array<PowerOfTen, max_scale - min_scale + 1> table{};
    WideInteger power = wide_from(1);
    for (int scale = 0; scale <= max_scale; ++scale) {
        table[scale - min_scale] = top_bits(power, 0);
        multiply_small(power, 10);
    }
    // floor(floor(x / 10^k) / 10) = floor(x / 10^(k+1)), so repeated division by ten keeps
    // every quotient the exact floor of 2^1120 / 10^k; its top bits are 10^-k from below.
    WideInteger reciprocal = wide_from(1);
    shift_left(reciprocal, reciprocal_bits);
    for (int k = 1; k <= -min_scale; ++k) {
        divide_small(reciprocal, 10);
        table[-k - min_scale] = top_bits(reciprocal, -reciprocal_bits);
    }
    return table;
}

constexpr std::array<PowerOfTen, max_scale - min_scale + 1> powers_of_ten = make_powers_of_ten();

static_assert(powers_of_ten[0 - min_scale].high == std::uint64_t{1} << 63);
static_assert(powers_of_ten[0 - min_scale].exponent == -127);
static_assert(powers_of_ten[1 - min_scale].high == std::uint64_t{10} << 60);
static_assert(powers_of_ten[-1 - min_scale].high == 0xCCCCCCCCCCCCCCCCu);  // 0.1 = 0.CCC..h / 8
static_assert(powers_of_ten[-1 - min_scale].exponent == -131);

// floor(e x log10 2) for |e| <= 1100: the constant is log10 2 x 2^64 rounded down, so the
// product falls short by less than 1100 x 2^-64, while no e x log10 2 with 0 < |e| <= 1100 lies
// within 4 x 10^-4 of a whole number (the closest is 485 x log10 2).
constexpr int floor_log10_pow2(int e) {
    constexpr std::int64_t log10_2 = 0x4D104D427DE7FBCC;
    return int((static_cast<__int128>(e) * log10_2) >> 64);
}

// The magnitude as significand x 2^exponent, the significand below 2^53.
struct BinaryParts {
    std::uint64_t significand;
    int exponent;
};

BinaryParts binary_parts(double magnitude) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int field = int(bits >> 52) & 0x7FF;
    if (field == 0) return {bits & fraction_mask, -1074};  // subnormal
    return {(bits & fraction_mask) | hidden_bit, field - 1075};
}

}  // namespace

DecimalDigits sixteen_digits(double value) {
    // Step 1: the magnitude as m x 2^q with m in [2^63, 2^64), subnormals included.
    const char sign = std::signbit(value) ? '-' : ' ';
    const double magnitude = std::fabs(value);
    const BinaryParts parts = binary_parts(magnitude);
    const int zeros = std::countl_zero(parts.significand);
    const std::uint64_t m = parts.significand << zeros;
    const int q = parts.exponent - zeros;

    // Step 2: the point from the binary exponent. 2^(q+63) <= magnitude < 2^(q+64), so the
    // estimate satisfies 10^(point-1) <= magnitude and is the true point or one below it.
    int point = floor_log10_pow2(q + 63) + 1;
    for (;;) {
        // Step 3: D = magnitude x 10^(16 - point), in [10^15, 10^17), as product x 2^-bits.
        // m x high < 2^128 - 2^65 and the carried-in part is below 2^64: no overflow. The
        // product lies in [2^126, 2^128), so fraction_bits lies in 69..79.
        const PowerOfTen& power = powers_of_ten[std::size_t(16 - point - min_scale)];
        const Wide128 product = Wide128{m} * power.high + ((Wide128{m} * power.low) >> 64);
        const int fraction_bits = -(q + power.exponent + 64);
        std::uint64_t digits = std::uint64_t(product >> fraction_bits);
        if (digits >= ten_to_16) {
            ++point;
            continue;
        }

        // Step 4: round. The product is never above the exact D and falls short of it by less
        // than D x 2^-127 (the power) plus 2^-fraction_bits (the dropped low word): below
        // 2^-71 for D < 2^54. So a fraction above one half means the exact one is above too, a
        // fraction more than 2^-64 below one half means the exact one is below, and only what
        // lies between needs the exact comparison. A fraction just below one also rounds up,
        // and one just above zero down, whichever side of the whole number the exact D lies.
        const Wide128 one = 1;
        const Wide128 fraction = product & ((one << fraction_bits) - 1);
        const Wide128 half = one << (fraction_bits - 1);
        bool up = fraction > half;
        if (!up && half - fraction < (one << (fraction_bits - 64))) {
            up = compare_with_midpoint(magnitude, 16 - point, digits) > 0;
        }
        if (up) ++digits;
        if (digits == ten_to_16) {
            digits = ten_to_15;
            ++point;
        }
        return {sign, digits, 16, point};
    }
}

int compare_with_midpoint(double magnitude, int scale, std::uint64_t candidate) {
    // m x 2^q x 5^s x 2^s against (2c + 1) / 2, both sides doubled and the power of five moved
    // to the side where it multiplies: m x 5^max(s,0) x 2^(q+s+1) against (2c+1) x 5^max(-s,0).
    const BinaryParts parts = binary_parts(magnitude);
    WideInteger left = wide_from(parts.significand);
    // 2c + 1 fits: the candidates are below 10^17 < 2^57.
    WideInteger right = wide_from(2 * candidate + 1);
    if (scale >= 0) {
        multiply_power_of_five(left, scale);
    } else {
        multiply_power_of_five(right, -scale);
    }
    // Now left is below 2^(53 + 813) and right below 2^(58 + 813). The power of two decides
    // by length alone unless the lengths meet, so the shifted value never outgrows the other.
    const int shift = parts.exponent + scale + 1;
    const int left_length = bit_length(left) + (shift > 0 ? shift : 0);
    const int right_length = bit_length(right) + (shift < 0 ? -shift : 0);
    if (left_length != right_length) return left_length < right_length ? -1 : 1;
    if (shift > 0) shift_left(left, shift);
    if (shift < 0) shift_left(right, -shift);
    return compare(left, right);
}
