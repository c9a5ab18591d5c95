// Reads text back from a raster by matching each 8x16 cell against the glyphs: what the screen
// shows rather than what the program meant to print. Cells are opaque and start on byte
// boundaries, so a cell holding a printed character matches its glyph exactly.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "display/display_readout.h"
#include "display/glyphs.h"

// The character in the cell, or '?' when the cell matches no glyph.
inline char cell_text(const std::uint8_t* raster, int row, int column) {
    std::uint8_t cell[cell_height];
    for (int line = 0; line < cell_height; ++line) {
        cell[line] = raster[((row - 1) * cell_height + line) * raster_row_bytes + column - 1];
    }
    for (int index = 0; index < glyph_count; ++index) {
        if (std::memcmp(cell, glyphs_8x16[index], cell_height) == 0) {
            return char(first_glyph_code + index);
        }
    }
    return '?';
}

// The text of a whole row, trailing blanks removed.
inline std::string row_text(const std::uint8_t* raster, int row) {
    std::string text;
    for (int column = 1; column <= text_columns; ++column)
        text += cell_text(raster, row, column);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}
