#include "compare/comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "compare/escape.h"

namespace compare {

namespace {

using json = nlohmann::ordered_json;

// The layout of the comparison's JSON document, in its "format" field: 2 since the speed is the
// ratio of the means with a 95% interval (1, unnumbered: the ratio of the medians, ± one
// standard error, and Welch's test).
constexpr int comparison_json_format = 2;

// `value` (> 0) rounded to `digits` significant digits, with no exponent: "0.0045", "20".
std::string significant(double value, int digits) {
    char text[64];
    int decimals = 0;
    if (value > 0) decimals = std::max(0, digits - 1 - int(std::floor(std::log10(value))));
    std::snprintf(text, sizeof text, "%.*f", std::min(decimals, 12), value);
    return text;
}

// A derived figure for the machine-readable formats, to 10 significant digits: far more than
// the runs support, and the same from every system's mathematical library.
double rounded(double value) {
    if (!std::isfinite(value)) return value;
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", value);
    return std::strtod(text, nullptr);
}

// p to two digits; a clear verdict's p, below 0.05 however little, never reads as 0.050.
std::string p_text(double p, bool clear) {
    if (!std::isfinite(p)) return "p unknown";
    if (p < 0.001) return "p < 0.001";
    const std::string digits = significant(p, 2);
    if (clear && std::strtod(digits.c_str(), nullptr) >= clear_level) return "p < 0.05";
    return "p = " + digits;
}

constexpr std::size_t column_count = std::size(table_columns);

// The lines under a table: how the figures were computed, and what different builds mean (with
// the records' names of them escaped for the format).
std::string notes(const Comparison& comparison, std::string (*escaped)(const std::string&)) {
    const std::string editions = editions_line(comparison);
    return method_line() + "\n" + (editions.empty() ? "" : escaped(editions) + "\n");
}

std::string text_table(const Comparison& comparison) {
    std::vector<std::vector<std::string>> cells;
    std::vector<std::size_t> widths(column_count);
    for (std::size_t c = 0; c < column_count; ++c)
        widths[c] = shown_width(table_columns[c].heading);
    for (const ComparisonRow& row : comparison.rows) {
        std::vector<std::string> line = row_cells(row);
        for (std::size_t c = 0; c < record_texts; ++c)
            line[c] = terminal_text(line[c]);
        for (std::size_t c = 0; c < column_count; ++c)
            widths[c] = std::max(widths[c], shown_width(line[c]));
        cells.push_back(std::move(line));
    }
    auto line_of = [&](const std::vector<std::string>& line) {
        std::string text;
        for (std::size_t c = 0; c < column_count; ++c) {
            const std::string padding(widths[c] - shown_width(line[c]), ' ');
            if (c > 0) text += "  ";
            text += table_columns[c].figure ? padding + line[c] : line[c] + padding;
        }
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text + "\n";
    };
    std::vector<std::string> headings;
    for (const TableColumn& column : table_columns)
        headings.push_back(column.heading);
    std::string text = line_of(headings);
    for (const std::vector<std::string>& line : cells)
        text += line_of(line);
    return text + "\n" + notes(comparison, terminal_text);
}

std::string markdown_table(const Comparison& comparison) {
    std::string text = "|";
    std::string rule = "|";
    for (const TableColumn& column : table_columns) {
        text += std::string(" ") + column.heading + " |";
        rule += column.figure ? " ---: |" : " --- |";
    }
    text += "\n" + rule + "\n";
    for (const ComparisonRow& row : comparison.rows) {
        std::vector<std::string> line = row_cells(row);
        text += "|";
        for (std::size_t c = 0; c < column_count; ++c) {
            text += ' ';
            text += c < record_texts ? markdown_cell(line[c]) : line[c];
            text += " |";
        }
        text += "\n";
    }
    return text + "\n" + notes(comparison, markdown_cell);
}

// A figure for the machine-readable formats: the shortest text that reads back as it (with an
// exponent where that is shorter), or nothing when there is none.
std::string csv_number(double value) {
    if (!std::isfinite(value)) return "";
    char text[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

std::string csv_table(const Comparison& comparison) {
    std::string text =
        "file,label,processor,system,architecture,edition,runs,median_seconds,mean_seconds,"
        "stddev_seconds,rsd,min_seconds,max_seconds,clock_step_seconds,relative_speed,"
        "relative_speed_low_95,relative_speed_high_95,t,df,p_value,clear_at_5_percent\n";
    for (const ComparisonRow& row : comparison.rows) {
        const Record& record = *row.record;
        const Sample& s = row.sample;
        const bool single = s.runs == 1;
        std::string line;
        for (const std::string* field : {&record.file, &record.label, &record.cpu_model,
                                         &record.system, &record.architecture, &record.edition}) {
            line += csv_field(*field) + ",";
        }
        line += std::to_string(s.runs) + "," + csv_number(s.median) + "," + csv_number(s.mean) +
                "," + (single ? "" : csv_number(rounded(s.stddev))) + "," +
                (single ? "" : csv_number(rounded(s.rsd))) + "," + csv_number(s.min) + "," +
                csv_number(s.max) + "," + csv_number(row.clock_step) + "," +
                csv_number(rounded(row.speed.ratio.value)) + ",";
        if (row.speed.known) {
            const RatioOfMeans& ratio = row.speed.ratio;
            line += csv_number(rounded(ratio.low)) + "," + csv_number(rounded(ratio.high)) + "," +
                    csv_number(rounded(ratio.t)) + "," + csv_number(rounded(ratio.df)) + "," +
                    csv_number(rounded(ratio.p)) + "," + (row.speed.clear ? "yes" : "no");
        } else {
            line += ",,,,,";
        }
        text += line + "\n";
    }
    return text;
}

json json_or_null(bool known, double value) {
    return known && std::isfinite(value) ? json(rounded(value)) : json(nullptr);
}

std::string json_table(const Comparison& comparison) {
    json rows = json::array();
    for (const ComparisonRow& row : comparison.rows) {
        const Record& record = *row.record;
        const Sample& s = row.sample;
        const bool several = s.runs > 1;
        const RatioOfMeans& ratio = row.speed.ratio;
        json interval = nullptr;
        json test = nullptr;
        if (row.speed.known) {
            interval = {{"low", rounded(ratio.low)}, {"high", rounded(ratio.high)}};
            test = {{"t", json_or_null(true, ratio.t)},
                    {"df", json_or_null(true, ratio.df)},
                    {"p", rounded(ratio.p)},
                    {"clock_step_floor_used", ratio.floored}};
        }
        rows.push_back({
            {"file", record.file},
            {"label", record.label},
            {"format", record.format},
            {"cpu_model", record.cpu_model},
            {"system", record.system},
            {"architecture", record.architecture},
            {"edition", record.edition},
            {"runs", s.runs},
            {"result_seconds",
             {{"median", s.median},
              {"mean", s.mean},
              {"stddev", json_or_null(several, s.stddev)},
              {"rsd", json_or_null(several, s.rsd)},
              {"min", s.min},
              {"max", s.max},
              {"clock_step", row.clock_step}}},
            {"reference", row.reference},
            {"relative_speed", rounded(ratio.value)},
            {"relative_speed_95_percent", interval},
            {"test", test},
            {"clear_at_5_percent", row.speed.known ? json(row.speed.clear) : json(nullptr)},
        });
    }
    json comparison_notes = {
        {"reference", comparison.reference->file},
        {"relative_speed", "the reference's mean result_seconds over the record's"},
        {"relative_speed_95_percent",
         "its 95% interval: Student's t with Welch's degrees of freedom, each result known only "
         "to within its clock_step"},
        {"test",
         "of a relative_speed of 1, two-sided: p < 0.05 exactly when the interval leaves out 1"},
        {"editions", editions_of(comparison)}};
    if (const std::string editions = editions_line(comparison); !editions.empty())
        comparison_notes["editions_note"] = editions;
    const json document = {
        {"program", "morvel7"},
        {"format", comparison_json_format},
        {"comparison", comparison_notes},
        {"records", rows},
    };
    // A file's name need not be UTF-8: its bad bytes as U+FFFD, as the records are written.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string plain_decimal(double value) {
    // 17 significant digits always read back; fewer decimals are tried first.
    char text[512];
    for (int decimals = 0; decimals < 340; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

std::vector<std::string> row_cells(const ComparisonRow& row) {
    const Record& record = *row.record;
    return {
        record.label,    record.cpu_model,      record.system,           record.architecture,
        record.edition,  runs_text(row.sample), median_text(row.sample), spread_text(row.sample),
        speed_text(row), verdict_text(row)};
}

Comparison compare_records(const std::vector<Record>& records) {
    Comparison comparison;
    comparison.reference = &records.front();
    const Sample reference = describe(records.front().results);
    const double reference_step = clock_step_of(records.front().results);
    for (std::size_t i = 0; i < records.size(); ++i) {
        ComparisonRow row;
        row.record = &records[i];
        row.sample = describe(records[i].results);
        row.clock_step = clock_step_of(records[i].results);
        row.reference = i == 0;
        // The reference against itself is exactly 1.
        if (!row.reference)
            row.speed = speed_relative_to(reference, reference_step, row.sample, row.clock_step);
        comparison.rows.push_back(row);
    }
    std::stable_sort(comparison.rows.begin(), comparison.rows.end(),
                     [](const ComparisonRow& a, const ComparisonRow& b) {
                         return a.sample.mean < b.sample.mean;
                     });
    return comparison;
}

std::string comparison_table(const Comparison& comparison, TableFormat format) {
    switch (format) {
        case TableFormat::markdown:
            return markdown_table(comparison);
        case TableFormat::csv:
            return csv_table(comparison);
        case TableFormat::json:
            return json_table(comparison);
        case TableFormat::text:
            break;
    }
    return text_table(comparison);
}

std::string median_text(const Sample& sample) {
    const int magnitude = int(std::floor(std::log10(sample.median)));
    int decimals = 3 - magnitude;  // 4 significant digits
    if (sample.runs > 1 && sample.stddev > 0) {
        decimals = std::clamp(1 - int(std::floor(std::log10(sample.stddev))), 2 - magnitude,
                              5 - magnitude);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f s", std::clamp(decimals, 0, 12), sample.median);
    return text;
}

std::string spread_text(const Sample& sample) {
    if (sample.runs == 1) return "one run";
    if (sample.stddev == 0) return "± 0 s (0%)";
    return "± " + significant(sample.stddev, 2) + " s (" + significant(sample.rsd * 100, 2) + "%)";
}

std::string speed_text(const ComparisonRow& row) {
    const RatioOfMeans& ratio = row.speed.ratio;
    if (row.reference) return "1 (reference)";
    // A slower record reads as how many times slower: the inverse ratio, its interval's
    // half-width propagated to first order (the same relative half-width).
    const bool slower = ratio.value < 1;
    const double value = slower ? 1 / ratio.value : ratio.value;
    const double ratio_half_width = (ratio.high - ratio.low) / 2;
    const double half_width =
        slower ? ratio_half_width / (ratio.value * ratio.value) : ratio_half_width;
    const char* way = slower ? " × slower" : " × as fast";
    char text[96];
    if (!std::isfinite(value) || !std::isfinite(half_width)) return "cannot tell";
    if (!row.speed.known) {
        std::snprintf(text, sizeof text, "%.2f%s", value, way);
        return text;
    }
    // The interval's half-width to one significant digit (two when it begins with 1), the
    // figure to the same place; never fewer than two decimals.
    int decimals = 2;
    if (half_width > 0) {
        const int magnitude = int(std::floor(std::log10(half_width)));
        const double leading = half_width / std::pow(10.0, magnitude);
        decimals = std::clamp(-magnitude + (leading < 2 ? 1 : 0), 2, 6);
    }
    std::snprintf(text, sizeof text, "%.*f ± %.*f%s", decimals, value, decimals, half_width, way);
    return text;
}

std::string verdict_text(const ComparisonRow& row) {
    if (row.reference) return "reference";
    if (!row.speed.known) return "cannot tell: one run";
    const RatioOfMeans& ratio = row.speed.ratio;
    // The clock's steps are named where they held the verdict back, or might have.
    const bool steps = ratio.floored && !row.speed.clear;
    return std::string(row.speed.clear ? "yes" : "no") + " (" + p_text(ratio.p, row.speed.clear) +
           (steps ? ", clock steps" : "") + ")";
}

std::string runs_text(const Sample& sample) {
    return std::to_string(sample.runs);
}

std::vector<std::string> editions_of(const Comparison& comparison) {
    std::vector<std::string> editions;
    for (const ComparisonRow& row : comparison.rows) {
        if (std::find(editions.begin(), editions.end(), row.record->edition) == editions.end())
            editions.push_back(row.record->edition);
    }
    return editions;
}

std::string editions_line(const Comparison& comparison) {
    const std::vector<std::string> editions = editions_of(comparison);
    if (editions.size() < 2) return "";
    std::string list;
    for (std::size_t i = 0; i < editions.size(); ++i)
        list += (i == 0 ? "" : i + 1 == editions.size() ? " and " : ", ") + editions[i];
    return "The records come from different builds of morvel7 (" + list +
           "): the figures are of the builds of the program as well as of the machines, not of "
           "the machines alone.";
}

std::string method_line() {
    return "Median and spread (standard deviation) of each record's counted runs; speed: the "
           "first file's mean result over the record's, ± the half-width of its 95% interval "
           "(Student's t, Welch's degrees of freedom; none with a record of one run); clear: that "
           "interval leaves out 1, p < 0.05; each result is taken as known only to within its "
           "clock's step, and \"clock steps\" marks a verdict they may hold back.";
}

}  // namespace compare
