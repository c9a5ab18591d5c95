// The midpoint trace of one circle: the recurrence, its chains and why they are exact. It yields
// the y of every step and knows nothing of the raster; display/circle.cpp plots what it yields.
//
// The trace of radius r starts at x = 0, y = r, d = 1 - r and takes one step for every x until x
// reaches y. A step keeps y when d < 0, where d gains 2x + 3, and lowers it when d >= 0 (ties
// included), where d gains 2 (x - y) + 5; both use x and y from before the step. Step k has x = k,
// so a trace is the list of its y, falling by at most one a step.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "display/processor_forms.h"

#if ZEMBLOR_X86_64_FORMS
#include <immintrin.h>
#endif

inline constexpr int largest_circle_radius = 32767;

// What the trace of one circle leaves for the plotting.
struct CircleTrace {
    std::int64_t steps;
    // Before the last step x < y <= r, and the last x is at most the y before it: at most r + 1
    // steps.
    std::int16_t y_of_step[largest_circle_radius + 1];
};

// Step or run numbers from `first` to `last`, both included; empty when first > last.
struct Interval {
    std::int64_t first;
    std::int64_t last;
};

inline constexpr Interval no_interval = {0, -1};

inline Interval meet(Interval a, Interval b) {
    return {std::max(a.first, b.first), std::min(a.last, b.last)};
}

inline bool is_empty(Interval a) {
    return a.first > a.last;
}

// Makes each of `a`, `b` and `c` its second value when d >= 0, with no branch: the outcome of the
// decision follows no pattern a predictor could learn.
//
// On x86-64, one test and conditional moves. GCC makes a branch of every form of this choice in
// C++ that it meets in the trace's loop there: the ternary, the select of two sums; the sign
// spread into a mask it keeps, but as a longer chain of dependent operations than the addition
// and move here. Elsewhere, and with ZEMBLOR_PORTABLE_FORMS, that mask: the sign of d spread
// over all bits, which keeps each first value when d < 0.
#if ZEMBLOR_X86_64_FORMS
inline void take_if_nonnegative(std::int64_t d, std::int64_t& a, std::int64_t a_if, std::int64_t& b,
                                std::int64_t b_if, std::int64_t& c, std::int64_t c_if) {
    __asm__("test %3, %3\n\tcmovns %4, %0\n\tcmovns %5, %1\n\tcmovns %6, %2"
            : "+r"(a), "+r"(b), "+r"(c)
            : "r"(d), "r"(a_if), "r"(b_if), "r"(c_if)
            : "cc");
}
#else
// `value_if` when `keep` is 0, `value` when it is all ones.
inline std::int64_t unless_kept(std::int64_t keep, std::int64_t value, std::int64_t value_if) {
    return value_if ^ ((value ^ value_if) & keep);
}

inline void take_if_nonnegative(std::int64_t d, std::int64_t& a, std::int64_t a_if, std::int64_t& b,
                                std::int64_t b_if, std::int64_t& c, std::int64_t c_if) {
    const std::int64_t keep = d >> 63;  // arithmetic: all ones exactly when d < 0
    a = unless_kept(keep, a, a_if);
    b = unless_kept(keep, b, b_if);
    c = unless_kept(keep, c, c_if);
}
#endif

// Holds a value in a register as written, so that GCC does not fold it into a longer sum on a
// chain of dependent operations, or derive further running values from it.
template <typename Value>
inline void keep_in_register(Value& value) {
    __asm__("" : "+r"(value));
}

// Makes the compiler compute a value nothing reads, and so every operation it depends on.
template <typename Value>
inline void keep_computed(Value value) {
    __asm__ volatile("" : : "r"(value));
}

// The state of the recurrence before a step. 2 (x - y) + 5 is kept beside d, so that both
// candidates for the next d are one addition away and the chain from one d to the next is an
// addition and a conditional move. x itself is not kept: 2 (x - y) + 5 tells when the trace ends.
struct TraceChain {
    std::int64_t y, d;
    std::int64_t straight_gain;  // 2x + 3
    std::int64_t diagonal_gain;  // 2 (x - y) + 5, which is 5 or more exactly when x >= y
};

// Before step 0: x = 0, y = r, d = 1 - r.
constexpr TraceChain chain_start(std::int64_t r) {
    return {r, 1 - r, 3, 5 - 2 * r};
}

// One step; 2 (x - y) + 5 gains 2 when y stays and 4 when it falls.
inline void take_step(TraceChain& c) {
    std::int64_t next_d = c.d + c.straight_gain;
    std::int64_t next_diagonal_gain = c.diagonal_gain + 2;
    take_if_nonnegative(c.d, next_d, c.d + c.diagonal_gain, next_diagonal_gain, c.diagonal_gain + 4,
                        c.y, c.y - 1);
    c.d = next_d;
    c.diagonal_gain = next_diagonal_gain;
    c.straight_gain += 2;
}

// ---- Two chains ----
//
// Each step's d depends on the one before it through an addition and a choice, and the trace
// does little else a step, so the trace of a large circle is split in two chains that the
// processor runs side by side: the first from step 0, the second from step x0 = floor(0.35 r),
// which starts from its exact state, and they take one step each a turn until the first reaches
// x0. The second then goes on alone to the end. Every step is still taken, once.
//
// At every step y (y + 1) >= r^2 - x^2: true for x = 0, kept by a step that keeps y, as x grows,
// and by one that lowers y, as that one has d = (x + 1)^2 + y (y - 1) - r^2 >= 0. While also
// x + 1 < y, s = x^2 + y (y - 1) - r^2 < 0 holds too: a step keeps y only when d, which is s at
// x + 1, is below 0, and one that lowers y makes s d - 2y + 2, below 2x + 3 - 2y <= 0, as s < 0
// before it means d < 2x + 1. So y is the largest with x^2 + y (y - 1) < r^2.
// That is how the state before step x0 is found without the steps before it: there y is about
// 0.94 r, far above x0.
//
// The second chain takes x0 steps beside the first, so none of them may be the last, where x >=
// y. The largest, 2 x0 - 1, is below 0.7 r, where y (y + 1) > 0.51 r^2, so y > 0.71 r - 1/2: above
// 0.7 r from r = 50 on. The test of the trace checks every radius against the single recurrence.
inline constexpr std::int64_t two_chains_from = 64;

constexpr std::int64_t second_chain_step(std::int64_t r) {
    return (r * 179) >> 9;  // floor(r x 0.3496)
}

// The state before step x, for 0 < x < y - 1.
inline TraceChain chain_at(std::int64_t r, std::int64_t x) {
    // The largest y with y (y - 1) < m, or y (y - 1) <= m - 1: floor((1 + sqrt(4m - 3)) / 2).
    // 4m - 3 < 2^32 is exact in a double and its root correctly rounded, so the computed value
    // lies within 2^-35 of the true one and its floor is off by at most one, either way: one
    // integer test each way makes it exact, with no branch.
    const std::int64_t m = r * r - x * x;
    auto y = std::int64_t((1 + std::sqrt(double(4 * m - 3))) / 2);
    y -= std::int64_t{y * (y - 1) >= m};
    y += std::int64_t{(y + 1) * y < m};
    return {y, (x + 1) * (x + 1) + y * (y - 1) - r * r, 2 * x + 3, 2 * (x - y) + 5};
}

// The trace of radius r (0..32767) in two chains, every step of it, its y noted into `y_of_step`
// unless that is null, as for a circle none of whose points will be written. Returns the number
// of steps, which the caller of an unnoted trace hands on so that it is not dropped as work
// without effect. To check the generated code: `objdump -d --no-show-raw-insn -C` of
// build/release/display/CMakeFiles/zemblor_display.dir/circle.cpp.o; the loops have three cmovns
// (six for the two chains) after one test and a single conditional jump, the loop's end.
template <bool noted>
inline std::int64_t trace_in_two_chains(std::int64_t r, std::int16_t* y_of_step) {
    std::int64_t x = 0;
    TraceChain chain = chain_start(r);
    if (r >= two_chains_from) {
        const std::int64_t x0 = second_chain_step(r);
        TraceChain second = chain_at(r, x0);
        // Unrolled twice, so that the values' registers come back to where they started.
#pragma GCC unroll 2
        for (std::int64_t k = 0; k < x0; ++k) {
            if constexpr (noted) {
                y_of_step[k] = std::int16_t(chain.y);
                y_of_step[x0 + k] = std::int16_t(second.y);
            }
            take_step(chain);
            take_step(second);
            // Its own register: GCC would form it from the first chain's, with a spilled sum.
            keep_in_register(second.straight_gain);
        }
        // Nothing reads the first chain's end, which the compiler would drop with its steps.
        keep_computed(chain.d);
        chain = second;
        x = 2 * x0;
    }
    for (;; ++x) {
        if constexpr (noted) y_of_step[x] = std::int16_t(chain.y);
        if (chain.diagonal_gain >= 5) return x + 1;
        take_step(chain);
    }
}

// ---- Eight or sixteen chains in vector registers ----
//
// Two chains leave the trace bound by the number of instructions a step, not by the chains'
// dependency. On x86-64 a trace from r = 128 on runs in eight chains, the 32-bit lanes of two
// SSE2 registers, and from r = 184 on, where the processor has AVX2 (processor_has_avx2), in
// sixteen, those of two AVX2 registers: lane k takes steps k n to (k + 1) n - 1, n about 0.7 r
// over the lanes, from its exact state (chain_at). All of those steps lie below 0.7 r, so none
// is the last (see the two chains above); the last lane ends at the exact state before the
// lanes' last step, and one chain takes the rest. Every value fits 32 bits: y (y + 1) >= r^2 -
// x^2 and x^2 + y (y - 1) < r^2 put d, which is x^2 + y (y - 1) - r^2 at x + 1, within [-2y,
// 2x + 1), and the gains within 2r + 5. The lanes' y are noted eight steps at a time, each block
// of 8 steps by 8 lanes turned from steps into lanes (the AVX2 registers hold two blocks, one in
// each half); n is at least 8 for both, so that the first block is whole. Both forms share the
// trace's shape below, each with its own kit of lanes. The portable form, on every other
// processor and with ZEMBLOR_PORTABLE_FORMS, is the two chains.
#if ZEMBLOR_X86_64_FORMS
inline constexpr std::int64_t eight_chains_from = 128;
inline constexpr std::int64_t avx2_lanes_from = 184;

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
    if (r >= eight_chains_from) return trace_in_sse2_lanes(r, trace);
#endif
    trace.steps = trace_in_two_chains<true>(r, trace.y_of_step);
}

// The trace of a circle none of whose points will be written, every step of it: its number of
// steps, for the caller to hand on.
[[gnu::noinline]] inline std::int64_t trace_circle_unseen(std::int64_t r) {
#if ZEMBLOR_X86_64_FORMS
    if (r >= avx2_lanes_from && processor_has_avx2) return trace_unseen_in_avx2_lanes(r);
    if (r >= eight_chains_from) return trace_unseen_in_sse2_lanes(r);
#endif
    return trace_in_two_chains<false>(r, nullptr);
}

// The steps whose y lies in [low, high]. y falls with the step, so they are found by bisection,
// unless a bound lies beyond the first or the last y, as the bounds from a clip rectangle that
// does not cut the circle's columns do.
inline Interval steps_with_y(const CircleTrace& trace, std::int64_t low, std::int64_t high) {
    const std::int16_t* const begin = trace.y_of_step;
    const std::int16_t* const end = begin + trace.steps;
    const std::int16_t* const first =
        begin[0] <= high
            ? begin
            : std::partition_point(begin, end, [high](std::int64_t y) { return y > high; });
    const std::int16_t* const past =
        end[-1] >= low
            ? end
            : std::partition_point(first, end, [low](std::int64_t y) { return y >= low; });
    return {first - begin, past - begin - 1};
}
