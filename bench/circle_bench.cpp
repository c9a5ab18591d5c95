// The drawing load of one run (bench/run_load.h): draw_circle against two baselines in the same
// binary, a literal one that calls point_in_viewport and set_pixel out of line for every point,
// and the previous implementation (bench/previous_circle.cpp).
//
// Run, pinned to one core, the repetitions of the three interleaved:
//   taskset -c 3 build/release/bench/circle_bench --benchmark_filter=RunLoad
//       --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
// per_step is the time of one step of the trace (eight points), per_visible that of one point
// the load writes into the viewport.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "bench/plain_circle.h"
#include "bench/previous_circle.h"
#include "bench/run_load.h"
#include "display/display.h"
#include "display/display_readout.h"
#include "display/raster.h"
#include "fresh_state/fresh_state.h"
#include "runtime/program.h"

namespace {

// ---- The baseline: the rules written out plainly ----

[[gnu::noinline]] void baseline_set_pixel(int x, int y, int pixel_value) {
    set_pixel(x, y, pixel_value);
}

// The drawing colour it leaves is not kept: nothing of the load reads it.
[[gnu::noinline]] void baseline_draw_circle(float radius, std::int16_t colour) {
    const ScreenPoint centre = take_graphics_point();
    if (colour < -1) raise_error(error_illegal_function_call);
    if (std::signbit(radius)) raise_error(error_illegal_function_call);
    if (!std::isfinite(radius)) raise_error(error_overflow);
    const float rounded = std::nearbyint(radius);
    if (rounded > 32767.0f) raise_error(error_overflow);
    const int r = int(rounded);
    const int value = colour == -1 ? 1 : colour;  // -1 is the foreground, 1
    const int pixel = (value & 0xFF) != 0 ? 1 : 0;

    const ViewportInfo v = viewport_info();
    const int cx = centre.x, cy = centre.y;
    const bool clip =
        !(cx - r >= v.left && cx + r <= v.right && cy - r >= v.top && cy + r <= v.bottom);
    const auto plot = [&](int dx, int dy) {
        const int px = cx + dx, py = cy + dy;
        if (clip && !point_in_viewport(std::int16_t(px), std::int16_t(py))) return;
        baseline_set_pixel(px, py, pixel);
    };
    each_plain_step(r, [&](int x, int y) {
        plot(+y, -x);
        plot(-x, -y);
        plot(-y, +x);
        plot(+x, +y);
        plot(+x, -y);
        plot(-y, -x);
        plot(-x, +y);
        plot(+y, +x);
    });
}

// ---- The load ----

struct PointCounts {
    std::int64_t steps;    // steps of the trace
    std::int64_t visible;  // points inside the viewport, repeats included
};

// One circle of the load around the run's centre, counted as the literal baseline plots it.
PointCounts counts_of(int r) {
    PointCounts counts{0, 0};
    const auto count = [&](int column, int row) {
        counts.visible += column >= load_viewport_left && column <= load_viewport_right &&
                          row >= load_viewport_top && row <= load_viewport_bottom;
    };
    counts.steps = each_load_point(r, count);
    return counts;
}

// The circles of radii first..last, `passes` times over.
PointCounts counts_of(int first, int last, int passes) {
    PointCounts all{0, 0};
    for (int r = first; r <= last; ++r) {
        const PointCounts circle = counts_of(r);
        all.steps += passes * circle.steps;
        all.visible += passes * circle.visible;
    }
    return all;
}

void report_counts(benchmark::State& state, double circles, PointCounts counts) {
    const auto per = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["per_circle"] = benchmark::Counter(circles, per);
    state.counters["per_step"] = benchmark::Counter(double(counts.steps), per);
    state.counters["per_visible"] = benchmark::Counter(double(counts.visible), per);
}

template <void (*Draw)(float, std::int16_t)>
void run_load(benchmark::State& state) {
    set_up_run_screen();
    for (auto _ : state) {
        LoadColours colours;
        for_each_load_radius([&](int radius) {
            set_graphics_point(load_centre_x, load_centre_y);
            Draw(float(radius), colours.next());
        });
        benchmark::DoNotOptimize(display_raster());
        benchmark::ClobberMemory();
    }
    report_counts(state, load_circles,
                  counts_of(load_smallest_radius, load_largest_radius, 2 * load_passes));
}

// A small part of the load, drawn once: the circles inside the viewport (radii 2 to 190) or
// those it clips (191 to 501), four passes. For counting instructions, e.g.
//   valgrind --tool=callgrind --toggle-collect='*draw_circle*'
//       build/release/bench/circle_bench --benchmark_filter=BM_InsideDrawCircle
constexpr int part_passes = 4;
constexpr int last_inside_radius = 190;

template <void (*Draw)(float, std::int16_t), int first, int last>
void draw_part(benchmark::State& state) {
    set_up_run_screen();
    for (auto _ : state) {
        LoadColours colours;
        for (int pass = 0; pass < part_passes; ++pass) {
            for (int radius = first; radius <= last; ++radius) {
                set_graphics_point(load_centre_x, load_centre_y);
                Draw(float(radius), colours.next());
            }
        }
        benchmark::DoNotOptimize(display_raster());
        benchmark::ClobberMemory();
    }
    report_counts(state, part_passes * (last - first + 1), counts_of(first, last, part_passes));
}

template <void (*Draw)(float, std::int16_t)>
void inside_part(benchmark::State& state) {
    draw_part<Draw, load_smallest_radius, last_inside_radius>(state);
}
template <void (*Draw)(float, std::int16_t)>
void clipped_part(benchmark::State& state) {
    draw_part<Draw, last_inside_radius + 1, load_largest_radius>(state);
}

void BM_RunLoadBaseline(benchmark::State& state) {
    run_load<baseline_draw_circle>(state);
}
void BM_RunLoadPrevious(benchmark::State& state) {
    run_load<previous_draw_circle>(state);
}
void BM_RunLoadDrawCircle(benchmark::State& state) {
    run_load<draw_circle>(state);
}

void BM_InsidePrevious(benchmark::State& state) {
    inside_part<previous_draw_circle>(state);
}
void BM_InsideDrawCircle(benchmark::State& state) {
    inside_part<draw_circle>(state);
}
void BM_ClippedPrevious(benchmark::State& state) {
    clipped_part<previous_draw_circle>(state);
}
void BM_ClippedDrawCircle(benchmark::State& state) {
    clipped_part<draw_circle>(state);
}

BENCHMARK(BM_RunLoadBaseline)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RunLoadPrevious)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RunLoadDrawCircle)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_InsidePrevious)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsideDrawCircle)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClippedPrevious)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClippedDrawCircle)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
