// What a terminal shows beside the lines for scripts: the summary rounded at its spread, and the
// progress of a series with the time left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/readable_text.h"

using namespace app;

TEST(ReadableSummary, RoundedWhereTheSpreadBegins) {
    const struct {
        const char* name;
        std::vector<double> results;
        const char* line;
    } cases[] = {
        {"first digit of the spread kept",
         {0.380, 0.381, 0.381, 0.385, 0.390},
         "median 0.381 s ± 0.004 s (1.1%), 5 runs, 0.380–0.390 s"},
        // One digit would round 0.0100 to 0.01 and 0.0149 alike.
        {"a spread whose first digit is 1 keeps two",
         {0.70, 0.71, 0.72},
         "median 0.710 s ± 0.010 s (1.4%), 3 runs, 0.700–0.720 s"},
        {"a wide spread",
         {1.19921875, 1.0, 1.5, 1.25},
         "median 1.2 s ± 0.2 s (17%), 4 runs, 1.0–1.5 s"},
        // The clock's steps often give one result again and again: nothing to round by.
        {"runs that all agree",
         {0.6953125, 0.6953125, 0.6953125},
         "median 0.6953125 s ± 0 s (0%), 3 runs, 0.6953125–0.6953125 s"},
        {"one run", {0.7890625}, "median 0.7890625 s, 1 run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readable_summary(summary_of(c.results), true), c.line);
    }
    EXPECT_EQ(readable_summary(summary_of({0.380, 0.381, 0.381, 0.385, 0.390}), false),
              "median 0.381 s +/- 0.004 s (1.1%), 5 runs, 0.380 to 0.390 s");
}

TEST(Progress, WhereTheSeriesStandsAndTheTimeLeft) {
    const SeriesPlan fixed{.warmup = 2, .counted = 10};
    const SeriesPlan automatic{.automatic = true, .max_runs = 30};
    const SeriesPlan long_series{.counted = 1000};
    const struct {
        const SeriesPlan& plan;
        int run_number;
        double seconds_per_run;
        const char* text;
    } cases[] = {
        {fixed, 1, 0, "Warm-up 1 of 2"},
        // The run beginning counts among those left: 11 of 12.
        {fixed, 2, 1.5, "Warm-up 2 of 2, about 17 s left"},
        {fixed, 5, 1.5, "Run 3 of 10, about 12 s left"},
        {fixed, 12, 1.5, "Run 10 of 10, about 2 s left"},
        {automatic, 4, 0.7, "Run 4 of at most 30, at most 19 s left"},
        {long_series, 2, 1.0, "Run 2 of 1000, about 17 min left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(progress_text(c.plan, c.run_number, c.seconds_per_run), c.text);
    }
}
