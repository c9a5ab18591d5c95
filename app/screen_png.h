// The screen as a PNG file: 640x480, 1-bit grey (0 black, 1 white), the raster's own rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// `raster` (the layout of platform/raster_layout.h) as the bytes of a PNG file; empty, with the
// reason in `reason`, when it cannot be made.
std::vector<std::uint8_t> encode_screen_png(const std::uint8_t* raster, std::string& reason);

}  // namespace app
