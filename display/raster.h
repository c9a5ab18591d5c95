// The raster: its storage and every load and store of it. The rest of the display reaches the
// raster only through these functions, so the width of an access is decided here alone.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "display/raster_layout.h"

struct Raster {
    alignas(64) std::uint8_t bytes[raster_bytes];
};

extern Raster g_raster;

// What the host is given to show.
inline const std::uint8_t* raster_for_host() {
    return g_raster.bytes;
}

inline std::uint8_t raster_load(std::size_t index) {
    return std::atomic_ref<std::uint8_t>(g_raster.bytes[index]).load(std::memory_order_relaxed);
}

inline void raster_store(std::size_t index, std::uint8_t value) {
    std::atomic_ref<std::uint8_t>(g_raster.bytes[index]).store(value, std::memory_order_relaxed);
}

// The byte of pixel (x, y) and the pixel's bit in it.
inline std::size_t pixel_byte(int x, int y) {
    return std::size_t(y) * raster_row_bytes + std::size_t(x >> 3);
}
inline std::uint8_t pixel_mask(int x) {
    return std::uint8_t(0x80u >> (x & 7));
}

// The address of byte `index`, for loops that walk the raster with pointers. Read and write
// what it points to only through raster_plot.
inline std::uint8_t* raster_address(std::size_t index) {
    return g_raster.bytes + index;
}

// Sets (`set`) or clears the bits of `mask` in the raster byte at `byte`.
template <bool set>
inline void raster_plot(std::uint8_t* byte, std::uint8_t mask) {
    const std::atomic_ref<std::uint8_t> ref(*byte);
    const std::uint8_t old = ref.load(std::memory_order_relaxed);
    ref.store(set ? std::uint8_t(old | mask) : std::uint8_t(old & ~mask),
              std::memory_order_relaxed);
}

// Writes one pixel; the caller has clipped it to the screen.
inline void set_pixel(int x, int y, int pixel_value) {
    std::uint8_t* const byte = raster_address(pixel_byte(x, y));
    pixel_value ? raster_plot<true>(byte, pixel_mask(x)) : raster_plot<false>(byte, pixel_mask(x));
}

// Fills the inclusive rectangle with a pixel value; the caller has clipped it to the screen.
void fill_pixel_rect(int left, int top, int right, int bottom, int pixel_value);

// Copies `count` bytes from `from` to `to`, lowest first (a move towards the top of the screen).
void raster_move_down(std::size_t to, std::size_t from, std::size_t count);

// Every pixel back to colour 0.
void raster_reset();
