// The drawing load of one run: 2,000,000 circles around the screen pixel (321, 257) in the run's
// viewport, radii 2 to 501 up and then down 2000 times each, colours from the run's random
// sequence. draw_circle against a literal baseline that calls point_in_viewport and set_pixel
// out of line for every point.
//
// Run: build-circle/bench/circle_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "display/display.h"
#include "display/display_state.h"
#include "platform/test_host.h"
#include "runtime/program.h"
#include "tests/fresh_state.h"

namespace {

// ---- The baseline: the rules written out plainly ----

[[gnu::noinline]] void baseline_set_pixel(int x, int y, int pixel_value) {
    set_pixel(x, y, pixel_value);
}

[[gnu::noinline]] void baseline_draw_circle(float radius, std::int16_t colour) {
    complete_display_set_up();
    const ScreenPoint centre = take_graphics_point();
    if (colour < -1) raise_error(error_illegal_function_call);
    if (std::signbit(radius)) raise_error(error_illegal_function_call);
    if (!std::isfinite(radius)) raise_error(error_overflow);
    const float rounded = std::nearbyint(radius);
    if (rounded > 32767.0f) raise_error(error_overflow);
    const int r = int(rounded);
    const ModeDescriptor& mode = *g_display.descriptor;
    const int value = colour == -1 ? mode.foreground_colour : colour;
    const int pixel = (value & 0xFF) != 0 ? 1 : 0;
    g_display.drawing_colour = pixel;

    const Viewport& v = g_graphics.viewport;
    const int cx = centre.x, cy = centre.y;
    const bool clip =
        !(cx - r >= v.left && cx + r <= v.right && cy - r >= v.top && cy + r <= v.bottom);
    const auto plot = [&](int dx, int dy) {
        const int px = cx + dx, py = cy + dy;
        if (clip && !point_in_viewport(std::int16_t(px), std::int16_t(py))) return;
        baseline_set_pixel(px, py, pixel);
    };
    int x = 0, y = r, d = 1 - r;
    for (;;) {
        plot(+y, -x);
        plot(-x, -y);
        plot(-y, +x);
        plot(+x, +y);
        plot(+x, -y);
        plot(-y, -x);
        plot(-x, +y);
        plot(+y, +x);
        if (x >= y) break;
        if (d >= 0) {
            d += 2 * (x - y) + 5;
            --y;
        } else {
            d += 2 * x + 3;
        }
        ++x;
    }
}

// ---- The load ----

constexpr int circles_per_run = 2'000'000;

// Points plotted by one circle: eight per step of the trace.
std::int64_t points_of(int r) {
    int x = 0, y = r, d = 1 - r;
    while (x < y) {
        if (d >= 0) {
            d += 2 * (x - y) + 5;
            --y;
        } else {
            d += 2 * x + 3;
        }
        ++x;
    }
    return 8 * std::int64_t(x + 1);
}

std::int64_t points_per_run() {
    std::int64_t pass = 0;
    for (int r = 2; r <= 501; ++r)
        pass += points_of(r);
    return 4000 * pass;
}

// The run's random sequence, as the colour of each circle: floor(10 * seed / 2^24).
struct Colours {
    std::uint32_t seed = 327680;
    std::int16_t next() {
        seed = std::uint32_t((std::uint64_t{seed} * 16598013u + 12820163u) & 0xFFFFFFu);
        return std::int16_t((seed * 10u) >> 24);
    }
};

template <void (*Draw)(float, std::int16_t)>
void run_load(benchmark::State& state) {
    set_up_run_screen();
    for (auto _ : state) {
        Colours colours;
        for (int outer = 0; outer < 2000; ++outer) {
            for (int radius = 2; radius <= 501; ++radius) {
                const std::int16_t colour = colours.next();
                set_graphics_point(320, 190);
                Draw(float(radius), colour);
            }
        }
        for (int outer = 0; outer < 2000; ++outer) {
            for (int radius = 501; radius >= 2; --radius) {
                const std::int16_t colour = colours.next();
                set_graphics_point(320, 190);
                Draw(float(radius), colour);
            }
        }
        benchmark::DoNotOptimize(g_display.raster);
        benchmark::ClobberMemory();
    }
    const auto per = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["per_circle"] = benchmark::Counter(circles_per_run, per);
    state.counters["per_point"] = benchmark::Counter(double(points_per_run()), per);
}

void BM_RunLoadBaseline(benchmark::State& state) {
    run_load<baseline_draw_circle>(state);
}
void BM_RunLoadDrawCircle(benchmark::State& state) {
    run_load<draw_circle>(state);
}

BENCHMARK(BM_RunLoadBaseline)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RunLoadDrawCircle)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
