// The out-of-line parts of flooring, rounding and comparison (the rest is inline, in
// runtime/numeric.h). Out-of-range results and NaN operands raise error 6 before any operation
// that the floating-point environment would report.
#include <cmath>

#include "runtime/numeric.h"
#include "runtime/program.h"

long double floor_value(long double x) {
    return std::floor(x);
}

void raise_overflow_at_caller() {
    RAISE_AT_CALLER(error_overflow);
}
