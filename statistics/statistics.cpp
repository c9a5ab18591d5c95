/*
 * Summarises measured values, counts outliers, brackets the median and tests whether two means
 * differ. Functions that sort take the list by copy, so the caller's order stays as it was.
 * ratio_of_means starts from two finished Samples; its p-value and interval both lead through
 * student_t_two_sided_p to regularised_incomplete_beta and its continued fraction, as the quantile
 * is found by evaluating the p-value again and again.
 */
#include "statistics/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

namespace statistics {

namespace {

// The continued fraction of I_x(a, b), evaluated by the modified Lentz method; it converges
// quickly for x < (a + 1) / (a + b + 2), which the caller ensures by symmetry.
double beta_continued_fraction(double x, double a, double b) {
    constexpr double tiny = 1e-300;
    constexpr double epsilon = 1e-15;
    double c = 1;
    // This is the odd step below at m = 0, where a cancels. From here d holds an inverted ratio of
    // successive denominators and c a ratio of successive numerators; tiny keeps either from being
    // divided by as 0.
    double d = 1 - (a + b) * x / (a + 1);
    if (std::fabs(d) < tiny) d = tiny;
    d = 1 / d;
    double fraction = d;
    for (int m = 1; m <= 1000; ++m) {
        // The even step, then the odd one.
        double numerator = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
        d = 1 + numerator * d;
        c = 1 + numerator / c;
        if (std::fabs(d) < tiny) d = tiny;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        fraction *= d * c;
        numerator = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
        d = 1 + numerator * d;
        c = 1 + numerator / c;
        if (std::fabs(d) < tiny) d = tiny;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        const double step = d * c;
        fraction *= step;
        if (std::fabs(step - 1) < epsilon) break;
    }
    return fraction;
}

// Needs ascending order and at least one value: for n = 0 the even branch would index outside the
// vector.
double median_of_sorted(const std::vector<double>& values) {
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

Sample describe(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    Sample sample;
    sample.runs = int(n);
    sample.min = values.front();
    sample.max = values.back();
    sample.median = median_of_sorted(values);
    sample.mean = std::accumulate(values.begin(), values.end(), 0.0) / double(n);
    // A single run would divide by 0 here, so it keeps the zeros of Sample. For 2, 4, 6 the
    // squares sum to 8 and stddev is 2.
    if (n > 1) {
        double squares = 0;
        for (const double value : values)
            squares += (value - sample.mean) * (value - sample.mean);
        sample.stddev = std::sqrt(squares / double(n - 1));
        sample.std_error = sample.stddev / std::sqrt(double(n));
    }
    sample.rsd =
        sample.mean != 0 ? sample.stddev / sample.mean : std::numeric_limits<double>::quiet_NaN();
    return sample;
}

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return median_of_sorted(values);
}

int outliers_of(const std::vector<double>& values, double least_distance) {
    if (values.empty()) return 0;
    const double median = median_of(values);
    std::vector<double> distances;
    for (const double value : values)
        distances.push_back(std::fabs(value - median));
    // For 10, 11, 12, 13, 30 the median is 12 and the median distance 1, so the limit is 4.4478
    // unless least_distance is larger, and only 30 (distance 18) counts.
    const double least =
        std::max(outlier_distance * mad_to_stddev * median_of(distances), least_distance);
    return int(std::count_if(distances.begin(), distances.end(),
                             [least](double distance) { return distance > least; }));
}

std::optional<std::pair<double, double>> median_interval(std::vector<double> values) {
    const int n = int(values.size());
    double below = std::ldexp(1.0, -n);  // the chance that none falls below the median
    double chance_of_i = below;
    int k = 0;
    // Adds binomial chances until the sum passes 2.5%. For n = 9 it runs 1/512, 10/512, 46/512 and
    // stops at k = 2, giving the second smallest and second largest; for n = 5, 1/32 is already
    // too much and k stays 0.
    while (below <= 0.025) {
        ++k;
        chance_of_i *= double(n - k + 1) / k;  // of exactly k below
        below += chance_of_i;
    }
    if (k == 0) return std::nullopt;
    std::sort(values.begin(), values.end());
    return std::pair{values[k - 1], values[n - k]};
}

double student_t_two_sided_p(double t, double df) {
    if (std::isinf(t)) return 0;
    // P(|T| >= |t|) = I_{df / (df + t^2)}(df / 2, 1 / 2).
    return regularised_incomplete_beta(df / (df + t * t), df / 2, 0.5);
}

double student_t_quantile(double p, double df) {
    // Newton's steps on P(|T| >= t) = p, whose slope is -2 times the density, kept within a
    // bracket that each step narrows: p falls as t grows.
    const double log_scale =
        std::lgamma((df + 1) / 2) - std::lgamma(df / 2) - 0.5 * std::log(df * std::numbers::pi);
    double low = 0, high = 1;
    // Doubles until the root is enclosed: for p 0.05 and df 1 it ends with 8 to 16, and the search
    // starts at 12.
    while (student_t_two_sided_p(high, df) > p) {
        low = high;
        high *= 2;
    }
    double t = (low + high) / 2;
    for (int i = 0; i < 100; ++i) {
        const double excess = student_t_two_sided_p(t, df) - p;
        if (excess == 0) break;
        (excess > 0 ? low : high) = t;
        const double density = std::exp(log_scale - (df + 1) / 2 * std::log1p(t * t / df));
        double next = t + excess / (2 * density);
        // Bisects when Newton leaves the bracket; written as a negation so that a NaN is caught
        // too.
        if (!(next > low && next < high)) next = (low + high) / 2;
        if (std::fabs(next - t) <= 1e-15 * t) {
            t = next;
            break;
        }
        t = next;
    }
    return t;
}

double regularised_incomplete_beta(double x, double a, double b) {
    // The ends return before a logarithm of 0 is taken; t = 0 arrives here as x = 1.
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // x^a (1 - x)^b / (a B(a, b)), by logarithms: the gamma functions overflow early.
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                  a * std::log(x) + b * std::log1p(-x));
    // Otherwise I_x(a, b) = 1 - I_{1-x}(b, a) is used. With a = 5, b = 0.5 the limit is 0.8, so x
    // = 0.91 goes over to 0.09, well below the swapped limit of 0.2.
    if (x < (a + 1) / (a + b + 2)) return front * beta_continued_fraction(x, a, b) / a;
    return 1 - front * beta_continued_fraction(1 - x, b, a) / b;
}

RatioOfMeans ratio_of_means(const Sample& numerator, double numerator_floor,
                            const Sample& denominator, double denominator_floor,
                            double confidence) {
    RatioOfMeans ratio;
    ratio.value = numerator.mean / denominator.mean;
    // The relative variance of each mean, (s / sqrt(n))^2 / mean^2.
    auto relative_variance = [&ratio](const Sample& sample, double floor) {
        const double variance = sample.stddev * sample.stddev;
        if (floor > variance) ratio.floored = true;
        return std::max(variance, floor) / sample.runs / (sample.mean * sample.mean);
    };
    const double a = relative_variance(numerator, numerator_floor);
    const double b = relative_variance(denominator, denominator_floor);
    // Means of opposite sign would make this negative and lead to the branch below for samples
    // that do not vary.
    ratio.std_error = ratio.value * std::sqrt(a + b);
    ratio.df = numerator.runs + denominator.runs - 2;
    // Without variance the formula would be 0 / 0, so the pooled count stands. For 10 runs each,
    // equal a and b give 18, and b = 0 gives 9.
    if (a + b > 0) {
        ratio.df =
            (a + b) * (a + b) / (a * a / (numerator.runs - 1) + b * b / (denominator.runs - 1));
    }
    if (ratio.std_error > 0) {
        ratio.t = (ratio.value - 1) / ratio.std_error;
        ratio.p = student_t_two_sided_p(ratio.t, ratio.df);
        const double half_width = student_t_quantile(1 - confidence, ratio.df) * ratio.std_error;
        ratio.low = ratio.value - half_width;
        ratio.high = ratio.value + half_width;
    } else {
        // Neither varies, and nothing is hidden: the ratio is what it is.
        const bool same = ratio.value == 1;
        ratio.t =
            same ? 0 : std::copysign(std::numeric_limits<double>::infinity(), ratio.value - 1);
        ratio.p = same ? 1 : 0;
        ratio.low = ratio.high = ratio.value;
    }
    return ratio;
}

}  // namespace statistics
