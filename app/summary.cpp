#include "app/summary.h"

#include "compare/comparison.h"

#include <cmath>
#include <cstdio>

Summary summary_of(std::vector<double> values) {
    return describe(std::move(values));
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
