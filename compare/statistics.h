// The figures a comparison of records is made of, from the statistics of repeated runs
// (statistics/): how finely a record's results could be told apart, and the speed of one record
// relative to another with the interval that its verdict is read from.
//
// One quantity throughout: the ratio of the mean results, the reference's over the record's.
// Its interval is Student's t with the Welch-Satterthwaite degrees of freedom, and the verdict
// is clear exactly when the 95% interval leaves out 1. Each result is known only to within the
// step of the clock it was read from (1/128 s late in the day, finer earlier): it may stand for
// a true time anywhere within a step, and a run that repeats one value shows none of that. A
// record's variance is therefore taken as at least step^2 / 4, the most a result that lands on
// one of two neighbouring steps can vary by. Simulated, that keeps the false verdicts of one
// machine against itself at 5% or fewer with steps far wider than the noise
// (tests/compare/statistics_test.cpp).
#pragma once

#include <vector>

#include "statistics/statistics.h"

namespace compare {

// The figures of one record's runs and of two records side by side, as the statistics of
// repeated runs compute them.
using statistics::describe;
using statistics::median_interval;
using statistics::median_of;
using statistics::outliers_of;
using statistics::ratio_of_means;
using statistics::RatioOfMeans;
using statistics::regularised_incomplete_beta;
using statistics::Sample;
using statistics::student_t_quantile;
using statistics::student_t_two_sided_p;

inline constexpr double clear_level = 0.05;
inline constexpr double speed_confidence = 1 - clear_level;

// The step of the clock that `results` were read from, in seconds: the largest power of two, at
// most 1/128 s, of which every result is a whole multiple. A result is the difference of two
// clock readings held as Singles, each a whole multiple of the Single's step at the time of day
// (at most 1/128 s below 24 hours); one a multiple of a coarser power by chance only makes the
// step taken larger, never smaller. Results that are no multiple of 2^-30 s did not come from
// that clock: their step is the place of their last decimal digit, the finest of them.
double clock_step_of(const std::vector<double>& results);

// The least variance of one result read from a clock of `step` seconds.
double variance_hidden_by_step(double step);

// How many times as fast `other` is as `reference`: the ratio of their mean results, with its
// interval. `known` only when both have two runs or more.
struct Speed {
    bool known = false;
    RatioOfMeans ratio;  // when known; else value alone
    bool clear = false;  // the interval leaves out 1
};
Speed speed_relative_to(const Sample& reference, double reference_step, const Sample& other,
                        double other_step);

}  // namespace compare
