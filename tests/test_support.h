// Shared by the tests: a fixture that starts every test from the state of a fresh process.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <string>

#include "display/display.h"
#include "display/display_readout.h"
#include "fresh_state/fresh_state.h"
#include "platform/test/test_host.h"
#include "runtime/numeric.h"
#include "runtime/program.h"

class Fresh : public ::testing::Test {
  protected:
    void SetUp() override { reset_everything(); }
};

// The floating-point exception flags that are up (invalid operation, overflow, division by
// zero), and putting all down; WebAssembly has no flags: none is ever up there.
inline int raised_float_flags() {
#if defined(FE_INVALID)
    return std::fetestexcept(FE_INVALID | FE_OVERFLOW | FE_DIVBYZERO);
#else
    return 0;
#endif
}
inline void clear_float_flags() {
    std::feclearexcept(FE_ALL_EXCEPT);
}

// A fresh process that has entered the graphics mode and cleared the screen.
class OnGraphicsScreen : public Fresh {
  protected:
    void SetUp() override {
        Fresh::SetUp();
        set_screen_mode(11);
        clear_screen();
    }
};

// The value of one pixel of the raster.
inline int pixel_at(int x, int y) {
    const std::uint8_t byte = display_raster()[y * raster_row_bytes + x / 8];
    return (byte >> (7 - x % 8)) & 1;
}

inline int lit_pixels() {
    int count = 0;
    for (std::size_t i = 0; i < raster_bytes; ++i)
        count += __builtin_popcount(display_raster()[i]);
    return count;
}

// Runs `body` as a program module entry under program_start and returns the exit status.
template <typename Body>
int run_program(Body body) {
    static Body* current = nullptr;
    current = &body;
    return test_host_run_to_exit([] { program_start([] { (*current)(); }); });
}

// The first line of the report of run-time error `number`.
inline std::string error_line(std::uint16_t number) {
    switch (number) {
        case 5:
            return "Illegal function call";
        case 6:
            return "Overflow";
        case 11:
            return "Division by zero";
    }
    return "Unprintable error";
}

// Runs `body` expecting it to raise run-time error `number`: succeeds when the report names that
// error and the status is 255.
template <typename Body>
::testing::AssertionResult raises(std::uint16_t number, Body body) {
    const int status = test_host_run_to_exit(body);
    const std::string& out = test_host_record().output;
    // Appended piece by piece: GCC 12 sees a false overlap in "\n" + std::string at -O3.
    std::string expected = "\n";
    expected += error_line(number);
    expected += " in module MORVEL7  at address ";
    if (status != 255) return ::testing::AssertionFailure() << "status " << status;
    if (out.rfind(expected, 0) != 0) return ::testing::AssertionFailure() << "output: " << out;
    return ::testing::AssertionSuccess();
}
