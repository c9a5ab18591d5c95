#include "app/series.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/summary.h"
#include "compare/comparison.h"

namespace app {

namespace {

constexpr double noisy_rsd = 0.03;
constexpr double smallest_outlier = 0.02;     // of the median
constexpr double clock_steps = 0.02;          // seconds: two steps of the hundredths clock
constexpr std::size_t least_judged_runs = 3;  // a series shorter than this is not judged

// Whether the mean of `results`, 3 or more, is known as closely as an automatic series wants.
bool close_enough(const std::vector<double>& results) {
    const Summary summary = summary_of(results);
    return summary.std_error <= wanted_standard_error * std::fabs(summary.mean);
}

}  // namespace

bool series_complete(const SeriesPlan& plan, const std::vector<double>& results) {
    const int runs = int(results.size());
    if (!plan.automatic) return runs >= plan.counted;
    if (runs >= plan.max_runs) return true;
    if (runs < least_automatic_runs) return false;
    return close_enough(results);
}

int outliers_of(const std::vector<double>& results) {
    if (results.empty()) return 0;
    return statistics::outliers_of(
        results,
        std::max(smallest_outlier * std::fabs(statistics::median_of(results)), clock_steps));
}

std::string shortfall_warning(const SeriesPlan& plan, const std::vector<double>& results) {
    if (!plan.automatic || int(results.size()) < plan.max_runs || close_enough(results)) return "";
    const Summary summary = summary_of(results);
    char error[32];
    std::snprintf(error, sizeof error, "%.2f%%", 100 * summary.std_error / std::fabs(summary.mean));
    return "morvel7: warning: --runs=auto reached --max-runs=" + std::to_string(plan.max_runs) +
           " before the mean result was known to 1%: its standard error is " + error +
           " of it; allow more runs, or run on a quieter machine\n";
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
                 compare::plain_decimal(summary.min) + " to " +
                 compare::plain_decimal(summary.max) + " s)";
    }
    if (outliers > 0) {
        found += spread ? ", and " : "";
        found += std::to_string(outliers) + " of " + (spread ? "them" : runs + " results") +
                 (outliers == 1 ? " lies" : " lie") +
                 " further than 3 scaled median absolute deviations from the median of " +
                 compare::plain_decimal(summary.median) + " s";
        if (!spread) {
            found += " (from " + compare::plain_decimal(summary.min) + " to " +
                     compare::plain_decimal(summary.max) + " s)";
        }
    }
    return found +
           "\nmorvel7: the machine was busy or changed its speed meanwhile; for figures worth "
           "comparing, run on a quieter machine (other programs closed, the processor at a fixed "
           "frequency) and with more runs (--runs=auto, or a larger --runs)\n";
}

}  // namespace app
