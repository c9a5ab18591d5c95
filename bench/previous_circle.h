// The previous implementation of draw_circle, kept as the second baseline of the circle benchmark
// so that every later change is measured against it in the same binary.
#pragma once

#include <cstdint>

void previous_draw_circle(float radius, std::int16_t colour);
