// What is set back between repeated runs in one process: every state of the run as at start
// (the display with its raster, the random sequence, the run's variables, the pending key wait).
// The program's frame, made once for all the runs, stays.
#pragma once

#include "benchmark/benchmark_run.h"
#include "display/display_readout.h"
#include "runtime/numeric.h"
#include "runtime/program.h"

inline void set_back_for_next_run() {
    reset_display_state();
    reset_random_state();
    reset_benchmark_state();
    reset_key_wait();
}
