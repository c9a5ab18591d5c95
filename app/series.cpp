#include "app/series.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/summary.h"
#include "compare/comparison.h"

namespace {

constexpr double noisy_rsd = 0.03;
constexpr double outlier_distance = 3;        // in scaled median absolute deviations
constexpr double mad_to_stddev = 1.4826;      // for normally distributed values
constexpr double smallest_outlier = 0.02;     // of the median
constexpr double clock_steps = 0.02;          // seconds: two steps of the hundredths clock
constexpr std::size_t least_judged_runs = 3;  // a series shorter than this is not judged

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

bool series_complete(const SeriesPlan& plan, const std::vector<double>& results) {
    const int runs = int(results.size());
    if (!plan.automatic) return runs >= plan.counted;
    if (runs >= plan.max_runs) return true;
    if (runs < least_automatic_runs) return false;
    const Summary summary = summary_of(results);
    return summary.stddev / std::sqrt(double(runs)) <=
           wanted_standard_error * std::fabs(summary.mean);
}

int outliers_of(const std::vector<double>& results) {
    if (results.empty()) return 0;
    const double median = median_of(results);
    std::vector<double> distances;
    for (const double result : results)
        distances.push_back(std::fabs(result - median));
    const double scaled_mad = mad_to_stddev * median_of(distances);
    const double least = std::max(
        {outlier_distance * scaled_mad, smallest_outlier * std::fabs(median), clock_steps});
    return int(std::count_if(distances.begin(), distances.end(),
                             [least](double distance) { return distance > least; }));
}

std::string noise_warning(const std::vector<double>& results) {
    if (results.size() < least_judged_runs) return "";
    const Summary summary = summary_of(results);
    const bool spread = !(std::fabs(summary.rsd) <= noisy_rsd);
    const int outliers = outliers_of(results);
    if (!spread && outliers == 0) return "";
    const std::string runs = std::to_string(results.size());
    std::string found = "morvel7: warning: ";
    if (spread) {
        found += "the results vary by " + percentage(std::fabs(summary.rsd)) +
                 " (relative standard deviation of " + runs + " runs, from " +
                 plain_decimal(summary.min) + " to " + plain_decimal(summary.max) + " s)";
    }
    if (outliers > 0) {
        found += spread ? ", and " : "";
        found += std::to_string(outliers) + " of " + (spread ? "them" : runs + " results") +
                 (outliers == 1 ? " lies" : " lie") +
                 " further than 3 scaled median absolute deviations from the median of " +
                 plain_decimal(summary.median) + " s";
        if (!spread) {
            found += " (from " + plain_decimal(summary.min) + " to " + plain_decimal(summary.max) +
                     " s)";
        }
    }
    return found +
           "\nmorvel7: the machine was busy or changed its speed meanwhile; for figures worth "
           "comparing, run on a quieter machine (other programs closed, the processor at a fixed "
           "frequency) and with more runs (--runs=auto, or a larger --runs)\n";
}
