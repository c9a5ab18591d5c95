// The figures of several runs, and the line they are printed in (in the plain decimal form of
// compare/comparison.h).
#pragma once

#include <string>
#include <vector>

struct Summary {
    int runs;
    double median, mean;
    double stddev;  // of a sample (divided by runs - 1); 0 for one run
    double min, max;
    // The relative standard deviation, stddev / mean: a fraction, 0 for one run; not known
    // (NaN) when the mean is 0.
    double rsd;
};

// Of at least one value.
Summary summary_of(std::vector<double> values);

// A fraction as a percentage to two decimals, "0.65%"; "-" for NaN.
std::string percentage(double fraction);

// "Summary: runs=N median=S mean=S stddev=S min=S max=S rsd=P%", the relative deviation as a
// percentage to two decimals ("rsd=-" when not known).
std::string summary_line(const Summary& summary);
