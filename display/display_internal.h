// The display's own state and inner operations, shared by the files of display/ only: the
// Display (mode, text grid, cursor, drawing colour) and the Viewport with the graphics cursor and
// pending point. The raster itself lives in display/raster.h.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "display/display.h"
#include "display/display_readout.h"
#include "display/raster.h"
#include "runtime/program.h"

// The constants of a screen mode that the display reads.
struct ModeDescriptor {
    std::int16_t mode_number;
    int width;
    int height;
    int foreground_colour;            // drawing colour after the switch
    int background_colour;            // for clearing
    std::uint16_t aspect_horizontal;  // unsigned 8.8 fixed point
    std::uint16_t aspect_vertical;
};

inline constexpr ModeDescriptor mode_640x480x2 = {
    .mode_number = 11,
    .width = screen_width,
    .height = screen_height,
    .foreground_colour = 1,
    .background_colour = 0,
    .aspect_horizontal = 256,
    .aspect_vertical = 256,
};

struct TextWindow {
    int top;     // 1
    int bottom;  // 29: the bottom line (30) is never scrolled
};

struct Display {
    std::int16_t mode = 0;                       // 0 until the first switch, 11 afterwards
    const ModeDescriptor* descriptor = nullptr;  // null in the text state
    bool set_up = false;                         // the one-time set-up has happened in this run
    TextWindow window{1, text_rows - 1};
    alignas(8) TextCursor cursor{1, 1};  // one 8-byte store moves it
    int drawing_colour = 0;              // pixel value last drawn with, 0 or 1
};

struct Viewport {
    bool active;
    bool screen_coordinates;
    std::int16_t left, top, right, bottom;  // clip rectangle, bounds included
    std::int16_t origin_x, origin_y;        // added to every point given to graphics
    std::int16_t max_x, max_y;              // last pixel column and row of the mode
};

struct alignas(8) PendingPoint {
    bool present;
    std::int16_t x, y;  // viewport coordinates
};

struct GraphicsState {
    Viewport viewport;
    ScreenPoint cursor;  // the graphics cursor, screen pixels
    PendingPoint pending;
};

extern Display g_display;
extern GraphicsState g_graphics;

// One-time set-up of the display, done by the first display operation of a run: the text screen
// needs nothing prepared on this host, so the set-up is its record and the registration of the
// return to the text screen with the program's end.
void first_display_set_up();
inline void complete_display_set_up() {
    if (!g_display.set_up) [[unlikely]]
        first_display_set_up();
}

// Moves the text cursor with one 8-byte store: the compiler writes the two fields apart, and the
// countdown moves it twice a print.
inline void move_text_cursor(TextCursor to) {
    static_assert(sizeof(TextCursor) == sizeof(std::uint64_t));
    const auto both = std::bit_cast<std::uint64_t>(to);
    std::memcpy(&g_display.cursor, &both, sizeof both);
}

// The text cursor with one 8-byte load, the width it is stored with: a load of each field from
// the one store would depend on the processor forwarding part of a store.
inline TextCursor text_cursor_now() {
    std::uint64_t both;
    std::memcpy(&both, &g_display.cursor, sizeof both);
    return std::bit_cast<TextCursor>(both);
}

// take_graphics_point for a graphics operation: its errors are placed at `caller`, the call of
// the operation the program called.
ScreenPoint take_graphics_point_for(CallerPlace caller);

// The inner operations of text output, shared by everything that prints.
void put_char(std::uint8_t code);
void new_line();
void scroll_text_window();
void draw_cell(int row, int column, std::uint8_t code);
void clear_bottom_line();
