// For now a short demonstration of what the display services can do: enter the mode, print a
// line, wait for a key and end.
#include "benchmark/benchmark_run.h"

#include "display/display.h"
#include "runtime/program.h"

void BenchmarkRun() {
    set_screen_mode(11);
    clear_screen();
    print_text("Zemblor [KT]", EndOfLine::yes);
    print_text("Press any key.", EndOfLine::yes);
    wait_for_key();
    end_program();
}
