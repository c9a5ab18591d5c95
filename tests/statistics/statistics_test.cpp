// The statistics of repeated runs on fixed inputs: a sample described, the outlier rule's scale,
// the median's distribution-free interval, the t distribution against its closed forms and its
// tables, and the ratio of two means by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "statistics/statistics.h"

using namespace statistics;

namespace {

TEST(Statistics, DescribesASampleAndOneRun) {
    const Sample sample = describe({0.703125, 0.6875, 0.6953125, 0.6953125, 0.6953125});
    EXPECT_EQ(sample.runs, 5);
    EXPECT_EQ(sample.median, 0.6953125);
    EXPECT_EQ(sample.mean, 0.6953125);
    EXPECT_NEAR(sample.stddev, std::sqrt(2 * 0.0078125 * 0.0078125 / 4), 1e-15);
    EXPECT_NEAR(sample.rsd, sample.stddev / 0.6953125, 1e-15);
    EXPECT_NEAR(sample.std_error, sample.stddev / std::sqrt(5.0), 1e-15);
    EXPECT_EQ(sample.min, 0.6875);
    EXPECT_EQ(sample.max, 0.703125);
    EXPECT_EQ(describe({1, 2, 4, 3}).median, 2.5);
    EXPECT_EQ(median_of({3, 1, 2}), 2);
    const Sample one = describe({2.2265625});
    EXPECT_EQ(one.stddev, 0);
    EXPECT_EQ(one.std_error, 0);
    EXPECT_EQ(one.rsd, 0);
    EXPECT_EQ(one.median, 2.2265625);
    EXPECT_TRUE(std::isnan(describe({0.0, 0.0}).rsd));
}

TEST(Statistics, OutliersAreFarInScaledMedianAbsoluteDeviations) {
    // Six results 0.1 from their median: a median absolute deviation of 0.1, scaled 0.14826, so
    // the rule's distance is 0.445. 10.35 is 3.5 plain deviations away but 2.4 scaled ones; 10.5
    // is 3.4 scaled ones. A rule that forgot the scale would count 10.35 too.
    const struct {
        double last;
        int outliers;
    } cases[] = {{10.35, 0}, {10.44, 0}, {10.5, 1}, {9.5, 1}, {12, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(outliers_of({10.0, 10.1, 9.9, 10.0, 10.1, 9.9, c.last}, 0), c.outliers) << c.last;
    }
    // The least distance holds when the results repeat: no deviation to scale by.
    EXPECT_EQ(outliers_of({0.7, 0.7, 0.7, 0.71}, 0), 1);
    EXPECT_EQ(outliers_of({0.7, 0.7, 0.7, 0.71}, 0.02), 0);
    EXPECT_EQ(outliers_of({}, 0), 0);
}

TEST(Statistics, TheMediansIntervalFromTheOrderOfTheValues) {
    // With 6 values the chance that none or all fall below the median is 2 / 64 < 5%: the
    // extremes; with 5 it is 2 / 32 > 5%: none.
    EXPECT_FALSE(median_interval({1, 2, 3, 4, 5}).has_value());
    EXPECT_EQ(median_interval({6, 1, 5, 2, 4, 3}), (std::pair{1.0, 6.0}));
    // 20 values: k = 6 (P(fewer than 6 below) = 0.0207; fewer than 7: 0.0577).
    std::vector<double> twenty;
    for (int i = 20; i >= 1; --i)
        twenty.push_back(i);
    EXPECT_EQ(median_interval(twenty), (std::pair{6.0, 15.0}));
}

TEST(Statistics, StudentTMatchesItsClosedFormsAndTables) {
    // One degree of freedom is Cauchy's distribution: P(|T| >= t) = 1 - 2 atan(t) / pi; two
    // degrees give 1 - t / sqrt(t^2 + 2). Large t tests the continued fraction's far end.
    for (const double t : {0.0, 0.1, 1.0, 2.5, 12.706, 200.0}) {
        EXPECT_NEAR(student_t_two_sided_p(t, 1), 1 - 2 * std::atan(t) / std::numbers::pi, 1e-12)
            << t;
        EXPECT_NEAR(student_t_two_sided_p(t, 2), 1 - t / std::sqrt(t * t + 2), 1e-12) << t;
        EXPECT_DOUBLE_EQ(student_t_two_sided_p(-t, 2), student_t_two_sided_p(t, 2));
    }
    EXPECT_DOUBLE_EQ(regularised_incomplete_beta(0.5, 3.5, 3.5), 0.5);
    // The tables' two-sided 5% and 1% points, and the quantile as the inverse of p.
    const struct {
        double p, df, t;
    } points[] = {{0.05, 1, 12.7062047},  {0.05, 2, 4.30265273},   {0.05, 4, 2.77644511},
                  {0.05, 10, 2.22813885}, {0.05, 1e7, 1.95996409}, {0.01, 3, 5.84090931}};
    for (const auto& point : points) {
        EXPECT_NEAR(student_t_quantile(point.p, point.df), point.t, 2e-7) << point.df;
        EXPECT_NEAR(student_t_two_sided_p(point.t, point.df), point.p, 1e-7) << point.df;
    }
}

TEST(Statistics, RatioOfMeansByHand) {
    // Means 2 and 1, standard errors 0.1 and 0.05: 5% each, so the ratio 2 with a standard
    // error of 2 * sqrt(2) * 5%, and 2 degrees of freedom (1 + 1, the errors being alike).
    const Sample a = describe({1.9, 2.1});
    const Sample b = describe({0.95, 1.05});
    const RatioOfMeans ratio = ratio_of_means(a, 0, b, 0, 0.95);
    EXPECT_DOUBLE_EQ(ratio.value, 2);
    EXPECT_NEAR(ratio.std_error, 2 * std::sqrt(2.0) * 0.05, 1e-12);
    EXPECT_NEAR(ratio.df, 2, 1e-12);
    EXPECT_NEAR(ratio.high - ratio.value, 4.30265273 * ratio.std_error, 1e-7);
    EXPECT_NEAR(ratio.value - ratio.low, ratio.high - ratio.value, 1e-12);
    EXPECT_NEAR(ratio.t, 1 / ratio.std_error, 1e-12);
    EXPECT_NEAR(ratio.p, student_t_two_sided_p(ratio.t, 2), 1e-15);
    EXPECT_FALSE(ratio.floored);
    // The means, not the medians: one slow run moves the ratio and widens its interval.
    EXPECT_DOUBLE_EQ(ratio_of_means(describe({1, 1, 4}), 0, describe({1, 1, 1}), 0, 0.95).value, 2);
    // A floor above a sample's variance stands in for it, and says so.
    const RatioOfMeans floored = ratio_of_means(a, 0.5, b, 0, 0.95);
    EXPECT_TRUE(floored.floored);
    EXPECT_NEAR(floored.std_error, 2 * std::hypot(std::sqrt(0.5 / 2) / 2, 0.05), 1e-12);
    // Nothing varies and nothing is hidden: the ratio is certain.
    const RatioOfMeans exact = ratio_of_means(describe({2, 2}), 0, describe({1, 1}), 0, 0.95);
    EXPECT_EQ(exact.p, 0);
    EXPECT_EQ(exact.low, 2);
    EXPECT_EQ(exact.high, 2);
}

}  // namespace
