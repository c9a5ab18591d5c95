// Writes the raster that a whole benchmark run leaves on the test host (38,400 bytes, the
// display's 1-bit form) to standard output: what the real window must show at the end, but for
// the result on text row 4, which depends on the clock. The clock stands still unless
// --real-clock is given (for the docs image, whose result is then a real one).
#include <cstdio>
#include <cstring>

#include "benchmark/benchmark_run.h"
#include "display/display.h"
#include "display/display_readout.h"
#include "platform/test/test_host.h"
#include "runtime/program.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--real-clock") == 0) test_host_use_real_clock();
    test_host_script_wait_keys({scan_left_shift});  // Shift, once the result is shown
    const int status = test_host_run_to_exit([] { program_start(BenchmarkRun); });
    if (status != 0) {
        std::fprintf(stderr, "the run ended with status %d\n", status);
        return 1;
    }
    if (std::fwrite(display_raster(), 1, raster_bytes, stdout) != raster_bytes) return 1;
    return 0;
}
