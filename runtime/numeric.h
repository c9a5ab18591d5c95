// Numeric services: the seconds-since-midnight clock, the repeatable pseudo-random sequence,
// flooring, rounding to an Integer and the comparison of floating values.
#pragma once

#include <cstdint>

// Seconds since midnight from the host clock, rounded to the nearest Single.
float timer_seconds();
// The step that timer_seconds rounds: T hundredths (below 2^24) / 100, to the nearest Single.
float seconds_of_hundredths(std::uint32_t hundredths);

// Advances the 24-bit generator and returns seed / 2^24, a Single in [0, 1).
float next_random();

// The largest whole number not above x, of the same kind. A product of Singles is formed with
// the 64-bit significand first, as the floating-point environment forms it: floor_value(10.0L *
// next_random()) is exact, while the Single product 10.0f * r can round up to the next whole
// number (seed 11744051 gives 7 where the exact product floors to 6).
float floor_value(float x);
double floor_value(double x);
long double floor_value(long double x);

// x rounded to the nearest Integer, ties to even; outside -32768..32767 or NaN raises error 6.
std::int16_t round_to_int(double x);

enum class Comparison : std::int8_t { less = -1, equal = 0, greater = 1 };
// Exact comparison; a NaN operand raises error 6. A Single widens to a Double exactly.
Comparison compare_values(double a, double b);

// Puts the random sequence back at its start (for tests and the full-run harness).
void reset_random_state();
