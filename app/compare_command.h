// --compare: the records named on the command line compared, the table on standard output and
// the page written where --report says. Nothing of the run is started.
#pragma once

#include "app/command_line.h"

namespace app {

// Returns the process's status: 0, 1 when the output could not be written, 2 for a record that
// cannot be compared (after one line on standard error naming it and what is wrong).
int compare_command(const Options& options);

}  // namespace app
