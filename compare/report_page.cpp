// The chart's shapes are placed in percentages of the plot's width, with no viewBox: the chart
// stretches to any width while the dots stay round and the text its size. Texts from the records
// go through html_text, so they are shown as text whatever they hold.
#include "compare/report_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "compare/escape.h"

namespace {

constexpr char style[] = R"(
:root { color-scheme: light; }
body { font: 15px/1.45 "DejaVu Sans", "Segoe UI", Helvetica, Arial, sans-serif; color: #1b1b1b;
       background: #fff; margin: 0 auto; max-width: 1120px; padding: 12px 16px 24px; }
h1 { font-size: 22px; margin: 8px 0 4px; }
h2 { font-size: 17px; margin: 28px 0 8px; }
p { margin: 4px 0; }
.lead, .sub, .method { color: #4a4a4a; }
.sub { font-size: 13px; overflow-wrap: anywhere; }
.chart { margin: 12px 0 0; padding: 4px 26px 0; }
.row { margin: 0 0 12px; }
.head { display: flex; flex-wrap: wrap; justify-content: space-between; gap: 0 14px; }
.name { font-weight: bold; overflow-wrap: anywhere; }
.speed { white-space: nowrap; }
svg { display: block; overflow: visible; }
.grid { stroke: #e4e4e4; stroke-width: 1; }
.spread { fill: #bcd0ee; }
.run { fill: #1f4e9c; }
.median { stroke: #d1495b; stroke-width: 3; }
.axis-line { stroke: #2a7f62; stroke-width: 2; }
.tick { stroke: #2a7f62; stroke-width: 1; }
.tick-label { font-size: 12px; fill: #333; }
.axis-title { text-align: center; font-size: 13px; color: #333; margin: 2px 0 0; }
.key { font-size: 13px; color: #4a4a4a; margin: 6px 0 0; }
.key span { white-space: nowrap; margin-right: 14px; }
.swatch { display: inline-block; width: 10px; height: 10px; margin-right: 4px; vertical-align: -1px; }
table { border-collapse: collapse; width: 100%; font-size: 14px; }
th, td { padding: 4px 8px; border-bottom: 1px solid #dcdcdc; text-align: left;
         vertical-align: top; overflow-wrap: anywhere; }
th { background: #f3f3f3; }
td.figure { text-align: right; white-space: nowrap; }
td.word { white-space: nowrap; }
.systems { overflow-x: auto; }
.systems th[scope=row] { font-weight: normal; color: #4a4a4a; white-space: nowrap; }
@media (max-width: 760px) {
  body { padding: 8px 10px 20px; }
  .chart { padding: 4px 18px 0; }
  table.rows thead { display: none; }
  table.rows tr { display: block; border-bottom: 2px solid #c8c8c8; padding: 6px 0; }
  table.rows td { display: flex; justify-content: space-between; gap: 12px; border: 0;
                  padding: 2px 0; text-align: right; white-space: normal; }
  table.rows td::before { content: attr(data-label); font-weight: bold; text-align: left;
                          white-space: nowrap; }
  .systems tr { display: grid; grid-template-columns: repeat(var(--records), minmax(0, 1fr)); }
  .systems thead th:first-child { display: none; }
  .systems th[scope=row] { grid-column: 1 / -1; border: 0; padding: 6px 0 0; background: none;
                           font-size: 13px; }
  .systems td, .systems thead th { padding: 2px 6px 4px 0; }
}
)";

constexpr int strip_height = 50;  // px, the height of one record's plot: five lanes of dots
constexpr double dot_radius = 4.5;
constexpr double lane_spacing = 10;  // px between dots moved apart not to hide one another

// The position of `seconds` along the axis, as an SVG length: "37.5%".
std::string at(const TimeAxis& axis, double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f%%", 100 * (seconds - axis.low) / (axis.high - axis.low));
    return text;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A tick's label: as many decimals as the step needs.
std::string tick_label(double seconds, double step) {
    const int decimals = std::max(0, -int(std::floor(std::log10(step) + 1e-9)));
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, seconds);
    return text;
}

std::vector<double> ticks_of(const TimeAxis& axis) {
    std::vector<double> ticks;
    const int count = int(std::lround((axis.high - axis.low) / axis.step));
    for (int i = 0; i <= count; ++i)
        ticks.push_back(axis.low + i * axis.step);
    return ticks;
}

// The dots of one record: equal or nearly equal results (the clock's steps make many) side by
// side on lanes above and below the middle, so that every run shows.
std::string dots_of(const TimeAxis& axis, std::vector<double> results) {
    std::sort(results.begin(), results.end());
    const double near = 0.012 * (axis.high - axis.low);  // about two dots' width at 800 px
    std::vector<std::vector<double>> lanes;              // lane 0, 1, 2...: middle, up, down...
    std::string svg;
    for (const double result : results) {
        std::size_t lane = 0;
        for (; lane < lanes.size(); ++lane) {
            if (lanes[lane].empty() || result - lanes[lane].back() >= near) break;
        }
        if (lane == lanes.size()) lanes.emplace_back();
        lanes[lane].push_back(result);
        // Lanes 1, 2, 3, 4 above, below, further above, further below; beyond, the middle again.
        const std::size_t shown = lane % 5;
        const double offset = double((shown + 1) / 2) * lane_spacing * (shown % 2 ? -1 : 1);
        svg += "<circle class=\"run\" cx=\"" + at(axis, result) + "\" cy=\"" +
               number(strip_height / 2.0 + offset) + "\" r=\"" + number(dot_radius) + "\"/>";
    }
    return svg;
}

std::string chart_row(const TimeAxis& axis, const ComparisonRow& row) {
    const Record& record = *row.record;
    const Sample& s = row.sample;
    std::string html = "<div class=\"row\">\n<div class=\"head\"><span class=\"name\">" +
                       html_text(record.label) + "</span><span class=\"speed\">" +
                       html_text(speed_text(row)) + "</span></div>\n";
    html += "<div class=\"sub\">" + html_text(record.cpu_model) + " · " + html_text(record.system) +
            " · " + html_text(record.architecture) + " · " + runs_text(s) +
            (s.runs == 1 ? " run" : " runs") + ", median " + html_text(median_text(s)) +
            (s.runs > 1 ? " " + html_text(spread_text(s)) : "") + "</div>\n";
    html += "<svg class=\"strip\" width=\"100%\" height=\"" + std::to_string(strip_height) +
            "\" role=\"img\" aria-label=\"" + html_text(record.label) + ": " + runs_text(s) +
            (s.runs == 1 ? " run" : " runs") + ", median " + html_text(median_text(s)) + "\">";
    for (const double tick : ticks_of(axis)) {
        html += "<line class=\"grid\" x1=\"" + at(axis, tick) + "\" x2=\"" + at(axis, tick) +
                "\" y1=\"0\" y2=\"" + std::to_string(strip_height) + "\"/>";
    }
    if (s.runs > 1) {
        const double from = std::max(axis.low, s.mean - s.stddev);
        const double to = std::min(axis.high, s.mean + s.stddev);
        char width[32];
        std::snprintf(width, sizeof width, "%.3f%%", 100 * (to - from) / (axis.high - axis.low));
        html += "<rect class=\"spread\" x=\"" + at(axis, from) + "\" width=\"" + width + "\" y=\"" +
                number(strip_height / 2.0 - 18) + "\" height=\"36\"/>";
    }
    html += dots_of(axis, record.results);
    html += "<line class=\"median\" x1=\"" + at(axis, s.median) + "\" x2=\"" + at(axis, s.median) +
            "\" y1=\"2\" y2=\"" + std::to_string(strip_height - 2) + "\"/>";
    return html + "</svg>\n</div>\n";
}

std::string axis_svg(const TimeAxis& axis) {
    std::string html = "<svg class=\"axis\" width=\"100%\" height=\"30\" aria-hidden=\"true\">";
    html += "<line class=\"axis-line\" x1=\"0%\" x2=\"100%\" y1=\"1\" y2=\"1\"/>";
    for (const double tick : ticks_of(axis)) {
        html += "<line class=\"tick\" x1=\"" + at(axis, tick) + "\" x2=\"" + at(axis, tick) +
                "\" y1=\"1\" y2=\"7\"/><text class=\"tick-label\" x=\"" + at(axis, tick) +
                "\" y=\"21\" text-anchor=\"middle\">" + tick_label(tick, axis.step) + "</text>";
    }
    return html + "</svg>\n";
}

std::string comparison_rows(const Comparison& comparison) {
    std::string html = "<table class=\"rows\">\n<thead><tr>";
    for (const TableColumn& column : table_columns)
        html += std::string("<th scope=\"col\">") + column.heading + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    for (const ComparisonRow& row : comparison.rows) {
        const std::vector<std::string> cells = row_cells(row);
        html += "<tr>";
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const char* kind = table_columns[c].figure ? " class=\"figure\""
                               : c == 3                ? " class=\"word\""
                                                       : "";
            html += std::string("<td data-label=\"") + table_columns[c].heading + "\"" + kind +
                    ">" + html_text(cells[c]) + "</td>";
        }
        html += "</tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

// Every fact any record has, in the order of first appearance, one row each; a record without
// it shows a dash.
std::string systems_table(const Comparison& comparison) {
    std::vector<std::string> keys;
    for (const ComparisonRow& row : comparison.rows) {
        for (const auto& fact : row.record->facts) {
            if (std::find(keys.begin(), keys.end(), fact.first) == keys.end()) {
                keys.push_back(fact.first);
            }
        }
    }
    // On a narrow screen each fact's name goes on a line of its own above the records' values:
    // the grid needs their number.
    std::string html = "<div class=\"systems\">\n<table style=\"--records: " +
                       std::to_string(comparison.rows.size()) +
                       "\">\n<thead><tr><th scope=\"col\"></th>";
    for (const ComparisonRow& row : comparison.rows)
        html += "<th scope=\"col\">" + html_text(row.record->label) + "</th>";
    html += "</tr></thead>\n<tbody>\n<tr><th scope=\"row\">file</th>";
    for (const ComparisonRow& row : comparison.rows)
        html += "<td>" + html_text(row.record->file) + "</td>";
    html += "</tr>\n<tr><th scope=\"row\">record format</th>";
    for (const ComparisonRow& row : comparison.rows)
        html += "<td>" + std::to_string(row.record->format) + "</td>";
    html += "</tr>\n";
    for (const std::string& key : keys) {
        html += "<tr><th scope=\"row\">" + html_text(key) + "</th>";
        for (const ComparisonRow& row : comparison.rows) {
            std::string value = "–";
            for (const auto& fact : row.record->facts) {
                if (fact.first == key) value = fact.second;
            }
            html += "<td>" + html_text(value) + "</td>";
        }
        html += "</tr>\n";
    }
    return html + "</tbody>\n</table>\n</div>\n";
}

}  // namespace

TimeAxis time_axis(const Comparison& comparison) {
    double least = comparison.rows.front().sample.min;
    double most = comparison.rows.front().sample.max;
    for (const ComparisonRow& row : comparison.rows) {
        least = std::min(least, row.sample.min);
        most = std::max(most, row.sample.max);
    }
    // From 0, so that lengths compare as the times do, unless that would crowd the results into
    // a small part of the width.
    const bool from_zero = most - least > 0.5 * least;
    // Runs that all took the same time get a tenth of it either side.
    if (most == least) {
        least *= 0.9;
        most *= 1.1;
    }
    const double from = from_zero ? 0 : least;
    const double span = most - from;
    // A step of 1, 2 or 5 times a power of ten giving 4 to 10 ticks.
    const double power = std::pow(10.0, std::floor(std::log10(span / 4)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (span / step <= 10) break;
    }
    TimeAxis axis;
    axis.step = step;
    axis.low = from_zero ? 0 : std::floor(least / step) * step;
    axis.high = std::ceil(most / step) * step;
    if (axis.high <= axis.low) axis.high = axis.low + step;
    return axis;
}

std::string report_page(const Comparison& comparison) {
    const TimeAxis axis = time_axis(comparison);
    const std::size_t count = comparison.rows.size();
    const std::string records = std::to_string(count) + (count == 1 ? " record" : " records");
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>morvel7: " +
        records + " compared</title>\n<style>" + style +
        "</style>\n</head>\n<body>\n<h1>morvel7: " + records +
        " compared</h1>\n"
        "<p class=\"lead\">The result of every counted run, in seconds (less is faster), fastest "
        "record first; speed against " +
        html_text(comparison.reference->label) +
        ", the first file given: the ratio of the mean results, ± the half-width of its 95% "
        "interval.</p>\n<figure class=\"chart\">\n";
    for (const ComparisonRow& row : comparison.rows)
        html += chart_row(axis, row);
    html += axis_svg(axis) +
            "<div class=\"axis-title\">Result of each counted run (seconds)</div>\n"
            "</figure>\n<p class=\"key\"><span><i class=\"swatch\" style=\"background:#1f4e9c;"
            "border-radius:5px\"></i>a counted run</span><span><i class=\"swatch\" "
            "style=\"background:#d1495b;width:3px\"></i>the median</span><span><i "
            "class=\"swatch\" style=\"background:#bcd0ee\"></i>mean ± one standard "
            "deviation</span></p>\n";
    html += "<h2>Comparison</h2>\n" + comparison_rows(comparison);
    html += "<p class=\"method\">" + html_text(method_line()) + "</p>\n";
    html += "<h2>The machines</h2>\n" + systems_table(comparison);
    return html + "</body>\n</html>\n";
}
