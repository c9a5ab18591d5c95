// The layout of the raster, the 1-bit picture of the 640x480 screen, stated once for the display
// that draws it and the host that shows it:
//   - 480 rows of 640 pixels, row 0 at the top, column 0 at the left;
//   - one bit per pixel, 8 pixels a byte, 80 bytes a row, rows one after another from the top;
//   - pixel (x, y) is bit 7 - (x % 8) of byte y * 80 + x / 8: the leftmost pixel of a byte is
//     its most significant bit;
//   - a bit of 0 is colour 0 (black, the background), 1 is colour 1 (white, the foreground).
// The raster starts on a 64-byte boundary and is kept as 64-bit words, 10 a row, each holding
// the eight bytes above in memory order in the machine's byte order: on a little-endian machine
// byte x / 8 % 8 of a row's word x / 64 is its bits 8 * (x / 8 % 8) and up, so pixel x is bit
// (x % 64) ^ 7 of the word. Every access to it, by the program or the host, is a relaxed atomic
// load or store of a whole word: the host presents it from another thread while the program
// draws.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

inline constexpr int screen_width = 640;
inline constexpr int screen_height = 480;
inline constexpr int raster_row_bytes = screen_width / 8;
inline constexpr std::size_t raster_bytes = std::size_t{raster_row_bytes} * screen_height;
inline constexpr int raster_row_words = raster_row_bytes / 8;
inline constexpr std::size_t raster_words = raster_bytes / 8;

// The one way a word of the raster is read or written, by the display and the host alike: a
// relaxed atomic load or store. Where the standard library has no std::atomic_ref (libc++ before
// 19), the compiler's atomic built-ins, which GCC and clang both provide, do the same.
inline std::uint64_t raster_word_load(const std::uint64_t* word) {
#if defined(__cpp_lib_atomic_ref)
    // atomic_ref of a const object is not allowed before C++26; the load does not write.
    return std::atomic_ref<std::uint64_t>(*const_cast<std::uint64_t*>(word))
        .load(std::memory_order_relaxed);
#else
    return __atomic_load_n(word, __ATOMIC_RELAXED);
#endif
}

inline void raster_word_store(std::uint64_t* word, std::uint64_t value) {
#if defined(__cpp_lib_atomic_ref)
    std::atomic_ref<std::uint64_t>(*word).store(value, std::memory_order_relaxed);
#else
    __atomic_store_n(word, value, __ATOMIC_RELAXED);
#endif
}
