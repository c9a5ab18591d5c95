// The executable: the benchmark program on the real host (a window for the graphics screen, the
// terminal for the text screen).
#include "benchmark/benchmark_run.h"
#include "platform/host.h"
#include "runtime/program.h"

int main() {
    host_run([] { program_start(BenchmarkRun); });
}
