// The stores of text cells: the glyphs of up to eight codes written into one raster word of
// each of a cell's 16 pixel lines, and the digits of a short whole number from glyph pairs. Each
// x86-64 form stands beside its portable twin (runtime/processor_forms.h decides), and where
// the processor has AVX-512's byte masks the digits have a third form, which writes their bytes
// alone. Only display/text_output.cpp and its tests include this.
#pragma once

#include <cstdint>

#include "display/display_internal.h"
#include "display/glyphs.h"
#include "runtime/processor_forms.h"

#if ZEMBLOR_X86_64_FORMS
#include <emmintrin.h>
#endif

constexpr std::uint8_t blank_glyph[cell_height] = {};

// The glyph of every byte code, blank where the font has none: one load instead of a range
// check and a choice.
struct GlyphTable {
    const std::uint8_t* of[256];
};

constexpr GlyphTable make_glyph_table() {
    GlyphTable table{};
    for (int code = 0; code < 256; ++code) {
        const int index = code - first_glyph_code;
        table.of[code] = index >= 0 && index < glyph_count ? glyphs_8x16[index] : blank_glyph;
    }
    return table;
}

constexpr GlyphTable glyph_table = make_glyph_table();

// Two cells side by side, line by line, for the digits of a short whole number: entry 10a + b
// holds the digits a and b, 100 + a the digit a and a blank, 110 two blanks. The first cell's
// byte is the low one, as it lies first in a raster word. Filled before main from the font.
constexpr int digit_pair_count = 111;
constexpr int digit_and_blank = 100;
constexpr int two_blanks = 110;

struct DigitPairLines {
    alignas(32) std::uint16_t of[digit_pair_count][cell_height];
};

inline DigitPairLines make_digit_pair_lines() {
    DigitPairLines table{};
    const auto code_of = [](int entry, int cell) {
        if (entry < digit_and_blank) return '0' + (cell == 0 ? entry / 10 : entry % 10);
        if (entry < two_blanks && cell == 0) return '0' + entry - digit_and_blank;
        return int(' ');
    };
    for (int entry = 0; entry < digit_pair_count; ++entry) {
        for (int line = 0; line < cell_height; ++line) {
            table.of[entry][line] = std::uint16_t(glyph_table.of[code_of(entry, 0)][line] |
                                                  glyph_table.of[code_of(entry, 1)][line] << 8);
        }
    }
    return table;
}

const DigitPairLines digit_pair_lines = make_digit_pair_lines();

// Writes the glyphs of `count` codes (1 to 8) into the cells from byte `place` (with `place` +
// `count` at most 8) of the raster word `word` and of the same word in the next 15 pixel lines.
//
// The glyphs are columns of 16 bytes; the pixel lines want them as rows, eight cells side by
// side in the raster's own form: the transposition of an 8 x 16 byte block. Only the codes given
// are loaded; the other bytes are zeros, so the lines have nothing outside the cells. Ink is
// colour 1 and everything else colour 0, so the cells are opaque.
//
// On x86-64 the block is transposed in SSE2 registers, in three rounds of interleaving; the
// portable form (every other processor, and ZEMBLOR_PORTABLE_FORMS) gathers each line's bytes
// with shifts.
#if ZEMBLOR_X86_64_FORMS
inline __m128i glyph_column(std::uint8_t code) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(glyph_table.of[code]));
}

// Inline in every caller: for the countdown the call and its set-up cost six instructions a
// print more (callgrind).
[[gnu::always_inline]] inline void store_cells_in_word(RasterWord* word, int place,
                                                       const std::uint8_t* codes, int count) {
    const __m128i none = _mm_setzero_si128();
    __m128i g0 = none, g1 = none, g2 = none, g3 = none, g4 = none, g5 = none, g6 = none, g7 = none;
    switch (count) {
        case 8:
            g7 = glyph_column(codes[7]);
            [[fallthrough]];
        case 7:
            g6 = glyph_column(codes[6]);
            [[fallthrough]];
        case 6:
            g5 = glyph_column(codes[5]);
            [[fallthrough]];
        case 5:
            g4 = glyph_column(codes[4]);
            [[fallthrough]];
        case 4:
            g3 = glyph_column(codes[3]);
            [[fallthrough]];
        case 3:
            g2 = glyph_column(codes[2]);
            [[fallthrough]];
        case 2:
            g1 = glyph_column(codes[1]);
            [[fallthrough]];
        default:
            g0 = glyph_column(codes[0]);
    }
    // Byte pairs of glyphs 2i, 2i + 1: lines 0..7 (p), then 8..15 (r).
    const __m128i p01 = _mm_unpacklo_epi8(g0, g1), r01 = _mm_unpackhi_epi8(g0, g1);
    const __m128i p23 = _mm_unpacklo_epi8(g2, g3), r23 = _mm_unpackhi_epi8(g2, g3);
    const __m128i p45 = _mm_unpacklo_epi8(g4, g5), r45 = _mm_unpackhi_epi8(g4, g5);
    const __m128i p67 = _mm_unpacklo_epi8(g6, g7), r67 = _mm_unpackhi_epi8(g6, g7);
    // Groups of four glyphs, lines 4q..4q + 3: q of glyphs 0..3, then h of glyphs 4..7.
    const __m128i q0 = _mm_unpacklo_epi16(p01, p23), q1 = _mm_unpackhi_epi16(p01, p23);
    const __m128i q2 = _mm_unpacklo_epi16(r01, r23), q3 = _mm_unpackhi_epi16(r01, r23);
    const __m128i h0 = _mm_unpacklo_epi16(p45, p67), h1 = _mm_unpackhi_epi16(p45, p67);
    const __m128i h2 = _mm_unpacklo_epi16(r45, r67), h3 = _mm_unpackhi_epi16(r45, r67);

    const RasterWord mask = bytes_mask(place, count);
    const __m128i shift = _mm_cvtsi32_si128(8 * place);
    // Lines 2k and 2k + 1.
    const auto replace_lines = [&](int k, __m128i lines) {
        RasterWord* const first = word + 2 * k * raster_row_words;
        raster_replace_pair_within(first, first + raster_row_words, mask,
                                   RasterWordPair(_mm_sll_epi64(lines, shift)));
    };
    replace_lines(0, _mm_unpacklo_epi32(q0, h0));
    replace_lines(1, _mm_unpackhi_epi32(q0, h0));
    replace_lines(2, _mm_unpacklo_epi32(q1, h1));
    replace_lines(3, _mm_unpackhi_epi32(q1, h1));
    replace_lines(4, _mm_unpacklo_epi32(q2, h2));
    replace_lines(5, _mm_unpackhi_epi32(q2, h2));
    replace_lines(6, _mm_unpacklo_epi32(q3, h3));
    replace_lines(7, _mm_unpackhi_epi32(q3, h3));
}

// Writes the cells of a short whole number's item from byte `place` of the raster word `word`
// and of the same word in the next 15 pixel lines: a blank, `count` (1 to 4) digits whose glyph
// pairs are the entries `first` and `second` of digit_pair_lines (the cells beyond `count` are
// not written), and a blank. Each line's word is read and written whole. The pairs are already
// two cells a line, so one round of interleaving makes four cells a line.
[[gnu::always_inline]] inline void replace_digit_cells(RasterWord* word, int place, int count,
                                                       int first, int second) {
    const auto* const a = reinterpret_cast<const __m128i*>(digit_pair_lines.of[first]);
    const auto* const b = reinterpret_cast<const __m128i*>(digit_pair_lines.of[second]);
    const __m128i a0 = _mm_load_si128(a), a1 = _mm_load_si128(a + 1);
    const __m128i b0 = _mm_load_si128(b), b1 = _mm_load_si128(b + 1);
    // The four digit cells of lines 4q..4q + 3.
    const __m128i q0 = _mm_unpacklo_epi16(a0, b0), q1 = _mm_unpackhi_epi16(a0, b0);
    const __m128i q2 = _mm_unpacklo_epi16(a1, b1), q3 = _mm_unpackhi_epi16(a1, b1);
    const __m128i none = _mm_setzero_si128();
    const __m128i shift = _mm_cvtsi32_si128(8 * (place + 1));  // past the sign position
    const RasterWord mask = bytes_mask(place, count + 2);
    // Lines 2k and 2k + 1 in pairs[k].
    const __m128i pairs[cell_height / 2] = {
        _mm_unpacklo_epi32(q0, none), _mm_unpackhi_epi32(q0, none), _mm_unpacklo_epi32(q1, none),
        _mm_unpackhi_epi32(q1, none), _mm_unpacklo_epi32(q2, none), _mm_unpackhi_epi32(q2, none),
        _mm_unpacklo_epi32(q3, none), _mm_unpackhi_epi32(q3, none)};
    for (int k = 0; k < cell_height / 2; ++k) {
        RasterWord* const first_line = word + 2 * k * raster_row_words;
        raster_replace_pair_within(first_line, first_line + raster_row_words, mask,
                                   RasterWordPair(_mm_sll_epi64(pairs[k], shift)));
    }
}

#if ZEMBLOR_RASTER_X86_64_FORMS
// The cells of replace_digit_cells by the item's bytes alone, where the processor has AVX-512's
// byte masks: nothing is read, and each line is one store, made at the item's first byte, so
// that neither the lines nor the mask depend on where the item lies in its words. The lines
// are made in AVX2 registers, which shuffle within each half: four lines a register, two from
// each half of the glyph pairs, each line the sign position's blank, the four digit cells and
// blanks. Out of line, as the compiler places these instructions only in a function built for
// them.
[[gnu::target("avx512bw,avx512vl"), gnu::noinline]] inline void write_digit_cell_bytes(
    RasterWord* top_line, unsigned first_byte, int count, int first, int second) {
    // Lines 0..7 of a pair in the low half, 8..15 in the high one.
    const __m256i a =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(digit_pair_lines.of[first]));
    const __m256i b =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(digit_pair_lines.of[second]));
    // The four digit cells of lines 4q..4q + 3 and 8 + 4q..8 + 4q + 3, four bytes a line.
    const __m256i q0 = _mm256_unpacklo_epi16(a, b), q1 = _mm256_unpackhi_epi16(a, b);
    // Lines 4j and 4j + 1 of each half (index 0x80 gives a zero byte), or 4j + 2 and 4j + 3.
    constexpr char z = char(0x80);
    const __m256i first_two = _mm256_setr_epi8(z, 0, 1, 2, 3, z, z, z, z, 4, 5, 6, 7, z, z, z,  //
                                               z, 0, 1, 2, 3, z, z, z, z, 4, 5, 6, 7, z, z, z);
    const __m256i last_two =
        _mm256_setr_epi8(z, 8, 9, 10, 11, z, z, z, z, 12, 13, 14, 15, z, z, z,  //
                         z, 8, 9, 10, 11, z, z, z, z, 12, 13, 14, 15, z, z, z);
    const std::uint8_t bytes = bytes_selected(0, count + 2);
    // Lines 2k, 2k + 1, 8 + 2k and 9 + 2k, in the four lanes of quads[k].
    const __m256i quads[4] = {_mm256_shuffle_epi8(q0, first_two), _mm256_shuffle_epi8(q0, last_two),
                              _mm256_shuffle_epi8(q1, first_two),
                              _mm256_shuffle_epi8(q1, last_two)};
    for (int k = 0; k < 4; ++k) {
        RasterWord* const line = top_line + 2 * k * raster_row_words;
        raster_write_lane_bytes<0>(line, first_byte, bytes, quads[k]);
        raster_write_lane_bytes<1>(line + raster_row_words, first_byte, bytes, quads[k]);
        raster_write_lane_bytes<2>(line + 8 * raster_row_words, first_byte, bytes, quads[k]);
        raster_write_lane_bytes<3>(line + 9 * raster_row_words, first_byte, bytes, quads[k]);
    }
}
#endif

// Writes the cells of a short whole number's item from byte `first_byte` of the pixel line that
// starts at `top_line` and of the next 15 lines: a blank, `count` (1 to 4) digits whose glyph
// pairs are the entries `first` and `second` of digit_pair_lines (the cells beyond `count` are
// not written), and a blank. The item lies within one raster word.
[[gnu::always_inline]] inline void store_digit_cells(RasterWord* top_line, unsigned first_byte,
                                                     int count, int first, int second) {
#if ZEMBLOR_RASTER_X86_64_FORMS
    if (processor_has_avx512_bytes)
        return write_digit_cell_bytes(top_line, first_byte, count, first, second);
#endif
    replace_digit_cells(top_line + first_byte / 8, int(first_byte % 8), count, first, second);
}

#else

inline void store_cells_in_word(RasterWord* word, int place, const std::uint8_t* codes, int count) {
    const std::uint8_t* glyphs[8];
    for (int i = 0; i < count; ++i)
        glyphs[i] = glyph_table.of[codes[i]];
    const RasterWord mask = bytes_mask(place, count);
    for (int line = 0; line < cell_height; ++line) {
        RasterWord bits = 0;
        for (int i = 0; i < count; ++i)
            bits |= RasterWord{glyphs[i][line]} << (8 * (place + i));
        raster_replace_within(word + line * raster_row_words, mask, bits);
    }
}

inline void store_digit_cells(RasterWord* top_line, unsigned first_byte, int count, int first,
                              int second) {
    RasterWord* const word = top_line + first_byte / 8;
    const int place = int(first_byte % 8);
    const RasterWord mask = bytes_mask(place, count + 2);
    const std::uint16_t* const a = digit_pair_lines.of[first];
    const std::uint16_t* const b = digit_pair_lines.of[second];
    for (int line = 0; line < cell_height; ++line) {
        const RasterWord bits = (RasterWord{a[line]} | RasterWord{b[line]} << 16)
                                << (8 * (place + 1));
        raster_replace_within(word + line * raster_row_words, mask, bits);
    }
}

#endif
