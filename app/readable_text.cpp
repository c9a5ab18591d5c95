/*
 * Builds two one-line texts for the terminal out of figures worked out by the callers. The summary
 * line takes its decimals from the standard deviation, so median, deviation and range are rounded
 * at the same place. The progress line multiplies the average time per run by the runs left.
 */
#include "app/readable_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "compare/comparison.h"

namespace app {

namespace {

// Decimals that keep the standard deviation's first significant digit (two when the first is 1,
// where one digit would round by up to a third); at most 9, below what a run's clock resolves.
int decimals_for(double stddev) {
    const int exponent = int(std::floor(std::log10(stddev)));
    const double leading = stddev / std::pow(10.0, exponent);
    // From 1.95 on, two digits would round to 2.0, so the first digit no longer counts as 1.
    const int digits = leading < 1.95 ? 2 : 1;
    // A deviation of 0.014 has exponent -2 and two digits, which gives 3 decimals; for 25 the sum
    // is -1, raised to 0.
    return std::clamp(digits - 1 - exponent, 0, 9);
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Two significant digits, as "1.4%", "23%", "0.65%".
std::string percent(double fraction) {
    const double value = std::fabs(fraction) * 100;
    if (value == 0) return "0%";
    return fixed(fraction * 100, value >= 10 ? 0 : value >= 1 ? 1 : 2) + "%";
}

std::string duration(double seconds) {
    const long whole = long(std::ceil(seconds));
    // Rounded up before the unit is chosen: 99.2 s counts as 100 and shows as 2 min.
    if (whole < 100) return std::to_string(std::max(whole, 1L)) + " s";
    return std::to_string((whole + 59) / 60) + " min";
}

}  // namespace

std::string readable_summary(const Summary& summary, bool utf8) {
    const std::string runs = std::to_string(summary.runs) + (summary.runs == 1 ? " run" : " runs");
    // decimals_for takes a logarithm, so a zero or NaN deviation must not reach it.
    const bool spread = summary.stddev > 0 && std::isfinite(summary.stddev);
    const auto shown = [&](double value) {
        return spread ? fixed(value, decimals_for(summary.stddev)) : compare::plain_decimal(value);
    };
    std::string line = "median " + shown(summary.median) + " s";
    if (summary.runs > 1) {
        line += std::string(utf8 ? " ± " : " +/- ") + shown(summary.stddev) + " s";
        if (std::isfinite(summary.rsd)) line += " (" + percent(summary.rsd) + ")";
    }
    line += ", " + runs;
    if (summary.runs > 1) {
        line += ", " + shown(summary.min) + (utf8 ? "–" : " to ") + shown(summary.max) + " s";
    }
    return line;
}

std::string progress_text(const SeriesPlan& plan, int run_number, double seconds_per_run) {
    const bool warming = run_number <= plan.warmup;
    // Run numbers continue across the warm-up: with 2 warm-up and 10 counted runs, last is 12, and
    // run 5 shows as "Run 3 of 10" with 8 runs left.
    const int last = plan.warmup + (plan.automatic ? plan.max_runs : plan.counted);
    std::string text =
        warming ? "Warm-up " + std::to_string(run_number) + " of " + std::to_string(plan.warmup)
                : "Run " + std::to_string(run_number - plan.warmup) + " of ";
    if (!warming) text += (plan.automatic ? "at most " : "") + std::to_string(last - plan.warmup);
    if (seconds_per_run > 0) {
        // The run now beginning is still to come.
        const double left = seconds_per_run * (last - run_number + 1);
        text += std::string(plan.automatic ? ", at most " : ", about ") + duration(left) + " left";
    }
    return text;
}

}  // namespace app
