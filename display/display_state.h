// The display's own state, shared by the files of display/ only: the Display (mode, raster, text
// grid, cursor, drawing colour) and the Viewport with the graphics cursor and pending point.
//
// The host presents the raster from another thread while the program draws, so every byte of it
// is read and written through relaxed atomic accesses (plain moves on the machine, but no data
// race). Use the raster_* helpers below for every access.
#pragma once

#include <atomic>
#include <cstdint>

#include "display/display.h"

// The constants of a screen mode, copied into the Display when the mode is entered.
struct ModeDescriptor {
    std::int16_t mode_number;
    int text_columns;
    int text_rows;
    int width;
    int height;
    int highest_colour;
    int display_pages;
    int foreground_colour;  // drawing colour after the switch
    int background_colour;
    int text_colour;
    int fill_colour;  // for clearing and scrolling text
    int row_bytes;
    std::uint16_t aspect_horizontal;  // unsigned 8.8 fixed point
    std::uint16_t aspect_vertical;
};

inline constexpr ModeDescriptor mode_640x480x2 = {
    .mode_number = 11,
    .text_columns = 80,
    .text_rows = 30,
    .width = 640,
    .height = 480,
    .highest_colour = 1,
    .display_pages = 1,
    .foreground_colour = 1,
    .background_colour = 0,
    .text_colour = 1,
    .fill_colour = 0,
    .row_bytes = 80,
    .aspect_horizontal = 256,
    .aspect_vertical = 256,
};

struct TextWindow {
    int top;     // 1
    int bottom;  // 29: rows - 1; the bottom line (30) is never scrolled
};

struct Display {
    std::int16_t mode = 0;                       // 0 until the first switch, 11 afterwards
    const ModeDescriptor* descriptor = nullptr;  // null in the text state
    bool set_up = false;                         // the one-time set-up has happened in this run
    int columns = text_columns;                  // text grid width
    int rows = text_rows;                        // text grid height
    TextWindow window{1, text_rows - 1};
    TextCursor cursor{1, 1};
    int drawing_colour = 0;  // pixel value last drawn with, 0 or 1
    alignas(64) std::uint8_t raster[raster_bytes] = {};
};

struct Viewport {
    bool active;
    bool screen_coordinates;
    std::int16_t left, top, right, bottom;  // clip rectangle, bounds included
    std::int16_t origin_x, origin_y;        // added to every point given to graphics
    std::int16_t max_x, max_y;              // last pixel column and row of the mode
};

struct PendingPoint {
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

// One-time set-up of the display, done by the first display operation of a run. The text
// screen needs nothing prepared on this host, so the set-up is only its record.
inline void complete_display_set_up() {
    g_display.set_up = true;
}

inline std::uint8_t raster_load(std::size_t index) {
    return std::atomic_ref<std::uint8_t>(g_display.raster[index]).load(std::memory_order_relaxed);
}

inline void raster_store(std::size_t index, std::uint8_t value) {
    std::atomic_ref<std::uint8_t>(g_display.raster[index]).store(value, std::memory_order_relaxed);
}

// Writes one pixel; the caller has clipped it to the screen.
inline void set_pixel(int x, int y, int pixel_value) {
    const std::size_t index = std::size_t(y) * raster_row_bytes + std::size_t(x >> 3);
    const std::uint8_t mask = std::uint8_t(0x80u >> (x & 7));
    const std::uint8_t old = raster_load(index);
    raster_store(index, pixel_value ? std::uint8_t(old | mask) : std::uint8_t(old & ~mask));
}

// take_graphics_point for a graphics operation: its errors are placed at `caller`, the return
// address of the operation the program called.
ScreenPoint take_graphics_point_for(const void* caller);

// Fills the inclusive rectangle with a pixel value; the caller has clipped it to the screen.
void fill_pixel_rect(int left, int top, int right, int bottom, int pixel_value);
