// What the run leaves behind when it ends, as the command line asked: the result line on
// standard output and the final screen in a PNG file.
#pragma once

#include "platform/real/command_line.h"
#include "platform/real/run_settings.h"

// The real host's settings for `options`; they carry the end of the process that prints and
// saves, and none when neither is asked for.
RunSettings run_settings_for(const Options& options);
