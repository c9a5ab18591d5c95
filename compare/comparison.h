// Records side by side: one row per record, fastest first, each against the first record given,
// and the tables of them in the formats --format offers.
//
// The speed and its verdict are one quantity, the ratio of the mean results (compare/statistics.h):
// the verdict is clear when its 95% interval leaves out 1. Not a rank test: a series is often 3 to
// 10 runs, and with 3 runs each no rank test can reach the 5% level at all (the smallest two-sided
// p of the Mann-Whitney test is then 0.1), while results are steps of the clock, so ties, which
// rank tests handle poorly, are common. Student's t with Welch's degrees of freedom does not
// assume the machines are equally noisy.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "compare/record.h"
#include "compare/statistics.h"
#include "compare/table_format.h"

namespace compare {

struct ComparisonRow {
    const Record* record = nullptr;
    Sample sample;
    double clock_step = 0;   // seconds, of the record's results (clock_step_of)
    bool reference = false;  // the first record given
    Speed speed;             // relative to the reference
};

struct Comparison {
    const Record* reference = nullptr;
    std::vector<ComparisonRow> rows;  // fastest (least mean result) first; ties as given
};

// Of one record or more, the first the reference.
Comparison compare_records(const std::vector<Record>& records);

std::string comparison_table(const Comparison& comparison, TableFormat format);

// The table's columns, as every format and the page show them: the heading, and whether the
// column holds a figure (right-aligned).
struct TableColumn {
    const char* heading;
    bool figure;
};
inline constexpr TableColumn table_columns[] = {
    {"Label", false},       {"Processor", false}, {"System", false},
    {"Arch", false},        {"Edition", false},   {"Runs", true},
    {"Median", true},       {"Spread", true},     {"Speed vs first, ± 95%", true},
    {"Clear at 5%", false},
};

// A row's cells in the columns' order, not escaped. The record's own texts come first: each
// format escapes those five its own way.
inline constexpr std::size_t record_texts = 5;
std::vector<std::string> row_cells(const ComparisonRow& row);

// The shortest decimal that reads back as `value`, with no exponent and a digit before the point:
// "0.7890625", "12", "-86387.25"; the form of every time a record's figures are printed in.
std::string plain_decimal(double value);

// The pieces of a row as the tables and the page show them.
// A time at the digits that mean something: to the place of the spread's second significant
// digit (at least 3 significant digits and at most 6), 4 significant digits without a spread.
std::string median_text(const Sample& sample);  // "0.6953 s"
std::string spread_text(const Sample& sample);  // "± 0.0045 s (0.65%)", "one run"
// The ratio of the means and the half-width of its 95% interval; for a record slower than the
// first, how many times slower.
std::string speed_text(const ComparisonRow& row);  // "2.41 ± 0.05 × as fast", "10.1 × slower"
// "yes (p = 0.003)", "no (p = 0.21, clock steps)", "reference", ...: p is the chance of a ratio
// this far from 1 between equally fast machines, below 5% exactly when the verdict is yes.
std::string verdict_text(const ComparisonRow& row);
std::string runs_text(const Sample& sample);  // "3"

// One line on how the figures were computed.
std::string method_line();

// The editions (the builds of the program: "native", "web") of the records, each once, in the
// order of the rows.
std::vector<std::string> editions_of(const Comparison& comparison);
// When the records come from different builds of the program, one line that says the figures
// compare the builds as well as the machines; otherwise empty. The editions in it are the
// records' own text, to be escaped where it is shown.
std::string editions_line(const Comparison& comparison);

}  // namespace compare
