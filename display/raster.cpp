// The raster's storage and the operations on whole areas of it.
#include "display/raster.h"

Raster g_raster;

void fill_pixel_rect(int left, int top, int right, int bottom, int pixel_value) {
    // Whole bytes in the middle of each row, masked bytes at the two ends.
    const int first_byte = left >> 3;
    const int last_byte = right >> 3;
    const std::uint8_t first_mask = std::uint8_t(0xFFu >> (left & 7));
    const std::uint8_t last_mask = std::uint8_t(0xFFu << (7 - (right & 7)));
    const std::uint8_t fill = pixel_value ? 0xFF : 0x00;
    for (int y = top; y <= bottom; ++y) {
        const std::size_t row = std::size_t(y) * raster_row_bytes;
        for (int b = first_byte; b <= last_byte; ++b) {
            std::uint8_t mask = 0xFF;
            if (b == first_byte) mask &= first_mask;
            if (b == last_byte) mask &= last_mask;
            const std::uint8_t old = raster_load(row + b);
            raster_store(row + b, std::uint8_t((old & ~mask) | (fill & mask)));
        }
    }
}

void raster_move_down(std::size_t to, std::size_t from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        raster_store(to + i, raster_load(from + i));
}

void raster_reset() {
    for (std::size_t i = 0; i < raster_bytes; ++i)
        raster_store(i, 0);
}
