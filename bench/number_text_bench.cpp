// The number text against the C library's "%.15G" on the same values in the same binary: the
// countdown Singles 0 to 2000, and random finite Doubles across the whole exponent range. Each
// conversion is timed alone and printed through the text output (row 4, column 1, as the
// countdown is).
//
// Every operator new of the process is counted; a benchmark whose timed loop allocates ends
// with an error, and the "allocations" counter shows the count.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "display/display.h"
#include "fresh_state/fresh_state.h"
#include "platform/test/test_host.h"
#include "runtime/number_text.h"
#include "runtime/numeric.h"
#include "runtime/program.h"

namespace {

std::uint64_t allocation_count = 0;

void* counted_allocation(std::size_t size) {
    ++allocation_count;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return counted_allocation(size);
}
void* operator new[](std::size_t size) {
    return counted_allocation(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

const std::vector<double>& countdown_values() {
    static const std::vector<double> values = [] {
        std::vector<double> v;
        for (int count = 0; count <= 2000; ++count)
            v.push_back(double(float(count)));
        return v;
    }();
    return values;
}

// Random bit patterns with an exponent field other than all ones: every binary exponent about
// equally often, subnormals included.
const std::vector<double>& random_doubles() {
    static const std::vector<double> values = [] {
        std::vector<double> v;
        std::mt19937_64 random(7);
        while (v.size() < 4096) {
            const double x = std::bit_cast<double>(random());
            if (std::isfinite(x)) v.push_back(x);
        }
        return v;
    }();
    return values;
}

void set_up_screen() {
    reset_everything();
    set_screen_mode(11);
}

template <typename Body>
void run_cycling(benchmark::State& state, const std::vector<double>& values, Body body) {
    std::size_t index = 0;
    const std::uint64_t allocations_before = allocation_count;
    for (auto _ : state) {
        body(values[index]);
        if (++index == values.size()) index = 0;
    }
    const std::uint64_t allocations = allocation_count - allocations_before;
    state.counters["allocations"] = double(allocations);
    if (allocations != 0) state.SkipWithError("the timed loop allocated");
    // The value lists were built with operator new: a zero count means it was not replaced.
    if (allocations_before == 0) state.SkipWithError("operator new is not counted");
}

void format_ours(benchmark::State& state, const std::vector<double>& values, NumberKind kind) {
    run_cycling(state, values, [kind](double x) {
        const std::string_view text = format_number(x, kind);
        benchmark::DoNotOptimize(text.data());
        benchmark::DoNotOptimize(text.size());
    });
}

void format_library(benchmark::State& state, const std::vector<double>& values) {
    char buffer[32];
    run_cycling(state, values, [&buffer](double x) {
        const int length = std::snprintf(buffer, sizeof buffer, "%.15G", x);
        benchmark::DoNotOptimize(buffer);
        benchmark::DoNotOptimize(length);
    });
}

void print_ours(benchmark::State& state, const std::vector<double>& values, NumberKind kind) {
    set_up_screen();
    run_cycling(state, values, [kind](double x) {
        locate(4, 1);
        print_number(x, kind, EndOfLine::yes);
    });
}

void print_library(benchmark::State& state, const std::vector<double>& values) {
    set_up_screen();
    char buffer[32];
    run_cycling(state, values, [&buffer](double x) {
        locate(4, 1);
        const int length = std::snprintf(buffer, sizeof buffer, "%.15G ", x);
        print_text({buffer, std::size_t(length)}, EndOfLine::yes);
    });
}

void BM_format_number_countdown(benchmark::State& state) {
    format_ours(state, countdown_values(), NumberKind::single_kind);
}
void BM_snprintf_countdown(benchmark::State& state) {
    format_library(state, countdown_values());
}
void BM_format_number_random_doubles(benchmark::State& state) {
    format_ours(state, random_doubles(), NumberKind::double_kind);
}
void BM_snprintf_random_doubles(benchmark::State& state) {
    format_library(state, random_doubles());
}
void BM_print_number_countdown(benchmark::State& state) {
    print_ours(state, countdown_values(), NumberKind::single_kind);
}
void BM_snprintf_print_text_countdown(benchmark::State& state) {
    print_library(state, countdown_values());
}
void BM_print_number_random_doubles(benchmark::State& state) {
    print_ours(state, random_doubles(), NumberKind::double_kind);
}
void BM_snprintf_print_text_random_doubles(benchmark::State& state) {
    print_library(state, random_doubles());
}

BENCHMARK(BM_format_number_countdown);
BENCHMARK(BM_snprintf_countdown);
BENCHMARK(BM_format_number_random_doubles);
BENCHMARK(BM_snprintf_random_doubles);
BENCHMARK(BM_print_number_countdown);
BENCHMARK(BM_snprintf_print_text_countdown);
BENCHMARK(BM_print_number_random_doubles);
BENCHMARK(BM_snprintf_print_text_random_doubles);

}  // namespace
