#include "app/summary.h"

#include "compare/comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

Summary summary_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    Summary summary{};
    summary.runs = int(n);
    summary.min = values.front();
    summary.max = values.back();
    summary.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    summary.mean = std::accumulate(values.begin(), values.end(), 0.0) / double(n);
    double squares = 0;
    for (const double value : values)
        squares += (value - summary.mean) * (value - summary.mean);
    summary.stddev = n > 1 ? std::sqrt(squares / double(n - 1)) : 0.0;
    summary.rsd = summary.mean != 0 ? summary.stddev / summary.mean : std::nan("");
    return summary;
}

std::string percentage(double fraction) {
    if (std::isnan(fraction)) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%%", fraction * 100);
    return text;
}

std::string summary_line(const Summary& summary) {
    return "Summary: runs=" + std::to_string(summary.runs) +
           " median=" + plain_decimal(summary.median) + " mean=" + plain_decimal(summary.mean) +
           " stddev=" + plain_decimal(summary.stddev) + " min=" + plain_decimal(summary.min) +
           " max=" + plain_decimal(summary.max) + " rsd=" + percentage(summary.rsd);
}
