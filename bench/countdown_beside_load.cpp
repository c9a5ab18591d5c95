// What the countdown's path costs beside the circles, in passes of the load: 500 circles
// (radii 2 to 501, the load's colours), timed alone, with the locate and the print of the
// countdown after every circle, and with the run's own colour draw too, the three in turn, pass
// by pass. On a shared machine a pass is short enough to fall between the other work, and the
// median over many passes holds while the machine's speed drifts; the tenth percentile shows
// the quiet passes.
//
// Usage: countdown_beside_load [passes]   (default 3000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/run_load.h"
#include "display/display.h"
#include "fresh_state/fresh_state.h"
#include "runtime/number_text.h"
#include "runtime/numeric.h"

namespace {

enum Parts { circles_only, with_countdown, with_countdown_and_colours };

std::vector<std::int16_t> colours;  // the load's colours, in the run's order
std::size_t next_colour = 0;

// One pass, in nanoseconds a circle.
template <Parts parts>
[[gnu::noinline]] double pass(float countdown) {
    const auto start = std::chrono::steady_clock::now();
    for (int radius = load_smallest_radius; radius <= load_largest_radius; ++radius) {
        std::int16_t colour = colours[next_colour];
        next_colour = (next_colour + 1) % colours.size();
        if constexpr (parts == with_countdown_and_colours) {
            // As the run draws it: the random number, its floor and its rounding.
            colour = round_to_int(float(floor_value(double(next_random()) * 10.0)));
        }
        set_graphics_point(load_centre_x, load_centre_y);
        draw_circle(float(radius), colour);
        if constexpr (parts != circles_only) {
            locate<4, 1>();
            print_number(countdown, NumberKind::single_kind, EndOfLine::yes);
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() * 1e9 / (load_largest_radius - load_smallest_radius + 1);
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::size_t(fraction * double(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
    colours.resize(load_circles);
    LoadColours sequence;
    for (auto& colour : colours)
        colour = sequence.next();
    set_up_run_screen();
    std::vector<double> alone, countdown, everything;
    for (int n = 0; n < passes; ++n) {
        const float value = float(load_passes - 1 - n % load_passes);  // 1999 down to 0
        alone.push_back(pass<circles_only>(value));
        countdown.push_back(pass<with_countdown>(value));
        everything.push_back(pass<with_countdown_and_colours>(value));
    }
    // Pass by pass: each pass with the countdown against the pass alone just before it, which
    // holds best while the machine's speed drifts.
    std::vector<double> countdown_beyond, everything_beyond;
    for (int n = 0; n < passes; ++n) {
        countdown_beyond.push_back(countdown[n] - alone[n]);
        everything_beyond.push_back(everything[n] - alone[n]);
    }
    std::printf(
        "pass by pass, median: beyond the circles, the locate and the print %.1f ns a circle, "
        "with the colour draw %.1f ns\n",
        percentile(countdown_beyond, 0.5), percentile(everything_beyond, 0.5));
    for (const double fraction : {0.5, 0.1}) {
        const double base = percentile(alone, fraction);
        std::printf(
            "%s: circles alone %.1f ns a circle; beyond them, the locate and the print %.1f ns, "
            "with the colour draw %.1f ns\n",
            fraction == 0.5 ? "median" : "tenth percentile", base,
            percentile(countdown, fraction) - base, percentile(everything, fraction) - base);
    }
}
