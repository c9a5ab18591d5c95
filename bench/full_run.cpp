// The full-run harness: the whole benchmark on the test host (in memory, the real clock, the key
// pressed once the result is shown), beside the circle-drawing load alone in the same binary.
//
// Usage: full_run [runs]   (default 5)
// For each run it prints the interval the program measured and printed, the same run by the
// steady clock (from the start to the end of the program, a few microseconds more, but not in
// steps of the program's clock, 1/128 s late in the day), and the time of the 2,000,000 circles
// alone, taken right after it (and once before the first run); then the medians and their
// ratios, the median of the ratios pair by pair with the nanoseconds a circle beyond the load,
// and the fastest of each and theirs. Pair by pair, each run is set against the mean of the load
// alone just before it and just after it, which holds when the machine's speed drifts, steadily
// or between pairs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/run_load.h"
#include "benchmark/benchmark_run.h"
#include "display/display.h"
#include "display/display_readout.h"
#include "display/screen_text.h"
#include "fresh_state/fresh_state.h"
#include "platform/test/test_host.h"
#include "runtime/numeric.h"
#include "runtime/program.h"
#include "statistics/statistics.h"

namespace {

struct WholeRun {
    double interval;  // the result the program printed on row 4, in seconds
    double steady;    // the whole program by the steady clock, in seconds
};

WholeRun whole_run() {
    reset_everything();
    test_host_use_real_clock();
    test_host_script_wait_keys({scan_left_shift});  // Shift, once the program waits
    const auto start = std::chrono::steady_clock::now();
    try {
        program_start(BenchmarkRun);
    } catch (const TestHostExit& end) {
        if (end.status != 0) {
            std::fprintf(stderr, "the run ended with status %d\n", end.status);
            std::exit(1);
        }
    }
    const std::chrono::duration<double> steady = std::chrono::steady_clock::now() - start;
    const std::string row = row_text(display_raster(), result_row);
    const std::optional<double> seconds = result_seconds(row);
    if (!seconds) {
        std::fprintf(stderr, "no result on row %d: \"%s\"\n", result_row, row.c_str());
        std::exit(1);
    }
    return {*seconds, steady.count()};
}

// The circles of the run alone: the same radii, colours, centre and viewport.
double seconds_of_drawing_load() {
    std::vector<std::int16_t> colours(load_circles);
    LoadColours sequence;
    for (auto& colour : colours)
        colour = sequence.next();
    set_up_run_screen();
    const auto start = std::chrono::steady_clock::now();
    std::size_t n = 0;
    for_each_load_radius([&](int radius) {
        set_graphics_point(load_centre_x, load_centre_y);
        draw_circle(float(radius), colours[n++]);
    });
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<double> whole, steady, load, pair_ratios, pair_beyond;
    double load_before = seconds_of_drawing_load();
    for (int run = 1; run <= runs; ++run) {
        const WholeRun measured = whole_run();
        whole.push_back(measured.interval);
        steady.push_back(measured.steady);
        load.push_back(seconds_of_drawing_load());
        const double load_around = (load_before + load.back()) / 2;
        pair_ratios.push_back(steady.back() / load_around);
        pair_beyond.push_back((steady.back() - load_around) * 1e9 / load_circles);
        load_before = load.back();
        std::printf(
            "run %d: timed interval %.4f s (steady clock %.4f s), drawing load alone %.4f s, "
            "ratio %.3f (%.3f); against the loads around it %.4f, %.1f ns a circle beyond\n",
            run, whole.back(), steady.back(), load.back(), whole.back() / load.back(),
            steady.back() / load.back(), pair_ratios.back(), pair_beyond.back());
    }
    const double whole_median = statistics::median_of(whole);
    const double load_median = statistics::median_of(load);
    std::printf("median timed interval %.4f s (%.1f ns a circle)\n", whole_median,
                whole_median * 1e9 / 2e6);
    std::printf("median drawing load alone %.4f s (%.1f ns a circle)\n", load_median,
                load_median * 1e9 / 2e6);
    std::printf("ratio %.3f\n", whole_median / load_median);
    const double steady_median = statistics::median_of(steady);
    std::printf("median whole run by the steady clock %.4f s, ratio %.3f\n", steady_median,
                steady_median / load_median);
    std::printf(
        "pair by pair, by the steady clock against the load alone around each run: median "
        "ratio %.3f, median %.1f ns a circle beyond the load\n",
        statistics::median_of(pair_ratios), statistics::median_of(pair_beyond));
    if (const auto interval = statistics::median_interval(pair_beyond)) {
        std::printf(
            "the median's 95%% interval, from the pairs alone: %.1f to %.1f ns a circle beyond "
            "the load\n",
            interval->first, interval->second);
    }
    // On a shared machine the other work only ever adds time: the fastest runs show the least
    // of it.
    const double whole_fastest = *std::min_element(whole.begin(), whole.end());
    const double steady_fastest = *std::min_element(steady.begin(), steady.end());
    const double load_fastest = *std::min_element(load.begin(), load.end());
    std::printf("fastest timed interval %.4f s, fastest drawing load %.4f s, ratio %.3f\n",
                whole_fastest, load_fastest, whole_fastest / load_fastest);
    std::printf("fastest whole run by the steady clock %.4f s, ratio %.3f\n", steady_fastest,
                steady_fastest / load_fastest);
}
