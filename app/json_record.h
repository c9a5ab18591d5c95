// The JSON record of --export-json: the program, the options given, every counted run, their
// summary and the machine they ran on.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/runs.h"

namespace app {

// The version of the record's layout, in its "format" field: a reader takes the versions it
// knows and refuses a newer one. Format 3 added "edition", the build that made the record: this
// program's records are "native", the browser's page writes "web".
inline constexpr int json_record_format = 3;

// The document, indented, with a final new line. `interrupted`: Ctrl+C, SIGTERM or SIGHUP stopped
// the series, and `runs` are the counted runs it completed. `started_utc` is when the process
// started.
std::string json_record(const Options& options, const std::vector<RunRecord>& runs,
                        bool interrupted, const std::string& started_utc);

}  // namespace app
