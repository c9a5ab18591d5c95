// The screen as a PNG file: 640x480, 1-bit grey (0 black, 1 white), the raster's own rows.
#pragma once

#include <cstdint>
#include <string>

// Writes `raster` (the layout of display/raster_layout.h) to `path`. False, with the reason in
// `reason`, when the file cannot be written.
bool save_screen_png(const char* path, const std::uint8_t* raster, std::string& reason);
