// The raster: its storage and every load and store of it. The rest of the display reaches the
// raster only through these functions, so the width of an access and the order of the bytes in
// a word are decided here alone.
//
// Every access is a relaxed atomic load or store of one aligned 64-bit word (the layout is in
// platform/raster_layout.h), but for one: where the processor stores bytes under a mask, the
// countdown's cells are written by their bytes alone (raster_write_lane_bytes). Words are named
// by their index from the top-left word, rows by the index of their first word. Masks given to
// these functions are built by them, in the word's own order; callers think in columns and bytes
// as the screen shows them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/raster_layout.h"
#include "runtime/processor_forms.h"

// On x86-64 two accesses have forms of their own, raster_plot and raster_replace_pair_within,
// each beside its portable form (runtime/processor_forms.h says which a build uses), and a third,
// raster_write_lane_bytes, takes the place of raster_replace_pair_within where the processor has
// AVX-512's byte masks.
#if ZEMBLOR_RASTER_X86_64_FORMS
#include <immintrin.h>
#endif

using RasterWord = std::uint64_t;

struct Raster {
    alignas(64) RasterWord words[raster_words];
};

extern Raster g_raster;

inline constexpr int pixels_per_word = 64;
inline constexpr RasterWord all_pixels = ~RasterWord{0};

// What the host is given to show: the words, as the bytes of the layout.
inline const std::uint8_t* raster_for_host() {
    return reinterpret_cast<const std::uint8_t*>(g_raster.words);
}

inline RasterWord raster_load(std::size_t word) {
    return raster_word_load(g_raster.words + word);
}

inline void raster_store(std::size_t word, RasterWord value) {
    raster_word_store(g_raster.words + word, value);
}

// ---- Where a pixel is ----

// The first word of row y.
inline std::size_t row_word(std::int64_t y) {
    return std::size_t(y) * raster_row_words;
}
// The word of column x within its row.
constexpr std::int64_t column_word(std::int64_t x) {
    return x >> 6;
}

// ---- Masks ----

// The masks below are built for a little-endian machine: a word's lowest byte in memory is its
// least significant one.
static_assert(std::endian::native == std::endian::little);

// A word's pixels in screen order, the leftmost in the most significant bit, into the word's
// own order, where the leftmost pixel is the top bit of the lowest byte.
constexpr RasterWord from_screen_order(std::uint64_t bits) {
    return __builtin_bswap64(bits);
}

// The pixel of column x in its word: bit 7 - x % 8 of byte x / 8 % 8.
constexpr RasterWord column_mask(std::int64_t x) {
    return RasterWord{1} << ((x ^ 7) & 63);
}
// Columns from `first` to the end of its word, and from the start of its word up to `last`.
constexpr RasterWord columns_from_mask(std::int64_t first) {
    return from_screen_order(all_pixels >> (first & 63));
}
constexpr RasterWord columns_to_mask(std::int64_t last) {
    return from_screen_order(all_pixels << (63 - (last & 63)));
}

// The same masks looked up, for loops that build one for every run of pixels they write: a load
// each instead of shifts through the count register and a byte swap.
struct RunMasks {
    RasterWord from[pixels_per_word];
    RasterWord to[pixels_per_word];
};

constexpr RunMasks make_run_masks() {
    RunMasks masks{};
    for (int i = 0; i < pixels_per_word; ++i) {
        masks.from[i] = columns_from_mask(i);
        masks.to[i] = columns_to_mask(i);
    }
    return masks;
}

inline constexpr RunMasks run_masks = make_run_masks();

// Columns first..last of one word.
inline RasterWord columns_mask(std::int64_t first, std::int64_t last) {
    return run_masks.from[first & 63] & run_masks.to[last & 63];
}

// The mask of `count` (1..8) bytes from place `first` (0..7, in memory order) on within one word.
constexpr RasterWord bytes_mask(int first, int count) {
    return (all_pixels >> (64 - 8 * count)) << (8 * first);
}
// The same bytes as a byte mask, bit i for byte i, as raster_write_lane_bytes takes them.
constexpr std::uint8_t bytes_selected(int first, int count) {
    return std::uint8_t(((1u << count) - 1) << first);
}

// ---- Writing ----

// Sets (`set`) or clears the pixels of `mask` in word `word`.
template <bool set>
inline void raster_plot(std::size_t word, RasterWord mask) {
    const RasterWord old = raster_load(word);
    raster_store(word, set ? old | mask : old & ~mask);
}

// The first word of row y, for loops that walk rows with pointers: read and write what it points
// to only through raster_plot, raster_replace_within and raster_replace_pair_within.
inline RasterWord* raster_row_address(std::int64_t y) {
    return g_raster.words + row_word(y);
}

// On x86-64 the read-modify-write is one instruction with the word as its destination: one
// aligned 64-bit load and one aligned 64-bit store, each indivisible as a relaxed atomic access
// is, and no lock, so the presenting thread sees the word before or after, never torn, exactly
// as with the atomic load and store of the portable form. GCC never merges those two into one
// instruction, and the circle loops, which write several words a step, are limited by the number
// of instructions they issue. A load-store machine needs the two accesses anyway.
template <bool set>
inline void raster_plot(RasterWord* word, RasterWord mask) {
#if ZEMBLOR_RASTER_X86_64_FORMS
    if (set)
        __asm__("orq %1, %0" : "+m"(*word) : "r"(mask));
    else
        __asm__("andq %1, %0" : "+m"(*word) : "r"(~mask));
#else
    const RasterWord old = raster_word_load(word);
    raster_word_store(word, set ? old | mask : old & ~mask);
#endif
}

// Replaces the pixels of `mask` in the word `word` points to with `bits`, which has no pixel set
// outside `mask`.
inline void raster_replace_within(RasterWord* word, RasterWord mask, RasterWord bits) {
    raster_word_store(word, (raster_word_load(word) & ~mask) | bits);
}

// Two words in one value, as a vector unit holds two pixel lines of text cells.
using RasterWordPair = RasterWord __attribute__((vector_size(16)));

// raster_replace_within for the words at `first` and `second`, with the two words of `bits`. On
// x86-64 the two words are read into one SSE2 register, where the lines are, merged there and
// written from it: each word with one aligned 64-bit load and one aligned 64-bit store,
// indivisible as the relaxed atomic accesses of the portable form are.
inline void raster_replace_pair_within(RasterWord* first, RasterWord* second, RasterWord mask,
                                       RasterWordPair bits) {
#if ZEMBLOR_RASTER_X86_64_FORMS
    const __m128i old_first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
    const __m128i old = _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(old_first), reinterpret_cast<const double*>(second)));
    const __m128i keep = _mm_set1_epi64x(static_cast<long long>(~mask));
    const __m128i lines = _mm_or_si128(_mm_and_si128(old, keep), __m128i(bits));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(first), lines);
    _mm_storeh_pd(reinterpret_cast<double*>(second), _mm_castsi128_pd(lines));
#else
    raster_replace_within(first, mask, bits[0]);
    raster_replace_within(second, mask, bits[1]);
#endif
}

#if ZEMBLOR_RASTER_X86_64_FORMS
// Where the processor has AVX-512 (BW and VL, which processor_has_avx512_bytes tells): stores
// the bytes `bytes` (bit i for byte i) of the 64-bit lane `lane` of `lines` from byte
// `first_byte` of the pixel line that starts at `line`, without reading them; no other byte is
// touched, and the bytes may lie in two words of the line. The store is that of the whole
// register from `lane` words before the first byte, every byte but the lane's masked off: a
// masked-off byte is neither written nor can it fault. A store under a mask is not one
// indivisible access of a word, but only the bytes written change: the presenting thread may
// see some bytes of a pixel line new and others not yet, as it may see some lines of a print new
// and others old.
template <int lane>
[[gnu::target("avx512bw,avx512vl"), gnu::always_inline]] inline void raster_write_lane_bytes(
    RasterWord* line, unsigned first_byte, std::uint8_t bytes, __m256i lines) {
    static_assert(lane >= 0 && lane < 4);
    char* const start = reinterpret_cast<char*>(line) + first_byte - 8 * lane;
    _mm256_mask_storeu_epi8(start, __mmask32{bytes} << (8 * lane), lines);
}
#endif

// Replaces the pixels of `mask` in word `word` with those of `bits`.
inline void raster_replace(std::size_t word, RasterWord mask, RasterWord bits) {
    const RasterWord old = raster_load(word);
    raster_store(word, (old & ~mask) | (bits & mask));
}

// Writes one pixel; the caller has clipped it to the screen.
inline void set_pixel(int x, int y, int pixel_value) {
    const std::size_t word = row_word(y) + column_word(x);
    pixel_value ? raster_plot<true>(word, column_mask(x))
                : raster_plot<false>(word, column_mask(x));
}

// Fills the inclusive rectangle with a pixel value; the caller has clipped it to the screen.
void fill_pixel_rect(int left, int top, int right, int bottom, int pixel_value);

// Copies `count` words from `from` to `to`, lowest first (a move towards the top of the screen).
void raster_move_down(std::size_t to, std::size_t from, std::size_t count);

// Every pixel back to colour 0.
void raster_reset();
