// The midpoint trace of one circle: the recurrence, its chains and why they are exact. It yields
// the y of every step and knows nothing of the raster; display/circle_trace_forms.h runs it in
// the chains this processor allows and display/circle.cpp plots what it yields.
//
// The trace of radius r starts at x = 0, y = r, d = 1 - r and takes one step for every x until x
// reaches y. A step keeps y when d < 0, where d gains 2x + 3, and lowers it when d >= 0 (ties
// included), where d gains 2 (x - y) + 5; both use x and y from before the step. Step k has x = k,
// so a trace is the list of its y, falling by at most one a step.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/processor_forms.h"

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
// chain of dependent operations, or derive further running values from it. WebAssembly has no
// registers to hold it in: there the barrier only stops the compiler's own choices, and the
// engine's compiler, which allots the registers, makes the better ones (the load 3% faster
// without).
template <typename Value>
inline void keep_in_register(Value& value) {
#if !defined(__wasm__)
    __asm__("" : "+r"(value));
#else
    (void)value;
#endif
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
