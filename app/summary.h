// The figures of several runs, and the line they are printed in (in the plain decimal form of
// compare/comparison.h).
#pragma once

#include <string>
#include <vector>

#include "statistics/statistics.h"

namespace app {

// The figures of statistics/, which the comparison of records reads the same way.
using Summary = statistics::Sample;

// Of at least one value.
Summary summary_of(std::vector<double> values);

// A fraction as a percentage to two decimals, "0.65%"; "-" for NaN.
std::string percentage(double fraction);

// "Summary: runs=N median=S mean=S stddev=S min=S max=S rsd=P%", the relative deviation as a
// percentage to two decimals ("rsd=-" when not known).
std::string summary_line(const Summary& summary);

}  // namespace app
