// The web edition's record of a series: the same JSON record as --export-json writes, with
// "edition": "web" and what the browser tells of the machine in place of what the system tells.
#pragma once

#include <string>
#include <vector>

#include "app/series.h"

namespace app {

// The page's choices and the browser's facts, as the page hands them to the run.
struct WebRecordFacts {
    int warmup = 0;
    int runs = 1;
    bool runs_given = false;  // the address or the form asked for a number of runs
    bool runs_auto = false;
    int max_runs = 30;
    std::string label;                   // empty when none was given
    std::vector<std::string> arguments;  // the options as the command line would take them
    std::string user_agent;              // navigator.userAgent
    std::string platform;  // the system, as the user agent data or navigator.platform says
    std::string machine;   // the processor, as navigator.platform says ("x86_64"), if it does
    int logical_cpus = 0;  // navigator.hardwareConcurrency; 0 when not told
    double device_memory_gib = 0;  // navigator.deviceMemory (rounded by the browser); 0: not told
    std::string started_utc;       // when the page started the series, ISO 8601
};

// From the page's settings document; fields it lacks keep their defaults.
WebRecordFacts web_record_facts(const char* settings);

// One counted run, as the native executable records it, with the worker's monotonic stamps of
// its two clock readings (seconds), by which the page tells whether it was hidden meanwhile.
struct WebRun {
    std::string result_text;  // row 4 as shown: "Result:  .7890625"
    double result_seconds;    // the number in it
    double elapsed_seconds;   // between the stamps
    double first_stamp, last_stamp;
};

std::vector<double> web_results(const std::vector<WebRun>& runs);

// {"number": N, "result_text": ..., "result_seconds": ..., "elapsed_seconds": ...,
//  "first_stamp": ..., "last_stamp": ...}
std::string web_run_json(const WebRun& run, int number);

// {"record": the whole record, "summary_line": the line --runs prints (empty for a single run
// that was not asked for as a series), "noise_warning": whole lines or empty}. `interrupted`: the
// record of the runs so far, should the page stop the series before its end.
std::string web_series_json(const WebRecordFacts& facts, const SeriesPlan& plan,
                            const std::vector<WebRun>& runs, bool interrupted);

}  // namespace app
