// How long a series of runs goes on and what it says of its own spread: the stopping rule of
// --runs=auto and the warning after a noisy series. Pure functions of the counted results.
#pragma once

#include <string>
#include <vector>

namespace app {

struct SeriesPlan {
    int warmup = 0;          // runs first that are not counted
    int counted = 1;         // the counted runs of a series of a fixed length
    bool automatic = false;  // counted until the mean result is known closely enough
    int max_runs = 30;       // the most counted runs of an automatic series
};

// An automatic series makes at least this many counted runs (--max-runs is refused below it),
inline constexpr int least_automatic_runs = 3;
// and stops once the standard error of the mean result is at most this fraction of the mean.
inline constexpr double wanted_standard_error = 0.01;

// Whether the series is complete with the counted `results` so far.
bool series_complete(const SeriesPlan& plan, const std::vector<double>& results);

// How many of `results` are outliers by the rule of statistics/ (further than 3 scaled median
// absolute deviations from the median), a distance within 2% of the median or within two steps of
// the clock (0.02 s) never counted: results often repeat exactly, leaving no deviation to scale
// by, and then differ by a step of the clock.
int outliers_of(const std::vector<double>& results);

// The warning of an automatic series that reached its ceiling before its mean was known to 1%:
// the standard error it reached. Empty for any other series. Whole lines.
std::string shortfall_warning(const SeriesPlan& plan, const std::vector<double>& results);

// The warning after a series of 3 or more results whose relative standard deviation is above 3%
// or that has an outlier: what was found, with its figures, and what to do; empty when there is
// nothing to warn of. Whole lines.
std::string noise_warning(const std::vector<double>& results);

}  // namespace app
