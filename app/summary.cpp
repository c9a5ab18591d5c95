#include "app/summary.h"

#include "compare/comparison.h"

#include <cmath>
#include <cstdio>

namespace app {

Summary summary_of(std::vector<double> values) {
    return statistics::describe(std::move(values));
}

std::string percentage(double fraction) {
    if (std::isnan(fraction)) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%%", fraction * 100);
    return text;
}

std::string summary_line(const Summary& summary) {
    return "Summary: runs=" + std::to_string(summary.runs) +
           " median=" + compare::plain_decimal(summary.median) +
           " mean=" + compare::plain_decimal(summary.mean) +
           " stddev=" + compare::plain_decimal(summary.stddev) +
           " min=" + compare::plain_decimal(summary.min) +
           " max=" + compare::plain_decimal(summary.max) + " rsd=" + percentage(summary.rsd);
}

}  // namespace app
