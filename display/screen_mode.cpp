// The Display: entering the 640x480 two-colour mode, clearing, returning to the start screen, the
// one-time set-up and the state that the other files of display/ share.
#include "display/display_internal.h"
#include "platform/host.h"
#include "runtime/program.h"

Display g_display;
GraphicsState g_graphics;

void first_display_set_up() {
    g_display.set_up = true;
    register_screen_restore(restore_screen);
}

namespace {

bool mode_in_table(std::int16_t mode) {
    return mode == 0 || mode == 11 || mode == 12 || mode == 13;
}

void leave_graphics_mode() {
    host_leave_graphics();
    g_display.mode = 0;
    g_display.descriptor = nullptr;
    g_display.cursor = {1, 1};
    g_graphics = GraphicsState{};
}

void switch_to_640x480x2() {
    const ModeDescriptor& mode = mode_640x480x2;
    g_display.mode = mode.mode_number;
    g_display.descriptor = &mode;
    fill_pixel_rect(0, 0, mode.width - 1, mode.height - 1, 0);
    g_display.window = {1, text_rows - 1};
    g_display.cursor = {1, 1};
    clear_bottom_line();
    reset_viewport();
    // The host shows colour 0 black and colour 1 white: the palette of this mode.
    g_display.drawing_colour = mode.foreground_colour;
}

}  // namespace

void set_screen_mode(std::optional<std::int16_t> mode) {
    complete_display_set_up();
    if (!mode || !mode_in_table(*mode)) RAISE_AT_CALLER(error_illegal_function_call);
    if (*mode == 0) {
        if (g_display.mode != 0) leave_graphics_mode();
        return;
    }
    // The screen shows two colours only: the 16- and 256-colour modes cannot be shown.
    if (*mode != 11) RAISE_AT_CALLER(error_illegal_function_call);
    if (g_display.mode == 11) return;
    if (!host_enter_graphics(raster_for_host())) RAISE_AT_CALLER(error_illegal_function_call);
    switch_to_640x480x2();
}

void clear_screen() {
    complete_display_set_up();
    if (g_display.descriptor == nullptr) return;  // the terminal's text is not ours to clear
    const ModeDescriptor& mode = *g_display.descriptor;
    if (g_graphics.viewport.active) {
        fill_viewport(std::int16_t(mode.background_colour));
    } else {
        fill_pixel_rect(0, 0, mode.width - 1, mode.height - 1, mode.background_colour);
        g_graphics.cursor = {std::int16_t(mode.width / 2), std::int16_t(mode.height / 2)};
        g_display.cursor = {g_display.window.top, 1};
    }
    g_display.drawing_colour = mode.foreground_colour;
}

void restore_screen() {
    // The text screen found at start is the terminal; nothing of the graphics screen was drawn
    // there, so leaving the window is the whole switch back.
    if (g_display.mode != 0) leave_graphics_mode();
}

std::int16_t display_mode() {
    return g_display.mode;
}
const std::uint8_t* display_raster() {
    return raster_for_host();
}
TextCursor text_cursor() {
    return g_display.cursor;
}
int drawing_colour() {
    return g_display.drawing_colour;
}
void set_drawing_colour(int pixel_value) {
    g_display.drawing_colour = pixel_value ? 1 : 0;
}
bool display_in_use() {
    return g_display.set_up;
}

void reset_display_state() {
    g_display = Display{};
    g_graphics = GraphicsState{};
    raster_reset();
}
