// The drawing load of one benchmark run, described once for the benchmarks and the full-run
// harness: 2,000,000 circles around one centre in the run's viewport, radii 2 to 501 up and then
// 501 to 2 down, 2000 passes each, colours from the run's random sequence.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "bench/plain_circle.h"

// The graphics point of every circle, in the coordinates of the viewport below (screen pixel
// (321, 257)), and the viewport's corners in screen pixels, relative coordinates.
inline constexpr std::int16_t load_centre_x = 320;
inline constexpr std::int16_t load_centre_y = 190;
inline constexpr std::int16_t load_viewport_left = 1;
inline constexpr std::int16_t load_viewport_top = 67;
inline constexpr std::int16_t load_viewport_right = 639;
inline constexpr std::int16_t load_viewport_bottom = 479;

inline constexpr int load_passes = 2000;  // per sweep
inline constexpr int load_smallest_radius = 2;
inline constexpr int load_largest_radius = 501;
inline constexpr int load_circles =
    2 * load_passes * (load_largest_radius - load_smallest_radius + 1);
static_assert(load_circles == 2'000'000);

// The run's random sequence as the colour of each circle: a 24-bit linear congruential seed,
// and floor(10 * seed / 2^24).
struct LoadColours {
    std::uint32_t seed = 327680;
    std::int16_t next() {
        seed = std::uint32_t((std::uint64_t{seed} * 16598013u + 12820163u) & 0xFFFFFFu);
        return std::int16_t((seed * 10u) >> 24);
    }
};

// Calls visit(radius) for every circle of the load, in the run's order.
template <typename Visit>
inline void for_each_load_radius(Visit&& visit) {
    for (int pass = 0; pass < load_passes; ++pass) {
        for (int radius = load_smallest_radius; radius <= load_largest_radius; ++radius)
            visit(radius);
    }
    for (int pass = 0; pass < load_passes; ++pass) {
        for (int radius = load_largest_radius; radius >= load_smallest_radius; --radius)
            visit(radius);
    }
}

// The plain midpoint recurrence (plain_circle.h) of one circle of the load, for the benchmarks'
// counts. Calls visit(column, row) for the eight points of every step, in screen pixels around
// the load's centre, repeats and points outside the viewport included; returns the number of
// steps.
template <typename Visit>
inline std::int64_t each_load_point(int r, Visit&& visit) {
    const int cx = load_viewport_left + load_centre_x, cy = load_viewport_top + load_centre_y;
    return each_plain_step(r, [&](int x, int y) {
        for (const int sx : {-1, 1}) {
            for (const int sy : {-1, 1}) {
                visit(cx + sx * x, cy + sy * y);
                visit(cx + sx * y, cy + sy * x);
            }
        }
    });
}
