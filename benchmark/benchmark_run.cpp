// The benchmark run: the banner, two sweeps of 1,000,000 circles each with a countdown after
// every circle, and the elapsed seconds between the two clock readings.
//
// Every parameter is a constant here. The run adds nothing of its own between the service calls
// of its loops, so what it measures is the services.
#include "benchmark/benchmark_run.h"

#include <string_view>

#include "display/display.h"
#include "display/display_readout.h"
#include "runtime/number_text.h"
#include "runtime/numeric.h"
#include "runtime/program.h"

namespace {

struct BenchmarkState {
    double start_time = 0;   // clock reading before the banner, seconds since midnight
    double end_time = 0;     // clock reading after the second sweep
    float colour_value = 0;  // colour of the current circle, a whole number 0 to 9
    float inner_count = 0;   // inner loop counter 1..500; the radius is one more
    float outer_count = 0;   // outer loop counter 1..2000; the countdown comes from it
};

BenchmarkState run;

constexpr std::string_view title_line = "Zemblor [KT]";
constexpr std::string_view credit_line_1 = "Made by the KT team.";
constexpr std::string_view credit_line_2 = "Drawn for the joy of drawing";
constexpr std::string_view result_label = "Result: ";
static_assert(credit_line_1.size() == 20 && credit_line_2.size() == 28);

constexpr float one = 1.0f;
constexpr float minus_one = -1.0f;
constexpr float ten = 10.0f;
constexpr float outer_bound = 2000.0f;
constexpr float inner_bound = 500.0f;

constexpr std::int16_t screen_mode = 11;
constexpr std::int16_t countdown_row = result_row;
constexpr std::int16_t countdown_column = 1;

// The body shared by both sweeps: one random colour, one circle, one countdown print.
inline void one_circle(float countdown) {
    const float r = next_random();
    // The product of a 24-bit fraction and 10 is exact in Double; its floor is 0 to 9.
    run.colour_value = float(floor_value(double(r) * double(ten)));
    set_graphics_point(320, 190);
    draw_circle(run.inner_count + one, round_to_int(run.colour_value));
    locate<countdown_row, countdown_column>();
    print_number(countdown, NumberKind::single_kind, EndOfLine::yes);
}

// Radii growing from 2 to 501 within a pass; the countdown shows 1999 down to 0.
void first_sweep() {
    run.outer_count = one;
    while (compare_values(run.outer_count, outer_bound) != Comparison::greater) {
        run.inner_count = one;
        while (compare_values(run.inner_count, inner_bound) != Comparison::greater) {
            one_circle(outer_bound - run.outer_count);
            run.inner_count = run.inner_count + one;
        }
        run.outer_count = run.outer_count + one;
    }
}

// Radii shrinking from 501 to 2 within a pass; the countdown shows 2000 down to 1.
void second_sweep() {
    run.outer_count = outer_bound;
    while (compare_values(run.outer_count, one) != Comparison::less) {
        run.inner_count = inner_bound;
        while (compare_values(run.inner_count, one) != Comparison::less) {
            one_circle(run.outer_count);
            run.inner_count = run.inner_count + minus_one;
        }
        run.outer_count = run.outer_count + minus_one;
    }
}

}  // namespace

void BenchmarkRun() {
    set_screen_mode(screen_mode);
    clear_screen();
    run.start_time = double(timer_seconds());
    print_text(title_line, EndOfLine::yes);
    print_text(credit_line_1, EndOfLine::yes);
    print_text(credit_line_2, EndOfLine::yes);
    set_viewport(1, 67, 639, 479, -1, -1, 0);
    first_sweep();
    second_sweep();
    run.end_time = double(timer_seconds());
    locate<countdown_row, countdown_column>();
    print_text(result_label, EndOfLine::no);
    print_number(run.end_time - run.start_time, NumberKind::double_kind, EndOfLine::yes);
    wait_for_key();
    end_program();
}

void set_back_run_state() {
    reset_display_state();
    reset_random_state();
    run = BenchmarkState{};
    reset_key_wait();
}
