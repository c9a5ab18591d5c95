// The seconds-since-midnight clock: the host's time of day in hundredths, held as a Single.
#include <cstdint>

#include "platform/host.h"
#include "runtime/numeric.h"

float seconds_of_hundredths(std::uint32_t hundredths) {
    // The quotient with the 64-bit significand, then rounded to a Single. No double rounding
    // can occur: unless 25 divides T (then T / 100 is exact), T / 100 lies at least
    // 1 / (100 x 2^k) from every Single midpoint j / 2^k, about 2^-7 of a Single unit, far more
    // than the 2^-40 of a unit that the first rounding can move it.
    return float(static_cast<long double>(hundredths) / 100.0L);
}

float timer_seconds() {
    const ClockReading clock = host_read_clock();
    // At most 8,639,999: below 2^24, every step exact.
    const auto hundredths = std::uint32_t(
        ((clock.hours * 60 + clock.minutes) * 60 + clock.seconds) * 100 + clock.hundredths);
    return seconds_of_hundredths(hundredths);
}
