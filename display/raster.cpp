// The raster's storage and the operations on whole areas of it.
#include "display/raster.h"

Raster g_raster;

void fill_pixel_rect(int left, int top, int right, int bottom, int pixel_value) {
    // Whole words in the middle of each row, masked words at the two ends.
    const int first_word = column_word(left);
    const int last_word = column_word(right);
    const RasterWord first_mask = columns_from_mask(left);
    const RasterWord last_mask = columns_to_mask(right);
    const RasterWord fill = pixel_value ? all_pixels : 0;
    for (int y = top; y <= bottom; ++y) {
        const std::size_t row = row_word(y);
        for (int w = first_word; w <= last_word; ++w) {
            RasterWord mask = all_pixels;
            if (w == first_word) mask &= first_mask;
            if (w == last_word) mask &= last_mask;
            raster_replace(row + w, mask, fill);
        }
    }
}

void raster_move_down(std::size_t to, std::size_t from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        raster_store(to + i, raster_load(from + i));
}

void raster_reset() {
    for (std::size_t i = 0; i < raster_words; ++i)
        raster_store(i, 0);
}
