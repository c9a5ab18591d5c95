// What the runs leave behind when they end, as the command line asked: the result lines and
// their summary on standard output (each run's lines as it ends), the final screen in a PNG file
// and the JSON record.
#pragma once

#include "app/command_line.h"
#include "platform/real/app_host.h"

namespace app {

// The real host's settings for `options`; they carry the end of the process that prints and
// writes, and none when nothing is asked for. Also plans the runs.
RunSettings run_settings_for(const Options& options);

// The result lines of the counted runs recorded since the last call, between runs: each counted
// run's lines appear as it ends, the last one's and the summary at the end.
void print_counted_runs();

}  // namespace app
