// The runs the command line asked for: the warm-up runs, then the counted ones, each the whole
// run, one after the other in the program's one frame and one window, and what each counted run
// left: its result line as the screen showed it and the monotonic time of the same interval.
#pragma once

#include <string>
#include <vector>

#include "app/series.h"

namespace app {

struct RunRecord {
    std::string result_text;  // row 4 as shown: "Result:  .7890625"
    double result_seconds;    // the number in it
    double elapsed_seconds;   // between the monotonic stamps of the run's two clock readings
};

// Before the program starts.
void plan_runs(const SeriesPlan& plan);

// The program module's entry: every run in turn. The last one ends the program as a single run
// does, with the final key wait; in an automatic series, whose last run is known only once its
// result is recorded, that wait follows the record.
[[noreturn]] void run_all();

// At the end, once the last run has shown its result: records it as the runs before it were.
void record_last_run();

// The counted runs recorded so far, in order. A series stopped by Ctrl+C asks for them on
// another thread while a run may still be recorded.
std::vector<RunRecord> counted_runs();

// The results of `runs`, for the series' rule and warning.
std::vector<double> results_of(const std::vector<RunRecord>& runs);

}  // namespace app
