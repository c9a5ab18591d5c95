// Every module and the test host put back as in a fresh process, for the tests, the benchmarks
// and the full-run harness, which run the program's services many times in one process.
#pragma once

#include "benchmark/benchmark_run.h"
#include "display/display.h"
#include "platform/test/test_host.h"
#include "runtime/program.h"

inline void reset_everything() {
    test_host_reset();
    reset_program_state();
    set_back_run_state();
}

// A fresh process's state with the screen the benchmark draws its circles on: the mode entered
// and cleared, and the run's viewport set.
inline void set_up_run_screen() {
    reset_everything();
    set_screen_mode(11);
    clear_screen();
    set_viewport(1, 67, 639, 479, -1, -1, 0);  // the run's viewport
}
