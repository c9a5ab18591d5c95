// The executable: the benchmark program on the real host (a window for the graphics screen, the
// terminal for the text screen), with the choices of the command line around it.
#include "app/run_end.h"
#include "app/runs.h"
#include "platform/host.h"
#include "platform/real/command_line.h"
#include "runtime/program.h"

int main(int argc, char** argv) {
    host_set_run_settings(run_settings_for(read_options(argc, argv)));
    host_run([] { program_start(run_all); });
}
