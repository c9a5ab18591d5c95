// Records side by side: one row per record, fastest first, each against the first record given,
// and the tables of them in the formats --format offers.
//
// The difference from the first record is judged by Welch's t-test of the mean results, not by a
// rank test: a series is often 3 to 10 runs, and with 3 runs each no rank test can reach the 5%
// level at all (the smallest two-sided p of the Mann-Whitney test is then 0.1), while results
// are steps of the clock (1/128 s late in the day), so ties, which rank tests handle poorly, are
// common. Welch's test does not assume the machines are equally noisy.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "compare/record.h"
#include "compare/statistics.h"
#include "compare/table_format.h"

inline constexpr double clear_level = 0.05;

struct ComparisonRow {
    const Record* record = nullptr;
    Sample sample;
    bool reference = false;  // the first record given
    Ratio speed;             // relative to the reference
    bool tested = false;     // both have two runs or more: `test` holds
    WelchTest test;
};

struct Comparison {
    const Record* reference = nullptr;
    std::vector<ComparisonRow> rows;  // fastest (least median result) first; ties as given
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
    {"Label", false}, {"Processor", false},     {"System", false},
    {"Arch", false},  {"Runs", true},           {"Median", true},
    {"Spread", true}, {"Speed vs first", true}, {"Clear at 5%", false},
};

// A row's cells in the columns' order, not escaped. The record's own texts come first: each
// format escapes those four its own way.
inline constexpr std::size_t record_texts = 4;
std::vector<std::string> row_cells(const ComparisonRow& row);

// The shortest decimal that reads back as `value`, with no exponent and a digit before the point:
// "0.7890625", "12", "-86387.25"; the form of every time a record's figures are printed in.
std::string plain_decimal(double value);

// The pieces of a row as the tables and the page show them.
std::string median_text(const Sample& sample);       // "0.6953125 s"
std::string spread_text(const Sample& sample);       // "± 0.0045 s (0.65%)", "one run"
std::string speed_text(const ComparisonRow& row);    // "2.41 ± 0.05 × as fast"
std::string verdict_text(const ComparisonRow& row);  // "yes (p = 0.003)", "reference", ...
std::string runs_text(const Sample& sample);         // "3"

// One line on how the figures were computed.
std::string method_line();
