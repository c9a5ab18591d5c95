// The executable: the benchmark program on the real host (a window for the graphics screen, the
// terminal for the text screen), with the choices of the command line around it; or, with
// --compare, a comparison of records that starts nothing of the run.
#include "app/command_line.h"
#include "app/compare_command.h"
#include "app/run_end.h"
#include "app/runs.h"
#include "platform/host.h"
#include "runtime/program.h"

int main(int argc, char** argv) {
    const app::Options options = app::read_options(argc, argv);
    if (options.compare) return app::compare_command(options);
    host_set_run_settings(app::run_settings_for(options));
    host_run([] { program_start(app::run_all); });
}
