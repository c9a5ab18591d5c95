// Text on the graphics screen: opaque 8x16 cells at a text cursor, control codes, wrapping at
// column 80 and scrolling of the text window.
#include <algorithm>
#include <iterator>

#include "display/display_internal.h"
#include "display/text_cells.h"
#include "platform/host.h"
#include "runtime/program.h"

namespace {

bool outside_window(int row) {
    return row < g_display.window.top || row > g_display.window.bottom;
}

// Blanks whole text rows first..last with the fill colour.
void blank_text_rows(int first, int last) {
    fill_pixel_rect(0, (first - 1) * cell_height, screen_width - 1, last * cell_height - 1, 0);
}

// store_glyphs for cells that span raster words: word by word.
[[gnu::noinline]] void store_glyphs_across_words(RasterWord* top_line, int column,
                                                 const std::uint8_t* codes, int count) {
    int cell = 0;
    while (cell < count) {
        const unsigned byte = unsigned(column - 1 + cell);  // in the pixel line
        const int place = int(byte % 8);
        const int in_word = std::min(8 - place, count - cell);
        store_cells_in_word(top_line + byte / 8, place, codes + cell, in_word);
        cell += in_word;
    }
}

// Draws the glyphs of `count` codes (1 to 80) into the cells of text row `row` from `column` on.
// Cells are one byte wide, so the cells of one pixel line that share a raster word go in with one
// write of it. A short item such as the countdown lies within one word: the words of its lines
// are written straight away, with no loop or saved registers around them.
inline void store_glyphs(int row, int column, const std::uint8_t* codes, int count) {
    RasterWord* const top_line = raster_row_address((row - 1) * cell_height);
    const unsigned first_byte = unsigned(column - 1);
    if (int(first_byte % 8) + count <= 8) {
        store_cells_in_word(top_line + first_byte / 8, int(first_byte % 8), codes, count);
    } else {
        store_glyphs_across_words(top_line, column, codes, count);
    }
}

// Draws printable codes straight into their cells, from the cursor up to column 80 at most.
// Returns how many were drawn. With `printable` the caller knows that the text holds no control
// code, so the run is not looked for.
template <bool printable>
std::size_t draw_printable_run(std::string_view text) {
    TextCursor& cursor = g_display.cursor;
    const std::size_t room = std::size_t(text_columns + 1 - cursor.column);
    const std::size_t limit = text.size() < room ? text.size() : room;
    std::size_t drawn = limit;
    if constexpr (!printable) {
        drawn = 0;
        while (drawn < limit && std::uint8_t(text[drawn]) >= 32)
            ++drawn;
    }
    if (drawn == 0) return 0;
    store_glyphs(cursor.row, cursor.column, reinterpret_cast<const std::uint8_t*>(text.data()),
                 int(drawn));
    cursor.column += int(drawn);
    return drawn;
}

void tab() {
    do {
        put_char(' ');
    } while (g_display.cursor.column % 8 != 1);
}

void clear_text_window() {
    blank_text_rows(g_display.window.top, g_display.window.bottom);
    clear_bottom_line();
    g_display.cursor = {g_display.window.top, 1};
}

}  // namespace

void draw_cell(int row, int column, std::uint8_t code) {
    store_glyphs(row, column, &code, 1);
}

namespace {

// What new_line does, inline where a print ends its line.
[[gnu::always_inline]] inline void move_to_next_line() {
    TextCursor& cursor = g_display.cursor;
    cursor.column = 1;
    if (cursor.row < g_display.window.bottom) [[likely]] {
        ++cursor.row;
        return;
    }
    cursor.row = g_display.window.bottom;
    scroll_text_window();
}

}  // namespace

void new_line() {
    move_to_next_line();
}

void scroll_text_window() {
    const std::size_t row_span = std::size_t(cell_height) * raster_row_words;
    const std::size_t first = std::size_t(g_display.window.top - 1) * row_span;
    const std::size_t end = std::size_t(g_display.window.bottom) * row_span;
    raster_move_down(first, first + row_span, end - first - row_span);
    blank_text_rows(g_display.window.bottom, g_display.window.bottom);
}

void clear_bottom_line() {
    std::uint8_t blanks[text_columns];
    std::fill(std::begin(blanks), std::end(blanks), std::uint8_t(' '));
    store_glyphs(text_rows, 1, blanks, text_columns);
}

void put_char(std::uint8_t code) {
    TextCursor& cursor = g_display.cursor;
    const TextWindow& window = g_display.window;
    switch (code) {
        case 7:
            host_sound_bell();
            return;
        case 9:
            tab();
            return;
        case 10:
        case 13:
            new_line();
            return;
        case 11:
            cursor = {window.top, 1};
            return;
        case 12:
            clear_text_window();
            return;
        case 28:
            if (cursor.column < text_columns) {
                ++cursor.column;
            } else if (cursor.row != window.bottom && !outside_window(cursor.row)) {
                cursor = {cursor.row + 1, 1};
            }
            return;
        case 29:
            if (cursor.column > 1) {
                --cursor.column;
            } else if (cursor.row != window.top && !outside_window(cursor.row)) {
                cursor = {cursor.row - 1, text_columns};
            }
            return;
        case 30:
            if (cursor.row != window.top && !outside_window(cursor.row)) --cursor.row;
            return;
        case 31:
            if (cursor.row != window.bottom && !outside_window(cursor.row)) ++cursor.row;
            return;
        default:
            if (cursor.column > text_columns) new_line();
            draw_cell(cursor.row, cursor.column, code);
            ++cursor.column;
    }
}

void locate(std::optional<std::int16_t> row, std::optional<std::int16_t> column) {
    complete_display_set_up();
    const auto byte_sized = [](std::optional<std::int16_t> value) {
        return !value || (*value >= 0 && *value <= 255);
    };
    if (!byte_sized(row) || !byte_sized(column)) RAISE_AT_CALLER(error_illegal_function_call);
    if (row) {
        const bool in_window = *row >= 1 && *row <= g_display.window.bottom;
        if (!in_window && *row != text_rows) RAISE_AT_CALLER(error_illegal_function_call);
    }
    if (column && (*column < 1 || *column > text_columns)) {
        RAISE_AT_CALLER(error_illegal_function_call);
    }
    if (row) g_display.cursor.row = *row;
    if (column) g_display.cursor.column = *column;
}

void locate_in_grid(std::int16_t row, std::int16_t column) {
    complete_display_set_up();
    // A row of the grid is byte sized and at least 1: only the window's bottom can refuse it.
    if (row > g_display.window.bottom && row != text_rows) {
        RAISE_AT_CALLER(error_illegal_function_call);
    }
    move_text_cursor({row, column});
}

namespace {

// The item of every short whole number, 0 to 9999 (a blank, its digits, a blank), as the
// glyph pairs of its digits from the left, the last one a digit and a blank when the count is
// odd, and its count of digits: one lookup instead of a count, a choice and a division on the
// countdown's path. The first pair's entry of digit_pair_lines is in bits 0 to 6, the second's
// in bits 7 to 13, the count less one in bits 14 and 15.
struct ShortWholeItems {
    std::uint16_t of[10000];
};

constexpr ShortWholeItems make_short_whole_items() {
    ShortWholeItems items{};
    for (int whole = 0; whole < 10000; ++whole) {
        const int count = short_whole_digits(unsigned(whole));
        int first = whole, second = two_blanks;
        if (count == 4) first = whole / 100, second = whole % 100;
        if (count == 3) first = whole / 10, second = digit_and_blank + whole % 10;
        if (count == 1) first = digit_and_blank + whole;
        items.of[whole] = std::uint16_t(first | second << 7 | (count - 1) << 14);
    }
    return items;
}

constexpr ShortWholeItems short_whole_items = make_short_whole_items();

struct ShortWholeItem {
    int first, second, count;
};

inline ShortWholeItem short_whole_item(unsigned whole) {
    const unsigned packed = short_whole_items.of[whole];
    return {int(packed & 0x7F), int(packed >> 7 & 0x7F), int(packed >> 14) + 1};
}

// Out of line, so that print_number's short path saves no registers for it.
template <bool printable>
[[gnu::noinline]] void print_text_as(std::string_view text, EndOfLine end_of_line) {
    complete_display_set_up();
    if (g_display.descriptor == nullptr) {
        // In the text state the screen is the terminal the program was started from.
        host_write_output(text.data(), text.size());
        if (end_of_line == EndOfLine::yes) host_write_output("\n", 1);
        return;
    }
    TextCursor& cursor = g_display.cursor;
    const int room = text_columns + 1 - cursor.column;
    if (cursor.column != 1 && text.size() > std::size_t(room)) new_line();
    while (!text.empty()) {
        text.remove_prefix(draw_printable_run<printable>(text));
        if (text.empty()) break;
        put_char(std::uint8_t(text.front()));
        text.remove_prefix(1);
    }
    // What code 13 does.
    if (end_of_line == EndOfLine::yes) new_line();
}

}  // namespace

void print_text(std::string_view text, EndOfLine end_of_line) {
    print_text_as<false>(text, end_of_line);
}

namespace {

// print_number of any other value, out of line so that the countdown's path saves no registers
// for it.
[[gnu::noinline]] void print_number_item(double value, NumberKind kind, EndOfLine end_of_line) {
    complete_display_set_up();
    // Number text holds no control code.
    const std::string_view item = format_number_item(value, kind);
    TextCursor& cursor = g_display.cursor;
    if (g_display.descriptor != nullptr &&
        item.size() <= std::size_t(text_columns + 1 - cursor.column)) {
        // An item that fits the rest of the line: what print_text_as does with it, without its
        // general steps.
        store_glyphs(cursor.row, cursor.column, reinterpret_cast<const std::uint8_t*>(item.data()),
                     int(item.size()));
        cursor.column += int(item.size());
        if (end_of_line == EndOfLine::yes) move_to_next_line();
        return;
    }
    print_text_as<true>(item, end_of_line);
}

// How many cells of the cursor's raster word lie from each column on: 8 at a word's first
// column, 1 at its last, and 0 at the pending column 81, where the next text starts a new line
// first. An item of that many cells or fewer is drawn into the one word.
struct CellsInWord {
    std::int8_t from[text_columns + 2];
};

constexpr CellsInWord make_cells_in_word() {
    CellsInWord table{};
    for (int column = 1; column <= text_columns; ++column)
        table.from[column] = std::int8_t(8 - (column - 1) % 8);
    return table;
}

constexpr CellsInWord cells_in_word = make_cells_in_word();

}  // namespace

void print_number(double value, NumberKind kind, EndOfLine end_of_line) {
    // The countdown: a blank, 1 to 4 digits and a blank, drawn from glyph pairs of its digits
    // when the item lies within the cursor's raster word, as at column 1, and ends its line above
    // the window's bottom. Everything else goes out of line, so that this path saves no
    // registers: the cursor is moved first and the cells stored last, and where the stores are a
    // call of their own (the form for byte masks) they end the print. The mode is known to be set
    // up when a graphics mode is on: the switch into one completes the set-up first.
    unsigned whole;
    const bool short_whole = positive_short_whole_number(value, whole);
    const TextCursor cursor = text_cursor_now();
    if (!short_whole || g_display.descriptor == nullptr || end_of_line == EndOfLine::no ||
        cursor.row >= g_display.window.bottom) [[unlikely]] {
        print_number_item(value, kind, end_of_line);
        return;
    }
    const ShortWholeItem item = short_whole_item(whole);
    if (item.count + 2 > cells_in_word.from[cursor.column]) [[unlikely]] {
        print_number_item(value, kind, end_of_line);
        return;
    }
    move_text_cursor({cursor.row + 1, 1});
    const unsigned first_byte = unsigned(cursor.column - 1);
    RasterWord* const top_line = raster_row_address((cursor.row - 1) * cell_height);
    store_digit_cells(top_line, first_byte, item.count, item.first, item.second);
}
