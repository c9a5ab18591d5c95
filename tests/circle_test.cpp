// Circle outlines: the pixels each radius sets, the colour rule, the argument errors, the graphics
// cursor, and the whole raster compared with a plain trace of the outline for every radius of
// the run and a few other viewports and centres.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "bench/plain_circle.h"
#include "display/circle_trace_forms.h"
#include "display/display_internal.h"
#include "display/raster.h"
#include "test_support.h"

namespace {

constexpr int centre_x = 321;  // the run's centre (320, 190) in screen pixels
constexpr int centre_y = 257;

using Offsets = std::set<std::pair<int, int>>;

void draw_run_circle(float radius, std::int16_t colour) {
    set_graphics_point(320, 190);
    draw_circle(radius, colour);
}

// The lit pixels of the raster as offsets from the run's centre.
Offsets lit_offsets() {
    Offsets lit;
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            if (pixel_at(x, y)) lit.insert({x - centre_x, y - centre_y});
        }
    }
    return lit;
}

// Every sign combination of (a, b) and, when `swap`, of (b, a).
Offsets mirrored(std::initializer_list<std::pair<int, int>> pairs) {
    Offsets all;
    for (const auto& [a, b] : pairs) {
        for (const int sa : {-1, 1}) {
            for (const int sb : {-1, 1}) {
                all.insert({sa * a, sb * b});
                all.insert({sb * b, sa * a});
            }
        }
    }
    return all;
}

::testing::AssertionResult cursor_at_centre() {
    const ScreenPoint cursor = graphics_cursor();
    if (cursor.x == centre_x && cursor.y == centre_y) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cursor (" << cursor.x << ", " << cursor.y << ")";
}

struct RadiusCase {
    float radius;
    int distinct_pixels;
    Offsets exact;  // empty: only the count is checked here
};

TEST_F(Fresh, CircleRadiusTable) {
    const Offsets centre_only = {{0, 0}};
    const Offsets radius_2 = mirrored({{2, 0}, {2, 1}});
    const std::vector<RadiusCase> cases = {
        {0.0f, 1, centre_only},
        {0.4f, 1, centre_only},
        {0.5f, 1, centre_only},
        {1.0f, 4, mirrored({{1, 0}})},
        {1.5f, 12, radius_2},
        {2.0f, 12, radius_2},
        {2.5f, 12, radius_2},
        {3.0f, 16, mirrored({{3, 0}, {3, 1}, {2, 2}})},
        {3.5f, 24, mirrored({{4, 0}, {4, 1}, {3, 2}, {3, 3}})},  // the tie goes up to 4
        {10.0f, 56, {}},
        {190.0f, 1076, {}},
        {191.0f, 1053, {}},
        {389.0f, 2, {{1 - centre_x, 478 - centre_y}, {2 - centre_x, 479 - centre_y}}},
        {390.0f, 0, {}},
        {501.0f, 0, {}},
    };
    for (const RadiusCase& c : cases) {
        SCOPED_TRACE(c.radius);
        set_up_run_screen();
        draw_run_circle(c.radius, 1);
        EXPECT_EQ(lit_pixels(), c.distinct_pixels);
        if (!c.exact.empty()) {
            EXPECT_EQ(lit_offsets(), c.exact);
        }
        EXPECT_TRUE(cursor_at_centre());
    }
    // r = 190 reaches the viewport's top row and no further.
    set_up_run_screen();
    draw_run_circle(190.0f, 1);
    EXPECT_EQ(pixel_at(centre_x, 67), 1);
}

TEST_F(Fresh, CircleColourTable) {
    struct ColourCase {
        std::int16_t colour;
        int pixel;
    };
    // The low byte decides: 128 and 384 have only its top bit.
    const ColourCase cases[] = {{0, 0},   {1, 1},   {9, 1},   {128, 1}, {255, 1},
                                {256, 0}, {257, 1}, {384, 1}, {-1, 1},  {INT16_MAX, 1}};
    constexpr float radius = 50.0f;
    set_up_run_screen();
    draw_run_circle(radius, 1);
    const int outline = lit_pixels();
    const int viewport_pixels = 639 * 413;
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.colour);
        // On a blank viewport, then on a lit one.
        set_up_run_screen();
        draw_run_circle(radius, c.colour);
        EXPECT_EQ(lit_pixels(), c.pixel ? outline : 0);
        EXPECT_EQ(drawing_colour(), c.pixel);
        fill_viewport(1);
        draw_run_circle(radius, c.colour);
        EXPECT_EQ(lit_pixels(), c.pixel ? viewport_pixels : viewport_pixels - outline);
        EXPECT_EQ(drawing_colour(), c.pixel);
        EXPECT_TRUE(cursor_at_centre());
    }
}

TEST_F(Fresh, CircleColourZeroErasesEarlierCircles) {
    set_up_run_screen();
    draw_run_circle(100.0f, 9);
    draw_run_circle(101.0f, 3);
    const int both = lit_pixels();
    draw_run_circle(100.0f, 0);
    EXPECT_GT(lit_pixels(), 0);
    EXPECT_LT(lit_pixels(), both);
    draw_run_circle(101.0f, 0);
    EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(Fresh, CircleArgumentErrors) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct ErrorCase {
        float radius;
        std::int16_t colour;
        std::uint16_t error;
    };
    const ErrorCase cases[] = {
        // error 5: a colour below -1; a set sign bit, tested before the rounding
        {10.0f, -2, 5},
        {10.0f, INT16_MIN, 5},
        {-0.0f, 1, 5},
        {-0.3f, 1, 5},
        {-inf, 1, 5},
        {-nan, 1, 5},
        {nan, -2, 5},
        // error 6: a radius that rounds above 32767 or cannot be rounded
        {32767.5f, 1, 6},
        {32768.0f, 1, 6},
        {1e10f, 1, 6},
        {inf, 1, 6},
        {nan, 1, 6},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " " << c.colour);
        set_up_run_screen();
        EXPECT_TRUE(raises(c.error, [&] { draw_run_circle(c.radius, c.colour); }));
        // The end of the program restores the text screen, so only the raster is left to see.
        EXPECT_EQ(lit_pixels(), 0);
    }
}

TEST_F(Fresh, CircleErrorsOfTheCentre) {
    // The text state, before any mode switch.
    EXPECT_TRUE(raises(5, [] { draw_run_circle(10.0f, 1); }));
    // A centre that overflows 16 bits once the viewport origin is added.
    set_up_run_screen();
    EXPECT_TRUE(raises(6, [] {
        set_graphics_point(INT16_MAX, 0);
        draw_circle(10.0f, 1);
    }));
    EXPECT_EQ(lit_pixels(), 0);
    // The centre is taken before the colour is checked.
    set_up_run_screen();
    EXPECT_TRUE(raises(6, [] {
        set_graphics_point(INT16_MAX, 0);
        draw_circle(10.0f, -2);
    }));
}

TEST_F(Fresh, CircleAroundTheGraphicsCursorWithoutAPoint) {
    set_up_run_screen();  // the cursor is at the viewport's centre, (320, 273)
    draw_circle(5.0f, 1);
    EXPECT_EQ(pixel_at(325, 273), 1);
    EXPECT_EQ(pixel_at(320, 268), 1);
    EXPECT_EQ(graphics_cursor().x, 320);
    EXPECT_EQ(graphics_cursor().y, 273);
}

TEST_F(Fresh, CircleDrawnTwiceLeavesTheSameScreen) {
    set_up_run_screen();
    draw_run_circle(250.0f, 1);
    std::vector<std::uint8_t> once(display_raster(), display_raster() + raster_bytes);
    draw_run_circle(250.0f, 1);
    EXPECT_EQ(std::memcmp(once.data(), display_raster(), raster_bytes), 0);
    EXPECT_TRUE(cursor_at_centre());
}

// ---- The raster compared with a plain trace ----

struct Rectangle {
    int left, top, right, bottom;
};

// The outline traced point by point by the plain recurrence (bench/plain_circle.h): eight points
// per step in their order, each written when it lies in `clip`.
void trace_into(std::vector<std::uint8_t>& raster, int cx, int cy, int r, int pixel,
                Rectangle clip) {
    const auto plot = [&](int column, int row) {
        if (column < clip.left || column > clip.right || row < clip.top || row > clip.bottom) {
            return;
        }
        std::uint8_t& byte = raster[std::size_t(row) * raster_row_bytes + column / 8];
        const std::uint8_t mask = std::uint8_t(0x80 >> (column % 8));
        byte = pixel ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask);
    };
    each_plain_step(r, [&](int x, int y) {
        plot(cx + y, cy - x);
        plot(cx - x, cy - y);
        plot(cx - y, cy + x);
        plot(cx + x, cy + y);
        plot(cx + x, cy - y);
        plot(cx - y, cy - x);
        plot(cx - x, cy + y);
        plot(cx + y, cy + x);
    });
}

// One drawing situation: an optional viewport (relative form), a centre in viewport
// coordinates, and the radii drawn.
struct Scene {
    const char* name;
    bool viewport;
    std::int16_t x1, y1, x2, y2;
    std::int16_t point_x, point_y;
    int first_radius, last_radius, radius_step;
};

void compare_scene(const Scene& s) {
    for (const int pixel : {1, 0}) {
        for (int r = s.first_radius; r <= s.last_radius; r += s.radius_step) {
            SCOPED_TRACE(testing::Message() << s.name << " r " << r << " pixel " << pixel);
            reset_everything();
            set_screen_mode(11);
            // The whole screen starts in the opposite colour, so writes outside the viewport
            // would show.
            fill_viewport(std::int16_t(1 - pixel));
            if (s.viewport) set_viewport(s.x1, s.y1, s.x2, s.y2, -1, -1, 0);
            const ViewportInfo v = viewport_info();
            std::vector<std::uint8_t> expected(display_raster(), display_raster() + raster_bytes);
            const int cx = s.point_x + v.origin_x, cy = s.point_y + v.origin_y;
            trace_into(expected, cx, cy, r, pixel, {v.left, v.top, v.right, v.bottom});

            set_graphics_point(s.point_x, s.point_y);
            draw_circle(float(r), std::int16_t(pixel));
            ASSERT_EQ(std::memcmp(expected.data(), display_raster(), raster_bytes), 0);
            ASSERT_EQ(graphics_cursor().x, cx);
            ASSERT_EQ(graphics_cursor().y, cy);
        }
    }
}

TEST_F(Fresh, CircleRasterMatchesPlainTraceForEveryRadiusOfTheRun) {
    compare_scene({"run", true, 1, 67, 639, 479, 320, 190, 0, 501, 1});
}

TEST_F(Fresh, CircleRasterMatchesPlainTraceElsewhere) {
    const Scene scenes[] = {
        {"whole screen, centre", false, 0, 0, 0, 0, 320, 240, 0, 420, 7},
        {"top-left corner", false, 0, 0, 0, 0, 0, 0, 0, 130, 1},
        {"bottom-right corner", false, 0, 0, 0, 0, 639, 479, 0, 130, 1},
        {"centre off the screen", false, 0, 0, 0, 0, -40, 500, 30, 700, 9},
        {"small odd viewport", true, 203, 101, 250, 140, 3, 17, 0, 80, 1},
        {"viewport two columns wide", true, 300, 10, 301, 470, 0, 200, 0, 300, 3},
        {"centre far away", false, 0, 0, 0, 0, -32467, 257, 32700, 32767, 67},
        // The outline passing just inside, through and just outside a small viewport, all
        // around screen pixel (320, 240): the circles that cannot meet it write nothing.
        {"viewport around the centre", true, 300, 220, 340, 260, 20, 20, 24, 33, 1},
        {"viewport beside the outline", true, 400, 240, 401, 241, -80, 0, 75, 85, 1},
        {"viewport on the diagonal", true, 377, 297, 378, 298, -57, -57, 76, 86, 1},
        // Off the axes the outline's points lie at distances that are not whole: r 85 passes
        // through (60, 60), within its radius, and r 82 through (58, 58), beyond it, each the
        // one point of the 2x2 viewport that the trace reaches.
        {"viewport just within the outline", true, 379, 299, 380, 300, -59, -59, 80, 90, 1},
        {"viewport just beyond the outline", true, 378, 298, 379, 299, -58, -58, 76, 88, 1},
        // The tops of the largest circles: runs of up to 181 columns, across three and four
        // raster words.
        {"runs across many words", false, 0, 0, 0, 0, 300, 32767, 32467, 32767, 37},
    };
    for (const Scene& s : scenes)
        compare_scene(s);
}

// The traces of large circles run in chains side by side, each started from its exact state:
// every form of the trace takes exactly the single recurrence's steps, for every radius it is
// used for. The AVX2 form is tested where the processor has it, the others always.
struct TraceForm {
    const char* name;
    std::int64_t from;  // the smallest radius it is used for
    void (*trace)(std::int64_t, CircleTrace&);
    std::int64_t (*trace_unseen)(std::int64_t);
};

void check_trace_form(const TraceForm& form) {
    SCOPED_TRACE(form.name);
    const auto traced = std::make_unique<CircleTrace>();
    int failures = 0;
    for (std::int64_t r = form.from; r <= largest_circle_radius; ++r) {
        form.trace(r, *traced);
        const std::int64_t steps = traced->steps;
        bool same = true;
        const int plain_steps = each_plain_step(
            int(r), [&](int x, int y) { same = same && x < steps && traced->y_of_step[x] == y; });
        same = same && steps == plain_steps && form.trace_unseen(r) == plain_steps;
        if (!same && ++failures <= 10) ADD_FAILURE() << "radius " << r;
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(Fresh, CircleTracesTakeTheSingleRecurrencesSteps) {
    const TraceForm forms[] = {
        {"as drawn", 0, trace_circle, trace_circle_unseen},
        {"two chains", 0,
         [](std::int64_t r, CircleTrace& t) {
             t.steps = trace_in_two_chains<true>(r, t.y_of_step);
         },
         [](std::int64_t r) { return trace_in_two_chains<false>(r, nullptr); }},
#if ZEMBLOR_SSE2_FORMS
        {"SSE2 lanes", eight_chains_from, trace_in_sse2_lanes, trace_unseen_in_sse2_lanes},
#endif
    };
    for (const TraceForm& form : forms)
        check_trace_form(form);
}

#if ZEMBLOR_X86_64_FORMS
TEST_F(Fresh, CircleTracesInAvx2LanesTakeTheSingleRecurrencesSteps) {
    if (!processor_has_avx2) GTEST_SKIP() << "this processor has no AVX2";
    check_trace_form(
        {"AVX2 lanes", avx2_lanes_from, trace_in_avx2_lanes, trace_unseen_in_avx2_lanes});
}
#endif

TEST_F(Fresh, CircleRadiusJustBelowTheLimitIsDrawnAs32767) {
    set_screen_mode(11);  // cleared, no viewport
    std::vector<std::uint8_t> expected(display_raster(), display_raster() + raster_bytes);
    trace_into(expected, -32467, 257, 32767, 1, {0, 0, 639, 479});
    set_graphics_point(-32467, 257);
    draw_circle(std::nextafter(32767.5f, 0.0f), 1);
    EXPECT_GT(lit_pixels(), 0);
    EXPECT_EQ(std::memcmp(expected.data(), display_raster(), raster_bytes), 0);
}

// Random circles over random pixels: viewports from 2x2 to the whole screen, centres inside, on
// and beyond every edge (far beyond too), radii mostly up to 700 and a few up to the limit, both
// colours; the whole raster is compared with the plain trace after every circle.
TEST_F(Fresh, CircleRasterMatchesPlainTraceForRandomCircles) {
    std::mt19937 random(20240611);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // One coordinate of the centre against a viewport's bounds `low`..`high`.
    const auto coordinate = [&](int low, int high) {
        switch (uniform(0, 7)) {
            case 0:
                return low;
            case 1:
                return high;
            case 2:
                return low - uniform(1, 40);
            case 3:
                return high + uniform(1, 40);
            case 4:
                return low - uniform(41, 32000);
            case 5:
                return high + uniform(41, 32000);
            default:
                return uniform(low, high);
        }
    };
    set_screen_mode(11);
    for (int n = 0; n < 3000; ++n) {
        // A viewport: the whole screen, 2x2, two pixels wide or high, or any.
        int left = 0, top = 0, right = screen_width - 1, bottom = screen_height - 1;
        const int shape = uniform(0, 9);
        if (shape != 0) {
            left = uniform(0, screen_width - 2);
            top = uniform(0, screen_height - 2);
            right = shape == 1 || shape == 2 ? left + 1 : uniform(left + 1, screen_width - 1);
            bottom = shape == 1 || shape == 3 ? top + 1 : uniform(top + 1, screen_height - 1);
        }
        const int cx = std::clamp(coordinate(left, right), -32768, 32767);
        const int cy = std::clamp(coordinate(top, bottom), -32768, 32767);
        const int r = uniform(0, 49) == 0 ? uniform(701, 32767) : uniform(0, 700);
        const std::int16_t colours[] = {0, 1, 9, 256, 257, -1};
        const std::int16_t colour = colours[uniform(0, 5)];
        const int pixel = colour == -1 || (colour & 0xFF) != 0 ? 1 : 0;
        SCOPED_TRACE(testing::Message()
                     << "viewport " << left << "," << top << " " << right << "," << bottom
                     << " centre " << cx << "," << cy << " r " << r << " colour " << colour);

        if (shape == 0) {
            reset_viewport();
        } else {
            set_viewport(std::int16_t(left), std::int16_t(top), std::int16_t(right),
                         std::int16_t(bottom), -1, -1, 1);
        }
        for (std::size_t word = 0; word < raster_words; ++word)
            raster_store(word, std::uniform_int_distribution<RasterWord>()(random));
        std::vector<std::uint8_t> expected(display_raster(), display_raster() + raster_bytes);
        trace_into(expected, cx, cy, r, pixel, {left, top, right, bottom});

        set_graphics_point(std::int16_t(cx), std::int16_t(cy));
        draw_circle(float(r), colour);
        ASSERT_EQ(std::memcmp(expected.data(), display_raster(), raster_bytes), 0);
        ASSERT_EQ(graphics_cursor().x, cx);
        ASSERT_EQ(graphics_cursor().y, cy);
        ASSERT_EQ(drawing_colour(), pixel);
    }
}

}  // namespace
