// The benchmark: 2,000,000 circle outlines around one centre, a countdown after each, and the
// elapsed seconds.
#pragma once

// The text row of the countdown during the run and of the result line at its end.
inline constexpr int result_row = 4;

// The whole run; it ends the program and does not return.
[[noreturn]] void BenchmarkRun();

// Puts the run's variables back to zero, as before the first run (between repeated runs in one
// process).
void reset_benchmark_state();
