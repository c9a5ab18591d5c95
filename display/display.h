// Display services: the 640x480 two-colour screen mode with its 80x30 text grid, text printing at
// a cursor, the viewport with its coordinate rule and clipping, and circle drawing.
//
// The raster, written once here and relied on everywhere:
//   - 480 rows of 640 pixels, row 0 at the top, column 0 at the left;
//   - one bit per pixel, 8 pixels a byte, 80 bytes a row, rows one after another from the top;
//   - pixel (x, y) is bit 7 - (x % 8) of byte y * 80 + x / 8: the leftmost pixel of a byte is
//     its most significant bit;
//   - a bit of 0 is colour 0 (black, the background), 1 is colour 1 (white, the foreground).
//
// Every operation finishes its drawing before it returns. Invalid arguments raise a numbered
// run-time error (5, or 6 for an overflowing coordinate) and do not return.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr int screen_width = 640;
inline constexpr int screen_height = 480;
inline constexpr int raster_row_bytes = 80;
inline constexpr std::size_t raster_bytes = std::size_t{raster_row_bytes} * screen_height;
inline constexpr int text_columns = 80;
inline constexpr int text_rows = 30;
inline constexpr int cell_width = 8;
inline constexpr int cell_height = 16;

// Whether print_text starts a new line after the text.
enum class EndOfLine : bool { no = false, yes = true };

// ---- Screen mode and text output ----

// Enters a screen mode: 11 is the 640x480 two-colour mode. No mode, a mode outside the table
// (0, 11, 12, 13) or one the machine cannot show raises error 5.
void set_screen_mode(std::optional<std::int16_t> mode);
// Clears the whole screen while no viewport is set, else the viewport only.
void clear_screen();
// Moves the text cursor; an omitted argument keeps the current row or column.
void locate(std::optional<std::int16_t> row, std::optional<std::int16_t> column);
// Prints `text` at the cursor; runs of printable codes are drawn straight into their cells.
void print_text(std::string_view text, EndOfLine end_of_line);
// Returns to the text screen found at start.
void restore_screen();

// The inner operations, shared by everything that prints.
void put_char(std::uint8_t code);
void new_line();
void scroll_text_window();
void draw_cell(int row, int column, std::uint8_t code);
void clear_bottom_line();

// ---- Viewport and graphics coordinates ----

struct ScreenPoint {
    std::int16_t x;
    std::int16_t y;
};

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

// ---- Inspection, for the host's presentation and for tests ----

struct TextCursor {
    int row;     // 1..30
    int column;  // 1..81; 81 is the pending wrap after column 80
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
// Whether a display operation has run in this run (the one-time set-up has happened).
bool display_in_use();

// Puts every display state back as it is at process start (tests and the full-run harness run
// the program more than once in one process).
void reset_display_state();
