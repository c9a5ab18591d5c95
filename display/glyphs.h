// The 8x16 glyphs of the printable codes 32 to 126.
#pragma once

#include <cstdint>

inline constexpr int first_glyph_code = 32;
inline constexpr int glyph_count = 95;

// Row by row from the top, one byte a row, leftmost pixel in the top bit (the raster's own
// form, so a glyph row is stored into the raster as it stands).
extern const std::uint8_t glyphs_8x16[glyph_count][16];
