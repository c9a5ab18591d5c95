// The JSON record of --export-json: the program, the options given, every counted run, their
// summary and the machine they ran on.
#pragma once

#include <string>
#include <vector>

#include "app/runs.h"
#include "platform/real/command_line.h"

// The document, indented, with a final new line. `started_utc` is when the process started.
std::string json_record(const Options& options, const std::vector<RunRecord>& runs,
                        const std::string& started_utc);
