// Flooring, rounding to an Integer and the comparison of floating values. Out-of-range results
// and NaN operands raise error 6 here, before any operation that the floating-point
// environment would report.
#include <cmath>
#include <cstdint>

#include "runtime/arithmetic_faults.h"
#include "runtime/numeric.h"
#include "runtime/program.h"

namespace {

// Below `whole_from` in magnitude a value's truncation fits the integer type and is exact; from
// there up every value of the kind is already whole (as are infinities, and NaN passes through).
// No library call: the colour of every circle is floored.
template <typename Real, typename Integer, Real whole_from>
Real floor_exactly(Real x) {
    if (!(x < whole_from && x > -whole_from)) return x;
    const Real truncated = Real(Integer(x));
    if (truncated > x) return truncated - Real(1);
    return truncated == x ? x : truncated;  // x itself keeps the sign of a zero
}

}  // namespace

float floor_value(float x) {
    return floor_exactly<float, std::int32_t, 0x1p23f>(x);
}
double floor_value(double x) {
    return floor_exactly<double, std::int64_t, 0x1p52>(x);
}
long double floor_value(long double x) {
    return std::floor(x);
}

std::int16_t round_to_int(double x) {
    // A fault that made x is reported before x is looked at, where no trap reported it.
    check_float_exceptions(__builtin_return_address(0));
    if (std::isnan(x)) RAISE_AT_CALLER(error_overflow);
    // Outside this open window the rounded value is out of range whatever the fraction.
    if (!(x > -32769.0 && x < 32768.0)) RAISE_AT_CALLER(error_overflow);
    // Adding 1.5 x 2^52 leaves no bits below the units, so the sum is x rounded to a whole
    // number by the environment's rounding, to nearest with ties to even; taking the constant
    // away again is exact.
    constexpr double units_only = 0x1.8p52;
    const auto whole = std::int32_t((x + units_only) - units_only);
    if (whole < -32768 || whole > 32767) RAISE_AT_CALLER(error_overflow);
    return std::int16_t(whole);
}

Comparison compare_values(double a, double b) {
    check_float_exceptions(__builtin_return_address(0));
    if (std::isnan(a) || std::isnan(b)) RAISE_AT_CALLER(error_overflow);
    if (a < b) return Comparison::less;
    if (a > b) return Comparison::greater;
    return Comparison::equal;
}
