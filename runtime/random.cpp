// The repeatable 24-bit pseudo-random sequence that gives every circle its colour.
#include <cstdint>

#include "runtime/numeric.h"

namespace {

struct RandomState {
    std::uint32_t seed = 327680;  // 24 bits, 0..16777215
};

RandomState random_state;

}  // namespace

float next_random() {
    // The multiplier less one is divisible by four and the increment is odd, so the seed runs
    // through all 2^24 values. The product fits 64 bits; the low 24 bits are the new seed.
    random_state.seed =
        std::uint32_t((std::uint64_t{random_state.seed} * 16598013u + 12820163u) & 0xFFFFFFu);
    // At most 24 significant bits: the quotient is exact as a Single.
    return float(random_state.seed) * (1.0f / 16777216.0f);
}

void reset_random_state() {
    random_state = RandomState{};
}
