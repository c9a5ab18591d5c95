// The whole benchmark run on the test host. This executable is linked with draw_circle wrapped
// (-Wl,--wrap), so every circle the run asks for is recorded on its way to the real drawing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "benchmark/benchmark_run.h"
#include "display/screen_text.h"
#include "runtime/number_text.h"
#include "tests/raster_hash.h"
#include "tests/test_support.h"

namespace {

struct CircleCall {
    float radius;
    std::int16_t colour;
    TextCursor cursor;      // the text cursor when the circle is drawn
    std::string countdown;  // row 4 at that moment, where recorded
};

std::vector<CircleCall> calls;
std::string row_4_at_second_reading;

// The indices around the two sweeps' ends whose countdown is read back from the screen.
bool countdown_recorded(std::size_t index) {
    return index <= 1 || index == 999'999 || index == 1'000'000 || index == 1'000'001 ||
           index == 1'999'999;
}

void look_at_row_4() {
    if (test_host_record().clock_reads == 2) {
        row_4_at_second_reading = row_text(display_raster(), 4);
    }
}

// Runs the benchmark with the two given clock readings and the key pressed once it waits.
int run_benchmark(ClockReading first, ClockReading second) {
    reset_everything();
    calls.clear();
    calls.reserve(2'000'000);
    test_host_queue_clock({first, second});
    test_host_on_clock_read(look_at_row_4);
    test_host_script_wait_keys({scan_left_shift});  // Shift
    return test_host_run_to_exit([] { program_start(BenchmarkRun); });
}

// The colours the run must draw: the whole part of ten times each value of the generator.
std::vector<std::int16_t> expected_colours() {
    std::vector<std::int16_t> colours;
    std::uint32_t seed = 327680;
    for (int n = 0; n < 2'000'000; ++n) {
        seed = (seed * 16598013u + 12820163u) & 0xFFFFFFu;
        colours.push_back(std::int16_t(seed * 10u >> 24));
    }
    return colours;
}

constexpr ClockReading at_45296_14{12, 34, 56, 14};
constexpr ClockReading at_45333_32{12, 35, 33, 32};

}  // namespace

extern "C" void __real__Z11draw_circlefs(float radius, std::int16_t colour);

extern "C" void __wrap__Z11draw_circlefs(float radius, std::int16_t colour) {
    CircleCall call{radius, colour, text_cursor(), {}};
    // The countdown printed after the previous circle is on screen now.
    if (countdown_recorded(calls.size())) call.countdown = row_text(display_raster(), 4);
    calls.push_back(call);
    __real__Z11draw_circlefs(radius, colour);
}

TEST(BenchmarkRun, DrawsBothSweepsAndShowsTheResult) {
    ASSERT_EQ(run_benchmark(at_45296_14, at_45333_32), 0);
    ASSERT_EQ(calls.size(), 2'000'000u);

    // Radii: 2..501 growing in every pass of the first sweep, 501..2 shrinking in the second.
    EXPECT_EQ(calls.front().radius, 2.0f);
    EXPECT_EQ(calls[999'999].radius, 501.0f);
    EXPECT_EQ(calls[1'000'000].radius, 501.0f);
    EXPECT_EQ(calls.back().radius, 2.0f);
    for (std::size_t n = 0; n < calls.size(); ++n) {
        const float expected = n < 1'000'000 ? float(2 + n % 500) : float(501 - n % 500);
        ASSERT_EQ(calls[n].radius, expected) << "circle " << n;
    }

    const std::vector<std::int16_t> colours = expected_colours();
    for (std::size_t n = 0; n < calls.size(); ++n) {
        ASSERT_EQ(calls[n].colour, colours[n]) << "circle " << n;
    }

    // The countdown seen before circle n is the one printed after circle n - 1.
    EXPECT_EQ(calls[0].countdown, "") << "nothing is printed on row 4 before the first circle";
    EXPECT_EQ(calls[1].countdown, " 1999");          // after the first circle
    EXPECT_EQ(calls[1'000'000].countdown, " 0");     // after the last of the first sweep
    EXPECT_EQ(calls[1'000'001].countdown, " 2000");  // after the first of the second
    EXPECT_EQ(row_4_at_second_reading, " 1");        // after the last circle

    // After every print the cursor waits at row 5, column 1; the first circle follows the banner.
    EXPECT_EQ(calls[0].cursor.row, 4);
    for (std::size_t n = 1; n < calls.size(); ++n) {
        ASSERT_EQ(calls[n].cursor.row, 5) << "circle " << n;
        ASSERT_EQ(calls[n].cursor.column, 1) << "circle " << n;
    }

    const std::uint8_t* raster = display_raster();
    EXPECT_EQ(row_text(raster, 1), "Zemblor [KT]");
    EXPECT_EQ(row_text(raster, 2), "Made by the KT team.");
    EXPECT_EQ(row_text(raster, 3), "Drawn for the joy of drawing");
    EXPECT_EQ(row_text(raster, 4), "Result:  37.1796875");
    // Outside the viewport nothing is drawn: pixel rows 64-66 and column 0 below them.
    for (int y = 64; y < screen_height; ++y) {
        for (int x = 0; x < (y < 67 ? screen_width : 1); ++x)
            ASSERT_EQ(pixel_at(x, y), 0);
    }
    // Recorded from a run whose circles matched a plain trace pixel for pixel.
    EXPECT_EQ(raster_hash(raster), 0x7555698137310683ull);
}

TEST(BenchmarkRun, TwoRunsLeaveTheSameScreen) {
    ASSERT_EQ(run_benchmark(at_45296_14, at_45333_32), 0);
    const std::vector<std::uint8_t> first(display_raster(), display_raster() + raster_bytes);
    ASSERT_EQ(run_benchmark(at_45296_14, at_45333_32), 0);
    const std::vector<std::uint8_t> second(display_raster(), display_raster() + raster_bytes);
    EXPECT_TRUE(first == second);
}

// Two runs in one frame, as the executable repeats them: the first run's final wait has no key,
// so the test host hands the run back as the real one does for a run that is not the last, and
// the run's state is set back before the second.
std::uint64_t first_run_hash = 0;
std::string first_run_row_4;
std::size_t first_run_circles = 0;
int close_between_runs = -1;  // the status a close of the window ends with once set back

void two_runs() {
    try {
        BenchmarkRun();
    } catch (const RunHandedBack&) {
    }
    first_run_hash = raster_hash(display_raster());
    first_run_row_4 = row_text(display_raster(), 4);
    first_run_circles = calls.size();
    calls.clear();
    set_back_run_state();
    // The wait left behind is gone: a close abandons the next run, as before the first.
    close_between_runs =
        test_host_run_to_exit([] { test_host_window_event(WindowEvent::close_request); });
    test_host_script_wait_keys({scan_left_shift});
    BenchmarkRun();
}

TEST(BenchmarkRun, ARunSetBackInTheSameFrameIsTheFirstOverAgain) {
    reset_everything();
    calls.clear();
    calls.reserve(2'000'000);
    test_host_queue_clock({at_45296_14, at_45333_32, at_45296_14, at_45333_32});
    ASSERT_EQ(test_host_run_to_exit([] { program_start(two_runs); }), 0);
    EXPECT_EQ(first_run_circles, 2'000'000u);
    EXPECT_EQ(first_run_row_4, "Result:  37.1796875");
    EXPECT_EQ(first_run_hash, 0x7555698137310683ull);
    EXPECT_EQ(close_between_runs, 1);
    // The second run draws the same colours from a generator set back to its start.
    ASSERT_EQ(calls.size(), 2'000'000u);
    const std::vector<std::int16_t> colours = expected_colours();
    for (std::size_t n = 0; n < calls.size(); ++n)
        ASSERT_EQ(calls[n].colour, colours[n]) << "circle " << n;
    EXPECT_EQ(row_text(display_raster(), 4), "Result:  37.1796875");
    EXPECT_EQ(raster_hash(display_raster()), 0x7555698137310683ull);
    // The frame is made once: the text screen recorded at the start, given back at the end.
    const auto& host_calls = test_host_record().calls;
    EXPECT_EQ(std::count(host_calls.begin(), host_calls.end(), "record_text_screen"), 1);
    EXPECT_EQ(std::count(host_calls.begin(), host_calls.end(), "leave_graphics"), 1);
}

TEST(BenchmarkRun, AcrossMidnightTheResultIsNegative) {
    ASSERT_EQ(run_benchmark({23, 59, 59, 50}, {0, 0, 12, 25}), 0);
    EXPECT_EQ(row_text(display_raster(), 4), "Result: -86387.25");
}

TEST(BenchmarkRun, ADisplayThatCannotShowTheModeEndsBeforeAnything) {
    reset_everything();
    calls.clear();
    test_host_set_graphics_available(false);
    EXPECT_TRUE(raises(5, [] { program_start(BenchmarkRun); }));
    EXPECT_EQ(test_host_record().clock_reads, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(lit_pixels(), 0);
}

TEST(BenchmarkRun, AShorterCountdownLeavesNoDigitBehind) {
    reset_everything();
    set_screen_mode(11);
    clear_screen();
    for (const auto& [longer, shorter, shown] :
         {std::tuple{1000.0f, 999.0f, " 999"}, {100.0f, 99.0f, " 99"}, {10.0f, 9.0f, " 9"}}) {
        locate(4, 1);
        print_number(longer, NumberKind::single_kind, EndOfLine::yes);
        locate(4, 1);
        print_number(shorter, NumberKind::single_kind, EndOfLine::yes);
        EXPECT_EQ(row_text(display_raster(), 4), shown);
    }
}
