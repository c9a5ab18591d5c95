// The viewport: the rectangle that clips every graphics pixel and, in its relative form, moves the
// origin of graphics coordinates to its top-left corner; the graphics cursor and pending point.
#include <algorithm>
#include <bit>
#include <cstring>

#include "display/display_internal.h"
#include "runtime/program.h"

namespace {

Viewport& viewport() {
    return g_graphics.viewport;
}

// A colour value's pixel in the two-colour mode: background when its low 8 bits are zero.
int pixel_of_colour(std::int16_t colour) {
    return (colour & 0xFF) != 0 ? 1 : 0;
}

// The graphics cursor goes to the centre of the coordinate space: the viewport itself in the
// relative form, the whole screen otherwise.
void centre_graphics_cursor() {
    const Viewport& v = viewport();
    const bool relative = v.active && !v.screen_coordinates;
    const int p = relative ? v.left : 0;
    const int q = relative ? v.right : v.max_x;
    const int s = relative ? v.top : 0;
    const int t = relative ? v.bottom : v.max_y;
    g_graphics.cursor = {std::int16_t(p + (q - p + 1) / 2), std::int16_t(s + (t - s + 1) / 2)};
}

// Orders two corner coordinates as unsigned 16-bit values and checks the larger against the
// last pixel, so a negative corner fails as a huge one. Returns false for unusable corners.
bool order_bounds(std::int16_t a, std::int16_t b, std::int16_t max, std::int16_t& low,
                  std::int16_t& high) {
    const std::uint16_t ua = std::uint16_t(a);
    const std::uint16_t ub = std::uint16_t(b);
    if (a == b || std::max(ua, ub) > std::uint16_t(max)) return false;
    low = std::int16_t(std::min(ua, ub));
    high = std::int16_t(std::max(ua, ub));
    return true;
}

void draw_clipped_row(int y, int x1, int x2, int pixel) {
    const Viewport& v = viewport();
    if (y < 0 || y > v.max_y) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, int(v.max_x));
    if (x1 <= x2) fill_pixel_rect(x1, y, x2, y, pixel);
}

void draw_clipped_column(int x, int y1, int y2, int pixel) {
    const Viewport& v = viewport();
    if (x < 0 || x > v.max_x) return;
    y1 = std::max(y1, 0);
    y2 = std::min(y2, int(v.max_y));
    if (y1 <= y2) fill_pixel_rect(x, y1, x, y2, pixel);
}

// The outline one pixel outside the viewport, clipped to the screen, not to the viewport.
void draw_border(int pixel) {
    const Viewport& v = viewport();
    const int l = v.left - 1, t = v.top - 1, r = v.right + 1, b = v.bottom + 1;
    draw_clipped_row(t, l, r, pixel);
    draw_clipped_row(b, l, r, pixel);
    draw_clipped_column(l, t, b, pixel);
    draw_clipped_column(r, t, b, pixel);
}

}  // namespace

void reset_viewport() {
    Viewport& v = viewport();
    const ModeDescriptor* mode = g_display.descriptor;
    v.max_x = std::int16_t(mode ? mode->width - 1 : screen_width - 1);
    v.max_y = std::int16_t(mode ? mode->height - 1 : screen_height - 1);
    v.active = false;
    v.screen_coordinates = false;
    v.left = 0;
    v.top = 0;
    v.right = v.max_x;
    v.bottom = v.max_y;
    v.origin_x = 0;
    v.origin_y = 0;
    centre_graphics_cursor();
}

void set_viewport(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::int16_t fill, std::int16_t border, std::int16_t screen_coordinates) {
    if (g_display.descriptor == nullptr) RAISE_AT_CALLER(error_illegal_function_call);
    complete_display_set_up();
    reset_viewport();
    Viewport& v = viewport();
    if (!order_bounds(y1, y2, v.max_y, v.top, v.bottom)) {
        RAISE_AT_CALLER(error_illegal_function_call);
    }
    if (!order_bounds(x1, x2, v.max_x, v.left, v.right)) {
        RAISE_AT_CALLER(error_illegal_function_call);
    }
    v.screen_coordinates = screen_coordinates != 0;
    if (!v.screen_coordinates) {
        v.origin_x = v.left;
        v.origin_y = v.top;
    }
    if (fill != -1) fill_viewport(fill);
    if (border != -1) draw_border(pixel_of_colour(border));
    v.active = true;
    centre_graphics_cursor();
}

void fill_viewport(std::int16_t colour) {
    const Viewport& v = viewport();
    fill_pixel_rect(v.left, v.top, v.right, v.bottom, pixel_of_colour(colour));
    centre_graphics_cursor();
}

void set_graphics_point(std::int16_t x, std::int16_t y) {
    // One 8-byte store of the whole point: the compiler writes its three fields apart, and the
    // benchmark sets one before every circle.
    static_assert(sizeof(PendingPoint) == sizeof(std::uint64_t));
    const auto point = std::bit_cast<std::uint64_t>(PendingPoint{true, x, y});
    std::memcpy(&g_graphics.pending, &point, sizeof point);
}

ScreenPoint take_graphics_point() {
    return take_graphics_point_for(CALLER_PLACE(take_graphics_point));
}

ScreenPoint take_graphics_point_for(CallerPlace caller) {
    // The text state is refused first, also when no point is pending, so that no graphics
    // operation ever draws into the raster of a mode that is not shown.
    if (g_display.descriptor == nullptr) raise_error_from(error_illegal_function_call, caller);
    PendingPoint& pending = g_graphics.pending;
    if (!pending.present) return g_graphics.cursor;
    const int x = pending.x + viewport().origin_x;
    const int y = pending.y + viewport().origin_y;
    if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) {
        raise_error_from(error_overflow, caller);
    }
    g_graphics.cursor = {std::int16_t(x), std::int16_t(y)};
    pending.present = false;
    return g_graphics.cursor;
}

bool point_in_viewport(std::int16_t x, std::int16_t y) {
    const Viewport& v = viewport();
    return v.left <= x && x <= v.right && v.top <= y && y <= v.bottom;
}

ScreenPoint graphics_cursor() {
    return g_graphics.cursor;
}

ViewportInfo viewport_info() {
    const Viewport& v = viewport();
    return {v.active, v.screen_coordinates, v.left,    v.top, v.right,
            v.bottom, v.origin_x,           v.origin_y};
}
