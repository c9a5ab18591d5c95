// Numeric services: the seconds-since-midnight clock, the repeatable pseudo-random sequence,
// flooring, rounding to an Integer and the comparison of floating values.
//
// The random draw, the flooring of Singles and Doubles, the rounding and the comparison are
// inline: the benchmark calls the first three for the colour of every circle and the last for
// its loops. Their rare error paths stay out of line, so that an error is still placed at the
// call site (just after the call of the error path, in the caller's code).
#pragma once

#include <cmath>
#include <cstdint>

#include "runtime/arithmetic_faults.h"
#include "runtime/processor_forms.h"

// Seconds since midnight from the host clock, rounded to the nearest Single.
float timer_seconds();
// The step that timer_seconds rounds: T hundredths (below 2^24) / 100, to the nearest Single.
float seconds_of_hundredths(std::uint32_t hundredths);

// The generator's state: 24 bits, 0..16777215.
struct RandomState {
    std::uint32_t seed = 327680;
};

extern RandomState g_random;

// Advances the 24-bit generator and returns seed / 2^24, a Single in [0, 1).
inline float next_random() {
    // The multiplier less one is divisible by four and the increment is odd, so the seed runs
    // through all 2^24 values. The product fits 64 bits; the low 24 bits are the new seed.
    g_random.seed =
        std::uint32_t((std::uint64_t{g_random.seed} * 16598013u + 12820163u) & 0xFFFFFFu);
    // At most 24 significant bits: the quotient is exact as a Single.
    return float(g_random.seed) * (1.0f / 16777216.0f);
}

// The largest whole number not above x, of the same kind. A product of Singles is formed with
// the 64-bit significand first, as the floating-point environment forms it: floor_value(10.0L *
// next_random()) is exact, while the Single product 10.0f * r can round up to the next whole
// number (seed 11744051 gives 7 where the exact product floors to 6).
//
// Below `whole_from` in magnitude a value's truncation fits the integer type and is exact; from
// there up every value of the kind is already whole (as are infinities, and NaN passes through,
// tested by a comparison that raises no flag for it). No library call.
template <typename Integer, typename Real>
inline Real floor_exactly(Real x, Real whole_from) {
    if (!(__builtin_isless(x, whole_from) && __builtin_isgreater(x, -whole_from))) return x;
    const Real truncated = Real(Integer(x));
    if (truncated > x) return truncated - Real(1);
    return truncated == x ? x : truncated;  // x itself keeps the sign of a zero
}

// Where the processor has SSE4.1 the floor is one instruction, which rounds towards minus
// infinity whatever the environment's rounding, raises no flag for an inexact result or a NaN,
// and keeps a zero's sign: the same results as floor_exactly, in a third of its time, which the
// benchmark's colour waits for. The operand is rounded in place, so the result depends on
// nothing else in its register.
inline float floor_value(float x) {
#if ZEMBLOR_X86_64_FORMS
    if (processor_has_sse41) [[likely]] {
        __asm__("roundss $9, %0, %0" : "+x"(x));
        return x;
    }
#endif
    return floor_exactly<std::int32_t>(x, 0x1p23f);
}
inline double floor_value(double x) {
#if ZEMBLOR_X86_64_FORMS
    if (processor_has_sse41) [[likely]] {
        __asm__("roundsd $9, %0, %0" : "+x"(x));
        return x;
    }
#endif
    return floor_exactly<std::int64_t>(x, 0x1p52);
}
long double floor_value(long double x);

// Raises error 6 at the call site of the inline service that calls it.
[[noreturn, gnu::noinline, gnu::cold]] void raise_overflow_at_caller();

// x rounded to the nearest Integer, ties to even; outside -32768..32767 or NaN raises error 6.
inline std::int16_t round_to_int(double x) {
    // A fault that made x is reported before x is looked at, where no trap reported it.
    if (float_exceptions_raised()) report_float_exceptions_here();
    // Exactly the values that round into -32768..32767, ties to even: -32768.5 gives -32768,
    // 32767.5 gives 32768. Outside (NaN too) is an overflow: so is a value that shows a fault
    // where no flag records it (an infinity or a NaN, arithmetic_faults.h).
    if (!(x >= -32768.5 && x < 32767.5)) raise_overflow_at_caller();
    // The conversion by the environment's rounding, to nearest with ties to even: one
    // instruction where the processor has it (and no call, as errno is not set).
    return std::int16_t(std::lrint(x));
}

// The same for a Single, converted as it is: every Single of the range converts exactly, so the
// result is the one through a Double, without the widening first (the benchmark's colour value
// is a Single, and the widening would lengthen the path to the circle's colour).
inline std::int16_t round_to_int(float x) {
    if (float_exceptions_raised()) report_float_exceptions_here();
    if (!(x >= -32768.5f && x < 32767.5f)) raise_overflow_at_caller();
    return std::int16_t(std::lrint(x));
}

enum class Comparison : std::int8_t { less = -1, equal = 0, greater = 1 };
// Exact comparison; a NaN operand raises error 6. A Single widens to a Double exactly.
inline Comparison compare_values(double a, double b) {
    if (float_exceptions_raised()) report_float_exceptions_here();
    if (fault_in_value(a) || fault_in_value(b)) [[unlikely]]
        report_float_exceptions_here();
    // The unordered test first, then "greater", what the loops' counters mostly are against
    // their bounds: a loop's test is one comparison.
    if (__builtin_isunordered(a, b)) [[unlikely]]
        raise_overflow_at_caller();
    if (a > b) return Comparison::greater;
    return a < b ? Comparison::less : Comparison::equal;
}

// Puts the random sequence back at its start (for tests and the full-run harness).
void reset_random_state();
