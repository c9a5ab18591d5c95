// The repeatable 24-bit pseudo-random sequence that gives every circle its colour: its state
// (the draw itself is inline, in runtime/numeric.h).
#include "runtime/numeric.h"

RandomState g_random;

void reset_random_state() {
    g_random = RandomState{};
}
