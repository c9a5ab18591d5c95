// The figures of several runs, and the plain decimal form they are printed in.
#pragma once

#include <string>
#include <vector>

struct Summary {
    int runs;
    double median, mean;
    double stddev;  // of a sample (divided by runs - 1); 0 for one run
    double min, max;
};

// Of at least one value.
Summary summary_of(std::vector<double> values);

// The shortest decimal that reads back as `value`, with no exponent and a digit before the point:
// "0.7890625", "12", "-86387.25".
std::string plain_decimal(double value);

// "Summary: runs=N median=S mean=S stddev=S min=S max=S"
std::string summary_line(const Summary& summary);
