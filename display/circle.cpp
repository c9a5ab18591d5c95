// Circle outlines: the midpoint trace around the graphics point, clipped to the viewport.
#include <cmath>

#include "display/display_state.h"
#include "runtime/program.h"

namespace {

// Rounds the radius to the nearest integer, ties to even; anything that is not a whole number
// from 0 to 32767 after rounding is an overflow.
int round_radius(float radius) {
    if (!std::isfinite(radius)) raise_error(error_overflow);
    const float rounded = std::nearbyint(radius);  // the default rounding: nearest, ties to even
    if (rounded > 32767.0f) raise_error(error_overflow);
    return int(rounded);
}

}  // namespace

void draw_circle(float radius, std::int16_t colour) {
    complete_display_set_up();
    const ScreenPoint centre = take_graphics_point();
    if (colour < -1) raise_error(error_illegal_function_call);
    if (std::signbit(radius)) raise_error(error_illegal_function_call);
    const int r = round_radius(radius);
    const ModeDescriptor& mode = *g_display.descriptor;
    const int value = colour == -1 ? mode.foreground_colour : colour;
    const int pixel = (value & 0xFF) != 0 ? 1 : 0;
    g_display.drawing_colour = pixel;

    const Viewport& v = g_graphics.viewport;
    const int cx = centre.x, cy = centre.y;
    const bool clip = !(cx - r >= v.left && cx + r <= v.right && cy - r >= v.top && cy + r <= v.bottom);
    const auto plot = [&](int dx, int dy) {
        const int px = cx + dx, py = cy + dy;
        if (clip && !(v.left <= px && px <= v.right && v.top <= py && py <= v.bottom)) return;
        set_pixel(px, py, pixel);
    };

    int x = 0, y = r, d = 1 - r;
    for (;;) {
        plot(+y, -x);
        plot(-x, -y);
        plot(-y, +x);
        plot(+x, +y);
        plot(+x, -y);
        plot(-y, -x);
        plot(-x, +y);
        plot(+y, +x);
        if (x >= y) break;
        if (d >= 0) {
            d += 2 * (x - y) + 5;
            --y;
        } else {
            d += 2 * x + 3;
        }
        ++x;
    }
}
