// Flooring, rounding to an Integer and the comparison of floating values. Out-of-range results
// and NaN operands raise error 6 here, before any operation that the floating-point
// environment would report.
#include <cmath>
#include <cstdint>

#include "runtime/numeric.h"
#include "runtime/program.h"

float floor_value(float x) {
    return std::floor(x);
}
double floor_value(double x) {
    return std::floor(x);
}
long double floor_value(long double x) {
    return std::floor(x);
}

std::int16_t round_to_int(double x) {
    if (std::isnan(x)) RAISE_AT_CALLER(error_overflow);
    // Outside this open window the rounded value is out of range whatever the fraction.
    if (!(x > -32769.0 && x < 32768.0)) RAISE_AT_CALLER(error_overflow);
    const double below = std::floor(x);
    // Exact: |x| < 2^16, so x - floor(x) needs no more than the 53 bits of x.
    const double fraction = x - below;
    auto whole = std::int32_t(below);
    if (fraction > 0.5 || (fraction == 0.5 && (whole & 1) != 0)) ++whole;
    if (whole < -32768 || whole > 32767) RAISE_AT_CALLER(error_overflow);
    return std::int16_t(whole);
}

Comparison compare_values(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) RAISE_AT_CALLER(error_overflow);
    if (a < b) return Comparison::less;
    if (a > b) return Comparison::greater;
    return Comparison::equal;
}
