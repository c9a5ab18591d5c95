// The benchmark: 2,000,000 circle outlines around one centre, a countdown after each, and the
// elapsed seconds.
#pragma once

// The text row of the countdown during the run and of the result line at its end.
inline constexpr int result_row = 4;

// The whole run; it ends the program and does not return.
[[noreturn]] void BenchmarkRun();

// The one list of what is set back between repeated runs in one process (and before each test
// that runs the program's services): every state of the run as at start, that is the display
// with its raster, the random sequence, the run's variables and the pending key wait. The
// program's frame (its start and end, runtime/program.h), made once for all the runs, stays.
void set_back_run_state();
