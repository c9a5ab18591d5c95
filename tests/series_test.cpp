// Series of runs: the rule that ends --runs=auto, run on the test host with scripted clocks, and
// the warning after a noisy series, on fixed results.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/series.h"
#include "app/summary.h"
#include "benchmark/benchmark_run.h"
#include "display/screen_text.h"
#include "tests/test_support.h"

using namespace app;

namespace {

// One whole run whose two clock readings are `seconds` apart, from 00:00:10.00 (a Single holds
// such times to a ten-millionth), ended by a key; its result as the screen shows it.
double run_taking(int hundredths) {
    reset_everything();
    set_back_run_state();
    test_host_queue_clock({{0, 0, 10, 0}, {0, 0, 10 + hundredths / 100, hundredths % 100}});
    test_host_script_wait_keys({scan_space});
    EXPECT_EQ(test_host_run_to_exit([] { program_start(BenchmarkRun); }), 0);
    const std::string row = row_text(display_raster(), result_row);
    const std::optional<double> seconds = result_seconds(row);
    EXPECT_TRUE(seconds) << row;
    return seconds.value_or(0);
}

// The runs an automatic series makes when the runs take `hundredths` in turn, the last repeating.
std::vector<double> automatic_series(const std::vector<int>& hundredths, int max_runs) {
    const SeriesPlan plan{.automatic = true, .max_runs = max_runs};
    std::vector<double> results;
    do {
        results.push_back(run_taking(hundredths[std::min(results.size(), hundredths.size() - 1)]));
    } while (!series_complete(plan, results));
    return results;
}

}  // namespace

TEST(AutomaticSeries, SteadyResultsStopAfterTheLeastRuns) {
    const std::vector<double> results = automatic_series({70}, 30);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_NEAR(results[0], 0.70, 1e-6);
}

TEST(AutomaticSeries, StopsAtTheFirstRunThatBringsTheErrorOfTheMeanWithin1Percent) {
    // After three runs the standard error is 1.16% of the mean, after the fourth 0.87%.
    EXPECT_EQ(automatic_series({57, 59, 57}, 30).size(), 4u);
}

TEST(AutomaticSeries, NoisyResultsStopAtTheCeiling) {
    EXPECT_EQ(automatic_series({60, 90, 60, 90, 60}, 5).size(), 5u);
}

TEST(AutomaticSeries, TheRuleOnFixedResults) {
    const SeriesPlan automatic{.automatic = true, .max_runs = 30};
    const std::vector<double> noisy = {0.6, 0.9};
    std::vector<double> alternating;
    for (int n = 0; n < 29; ++n)
        alternating.push_back(noisy[n % 2]);
    EXPECT_FALSE(series_complete(automatic, alternating));
    alternating.push_back(0.6);
    EXPECT_TRUE(series_complete(automatic, alternating)) << "the ceiling";
    EXPECT_FALSE(series_complete(automatic, {0.7, 0.7})) << "fewer than three";
    EXPECT_TRUE(series_complete(automatic, {0.0, 0.0, 0.0})) << "no spread at all";
    // A series of a fixed length ends at its length, however noisy.
    EXPECT_FALSE(series_complete({.counted = 3}, {0.7, 0.7}));
    EXPECT_TRUE(series_complete({.counted = 3}, {0.6, 0.9, 0.6}));
}

TEST(AutomaticSeries, SaysWhenItReachedTheCeilingShortOfItsTarget) {
    // Five runs alternating 0.6 and 0.9 s: a standard error of 10.21% of the mean.
    const std::vector<double> noisy = {0.6, 0.9, 0.6, 0.9, 0.6};
    EXPECT_EQ(shortfall_warning({.automatic = true, .max_runs = 5}, noisy),
              "morvel7: warning: --runs=auto reached --max-runs=5 before the mean result was known "
              "to 1%: its standard error is 10.21% of it; allow more runs, or run on a quieter "
              "machine\n");
    // The target reached at the ceiling, a ceiling not reached (Ctrl+C), a series of a fixed
    // length: nothing to say.
    EXPECT_EQ(shortfall_warning({.automatic = true, .max_runs = 3}, {0.7, 0.7, 0.7}), "");
    EXPECT_EQ(shortfall_warning({.automatic = true, .max_runs = 30}, noisy), "");
    EXPECT_EQ(shortfall_warning({.counted = 5}, noisy), "");
}

TEST(NoiseWarning, SaysWhatWasFoundWithItsFiguresOrNothing) {
    const std::string advice =
        "\nmorvel7: the machine was busy or changed its speed meanwhile; for figures worth "
        "comparing, run on a quieter machine (other programs closed, the processor at a fixed "
        "frequency) and with more runs (--runs=auto, or a larger --runs)\n";
    std::vector<double> one_wild(29, 0.70);
    one_wild.push_back(0.80);
    const struct {
        const char* name;
        std::vector<double> results;
        std::string warning;  // without the advice; empty for none
    } cases[] = {
        {"quiet", {0.70, 0.71, 0.70, 0.69, 0.70}, ""},
        {"too few to judge", {0.6, 0.9}, ""},
        {"spread",
         {0.67, 1.10, 0.70},
         "morvel7: warning: the results vary by 29.16% (relative standard deviation of 3 runs, "
         "from 0.67 to 1.1 s), and 1 of them lies further than 3 scaled median absolute "
         "deviations from the median of 0.7 s"},
        {"spread without an outlier",
         {0.60, 0.65, 0.70, 0.75},
         "morvel7: warning: the results vary by 9.56% (relative standard deviation of 4 runs, "
         "from 0.6 to 0.75 s)"},
        {"one wild run in a long quiet series", one_wild,
         "morvel7: warning: 1 of 30 results lies further than 3 scaled median absolute "
         "deviations from the median of 0.7 s (from 0.7 to 0.8 s)"},
        // Identical results but one a step of the clock off: no deviation to scale by, and no
        // outlier.
        {"a step of the clock", {0.70, 0.70, 0.70, 0.71}, ""},
        {"a step and a half of the clock in a short run", {0.30, 0.30, 0.30, 0.315}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(noise_warning(c.results), c.warning.empty() ? "" : c.warning + advice);
    }
    EXPECT_EQ(outliers_of({0.70, 0.70, 0.71, 0.70, 1.40, 0.20}), 2);
    // The scale of the deviations: 10.35 is 3.5 median absolute deviations (0.1) from the median
    // of 10, beyond 2% of it, but 2.4 scaled ones; 10.5 is 3.4 scaled ones.
    EXPECT_EQ(outliers_of({10.0, 10.1, 9.9, 10.0, 10.1, 9.9, 10.35}), 0);
    EXPECT_EQ(outliers_of({10.0, 10.1, 9.9, 10.0, 10.1, 9.9, 10.5}), 1);
}

TEST(Summary, TheRelativeDeviationAsAFractionAndInTheLine) {
    const Summary summary = summary_of({0.6, 0.9, 0.6});
    EXPECT_DOUBLE_EQ(summary.rsd, summary.stddev / 0.7);
    EXPECT_TRUE(summary_line(summary).ends_with(" max=0.9 rsd=24.74%")) << summary_line(summary);
    EXPECT_EQ(summary_of({0.7}).rsd, 0.0);
    EXPECT_TRUE(std::isnan(summary_of({0.0, 0.0}).rsd));
    EXPECT_TRUE(summary_line(summary_of({0.0, 0.0})).ends_with(" rsd=-"));
}
