// The drawing load of one run alone (bench/run_load.h), by draw_circle or by the reference
// (bench/reference_circle.cpp), one load a process, so that a timing tool can alternate the two
// as whole processes:
//   load_alone draw_circle | reference   draws the load once, prints its time and the raster's hash
//   load_alone check                     both, and exits with 1 unless they leave the same raster
//   load_alone estimate                  what bounds the load: its steps, points and words, the
//                                        clock rate found here, the floors they set and the
//                                        measured time of draw_circle beside them
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/reference_circle.h"
#include "bench/run_load.h"
#include "display/display.h"
#include "display/display_readout.h"
#include "tests/fresh_state.h"

namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t fnv1a(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

// The load by draw_circle on the run's screen; the raster it leaves into `raster`.
double draw_with_draw_circle(std::vector<std::uint8_t>& raster) {
    std::vector<std::int16_t> colours(load_circles);
    LoadColours sequence;
    for (auto& colour : colours)
        colour = sequence.next();
    set_up_run_screen();
    const auto start = Clock::now();
    std::size_t n = 0;
    for_each_load_radius([&](int radius) {
        set_graphics_point(load_centre_x, load_centre_y);
        draw_circle(float(radius), colours[n++]);
    });
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    raster.assign(display_raster(), display_raster() + raster_bytes);
    return elapsed.count();
}

double draw_with_reference(std::vector<std::uint8_t>& raster) {
    raster.assign(raster_bytes, 0);
    const auto start = Clock::now();
    reference_draw_load(raster.data());
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return elapsed.count();
}

// ---- What bounds the load ----

struct LoadCounts {
    std::int64_t steps = 0;           // of the trace, each yielding eight points
    std::int64_t visible_points = 0;  // inside the viewport, repeats included
    std::int64_t visible_words = 0;   // raster words holding a visible point, once a circle each
};

// The counts of one circle of the load: the plain recurrence, its points marked in a map of the
// raster's 64-pixel words.
LoadCounts counts_of(int r) {
    std::vector<bool> word_written(std::size_t(screen_height) * raster_row_bytes / 8);
    LoadCounts counts;
    const auto plot = [&](int column, int row) {
        if (column < load_viewport_left || column > load_viewport_right ||
            row < load_viewport_top || row > load_viewport_bottom) {
            return;
        }
        ++counts.visible_points;
        const std::size_t word =
            std::size_t(row) * (raster_row_bytes / 8) + std::size_t(column / 64);
        counts.visible_words += !word_written[word];
        word_written[word] = true;
    };
    counts.steps = each_load_point(r, plot);
    return counts;
}

LoadCounts counts_of_load() {
    LoadCounts all;
    for (int r = load_smallest_radius; r <= load_largest_radius; ++r) {
        const LoadCounts circle = counts_of(r);
        all.steps += 2 * load_passes * circle.steps;
        all.visible_points += 2 * load_passes * circle.visible_points;
        all.visible_words += 2 * load_passes * circle.visible_words;
    }
    return all;
}

// The processor's clock rate while it runs this process: a chain of dependent additions, one a
// cycle, timed; four a turn of the loop, so that the loop's own work hides beside them.
double cycles_a_second() {
    constexpr std::int64_t turns = 500'000'000;
    std::int64_t value = 0;
    const auto start = Clock::now();
    for (std::int64_t i = 0; i < turns; ++i) {
        for (int n = 0; n < 4; ++n) {
            ++value;
            __asm__ volatile("" : "+r"(value));  // one addition, not folded with the next
        }
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return double(value) / elapsed.count();
}

void estimate() {
    const LoadCounts counts = counts_of_load();
    const double rate = cycles_a_second();
    std::printf("clock %.2f GHz (dependent additions)\n", rate / 1e9);
    std::printf("trace steps %lld, visible points %lld, raster words holding them %lld\n",
                static_cast<long long>(counts.steps), static_cast<long long>(counts.visible_points),
                static_cast<long long>(counts.visible_words));
    // A step's decision and the addition after it are two dependent operations, one cycle each;
    // the trace runs in two chains, or eight or sixteen where the processor has the lanes.
    const double chained = 2.0 * double(counts.steps) / rate;
    std::printf(
        "the trace's dependency, two cycles a step: %.4f s in one chain, %.4f s in two, "
        "%.4f s in eight, %.4f s in sixteen\n",
        chained, chained / 2, chained / 8, chained / 16);
    std::printf("one store a point: %.4f s at one a cycle, %.4f s at two\n",
                double(counts.visible_points) / rate, double(counts.visible_points) / rate / 2);
    // Each word is one read-modify-write: a load and a store.
    const double words = double(counts.visible_words) / rate;
    std::printf("one store a word: %.4f s at one a cycle, %.4f s at two\n", words, words / 2);
    std::vector<double> seconds;
    std::vector<std::uint8_t> raster;
    for (int n = 0; n < 3; ++n)
        seconds.push_back(draw_with_draw_circle(raster));
    std::sort(seconds.begin(), seconds.end());
    std::printf(
        "draw_circle, the median of three loads: %.4f s, %.2f cycles a step, %.2f a "
        "visible point, %.2f a word\n",
        seconds[1], seconds[1] * rate / double(counts.steps),
        seconds[1] * rate / double(counts.visible_points),
        seconds[1] * rate / double(counts.visible_words));
    // The stores bound the load: the words at one store a cycle.
    std::printf(
        "store limit (one store a word, one a cycle) %.4f s: draw_circle takes %.2f times it\n",
        words, seconds[1] / words);
}

void report(const char* name, double seconds, const std::vector<std::uint8_t>& raster) {
    std::printf("%s: %.4f s (%.1f ns a circle), raster hash %016llx\n", name, seconds,
                seconds * 1e9 / load_circles,
                static_cast<unsigned long long>(fnv1a(raster.data(), raster.size())));
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    std::vector<std::uint8_t> ours, reference;
    if (std::strcmp(mode, "draw_circle") == 0) {
        report("draw_circle", draw_with_draw_circle(ours), ours);
        return 0;
    }
    if (std::strcmp(mode, "reference") == 0) {
        report("reference", draw_with_reference(reference), reference);
        return 0;
    }
    if (std::strcmp(mode, "check") == 0) {
        const double ours_seconds = draw_with_draw_circle(ours);
        const double reference_seconds = draw_with_reference(reference);
        report("draw_circle", ours_seconds, ours);
        report("reference", reference_seconds, reference);
        if (ours != reference) {
            std::puts("the two rasters differ");
            return 1;
        }
        std::printf("the same raster; draw_circle / reference %.3f\n",
                    ours_seconds / reference_seconds);
        return 0;
    }
    if (std::strcmp(mode, "estimate") == 0) {
        estimate();
        return 0;
    }
    std::fprintf(stderr, "usage: load_alone draw_circle | reference | check | estimate\n");
    return 2;
}
