// The program: the benchmark run on the real host (a window for the graphics screen, the
// terminal for the text screen).
#include "benchmark/benchmark_run.h"
#include "platform/real_host_internal.h"

int main() {
    run_real_host(BenchmarkRun);
}
