// The comparison's figures: the clock's step read from the results, the verdict against a worked
// example and on a machine against itself, and the simulations that hold its promises: at most 5%
// false verdicts of one machine against itself, with steps and without, and a 95% interval that
// holds the true ratio 95% of the time. The simulations have fixed seeds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "compare/statistics.h"

using namespace compare;

namespace {

TEST(ComparisonStatistics, TheClockStepFromTheResultsOwnPrecision) {
    const struct {
        std::vector<double> results;
        double step;
    } cases[] = {
        {{0.6953125, 0.703125, 0.6875}, 1.0 / 128},  // late in the day
        {{0.69921875, 0.703125}, 1.0 / 256},         // earlier: one result shows the finer step
        {{0.703125, 0.703125}, 1.0 / 128},           // a multiple of 1/64 by chance: never coarser
        {{11, 9, 10}, 1.0 / 128},                    // whole seconds: multiples of every step
        {{37.1796875}, 1.0 / 128},
        {{0.00006103515625}, 0x1p-14},  // just after midnight
        {{0.7, 0.71}, 0.01},            // from no such clock: its last decimal place
        {{0.6953}, 0.0001},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(clock_step_of(c.results), c.step) << c.results.front();
    }
}

TEST(ComparisonStatistics, RepeatedResultsOneStepApartAreNoCertainty) {
    // Each record repeats one value, a step apart: the runs show no spread, but each could lie
    // anywhere within its step.
    const std::vector<double> fast = {0.6953125, 0.6953125, 0.6953125};
    const std::vector<double> slow = {0.703125, 0.703125};
    const Speed speed =
        speed_relative_to(describe(slow), clock_step_of(slow), describe(fast), clock_step_of(fast));
    EXPECT_TRUE(speed.known);
    EXPECT_FALSE(speed.clear);
    EXPECT_TRUE(speed.ratio.floored);
    EXPECT_GT(speed.ratio.p, 0.05);
    EXPECT_LT(speed.ratio.low, 1);
    // Many runs a step apart are still clear: the floor hides a step, not a trend.
    const std::vector<double> many_fast(30, 0.6953125), many_slow(30, 0.7109375);
    EXPECT_TRUE(
        speed_relative_to(describe(many_slow), 1.0 / 128, describe(many_fast), 1.0 / 128).clear);
}

TEST(ComparisonStatistics, TheWorkedWelchExampleIsNotClear) {
    // The two samples of R's t.test(ts1, ts2) example of Welch's test (t = -1.8325, df = 17.9,
    // p-value = 0.08356), as seconds: between 5% and 10%, not clear at 5%. The ratio's t is
    // Welch's with the second sample's error scaled by the ratio, so p is near, not equal.
    const Sample a = describe({11, 9, 10, 11, 10, 12, 9, 11, 12, 9});
    const Sample b = describe({11, 13, 10, 13, 12, 9, 11, 12, 12, 11});
    const Speed speed = speed_relative_to(a, 1.0 / 128, b, 1.0 / 128);
    EXPECT_NEAR(speed.ratio.value, 10.4 / 11.4, 1e-15);
    EXPECT_NEAR(speed.ratio.df, 17.9, 0.1);
    EXPECT_GT(speed.ratio.p, 0.05);
    EXPECT_LT(speed.ratio.p, 0.10);
    EXPECT_FALSE(speed.clear);
    EXPECT_FALSE(speed.ratio.floored);
    EXPECT_GT(speed.ratio.high, 1);
}

// Results of `runs` runs of a machine whose runs take `seconds` times (1 + `noise` z), read as
// the program reads them: two clock readings at a random time of day, each rounded to `step`
// (none for 0).
std::vector<double> simulated_runs(std::mt19937_64& random, int runs, double seconds, double noise,
                                   double step) {
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> time_of_day(40000, 60000);
    std::vector<double> results;
    for (int i = 0; i < runs; ++i) {
        const double interval = seconds * (1 + noise * normal(random));
        if (step == 0) {
            results.push_back(interval);
            continue;
        }
        const double start = time_of_day(random);
        results.push_back(std::round((start + interval) / step) * step -
                          std::round(start / step) * step);
    }
    return results;
}

Speed simulated_speed(std::mt19937_64& random, int runs, double reference_seconds, double seconds,
                      double noise, double step) {
    const std::vector<double> reference =
        simulated_runs(random, runs, reference_seconds, noise, step);
    const std::vector<double> other = simulated_runs(random, runs, seconds, noise, step);
    return speed_relative_to(describe(reference), clock_step_of(reference), describe(other),
                             clock_step_of(other));
}

constexpr int trials = 20000;
// Three standard errors of a count of 5% in `trials`: the simulation's own noise.
const double simulation_margin = 3 * std::sqrt(0.05 * 0.95 / trials);

TEST(ComparisonStatistics, OneMachineAgainstItselfIsClearAtMost5PercentOfTheTime) {
    // Steps of 1/128 s on runs of 0.7 s: noise far below a step, about a third of one, and far
    // above one (1%, 1.3 steps); and no steps at all. The time sits halfway between two steps,
    // where a step hides most, or anywhere.
    const struct {
        const char* name;
        double noise, step;
        bool halfway;
    } cases[] = {
        {"no noise, steps, halfway", 0, 1.0 / 128, true},
        {"a third of a step, halfway", 0.0037, 1.0 / 128, true},
        {"a third of a step, anywhere", 0.0037, 1.0 / 128, false},
        {"1%, steps", 0.01, 1.0 / 128, false},
        {"1%, no steps", 0.01, 0, false},
    };
    std::mt19937_64 random(20270103);
    std::uniform_real_distribution<double> anywhere(0.69, 0.71);
    for (const auto& c : cases) {
        for (const int runs : {2, 3, 5, 10}) {
            int clear = 0;
            for (int trial = 0; trial < trials; ++trial) {
                const double seconds = c.halfway ? 89.5 / 128 : anywhere(random);
                clear += simulated_speed(random, runs, seconds, seconds, c.noise, c.step).clear;
            }
            EXPECT_LE(double(clear) / trials, 0.05 + simulation_margin)
                << c.name << ", " << runs << " runs a side";
        }
    }
}

TEST(ComparisonStatistics, The95PercentIntervalHoldsTheTrueRatio) {
    // A reference of 1 s against a machine 1.25 times as fast, 1% noise each: the interval holds
    // 1.25 in 95% of the trials, within a few points; with steps of 1/128 s, no fewer.
    std::mt19937_64 random(20270104);
    for (const double step : {0.0, 1.0 / 128}) {
        for (const int runs : {3, 5, 10}) {
            int held = 0;
            for (int trial = 0; trial < trials; ++trial) {
                const Speed speed = simulated_speed(random, runs, 1, 0.8, 0.01, step);
                held += speed.ratio.low <= 1.25 && 1.25 <= speed.ratio.high;
            }
            const double coverage = double(held) / trials;
            EXPECT_GE(coverage, 0.93) << runs << " runs, step " << step;
            if (step == 0) {
                EXPECT_LE(coverage, 0.97) << runs << " runs";
            }
        }
    }
}

}  // namespace
