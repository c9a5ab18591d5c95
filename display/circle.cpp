// Circle outlines: the trace of display/circle_trace_forms.h around the graphics point, plotted
// into the raster and clipped to the viewport.
//
// Along an octant both offsets are monotone in the step number, so each octant meets the clip
// rectangle in one interval of steps, whose points are written with no test. In the near-vertical
// octants (columns cx +- y, rows cy -+ x) every step is a point in a row of its own; in the
// near-horizontal ones (rows cy -+ y, columns cx +- x) the steps with one y form a run of adjacent
// columns, one read-modify-write of a raster word (two when it straddles one). Where the four
// octants of a kind share steps, one loop writes all four.
//
// The bound (bench/load_alone estimate): a run's 2,000,000 circles write 786 million raster words
// for 954 million points in 358 million steps. Each word is a read-modify-write; 640 million of
// them lie in rows of their own, as the near-vertical octants' do, and such writes go at about
// one a cycle on a Zen 5 (0.7 to 1 cycle each in a loop of them alone), not at its two stores a
// cycle. At one a cycle the words take 0.27 s at 2.9 GHz, the trace's dependency 0.016 s in
// sixteen chains (0.12 s in two). The load takes about 1.8 times that (0.49 s): the loop of the
// four near-vertical octants writes about a word a cycle, at the limit; the rest goes to the
// trace's instructions (about 15% of the time), the runs' masks and addresses (about 20%) and
// the clip's intervals of each clipped circle.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "display/circle_trace_forms.h"
#include "display/display_internal.h"
#include "runtime/program.h"

namespace {

// The only graphics mode has a pixel aspect of 1.0 on both axes, which plots the outline
// unscaled; a mode with a factor below 1.0 would need a scaled trace.
static_assert(mode_640x480x2.aspect_horizontal >> 8 != 0 &&
              mode_640x480x2.aspect_vertical >> 8 != 0);

// Rounds the radius to the nearest integer, ties to even; anything that is not a whole number
// from 0 to 32767 after rounding is an overflow, placed at `caller`. The sign bit has been tested.
int round_radius(float radius, CallerPlace caller) {
    // Also infinity and not-a-number.
    if (!(radius < largest_circle_radius + 0.5f)) raise_error_from(error_overflow, caller);
    // Below 2^23 the sum keeps no fraction bits: the addition rounds to the nearest integer,
    // ties to even, and the subtraction is exact.
    return int((radius + 8388608.0f) - 8388608.0f);
}

// The parts of `a` before and after `common`, which lies within it.
struct Rest {
    Interval before, after;
};

Rest rest_of(Interval a, Interval common) {
    if (is_empty(common)) return {a, no_interval};
    return {{a.first, common.first - 1}, {common.last + 1, a.last}};
}

// The least interval holding both.
Interval hull(Interval a, Interval b) {
    if (is_empty(a)) return b;
    if (is_empty(b)) return a;
    return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

bool same(Interval a, Interval b) {
    return (is_empty(a) && is_empty(b)) || (a.first == b.first && a.last == b.last);
}

// One circle's centre and radius with the clip rectangle, bounds included, in screen pixels.
struct Circle {
    std::int64_t cx, cy, r;
    std::int64_t left, top, right, bottom;
};

// An octant: the side of the centre its columns lie on and the way its rows go from it.
struct Octant {
    bool right;
    bool down;
};

// ---- The near-vertical octants: columns cx +- y, rows cy - x (up) and cy + x (down) ----

// The mask and the place of the word of every column, in one array so that one pointer reaches
// both: entry i is the mask, entry screen_width + i the word's offset in bytes from the start of
// its row. `from_right` holds the columns from the right, so that columns cx + i and cx - i are
// both found at a growing index i, from an offset into one table or the other.
struct ColumnTable {
    RasterWord entries[2 * screen_width];
};

constexpr ColumnTable make_column_table(bool from_right) {
    ColumnTable table{};
    for (int i = 0; i < screen_width; ++i) {
        const int column = from_right ? screen_width - 1 - i : i;
        table.entries[i] = column_mask(column);
        table.entries[screen_width + i] = RasterWord(column_word(column)) * sizeof(RasterWord);
    }
    return table;
}

constexpr ColumnTable columns_from_left = make_column_table(false);
constexpr ColumnTable columns_from_right = make_column_table(true);

// Entry i is column cx + i (`rightward`) or cx - i.
const RasterWord* columns_from(std::int64_t cx, bool rightward) {
    return rightward ? columns_from_left.entries + cx
                     : columns_from_right.entries + (screen_width - 1 - cx);
}

// The word at `offset` bytes from `row`: rows and columns are both kept in bytes, so that a
// point's address is added by the load and the store themselves.
inline RasterWord* word_at(char* row, RasterWord offset) {
    return reinterpret_cast<RasterWord*>(row + offset);
}

inline char* raster_bytes_at(std::int64_t row) {
    return reinterpret_cast<char*>(raster_row_address(0)) + row * raster_row_bytes;
}

// Writes the column whose mask and offset are at `mask_at` and `offset_at` in the rows at
// `rows`. The two are read once, into registers, before the writes: the compiler cannot tell
// that the raster's words are not the table's and would read them again after each.
template <bool set, typename... Rows>
inline void plot_column(const RasterWord* mask_at, const RasterWord* offset_at, Rows... rows) {
    RasterWord offset = *offset_at;
    RasterWord mask = *mask_at;
    keep_in_register(offset);
    keep_in_register(mask);
    (raster_plot<set>(word_at(rows, offset), mask), ...);
}

// The points of one octant at the steps of `steps`.
template <bool set>
void plot_column_octant(const CircleTrace& trace, const Circle c, Octant octant, Interval steps) {
    if (is_empty(steps)) return;  // its rows may lie off the screen
    const RasterWord* const masks = columns_from(c.cx, octant.right);
    const RasterWord* const offsets = masks + screen_width;
    const std::int64_t row_step = octant.down ? raster_row_bytes : -raster_row_bytes;
    char* row = raster_bytes_at(c.cy + (octant.down ? steps.first : -steps.first));
    for (std::int64_t k = steps.first; k <= steps.last; ++k) {
        const std::int64_t y = trace.y_of_step[k];
        plot_column<set>(masks + y, offsets + y, row);
        row += row_step;
    }
}

// The points of all four octants at the steps of `steps`, each step's four in four rows.
template <bool set>
void plot_column_octants(const CircleTrace& trace, const Circle c, Interval steps) {
    if (is_empty(steps)) return;
    const RasterWord* const right_masks = columns_from(c.cx, true);
    const RasterWord* const right_offsets = right_masks + screen_width;
    const RasterWord* const left_masks = columns_from(c.cx, false);
    const RasterWord* const left_offsets = left_masks + screen_width;
    char* up = raster_bytes_at(c.cy - steps.first);
    char* down = raster_bytes_at(c.cy + steps.first);
#pragma GCC unroll 2
    for (std::int64_t k = steps.first; k <= steps.last; ++k) {
        const std::int64_t y = trace.y_of_step[k];
        // GCC would otherwise form the rows from further running values, spilled.
        keep_in_register(up);
        keep_in_register(down);
        plot_column<set>(right_masks + y, right_offsets + y, up, down);
        plot_column<set>(left_masks + y, left_offsets + y, up, down);
        up -= raster_row_bytes;
        down += raster_row_bytes;
    }
}

// ---- The near-horizontal octants: rows cy - y (up) and cy + y (down), columns cx +- x ----

// The steps of each run, run i holding the steps with y = r - i: entry i + 1 is the last step of
// run i, entry i the one before its first, for the runs being written. Every y from r down to
// the last appears, as y falls by at most one a step. The run number r - y is at most x, and
// before the last step x < y: so 2 (r - y) < r, and the last step adds at most one run:
// (r + 1) / 2 + 1 runs.
struct RunEnds {
    std::int16_t of[(largest_circle_radius + 1) / 2 + 2];
};

// Notes the ends of the runs that hold the steps of `steps` (not empty), each cut to them.
void note_run_ends(RunEnds& ends, const CircleTrace& trace, std::int64_t r, Interval steps) {
    ends.of[r - trace.y_of_step[steps.first]] = std::int16_t(steps.first - 1);
    for (std::int64_t k = steps.first; k <= steps.last; ++k)
        ends.of[1 + r - trace.y_of_step[k]] = std::int16_t(k);
}

// The runs that hold the steps of `steps`, which lie in the trace.
Interval runs_of_steps(const CircleTrace& trace, std::int64_t r, Interval steps) {
    if (is_empty(steps)) return no_interval;
    return {r - trace.y_of_step[steps.first], r - trace.y_of_step[steps.last]};
}

// Columns first..last of the rows at `rows`, each mask formed once for all of them.
template <bool set, typename... Rows>
inline void plot_span(std::int64_t first, std::int64_t last, Rows... rows) {
    const std::int64_t first_word = column_word(first), last_word = column_word(last);
    const auto plot = [&](std::int64_t word, RasterWord mask) {
        (raster_plot<set>(rows + word, mask), ...);
    };
    if (first_word == last_word) [[likely]] {
        plot(first_word, columns_mask(first, last));
        return;
    }
    plot(first_word, run_masks.from[first & 63]);
    for (std::int64_t word = first_word + 1; word < last_word; ++word)
        plot(word, all_pixels);
    plot(last_word, run_masks.to[last & 63]);
}

// The runs of `runs` of one octant, as their ends are noted.
template <bool set>
void plot_run_octant(const RunEnds& ends, const Circle c, Octant octant, Interval runs) {
    for (std::int64_t i = runs.first; i <= runs.last; ++i) {
        const std::int64_t first = std::int64_t{ends.of[i]} + 1, last = ends.of[i + 1];
        RasterWord* const row = raster_row_address(c.cy + (octant.down ? c.r - i : i - c.r));
        if (octant.right)
            plot_span<set>(c.cx + first, c.cx + last, row);
        else
            plot_span<set>(c.cx - last, c.cx - first, row);
    }
}

// The runs of `runs` of all four octants.
template <bool set>
void plot_run_octants(const RunEnds& ends, const Circle c, Interval runs) {
    RasterWord* up = raster_row_address(c.cy - c.r + runs.first);
    RasterWord* down = raster_row_address(c.cy + c.r - runs.first);
    for (std::int64_t i = runs.first; i <= runs.last; ++i) {
        const std::int64_t first = std::int64_t{ends.of[i]} + 1, last = ends.of[i + 1];
        plot_span<set>(c.cx + first, c.cx + last, up, down);
        plot_span<set>(c.cx - last, c.cx - first, up, down);
        up += raster_row_words;
        down -= raster_row_words;
    }
}

// ---- The module's working storage ----

// The trace of the circle being drawn and the ends of its runs, written afresh by each call as
// far as its circle goes and read no further. They are the module's rather than the call's: on
// a system that commits a thread's stack as it grows (Windows), a frame of more than a page is
// touched page by page on entry to every call (16 pages for the trace, 8 for the ends).
struct CircleWork {
    CircleTrace trace;
    RunEnds ends;
};

CircleWork g_circle_work;

// ---- The clip ----

constexpr Octant octants[4] = {{true, false}, {true, true}, {false, false}, {false, true}};

// The near-vertical octants: the rows bound the step, the columns bound y.
template <bool set>
void plot_near_vertical(const CircleTrace& trace, const Circle c) {
    const Interval all_steps = {0, trace.steps - 1};
    const Interval up = meet(all_steps, {c.cy - c.bottom, c.cy - c.top});
    const Interval down = meet(all_steps, {c.top - c.cy, c.bottom - c.cy});
    const Interval right = steps_with_y(trace, c.left - c.cx, c.right - c.cx);
    const Interval left = steps_with_y(trace, c.cx - c.right, c.cx - c.left);
    const Interval steps[4] = {meet(right, up), meet(right, down), meet(left, up),
                               meet(left, down)};
    // The steps all four have in one loop, those of fewer octant by octant.
    const Interval common = meet(meet(steps[0], steps[1]), meet(steps[2], steps[3]));
    plot_column_octants<set>(trace, c, common);
    for (int n = 0; n < 4; ++n) {
        const Rest rest = rest_of(steps[n], common);
        plot_column_octant<set>(trace, c, octants[n], rest.before);
        plot_column_octant<set>(trace, c, octants[n], rest.after);
    }
}

// The near-horizontal octants: the columns bound the step, the rows bound y and so the run.
// Each side's runs are noted cut to the steps whose columns are inside, once for both sides
// when the rectangle cuts them alike.
template <bool set>
void plot_near_horizontal(const CircleTrace& trace, const Circle c, RunEnds& ends) {
    const Interval all_steps = {0, trace.steps - 1};
    const Interval up = {c.r - c.cy + c.top, c.r - c.cy + c.bottom};
    const Interval down = {c.r + c.cy - c.bottom, c.r + c.cy - c.top};
    const Interval right_steps = meet(all_steps, {c.left - c.cx, c.right - c.cx});
    const Interval left_steps = meet(all_steps, {c.cx - c.right, c.cx - c.left});
    const bool sides_alike = same(right_steps, left_steps);
    for (const bool right : {true, false}) {
        if (!right && sides_alike) return;
        const Interval side_steps = right ? right_steps : left_steps;
        const Interval side_runs = runs_of_steps(trace, c.r, side_steps);
        const Interval up_runs = meet(up, side_runs), down_runs = meet(down, side_runs);
        const Interval runs = hull(up_runs, down_runs);
        if (is_empty(runs)) continue;
        note_run_ends(ends, trace, c.r,
                      meet(steps_with_y(trace, c.r - runs.last, c.r - runs.first), side_steps));
        // With both sides alike, the runs the rows above and below have in common in one
        // loop, the others octant by octant.
        const Interval common = sides_alike ? meet(up_runs, down_runs) : no_interval;
        if (!is_empty(common)) plot_run_octants<set>(ends, c, common);
        for (const bool down_side : {false, true}) {
            const Rest rest = rest_of(down_side ? down_runs : up_runs, common);
            for (const Interval part : {rest.before, rest.after}) {
                plot_run_octant<set>(ends, c, {right, down_side}, part);
                if (sides_alike) plot_run_octant<set>(ends, c, {false, down_side}, part);
            }
        }
    }
}

// A circle whose bounding square lies inside the clip rectangle, so inside the screen, traced and
// plotted in one pass: the near-vertical points are written as the trace takes its steps, four a
// step in four rows, and the last step of each y is noted for the runs, written afterwards. The
// trace of such a circle is short, so it runs in one chain.
template <bool set>
[[gnu::noinline]] void trace_and_plot_inside(const Circle c) {
    const RasterWord* const right_masks = columns_from(c.cx, true);
    const RasterWord* const right_offsets = right_masks + screen_width;
    const RasterWord* const left_masks = columns_from(c.cx, false);
    const RasterWord* const left_offsets = left_masks + screen_width;
    char* up = raster_bytes_at(c.cy);  // row cy - x
    char* down = up;                   // row cy + x
    RunEnds& ends = g_circle_work.ends;
    ends.of[0] = -1;
    TraceChain chain = chain_start(c.r);
    for (std::int64_t x = 0;; ++x) {
        keep_in_register(up);
        keep_in_register(down);
        ends.of[1 + c.r - chain.y] = std::int16_t(x);
        plot_column<set>(right_masks + chain.y, right_offsets + chain.y, up, down);
        plot_column<set>(left_masks + chain.y, left_offsets + chain.y, up, down);
        if (chain.diagonal_gain >= 5) break;  // x >= y
        take_step(chain);
        up -= raster_row_bytes;
        down += raster_row_bytes;
    }
    plot_run_octants<set>(ends, c, {0, c.r - chain.y});
}

template <bool set>
[[gnu::noinline]] void plot_outline(const CircleTrace& trace, const Circle c) {
    plot_near_vertical<set>(trace, c);
    plot_near_horizontal<set>(trace, c, g_circle_work.ends);
}

// Whether no point of the circle can lie in the clip rectangle. Every point of the trace is less
// than half a pixel nearer the centre or farther from it than the radius, so none is inside when
// the rectangle lies within the radius less one of the centre, as it does for the largest
// circles of a run, or beyond the radius and one.
bool misses_clip_rectangle(const Circle c) {
    const auto square = [](std::int64_t a) { return a * a; };
    const std::int64_t near_x = std::max({std::int64_t{0}, c.left - c.cx, c.cx - c.right});
    const std::int64_t near_y = std::max({std::int64_t{0}, c.top - c.cy, c.cy - c.bottom});
    const std::int64_t far_x = std::max(std::abs(c.left - c.cx), std::abs(c.right - c.cx));
    const std::int64_t far_y = std::max(std::abs(c.top - c.cy), std::abs(c.bottom - c.cy));
    return (c.r > 1 && square(far_x) + square(far_y) < square(c.r - 1)) ||
           square(near_x) + square(near_y) > square(c.r + 1);
}

}  // namespace

void draw_circle(float radius, std::int16_t colour) {
    const CallerPlace caller = CALLER_PLACE(draw_circle);  // where errors are placed
    complete_display_set_up();
    const ScreenPoint centre = take_graphics_point_for(caller);
    if (colour < -1) raise_error_from(error_illegal_function_call, caller);
    if (std::signbit(radius)) raise_error_from(error_illegal_function_call, caller);
    const int r = round_radius(radius, caller);
    const ModeDescriptor& mode = *g_display.descriptor;
    const int value = colour == -1 ? mode.foreground_colour : colour;
    const bool set = (value & 0xFF) != 0;
    g_display.drawing_colour = set ? 1 : 0;

    const Viewport& v = g_graphics.viewport;
    const Circle circle = {centre.x, centre.y, r, v.left, v.top, v.right, v.bottom};
    if (circle.cx - r >= v.left && circle.cx + r <= v.right && circle.cy - r >= v.top &&
        circle.cy + r <= v.bottom) {
        set ? trace_and_plot_inside<true>(circle) : trace_and_plot_inside<false>(circle);
        return;
    }
    if (misses_clip_rectangle(circle)) {
        keep_computed(trace_circle_unseen(r));
        return;
    }
    CircleTrace& trace = g_circle_work.trace;
    trace_circle(r, trace);
    set ? plot_outline<true>(trace, circle) : plot_outline<false>(trace, circle);
}
