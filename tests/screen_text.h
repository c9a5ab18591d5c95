// What tests and the harness read back from the raster: its text (display/screen_text.h) and a
// hash of the whole of it.
#pragma once

#include <cstdint>

#include "display/display.h"
#include "display/display_readout.h"
#include "display/screen_text.h"

// FNV-1a over the whole raster.
inline std::uint64_t raster_hash(const std::uint8_t* raster) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < raster_bytes; ++i) {
        hash = (hash ^ raster[i]) * 1099511628211ull;
    }
    return hash;
}
