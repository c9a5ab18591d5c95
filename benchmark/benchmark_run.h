// The benchmark: 2,000,000 circle outlines around one centre, a countdown after each, and the
// elapsed seconds.
#pragma once

// The whole run; it ends the program and does not return.
[[noreturn]] void BenchmarkRun();
