// What the display's state looks like from outside: for the host's presentation, for tests and
// for the harnesses, which also put the state back between runs in one process.
#pragma once

#include <cstdint>

#include "display/display.h"
#include "platform/raster_layout.h"

// Text on the graphics screen goes into cells 8 pixels wide and 16 high, 80 to a line, 30 lines.
inline constexpr int text_columns = 80;
inline constexpr int text_rows = 30;
inline constexpr int cell_width = 8;
inline constexpr int cell_height = 16;

struct TextCursor {
    int row;     // 1..30
    int column;  // 1..81; 81 after a character in column 80, until the next one wraps
};

struct ViewportInfo {
    bool active;
    bool screen_coordinates;
    int left, top, right, bottom;  // clip rectangle in screen pixels, bounds included
    int origin_x, origin_y;
};

std::int16_t display_mode();
const std::uint8_t* display_raster();
TextCursor text_cursor();
ViewportInfo viewport_info();
ScreenPoint graphics_cursor();
int drawing_colour();
// True once the program has called any display service since it started: from then on its end
// gives the text screen back.
bool display_in_use();

// Sets the pixel value last drawn with, as a drawing in colour `pixel_value` would.
void set_drawing_colour(int pixel_value);

// Puts every display state back as it is at process start, the raster all colour 0.
void reset_display_state();
