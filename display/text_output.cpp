// Text on the graphics screen: opaque 8x16 cells at a text cursor, control codes, wrapping at
// column 80 and scrolling of the text window.
#include <emmintrin.h>

#include <algorithm>
#include <iterator>

#include "display/display_internal.h"
#include "display/glyphs.h"
#include "platform/host.h"
#include "runtime/program.h"

namespace {

constexpr std::uint8_t blank_glyph[cell_height] = {};

const std::uint8_t* glyph_of(std::uint8_t code) {
    const unsigned index = unsigned(code) - first_glyph_code;
    return index < unsigned(glyph_count) ? glyphs_8x16[index] : blank_glyph;
}

bool outside_window(int row) {
    return row < g_display.window.top || row > g_display.window.bottom;
}

// Blanks whole text rows first..last with the fill colour.
void blank_text_rows(int first, int last) {
    fill_pixel_rect(0, (first - 1) * cell_height, screen_width - 1, last * cell_height - 1, 0);
}

// The lines of up to eight glyphs side by side: word `line` holds line `line` of glyph i in its
// byte i, in memory order, as eight cells one after another in a raster line. The glyphs are
// columns of 16 bytes; turning them into rows is a transposition of an 8 x 16 byte block, done in
// three rounds of interleaving. Missing glyphs are blank.
struct GlyphLines {
    RasterWord lines[cell_height];
};

GlyphLines glyph_lines(const std::uint8_t* const* glyphs, int count) {
    __m128i g[8];
    for (int i = 0; i < 8; ++i) {
        const std::uint8_t* const glyph = i < count ? glyphs[i] : blank_glyph;
        g[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(glyph));
    }
    // Byte pairs of glyphs 2i, 2i + 1: lines 0..7, then 8..15.
    __m128i pairs[8];
    for (int i = 0; i < 4; ++i) {
        pairs[i] = _mm_unpacklo_epi8(g[2 * i], g[2 * i + 1]);
        pairs[4 + i] = _mm_unpackhi_epi8(g[2 * i], g[2 * i + 1]);
    }
    // Groups of four glyphs: lines 0..3, 4..7, 8..11, 12..15 of glyphs 0..3, then of 4..7.
    __m128i quads[8];
    for (int half = 0; half < 2; ++half) {
        const __m128i* const p = pairs + 4 * half;
        quads[2 * half] = _mm_unpacklo_epi16(p[0], p[1]);
        quads[2 * half + 1] = _mm_unpackhi_epi16(p[0], p[1]);
        quads[4 + 2 * half] = _mm_unpacklo_epi16(p[2], p[3]);
        quads[4 + 2 * half + 1] = _mm_unpackhi_epi16(p[2], p[3]);
    }
    GlyphLines out;
    for (int q = 0; q < 4; ++q) {
        const __m128i low = _mm_unpacklo_epi32(quads[q], quads[4 + q]);   // lines 4q, 4q + 1
        const __m128i high = _mm_unpackhi_epi32(quads[q], quads[4 + q]);  // lines 4q + 2, 4q + 3
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.lines + 4 * q), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.lines + 4 * q + 2), high);
    }
    return out;
}

// Draws the glyphs of `count` codes (1 to 80) into the cells of text row `row` from `column` on.
// Cells are one byte wide, so the cells of one pixel line that share a raster word go in with one
// write of it: the glyph lines are in the raster's own form, the ink colour 1 and everything
// else colour 0, which makes the cells opaque.
void store_glyphs(int row, int column, const std::uint8_t* codes, int count) {
    const std::size_t top_line = row_word((row - 1) * cell_height);
    int cell = 0;
    while (cell < count) {
        const int byte = column - 1 + cell;  // in the pixel line
        const int place = byte % 8;
        const int in_word = std::min(8 - place, count - cell);
        const std::uint8_t* glyphs[8];
        for (int i = 0; i < in_word; ++i)
            glyphs[i] = glyph_of(codes[cell + i]);
        const GlyphLines block = glyph_lines(glyphs, in_word);
        const RasterWord mask = bytes_mask(place, in_word);
        const std::size_t word = top_line + std::size_t(byte / 8);
        for (int line = 0; line < cell_height; ++line) {
            raster_replace(word + std::size_t(line) * raster_row_words, mask,
                           bytes_moved_on(block.lines[line], place));
        }
        cell += in_word;
    }
}

// Draws printable codes straight into their cells, from the cursor up to column 80 at most.
// Returns how many were drawn.
std::size_t draw_printable_run(std::string_view text) {
    TextCursor& cursor = g_display.cursor;
    const std::size_t room = std::size_t(text_columns + 1 - cursor.column);
    const std::size_t limit = text.size() < room ? text.size() : room;
    std::size_t drawn = 0;
    while (drawn < limit && std::uint8_t(text[drawn]) >= 32)
        ++drawn;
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

void new_line() {
    TextCursor& cursor = g_display.cursor;
    cursor.column = 1;
    if (cursor.row > g_display.window.bottom) cursor.row = g_display.window.bottom;
    if (cursor.row == g_display.window.bottom) {
        scroll_text_window();
    } else {
        ++cursor.row;
    }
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

void print_text(std::string_view text, EndOfLine end_of_line) {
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
        text.remove_prefix(draw_printable_run(text));
        if (text.empty()) break;
        put_char(std::uint8_t(text.front()));
        text.remove_prefix(1);
    }
    if (end_of_line == EndOfLine::yes) put_char(13);
}

void print_number(double value, NumberKind kind, EndOfLine end_of_line) {
    print_text(format_number_item(value, kind), end_of_line);
}
