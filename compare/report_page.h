// The report page of a comparison (--report): one self-contained HTML file, with no script and
// nothing fetched, that reads well on a desktop and on a phone. Its chart, in inline SVG, has one
// row per record, fastest first, the speed against the first record beside its name, and two
// plots:
//  - a strip on the time axis all records share: the median a red bar, the spread (one standard
//    deviation either side of the mean) a band, the fastest to the slowest run a line, so that
//    lengths compare as the times do;
//  - below it, the record's runs around its median on a scale of its own (percent of the
//    median), wide enough for its farthest run: every counted run a dot of its own, equal or
//    nearly equal results (the clock's steps make many) stacked, so that 200 runs, or a spread
//    twenty times smaller than another record's, still show every run and the spread's shape.
// Under it: the table of the comparison, the machines' records side by side, and how the figures
// were computed. The tables break their texts at spaces only.
#pragma once

#include <string>
#include <vector>

#include "compare/comparison.h"

namespace compare {

// The time axis the chart draws, in seconds: from `low` to `high` in ticks of `step`, taking in
// every run. It starts at 0 unless the results lie close together.
struct TimeAxis {
    double low = 0, high = 1, step = 0.5;
};
TimeAxis time_axis(const Comparison& comparison);

// The scale of a record's own plot: from -half to +half a fraction of its median (0.02: 2%), a
// round figure that takes in its farthest run.
double spread_half_range(const Record& record, const Sample& sample);

// Where that plot puts each run: `across` from 0 (its left end) to 1 (its right end), the
// run's place rounded to one of `spread_bins` columns; `level` 0 for the first dot of a column
// (just above the plot's base line), 1 for the one stacked on it, and so on.
inline constexpr int spread_bins = 81;    // odd: the median in the middle of one
inline constexpr int dot_step = 5;        // px from one level to the next
inline constexpr int dot_above_base = 4;  // px from the base line to the centre of level 0
struct RunMark {
    double across = 0.5;
    int level = 0;
};
std::vector<RunMark> run_marks(const Record& record, const Sample& sample);  // results' order

std::string report_page(const Comparison& comparison);

}  // namespace compare
