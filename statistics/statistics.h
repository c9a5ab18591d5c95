// The statistics of repeated runs, written once for every part that describes or compares them:
// the summary line and the JSON record, the series' warning and its stopping rule, the comparison
// of records and the full-run harness. Pure functions of the values, no state; standard C++
// alone, so that any library may link it.
#pragma once

#include <optional>
#include <utility>
#include <vector>

namespace statistics {

struct Sample {
    int runs = 0;  // at least 1
    double median = 0;
    double mean = 0;
    double stddev = 0;  // of a sample (divided by runs - 1); 0 for one run
    // stddev / mean, a fraction: 0 for one run; not known (NaN) when the mean is 0.
    double rsd = 0;
    double min = 0, max = 0;
    double std_error = 0;  // of the mean: stddev / sqrt(runs); 0 for one run
};

// Of at least one value, in any order.
Sample describe(std::vector<double> values);

// Of at least one value: the middle one, or the mean of the two middle ones.
double median_of(std::vector<double> values);

// The outlier rule: how many of `values` lie further from their median than 3 scaled median
// absolute deviations (1.4826 times the median of the distances from the median, the estimate
// of the standard deviation of normal values that a few wild ones do not move), and further than
// `least_distance`: values often repeat exactly, leaving no deviation to scale by.
inline constexpr double outlier_distance = 3;    // in scaled median absolute deviations
inline constexpr double mad_to_stddev = 1.4826;  // for normally distributed values
int outliers_of(const std::vector<double>& values, double least_distance);

// An interval that holds the median of the distribution the values come from with a chance of at
// least 95%, whatever that distribution: from the k-th smallest to the k-th largest value, with k
// the largest for which fewer than k of n values fall below the median with a chance of at most
// 2.5%. None for fewer than 6 values.
std::optional<std::pair<double, double>> median_interval(std::vector<double> values);

// The probability that Student's t with `df` degrees of freedom is at least |t| away from 0.
double student_t_two_sided_p(double t, double df);
// The t that Student's t with `df` degrees of freedom exceeds in size with probability `p`
// (0 < p < 1): 12.71 for p 0.05 and one degree of freedom, 1.96 in the limit.
double student_t_quantile(double p, double df);

// The regularised incomplete beta function I_x(a, b), for a, b > 0 and x in [0, 1].
double regularised_incomplete_beta(double x, double a, double b);

// The ratio of two means, numerator.mean / denominator.mean, with its standard error and an
// interval from Student's t. Each mean's variance is its sample's, but never below the given
// floor for one value (a quantity that the values hide, such as the steps they are rounded to);
// the standard error is the first-order one, (s_R / R)^2 = (s_a / a)^2 + (s_b / b)^2, with the
// Welch-Satterthwaite degrees of freedom. Both samples need two values or more and means of one
// sign, not 0.
struct RatioOfMeans {
    double value = 1;
    double std_error = 0;
    double df = 0;
    double t = 0;              // (value - 1) / std_error: how far from 1, in standard errors
    double p = 1;              // two-sided, of a ratio of 1
    double low = 1, high = 1;  // the interval
    bool floored = false;      // a floor raised either variance
};
RatioOfMeans ratio_of_means(const Sample& numerator, double numerator_floor,
                            const Sample& denominator, double denominator_floor, double confidence);

}  // namespace statistics
