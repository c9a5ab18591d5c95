// What a person reads at a terminal beside the lines kept for scripts: the summary of a series
// in the digits that mean something, and where a series stands while it runs. Pure functions.
#pragma once

#include <string>

#include "app/series.h"
#include "app/summary.h"

namespace app {

// "median 0.381 s ± 0.005 s (1.4%), 5 runs, 0.380–0.390 s": the ± is the standard deviation of
// the runs (the summary's stddev), the percentage that relative to the mean (rsd). The times are
// rounded where the standard deviation's first digit falls (its second, when the first is 1):
// digits below the runs' own spread say nothing. Runs that all agree, or a single run, are shown
// in full, as the clock's steps give them. Without UTF-8, "+/-" and "to" stand for "±" and "–".
std::string readable_summary(const Summary& summary, bool utf8);

// Where a series stands as run `run_number` (from 1, warm-up runs first) begins, after runs that
// took `seconds_per_run` each on average: "Warm-up 1 of 2, about 12 s left", "Run 3 of 10, about
// 8 s left"; an automatic series gives its ceiling, "Run 4 of at most 30, at most 27 s left".
std::string progress_text(const SeriesPlan& plan, int run_number, double seconds_per_run);

}  // namespace app
