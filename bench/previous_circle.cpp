// The previous implementation of draw_circle, copied as it was, for the circle benchmark: the
// midpoint trace with one loop for circles inside the clip rectangle and one that tests every
// point, each point one read and one write of its raster byte.
//
// It reaches the raster the way it did then, one relaxed atomic byte at a time through the
// address the display gives the host, and the display's state through the public services; the
// benchmark runs it alone, with no window reading the raster.
#include "bench/previous_circle.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>

#include "display/display.h"
#include "display/display_readout.h"
#include "runtime/program.h"

namespace {

// The raster as it was reached then: bytes, each read and written with relaxed atomics.
std::uint8_t* raster_address(std::size_t index) {
    return const_cast<std::uint8_t*>(display_raster()) + index;
}

template <bool set>
inline void raster_plot(std::uint8_t* byte, std::uint8_t mask) {
    const std::atomic_ref<std::uint8_t> ref(*byte);
    const std::uint8_t old = ref.load(std::memory_order_relaxed);
    ref.store(set ? std::uint8_t(old | mask) : std::uint8_t(old & ~mask),
              std::memory_order_relaxed);
}

// Rounds the radius to the nearest integer, ties to even; anything that is not a whole number
// from 0 to 32767 after rounding is an overflow, placed at `caller`. The sign bit has been tested.
int round_radius(float radius, const void* caller) {
    // Also infinity and not-a-number.
    if (!(radius < 32767.5f)) raise_error_from(error_overflow, caller);
    // Below 2^23 the sum keeps no fraction bits: the addition rounds to the nearest integer,
    // ties to even, and the subtraction is exact.
    return int((radius + 8388608.0f) - 8388608.0f);
}

// The byte within its row and the bit of every pixel column, in one array so that one pointer
// reaches both: entry i is the byte, entry screen_width + i the mask. `reversed` holds the
// columns from the right, so that columns c + i and c - i are both found with a growing index i.
struct ColumnTable {
    std::uint8_t entries[2 * screen_width];
};

constexpr ColumnTable make_column_table(bool reversed) {
    ColumnTable table{};
    for (int i = 0; i < screen_width; ++i) {
        const int column = reversed ? screen_width - 1 - i : i;
        table.entries[i] = std::uint8_t(column >> 3);
        table.entries[screen_width + i] = std::uint8_t(0x80u >> (column & 7));
    }
    return table;
}

constexpr ColumnTable columns = make_column_table(false);
constexpr ColumnTable columns_reversed = make_column_table(true);

struct ColumnBits {
    std::size_t byte;
    std::uint8_t mask;
};

// The byte and mask of the column `i` places on from the one at `from`.
inline ColumnBits column_bits(const std::uint8_t* from, long i) {
    return {from[i], from[screen_width + i]};
}

// Holds a loop's running values in registers as written. Without it GCC derives further
// induction variables from them, runs out of registers and updates spilled copies on the stack
// in every step: stores, which are what these loops are short of.
template <typename Value>
inline void keep_in_register(Value& value) {
    __asm__("" : "+r"(value));
}

template <typename... Values>
inline void keep_in_registers(Values&... values) {
    (keep_in_register(values), ...);
}

// One decision of the trace, from 2x and 2y as they were before the step: returns -1 when y
// steps down (d >= 0, ties included), else 0, and advances d by 2(x - y) + 5 or 2x + 3.
inline long decide(long& d, long two_x, long two_y) {
    const long y_step = ~(d >> std::numeric_limits<long>::digits);  // the sign bit, spread
    d += two_x + 3 + (y_step & (2 - two_y));
    return y_step;
}

// The trace of a circle whose bounding square lies inside the clip rectangle, so inside the
// screen.
template <bool set>
[[gnu::noinline]] void trace_inside(long cx, long cy, long r) {
    // Entry i: the column cx + i in the first, cx - i in the second.
    const std::uint8_t* const rightward = columns.entries + cx;
    const std::uint8_t* const leftward = columns_reversed.entries + (screen_width - 1 - cx);
    std::uint8_t* up_x = raster_address(0) + cy * raster_row_bytes;  // row cy - x
    std::uint8_t* down_x = up_x;                                     // row cy + x
    std::uint8_t* up_y = up_x - r * raster_row_bytes;                // row cy - y
    std::uint8_t* down_y = up_x + r * raster_row_bytes;              // row cy + y
    long x = 0, y = r, d = 1 - r;
    for (;;) {
        keep_in_registers(up_x, down_x, up_y, down_y, x, y, d);
        // The eight points, by column: cx + y, cx - y, cx + x, cx - x.
        ColumnBits c = column_bits(rightward, y);
        raster_plot<set>(up_x + c.byte, c.mask);
        raster_plot<set>(down_x + c.byte, c.mask);
        c = column_bits(leftward, y);
        raster_plot<set>(down_x + c.byte, c.mask);
        raster_plot<set>(up_x + c.byte, c.mask);
        c = column_bits(rightward, x);
        raster_plot<set>(down_y + c.byte, c.mask);
        raster_plot<set>(up_y + c.byte, c.mask);
        c = column_bits(leftward, x);
        raster_plot<set>(up_y + c.byte, c.mask);
        raster_plot<set>(down_y + c.byte, c.mask);
        if (x >= y) break;
        const long y_step = decide(d, 2 * x, 2 * y);
        y += y_step;
        const long rows = y_step & raster_row_bytes;
        up_y += rows;
        down_y -= rows;
        ++x;
        up_x -= raster_row_bytes;
        down_x += raster_row_bytes;
    }
}

// Writes the pixel of column `c` in `row`. The column goes through a register first, so that the
// table is read here, behind both of the point's tests, and not once for both rows ahead of the
// row tests, where it is read in vain whenever neither row is visible.
template <bool set>
inline void plot_in_row(std::uint8_t* row, const std::uint8_t* columns_from, long c) {
    keep_in_register(c);
    const ColumnBits bits = column_bits(columns_from, c);
    raster_plot<set>(row + bits.byte, bits.mask);
}

// The trace with every point tested against the clip rectangle. Columns and rows are kept
// relative to its top-left corner, rows in bytes: a point lies inside when its column, taken as
// unsigned, is at most the width and its row at most the height.
template <bool set>
[[gnu::noinline]] void trace_clipped(long cx, long cy, long r, const ViewportInfo& v) {
    const long left = v.left, top = v.top;
    const unsigned long width = unsigned(v.right - left);
    const unsigned long height = unsigned(v.bottom - top) * raster_row_bytes;
    std::uint8_t* const top_row = raster_address(0) + top * raster_row_bytes;
    const std::uint8_t* const column_at = columns.entries + left;
    long plus_x = cx - left, minus_x = plus_x;  // columns cx + x, cx - x
    long plus_y = plus_x + r, minus_y = plus_x - r;
    long up_x = (cy - top) * raster_row_bytes, down_x = up_x;  // rows cy - x, cy + x
    long up_y = up_x - r * raster_row_bytes, down_y = up_x + r * raster_row_bytes;
    long d = 1 - r;
    // A column and the two rows it meets in this step.
    const auto column = [&](long c, long row_a, long row_b) {
        if ((unsigned long)c > width) return;
        if ((unsigned long)row_a <= height) plot_in_row<set>(top_row + row_a, column_at, c);
        if ((unsigned long)row_b <= height) plot_in_row<set>(top_row + row_b, column_at, c);
    };
    for (;;) {
        keep_in_registers(plus_x, minus_x, plus_y, minus_y, up_x, down_x, up_y, down_y, d);
        column(plus_y, up_x, down_x);
        column(minus_y, down_x, up_x);
        column(plus_x, down_y, up_y);
        column(minus_x, up_y, down_y);
        if (plus_x >= plus_y) break;  // x >= y
        const long y_step = decide(d, plus_x - minus_x, plus_y - minus_y);
        plus_y += y_step;
        minus_y -= y_step;
        const long rows = y_step & raster_row_bytes;
        up_y += rows;
        down_y -= rows;
        ++plus_x;
        --minus_x;
        up_x -= raster_row_bytes;
        down_x += raster_row_bytes;
    }
}

}  // namespace

void previous_draw_circle(float radius, std::int16_t colour) {
    const void* const caller = __builtin_return_address(0);  // where errors are placed
    const ScreenPoint centre = take_graphics_point();
    if (colour < -1) raise_error_from(error_illegal_function_call, caller);
    if (std::signbit(radius)) raise_error_from(error_illegal_function_call, caller);
    const int r = round_radius(radius, caller);
    const int value = colour == -1 ? 1 : colour;  // the mode's foreground colour
    const bool set = (value & 0xFF) != 0;
    set_drawing_colour(set ? 1 : 0);

    const ViewportInfo v = viewport_info();
    const int cx = centre.x, cy = centre.y;
    if (cx - r >= v.left && cx + r <= v.right && cy - r >= v.top && cy + r <= v.bottom) {
        set ? trace_inside<true>(cx, cy, r) : trace_inside<false>(cx, cy, r);
    } else {
        set ? trace_clipped<true>(cx, cy, r, v) : trace_clipped<false>(cx, cy, r, v);
    }
}
