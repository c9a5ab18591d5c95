// Display services: the 640x480 two-colour screen mode with its 80x30 text grid, text and number
// printing at a cursor, the viewport with its coordinate rule and clipping, and circle drawing.
// The raster these draw into is described in platform/raster_layout.h.
//
// Every operation finishes its drawing before it returns. Invalid arguments raise a numbered
// run-time error (5, or 6 for an overflowing coordinate) and do not return.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/number_text.h"

// Whether print_text starts a new line after the text.
enum class EndOfLine : bool { no = false, yes = true };

struct ScreenPoint {
    std::int16_t x;
    std::int16_t y;
};

// ---- Screen mode and text output ----

// Enters a screen mode: 11 is the 640x480 two-colour mode. No mode, a mode outside the table
// (0, 11, 12, 13) or one the machine cannot show raises error 5.
void set_screen_mode(std::optional<std::int16_t> mode);
// Clears the whole screen while no viewport is set, else the viewport only.
void clear_screen();
// Moves the text cursor; an omitted argument keeps the current row or column.
void locate(std::optional<std::int16_t> row, std::optional<std::int16_t> column);
// locate with a row and a column that lie in the text grid (1..30, 1..80), so that only the
// text window can refuse the row: the same cursor and the same error, with one check.
void locate_in_grid(std::int16_t row, std::int16_t column);
// locate with a row and a column fixed where it is called: the compiler checks their ranges.
template <std::int16_t row, std::int16_t column>
inline void locate() {
    static_assert(row >= 1 && row <= 30 && column >= 1 && column <= 80, "outside the text grid");
    locate_in_grid(row, column);
}
// Prints `text` at the cursor; runs of printable codes are drawn straight into their cells.
void print_text(std::string_view text, EndOfLine end_of_line);
// Prints a number as an item: its text (sign position first) and one blank.
void print_number(double value, NumberKind kind, EndOfLine end_of_line);
// Returns to the text screen found at start.
void restore_screen();

// ---- Viewport and graphics coordinates ----

void reset_viewport();
// Corners in screen pixels; `fill` and `border` are colour values or -1 for none;
// `screen_coordinates` 0 makes later points relative to the top-left corner.
void set_viewport(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::int16_t fill, std::int16_t border, std::int16_t screen_coordinates);
void fill_viewport(std::int16_t colour);
// The point for the next graphics operation, in viewport coordinates.
void set_graphics_point(std::int16_t x, std::int16_t y);
// Applies the pending point and returns it in screen pixels; it becomes the graphics cursor.
ScreenPoint take_graphics_point();
// The clip test for one screen pixel.
bool point_in_viewport(std::int16_t x, std::int16_t y);

// ---- Circle drawing ----

// The outline of a circle around the graphics point, clipped to the viewport. `colour` -1 is
// the foreground; otherwise its low 8 bits select background (0) or foreground (anything else).
void draw_circle(float radius, std::int16_t colour);
