// The sixteen significant digits of a Double, from its exact decimal expansion: the step of the
// number text that needs wide arithmetic. Pure functions over fixed-size integers, no state but
// constant tables; the number text and its tests are the only users.
#pragma once

#include <cstdint>

// The decimal form of a finite value between the steps of the conversion.
struct DecimalDigits {
    char sign;             // '-' for a value below zero, otherwise ' ' (negative zero too)
    std::uint64_t digits;  // d1 d2 ... dn as an integer; d1 is not 0
    int count;             // n: 16 after the rounding to 16 digits, trailing zeros kept
    int point;             // the magnitude is 0.d1 d2 ... dn x 10^point
};

// The exact decimal expansion of `value` (finite, not zero) rounded to 16 significant digits,
// to nearest; an exact tie leaves the 16th digit unchanged. A carry past the first digit gives
// 1000000000000000 and raises point by 1.
DecimalDigits sixteen_digits(double value);

// Exactly: the sign (-1, 0 or 1) of magnitude x 10^scale - (candidate + 1/2). The rare
// decisions that the scaled product cannot settle come here; -350 <= scale <= 350.
int compare_with_midpoint(double magnitude, int scale, std::uint64_t candidate);
