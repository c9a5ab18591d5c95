// The chart's shapes are placed in percentages of the plot's width, with no viewBox: the chart
// stretches to any width while the dots stay round and the text its size. Texts from the records
// go through html_text, so they are shown as text whatever they hold.
#include "compare/report_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "compare/escape.h"

namespace compare {

namespace {

constexpr char style[] = R"(
:root { color-scheme: light; }
body { font: 15px/1.45 "DejaVu Sans", "Segoe UI", Helvetica, Arial, sans-serif; color: #1b1b1b;
       background: #fff; margin: 0 auto; max-width: 1120px; padding: 12px 16px 24px; }
h1 { font-size: 22px; margin: 8px 0 4px; }
h2 { font-size: 17px; margin: 28px 0 8px; }
p { margin: 4px 0; }
.lead, .sub, .method { color: #4a4a4a; }
.sub { font-size: 13px; overflow-wrap: break-word; }
.chart { margin: 12px 0 0; padding: 4px 26px 0; }
.row { margin: 0 0 14px; }
.row .strip { margin: 3px 0 2px; }
.head { display: flex; flex-wrap: wrap; justify-content: space-between; gap: 0 14px; }
.name { font-weight: bold; overflow-wrap: break-word; min-width: 0; }
.speed { white-space: nowrap; }
svg { display: block; overflow: visible; }
.grid { stroke: #e4e4e4; stroke-width: 1; }
.spread { fill: #bcd0ee; }
.run { fill: #1f4e9c; }
.median { stroke: #d1495b; stroke-width: 3; }
.extent { stroke: #6f7f99; stroke-width: 2; }
.base, .base-tick { stroke: #8a6d3b; stroke-width: 1; shape-rendering: crispEdges; }
.centre { stroke: #8a6d3b; stroke-width: 1; stroke-dasharray: 2 2; }
.note { background: #fff4d6; border-left: 4px solid #d9a400; padding: 6px 10px; margin: 10px 0; }
.axis-line { stroke: #2a7f62; stroke-width: 2; }
.tick { stroke: #2a7f62; stroke-width: 1; }
.tick-label { font-size: 12px; fill: #333; }
.axis-title { text-align: center; font-size: 13px; color: #333; margin: 2px 0 0; }
.key { font-size: 13px; color: #4a4a4a; margin: 6px 0 0; }
.key span { white-space: nowrap; margin-right: 14px; }
.swatch { display: inline-block; width: 10px; height: 10px; margin-right: 4px; vertical-align: -1px; }
table { border-collapse: collapse; width: 100%; font-size: 14px; }
th, td { padding: 4px 8px; border-bottom: 1px solid #dcdcdc; text-align: left;
         vertical-align: top; }
.w { white-space: nowrap; }
.table { overflow-x: auto; }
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
  .systems thead { display: none; }
  .systems tr { display: block; border-bottom: 1px solid #dcdcdc; padding: 4px 0; }
  .systems th[scope=row] { display: block; border: 0; padding: 2px 0; background: none;
                           font-size: 13px; }
  .systems td { display: flex; justify-content: space-between; gap: 12px; border: 0;
                padding: 1px 0; text-align: right; }
  .systems td::before { content: attr(data-label); color: #4a4a4a; text-align: left;
                        white-space: nowrap; overflow: hidden; text-overflow: ellipsis;
                        max-width: 45%; flex: none; }
}
)";

constexpr int strip_height = 20;  // px, the height of one record's strip on the shared axis

// The position of `seconds` along the axis, as an SVG length: "37.5%".
std::string at(const TimeAxis& axis, double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f%%", 100 * (seconds - axis.low) / (axis.high - axis.low));
    return text;
}

// A fraction of a plot's width as an SVG length: "37.500%".
std::string percent(double fraction) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f%%", 100 * fraction);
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

std::string line(const char* kind, const std::string& x1, const std::string& x2, double y1,
                 double y2) {
    return std::string("<line class=\"") + kind + "\" x1=\"" + x1 + "\" x2=\"" + x2 + "\" y1=\"" +
           number(y1) + "\" y2=\"" + number(y2) + "\"/>";
}

// The record on the shared axis: its runs' extent, its spread and its median.
std::string shared_strip(const TimeAxis& axis, const ComparisonRow& row) {
    const Sample& s = row.sample;
    std::string svg = "<svg class=\"strip\" width=\"100%\" height=\"" +
                      std::to_string(strip_height) + "\" aria-hidden=\"true\">";
    for (const double tick : ticks_of(axis))
        svg += line("grid", at(axis, tick), at(axis, tick), 0, strip_height);
    if (s.runs > 1) {
        const double from = std::max(axis.low, s.mean - s.stddev);
        const double to = std::min(axis.high, s.mean + s.stddev);
        svg += "<rect class=\"spread\" x=\"" + at(axis, from) + "\" width=\"" +
               percent((to - from) / (axis.high - axis.low)) + "\" y=\"3\" height=\"" +
               std::to_string(strip_height - 6) + "\"/>";
        svg += line("extent", at(axis, s.min), at(axis, s.max), strip_height / 2.0,
                    strip_height / 2.0);
    }
    svg += line("median", at(axis, s.median), at(axis, s.median), 1, strip_height - 1);
    return svg + "</svg>\n";
}

// A share of the median as a tick's label: "−2%", "0", "+0.5%".
std::string share_label(double fraction) {
    if (fraction == 0) return "0";
    char text[32];
    std::snprintf(text, sizeof text, "%s%g%%", fraction < 0 ? "−" : "+", std::fabs(fraction) * 100);
    return text;
}

// The record's runs around its median, on the plot's own scale.
std::string spread_plot(const ComparisonRow& row) {
    const Record& record = *row.record;
    const Sample& s = row.sample;
    const double half = spread_half_range(record, s);
    const std::vector<RunMark> marks = run_marks(record, s);
    int levels = 3;
    for (const RunMark& mark : marks)
        levels = std::max(levels, mark.level + 1);
    const double base = 4 + levels * dot_step + 0.5;  // on a pixel's middle, to be crisp
    const auto across = [&](double seconds) {
        return std::clamp(0.5 + 0.5 * (seconds - s.median) / (s.median * half), 0.0, 1.0);
    };
    std::string svg = "<svg class=\"own\" width=\"100%\" height=\"" + number(base + 18) +
                      "\" role=\"img\" aria-label=\"" + html_text(record.label) + ": " +
                      runs_text(s) + (s.runs == 1 ? " run" : " runs") +
                      " around the median, from " + share_label(-half) + " to " +
                      share_label(half) + "\">";
    for (const double tick : {0.0, 0.25, 0.5, 0.75, 1.0})
        svg += line("grid", percent(tick), percent(tick), 0, base);
    if (s.runs > 1) {
        const double from = across(s.mean - s.stddev);
        svg += "<rect class=\"spread\" x=\"" + percent(from) + "\" width=\"" +
               percent(across(s.mean + s.stddev) - from) + "\" y=\"0\" height=\"" +
               number(base - 0.5) + "\"/>";
    }
    svg += line("centre", "50%", "50%", 0, base);
    for (const RunMark& mark : marks) {
        svg += "<circle class=\"run\" cx=\"" + percent(mark.across) + "\" cy=\"" +
               number(base - 0.5 - dot_above_base - mark.level * dot_step) + "\" r=\"2\"/>";
    }
    svg += line("base", "0%", "100%", base, base);
    for (const double tick : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
        const std::string x = percent(0.5 + 0.5 * tick);
        svg += line("base-tick", x, x, base, base + 4) + "<text class=\"tick-label\" x=\"" + x +
               "\" y=\"" + number(base + 15) + "\" text-anchor=\"middle\">" +
               share_label(tick * half) + "</text>";
    }
    return svg + "</svg>\n";
}

std::string chart_row(const TimeAxis& axis, const ComparisonRow& row) {
    const Record& record = *row.record;
    const Sample& s = row.sample;
    std::string html = "<div class=\"row\">\n<div class=\"head\"><span class=\"name\">" +
                       html_text(record.label) + "</span><span class=\"speed\">" +
                       html_text(speed_text(row)) + "</span></div>\n";
    html += "<div class=\"sub\">" + html_text(record.cpu_model) + " · " + html_text(record.system) +
            " · " + html_text(record.architecture) + " · " + html_text(record.edition) + " · " +
            runs_text(s) + (s.runs == 1 ? " run" : " runs") + ", median " +
            html_text(median_text(s)) + (s.runs > 1 ? " " + html_text(spread_text(s)) : "") +
            "</div>\n";
    return html + shared_strip(axis, row) + "</div>\n";
}

// The record's runs on a scale of its own, under its name.
std::string runs_row(const ComparisonRow& row) {
    const Sample& s = row.sample;
    return "<div class=\"row\">\n<div class=\"head\"><span class=\"name\">" +
           html_text(row.record->label) + "</span><span class=\"speed\">" + runs_text(s) +
           (s.runs == 1 ? " run" : " runs") + ", median " + html_text(median_text(s)) +
           "</span></div>\n" + spread_plot(row) + "</div>\n";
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

// A table's text, to be broken at its spaces only: each word kept whole (a browser would also
// break "x86-64" at its hyphen, or a narrow column a word anywhere), the words apart as spaces.
// A file's name may also break after each slash, between the folders of its path.
std::string words(const std::string& text, bool path = false) {
    std::string html;
    std::size_t at = 0;
    const char* apart = path ? " \t\r\n/" : " \t\r\n";
    while ((at = text.find_first_not_of(" \t\r\n", at)) != std::string::npos) {
        std::size_t end = std::min(text.find_first_of(apart, at), text.size());
        const bool slash = end < text.size() && text[end] == '/';
        if (slash) ++end;
        html += "<span class=\"w\">" + html_text(text.substr(at, end - at)) + "</span>";
        html += slash ? "<wbr>" : " ";
        at = end;
    }
    if (!html.empty() && html.back() == ' ') html.pop_back();
    return html;
}

std::string comparison_rows(const Comparison& comparison) {
    std::string html = "<div class=\"table\">\n<table class=\"rows\">\n<thead><tr>";
    for (const TableColumn& column : table_columns)
        html += "<th scope=\"col\">" + words(column.heading) + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    for (const ComparisonRow& row : comparison.rows) {
        const std::vector<std::string> cells = row_cells(row);
        html += "<tr>";
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const char* kind = table_columns[c].figure ? " class=\"figure\""
                               : c == 3                ? " class=\"word\""
                                                       : "";
            html += std::string("<td data-label=\"") + table_columns[c].heading + "\"" + kind +
                    "><span>" + words(cells[c]) + "</span></td>";
        }
        html += "</tr>\n";
    }
    return html + "</tbody>\n</table>\n</div>\n";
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
    // On a narrow screen each fact's name goes on a line of its own above the records' values,
    // each beside its record's label (data-label).
    std::string html = "<div class=\"systems\">\n<table>\n<thead><tr><th scope=\"col\"></th>";
    for (const ComparisonRow& row : comparison.rows)
        html += "<th scope=\"col\">" + words(row.record->label) + "</th>";
    html += "</tr></thead>\n<tbody>\n<tr><th scope=\"row\">file</th>";
    for (const ComparisonRow& row : comparison.rows)
        html += "<td data-label=\"" + html_text(row.record->label) + "\"><span>" +
                words(row.record->file, true) + "</span></td>";
    html += "</tr>\n<tr><th scope=\"row\">record format</th>";
    for (const ComparisonRow& row : comparison.rows)
        html += "<td data-label=\"" + html_text(row.record->label) + "\">" +
                std::to_string(row.record->format) + "</td>";
    html += "</tr>\n";
    for (const std::string& key : keys) {
        html += "<tr><th scope=\"row\">" + words(key) + "</th>";
        for (const ComparisonRow& row : comparison.rows) {
            std::string value = "–";
            for (const auto& fact : row.record->facts) {
                if (fact.first == key) value = fact.second;
            }
            html += "<td data-label=\"" + html_text(row.record->label) + "\"><span>" +
                    words(value) + "</span></td>";
        }
        html += "</tr>\n";
    }
    return html + "</tbody>\n</table>\n</div>\n";
}

}  // namespace

double spread_half_range(const Record& record, const Sample& sample) {
    double farthest = 0;
    for (const double result : record.results)
        farthest = std::max(farthest, std::fabs(result - sample.median) / sample.median);
    if (farthest == 0) return 0.01;
    // 1, 2 or 5 times a power of ten, the least that is not nearer than the farthest run.
    const double power = std::pow(10.0, std::floor(std::log10(farthest)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= farthest * (1 - 1e-12)) return factor * power;
    }
    return 10 * power;
}

std::vector<RunMark> run_marks(const Record& record, const Sample& sample) {
    const double half = spread_half_range(record, sample);
    std::vector<int> stacked(spread_bins);
    std::vector<RunMark> marks;
    for (const double result : record.results) {
        const double place = 0.5 + 0.5 * (result - sample.median) / (sample.median * half);
        const int bin = std::clamp(int(place * spread_bins), 0, spread_bins - 1);
        marks.push_back({(bin + 0.5) / spread_bins, stacked[std::size_t(bin)]++});
    }
    return marks;
}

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
        "<p class=\"lead\">Each record's counted runs, fastest record first: all records on one "
        "time axis (less is faster), then every run of each record around its median on a scale "
        "of its own. Speed against " +
        html_text(comparison.reference->label) +
        ", the first file given: the ratio of the mean results, ± the half-width of its 95% "
        "interval.</p>\n";
    if (const std::string editions = editions_line(comparison); !editions.empty())
        html += "<p class=\"note\">" + html_text(editions) + "</p>\n";
    html += "<figure class=\"chart\">\n";
    for (const ComparisonRow& row : comparison.rows)
        html += chart_row(axis, row);
    html += axis_svg(axis) +
            "<div class=\"axis-title\">Result of a counted run (seconds)</div>\n"
            "</figure>\n<p class=\"key\"><span><i class=\"swatch\" style=\"background:#d1495b;"
            "width:3px\"></i>the median</span><span><i class=\"swatch\" "
            "style=\"background:#bcd0ee\"></i>mean ± one standard deviation</span><span><i "
            "class=\"swatch\" style=\"background:#6f7f99;height:2px;vertical-align:3px\"></i>"
            "the fastest to the slowest run</span></p>\n";
    html +=
        "<h2>Every run</h2>\n<p class=\"lead\">Each dot a counted run, placed by how far it "
        "lies from its record's median, in percent of that median; equal results stacked. "
        "Each record has a scale of its own, wide enough for its farthest run: compare "
        "the spreads by their labels.</p>\n<figure class=\"chart\">\n";
    for (const ComparisonRow& row : comparison.rows)
        html += runs_row(row);
    html += "</figure>\n";
    html += "<h2>Comparison</h2>\n" + comparison_rows(comparison);
    html += "<p class=\"method\">" + html_text(method_line()) + "</p>\n";
    html += "<h2>The machines</h2>\n" + systems_table(comparison);
    return html + "</body>\n</html>\n";
}

}  // namespace compare
