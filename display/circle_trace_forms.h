// The trace of one circle in the forms this processor allows (runtime/processor_forms.h): on
// x86-64 in eight or sixteen chains in vector registers, each lane a chain of
// display/circle_trace.h; elsewhere, and for the smaller radii, the two chains there.
// trace_circle and trace_circle_unseen choose; display/circle.cpp calls them.
#pragma once

#include <cstdint>

#include "display/circle_trace.h"
#include "runtime/processor_forms.h"

#if ZEMBLOR_X86_64_FORMS
#include <immintrin.h>
#elif ZEMBLOR_SSE2_FORMS
#include <emmintrin.h>
#endif

// ---- Eight or sixteen chains in vector registers ----
//
// Two chains leave the trace bound by the number of instructions a step, not by the chains'
// dependency. On x86-64 a trace from r = 128 on runs in eight chains, the 32-bit lanes of two
// SSE2 registers, and from r = 184 on, where the processor has AVX2 (processor_has_avx2), in
// sixteen, those of two AVX2 registers: lane k takes steps k n to (k + 1) n - 1, n about 0.7 r
// over the lanes, from its exact state (chain_at). All of those steps lie below 0.7 r, so none
// is the last (see the two chains, display/circle_trace.h); the last lane ends at the exact state
// before the lanes' last step, and one chain takes the rest. Every value fits 32 bits: y (y + 1) >=
// r^2 - x^2 and x^2 + y (y - 1) < r^2 put d, which is x^2 + y (y - 1) - r^2 at x + 1, within [-2y,
// 2x + 1), and the gains within 2r + 5. The lanes' y are noted eight steps at a time, each block
// of 8 steps by 8 lanes turned from steps into lanes (the AVX2 registers hold two blocks, one in
// each half); n is at least 8 for both, so that the first block is whole. Both forms share the
// trace's shape below, each with its own kit of lanes. The portable form, on every other
// processor and with ZEMBLOR_PORTABLE_FORMS, is the two chains. WebAssembly's 128-bit lanes
// take the SSE2 kit (ZEMBLOR_SSE2_FORMS), as its compiler makes SSE2's operations of them.
#if ZEMBLOR_SSE2_FORMS
inline constexpr std::int64_t eight_chains_from = 128;

// -- The SSE2 kit: eight chains, four lanes in each of two registers --

struct TraceLanes {
    static constexpr int lanes = 8, lanes_shift = 3;
    __m128i y[2], d[2], diagonal_gain[2], straight_gain[2];
};

// The chains before steps k n, k = 0..7.
inline void start_lanes(TraceLanes& l, std::int64_t r, std::int64_t n) {
    alignas(16) std::int32_t values[4][8];
    for (int k = 0; k < 8; ++k) {
        const TraceChain c = k == 0 ? chain_start(r) : chain_at(r, k * n);
        values[0][k] = std::int32_t(c.y);
        values[1][k] = std::int32_t(c.d);
        values[2][k] = std::int32_t(c.diagonal_gain);
        values[3][k] = std::int32_t(c.straight_gain);
    }
    for (int h = 0; h < 2; ++h) {
        const auto load = [&](int what) {
            return _mm_load_si128(reinterpret_cast<const __m128i*>(&values[what][4 * h]));
        };
        l.y[h] = load(0), l.d[h] = load(1), l.diagonal_gain[h] = load(2);
        l.straight_gain[h] = load(3);
    }
}

// take_step in every lane: `down` is all ones where d >= 0, where y falls.
inline void take_lane_steps(TraceLanes& l) {
    const __m128i two = _mm_set1_epi32(2), minus_one = _mm_set1_epi32(-1);
    for (int h = 0; h < 2; ++h) {
        const __m128i down = _mm_cmpgt_epi32(l.d[h], minus_one);
        const __m128i gain = _mm_or_si128(_mm_and_si128(down, l.diagonal_gain[h]),
                                          _mm_andnot_si128(down, l.straight_gain[h]));
        l.d[h] = _mm_add_epi32(l.d[h], gain);
        l.y[h] = _mm_add_epi32(l.y[h], down);
        l.diagonal_gain[h] =
            _mm_add_epi32(l.diagonal_gain[h], _mm_add_epi32(two, _mm_and_si128(down, two)));
        l.straight_gain[h] = _mm_add_epi32(l.straight_gain[h], two);
    }
}

// The last lane's chain; the first lane's d, for the compiler to compute.
inline TraceChain last_lane(const TraceLanes& l) {
    const auto last = [](__m128i v) { return _mm_cvtsi128_si32(_mm_srli_si128(v, 12)); };
    return {last(l.y[1]), last(l.d[1]), last(l.straight_gain[1]), last(l.diagonal_gain[1])};
}
inline std::int64_t first_lane_d(const TraceLanes& l) {
    return _mm_cvtsi128_si32(l.d[0]);
}

// Notes the y of eight steps of each lane, taking `count` of them (the lines after are unused).
inline void note_lane_block(std::int16_t* lane_0, std::int64_t n, TraceLanes& l, int count) {
    __m128i lines[8], a[8], b[8];
    for (int i = 0; i < 8; ++i) {
        lines[i] = _mm_packs_epi32(l.y[0], l.y[1]);
        if (i < count) take_lane_steps(l);
    }
    for (int i = 0; i < 4; ++i) {
        a[2 * i] = _mm_unpacklo_epi16(lines[2 * i], lines[2 * i + 1]);
        a[2 * i + 1] = _mm_unpackhi_epi16(lines[2 * i], lines[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            b[4 * i + 2 * j] = _mm_unpacklo_epi32(a[4 * i + j], a[4 * i + j + 2]);
            b[4 * i + 2 * j + 1] = _mm_unpackhi_epi32(a[4 * i + j], a[4 * i + j + 2]);
        }
    }
    // b[k] and b[k + 4] hold steps 0..3 and 4..7 of lanes 2k and 2k + 1.
    for (int k = 0; k < 8; ++k) {
        const __m128i v = k % 2 == 0 ? _mm_unpacklo_epi64(b[k / 2], b[k / 2 + 4])
                                     : _mm_unpackhi_epi64(b[k / 2], b[k / 2 + 4]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lane_0 + k * n), v);
    }
}
#endif

#if ZEMBLOR_X86_64_FORMS
inline constexpr std::int64_t avx2_lanes_from = 184;

// -- The AVX2 kit: sixteen chains, register h holding chains 4h..4h + 3 in its low half and
// 4h + 8..4h + 11 in its high one, so that the two packed into 16-bit values hold the sixteen in
// order. The starts are found in the lanes by chain_at's arithmetic (m = r^2 - x^2 < 2^30, and
// 4m - 3 exact in a double), and a step's d is one choice of its gain by the sign of d and one
// addition: a chain of two operations where the SSE2 kit's is four. --

struct WideTraceLanes {
    static constexpr int lanes = 16, lanes_shift = 4;
    __m256i y[2], d[2], diagonal_gain[2], straight_gain[2];
};

// floor((1 + sqrt(4m - 3)) / 2) of four m, as chain_at computes it.
[[gnu::target("avx2")]] inline __m128i y_estimates(__m128i m) {
    const __m256d four_m = _mm256_mul_pd(_mm256_cvtepi32_pd(m), _mm256_set1_pd(4));
    const __m256d s = _mm256_sqrt_pd(_mm256_sub_pd(four_m, _mm256_set1_pd(3)));
    return _mm256_cvttpd_epi32(
        _mm256_mul_pd(_mm256_add_pd(s, _mm256_set1_pd(1)), _mm256_set1_pd(0.5)));
}

[[gnu::target("avx2")]] inline void start_lanes(WideTraceLanes& l, std::int64_t r, std::int64_t n) {
    const __m256i one = _mm256_set1_epi32(1), r_squared = _mm256_set1_epi32(std::int32_t(r * r));
    for (int h = 0; h < 2; ++h) {
        const int k = 4 * h;
        const __m256i x = _mm256_mullo_epi32(
            _mm256_setr_epi32(k, k + 1, k + 2, k + 3, k + 8, k + 9, k + 10, k + 11),
            _mm256_set1_epi32(std::int32_t(n)));
        const __m256i m = _mm256_sub_epi32(r_squared, _mm256_mullo_epi32(x, x));
        __m256i y = _mm256_set_m128i(y_estimates(_mm256_extracti128_si256(m, 1)),
                                     y_estimates(_mm256_castsi256_si128(m)));
        // y -= y (y - 1) > m - 1; y += m > (y + 1) y; the comparisons give -1 where true.
        y = _mm256_add_epi32(y, _mm256_cmpgt_epi32(_mm256_mullo_epi32(y, _mm256_sub_epi32(y, one)),
                                                   _mm256_sub_epi32(m, one)));
        y = _mm256_sub_epi32(
            y, _mm256_cmpgt_epi32(m, _mm256_mullo_epi32(_mm256_add_epi32(y, one), y)));
        const __m256i x_1 = _mm256_add_epi32(x, one), twice_x = _mm256_add_epi32(x, x);
        l.y[h] = y;
        l.d[h] = _mm256_sub_epi32(_mm256_add_epi32(_mm256_mullo_epi32(x_1, x_1),
                                                   _mm256_mullo_epi32(y, _mm256_sub_epi32(y, one))),
                                  r_squared);
        l.straight_gain[h] = _mm256_add_epi32(twice_x, _mm256_set1_epi32(3));
        l.diagonal_gain[h] = _mm256_add_epi32(_mm256_sub_epi32(twice_x, _mm256_add_epi32(y, y)),
                                              _mm256_set1_epi32(5));
    }
}

// `a` in the lanes where d < 0, `a_if_not` in the others: one choice by the sign bit.
[[gnu::target("avx2")]] inline __m256i when_negative(__m256i d, __m256i a_if_not, __m256i a) {
    return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(a_if_not),
                                                _mm256_castsi256_ps(a), _mm256_castsi256_ps(d)));
}

[[gnu::target("avx2")]] inline void take_lane_steps(WideTraceLanes& l) {
    const __m256i two = _mm256_set1_epi32(2), four = _mm256_set1_epi32(4);
    const __m256i minus_one = _mm256_set1_epi32(-1);
    for (int h = 0; h < 2; ++h) {
        const __m256i d = l.d[h];
        l.d[h] = _mm256_add_epi32(d, when_negative(d, l.diagonal_gain[h], l.straight_gain[h]));
        l.y[h] = _mm256_add_epi32(l.y[h], _mm256_cmpgt_epi32(d, minus_one));
        l.diagonal_gain[h] = _mm256_add_epi32(l.diagonal_gain[h], when_negative(d, four, two));
        l.straight_gain[h] = _mm256_add_epi32(l.straight_gain[h], two);
    }
}

[[gnu::target("avx2")]] inline TraceChain last_lane(const WideTraceLanes& l) {
    return {_mm256_extract_epi32(l.y[1], 7), _mm256_extract_epi32(l.d[1], 7),
            _mm256_extract_epi32(l.straight_gain[1], 7),
            _mm256_extract_epi32(l.diagonal_gain[1], 7)};
}
[[gnu::target("avx2")]] inline std::int64_t first_lane_d(const WideTraceLanes& l) {
    return _mm256_extract_epi32(l.d[0], 0);
}

// The SSE2 kit's turn in each half of the registers, lanes 0..7 in the low halves and 8..15 in
// the high ones.
[[gnu::target("avx2")]] inline void note_lane_block(std::int16_t* lane_0, std::int64_t n,
                                                    WideTraceLanes& l, int count) {
    __m256i lines[8], a[8], b[8];
    for (int i = 0; i < 8; ++i) {
        lines[i] = _mm256_packs_epi32(l.y[0], l.y[1]);
        if (i < count) take_lane_steps(l);
    }
    for (int i = 0; i < 4; ++i) {
        a[2 * i] = _mm256_unpacklo_epi16(lines[2 * i], lines[2 * i + 1]);
        a[2 * i + 1] = _mm256_unpackhi_epi16(lines[2 * i], lines[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            b[4 * i + 2 * j] = _mm256_unpacklo_epi32(a[4 * i + j], a[4 * i + j + 2]);
            b[4 * i + 2 * j + 1] = _mm256_unpackhi_epi32(a[4 * i + j], a[4 * i + j + 2]);
        }
    }
    for (int k = 0; k < 8; ++k) {
        const __m256i v = k % 2 == 0 ? _mm256_unpacklo_epi64(b[k / 2], b[k / 2 + 4])
                                     : _mm256_unpackhi_epi64(b[k / 2], b[k / 2 + 4]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lane_0 + k * n), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lane_0 + (k + 8) * n),
                         _mm256_extracti128_si256(v, 1));
    }
}

#endif

#if ZEMBLOR_SSE2_FORMS
// -- The trace in lanes, with either kit --

// n = floor(0.6992 r / lanes); the lanes' last blocks, fewer than eight steps, are noted as a
// block of eight all the same, whose entries past each lane's end reach the first of the next
// lane (or the steps after the lanes, which the last chain notes afterwards): the first block
// is noted last, over them.
template <typename Lanes>
[[gnu::always_inline]] inline void trace_in_lanes(std::int64_t r, CircleTrace& trace) {
    const std::int64_t n = (r * 179) >> (8 + Lanes::lanes_shift);
    Lanes lanes, first;
    start_lanes(lanes, r, n);
    first = lanes;
    for (int i = 0; i < 8; ++i)
        take_lane_steps(lanes);
    const std::int64_t rest = n % 8;
    for (std::int64_t block = 8; block < n - rest; block += 8)
        note_lane_block(trace.y_of_step + block, n, lanes, 8);
    if (rest > 0) note_lane_block(trace.y_of_step + n - rest, n, lanes, int(rest));
    note_lane_block(trace.y_of_step, n, first, 8);
    TraceChain chain = last_lane(lanes);
    std::int16_t* step = trace.y_of_step + Lanes::lanes * n;
    for (;;) {
        *step = std::int16_t(chain.y);
        if (chain.diagonal_gain >= 5) break;
        take_step(chain);
        ++step;
    }
    trace.steps = step - trace.y_of_step + 1;
}

template <typename Lanes>
[[gnu::always_inline]] inline std::int64_t trace_unseen_in_lanes(std::int64_t r) {
    const std::int64_t n = (r * 179) >> (8 + Lanes::lanes_shift);
    Lanes lanes;
    start_lanes(lanes, r, n);
    for (std::int64_t k = 0; k < n; ++k)
        take_lane_steps(lanes);
    keep_computed(first_lane_d(lanes));  // nothing reads the other lanes' ends
    TraceChain chain = last_lane(lanes);
    while (chain.diagonal_gain < 5)
        take_step(chain);
    return (chain.straight_gain - 1) / 2;
}

[[gnu::noinline]] inline void trace_in_sse2_lanes(std::int64_t r, CircleTrace& trace) {
    trace_in_lanes<TraceLanes>(r, trace);
}
[[gnu::noinline]] inline std::int64_t trace_unseen_in_sse2_lanes(std::int64_t r) {
    return trace_unseen_in_lanes<TraceLanes>(r);
}
#endif

#if ZEMBLOR_X86_64_FORMS
[[gnu::target("avx2"), gnu::noinline]] inline void trace_in_avx2_lanes(std::int64_t r,
                                                                       CircleTrace& trace) {
    trace_in_lanes<WideTraceLanes>(r, trace);
}
[[gnu::target("avx2"), gnu::noinline]] inline std::int64_t trace_unseen_in_avx2_lanes(
    std::int64_t r) {
    return trace_unseen_in_lanes<WideTraceLanes>(r);
}

#endif

// The trace of radius r (0..32767), every step of it, its y noted into `trace`: in the widest
// lanes the processor and the radius allow.
[[gnu::noinline]] inline void trace_circle(std::int64_t r, CircleTrace& trace) {
#if ZEMBLOR_X86_64_FORMS
    if (r >= avx2_lanes_from && processor_has_avx2) return trace_in_avx2_lanes(r, trace);
#endif
#if ZEMBLOR_SSE2_FORMS
    if (r >= eight_chains_from) return trace_in_sse2_lanes(r, trace);
#endif
    trace.steps = trace_in_two_chains<true>(r, trace.y_of_step);
}

// The trace of a circle none of whose points will be written, every step of it: its number of
// steps, for the caller to hand on.
[[gnu::noinline]] inline std::int64_t trace_circle_unseen(std::int64_t r) {
#if ZEMBLOR_X86_64_FORMS
    if (r >= avx2_lanes_from && processor_has_avx2) return trace_unseen_in_avx2_lanes(r);
#endif
#if ZEMBLOR_SSE2_FORMS
    if (r >= eight_chains_from) return trace_unseen_in_sse2_lanes(r);
#endif
    return trace_in_two_chains<false>(r, nullptr);
}
