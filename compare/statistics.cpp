#include "compare/statistics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace compare {

namespace {

constexpr double coarsest_step = 1.0 / 128;
constexpr int finest_clock_exponent = -30;

// The place of the last digit of the shortest decimal that reads back as `value`: 0.1 for 0.7,
// 0.0001 for 0.6953.
double decimal_step_of(double value) {
    char text[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
        if (std::strtod(text, nullptr) == value) {
            const int exponent = std::atoi(std::strchr(text, 'e') + 1);
            return std::pow(10.0, exponent - (digits - 1));
        }
    }
    return 0;
}

}  // namespace

double clock_step_of(const std::vector<double>& results) {
    double step = coarsest_step;
    bool binary = true;
    for (const double result : results) {
        const double in_finest_steps = std::ldexp(result, -finest_clock_exponent);
        if (in_finest_steps != std::floor(in_finest_steps)) {
            binary = false;
            break;
        }
        while (std::fmod(result, step) != 0)
            step /= 2;
    }
    if (binary) return step;
    double finest = 0;
    for (const double result : results) {
        const double place = result != 0 ? decimal_step_of(std::fabs(result)) : 0;
        if (place > 0 && (finest == 0 || place < finest)) finest = place;
    }
    return finest;
}

double variance_hidden_by_step(double step) {
    // A time t within a step lands on the lower step with probability 1 - f and the upper with
    // f, f being where it falls between them: a variance of f (1 - f) step^2, at most step^2 / 4.
    return step * step / 4;
}

Speed speed_relative_to(const Sample& reference, double reference_step, const Sample& other,
                        double other_step) {
    Speed speed;
    speed.known = reference.runs > 1 && other.runs > 1;
    if (!speed.known) {
        speed.ratio.value = reference.mean / other.mean;
        speed.ratio.low = speed.ratio.high = speed.ratio.value;
        return speed;
    }
    speed.ratio = ratio_of_means(reference, variance_hidden_by_step(reference_step), other,
                                 variance_hidden_by_step(other_step), speed_confidence);
    speed.clear = speed.ratio.low > 1 || speed.ratio.high < 1;
    return speed;
}

}  // namespace compare
