// --compare as a user runs it: the tables of the test records as they print, bad records and
// their one line, and the report page looked at in a real browser (Chromium, headless) at a
// desktop's width and a phone's, its dots and medians found in the picture where the data puts
// them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "compare/comparison.h"
#include "compare/record.h"
#include "compare/report_page.h"
#include "tests/host/harness.h"

#include <nlohmann/json.hpp>

using namespace compare;

namespace {

namespace fs = std::filesystem;

const std::string records_folder = ZEMBLOR_COMPARE_RECORDS;

std::string record(const char* name) {
    return records_folder + "/" + name;
}

std::string contents_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

Ended run(const std::vector<std::string>& argv, double seconds = 120) {
    Child child = launch({.argv = argv});
    return wait_out(child, seconds);
}

Ended compare(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {program_path(), "--compare"});
    return run(arguments);
}

TEST(Compare, PrintsTheTableAndRunsNothing) {
    // No display is set: nothing opens, and the text is the test records' expected table.
    const Ended text =
        compare({record("old-box.json"), record("lab-box.json"), record("phone.json")});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.errors, "");
    EXPECT_EQ(text.output, contents_of(records_folder + "/../expected/comparison.txt"));
    const Ended markdown = compare({"--format=markdown", record("old-box.json"),
                                    record("lab-box.json"), record("phone.json")});
    EXPECT_EQ(markdown.output, contents_of(records_folder + "/../expected/comparison.md"));
    // Standard input for "-".
    std::string command;
    for (const std::string& word : emulator())
        command += word + " ";
    command += program_path() + " --compare --format=csv " + record("old-box.json") + " - < " +
               record("lab-box.json");
    const Ended piped = run({"/bin/sh", "-c", command});
    EXPECT_EQ(piped.status, 0);
    EXPECT_NE(piped.output.find("\n-,lab-box,AMD Ryzen 9 7950X"), std::string::npos)
        << piped.output;
    // A page that cannot be written is reported, and the table still printed.
    const Ended unwritten = compare({"--report=/nonexistent/page.html", record("old-box.json")});
    EXPECT_EQ(unwritten.status, 1);
    EXPECT_EQ(unwritten.errors,
              "morvel7: cannot write the report to /nonexistent/page.html: No "
              "such file or directory\n");
    EXPECT_TRUE(unwritten.output.starts_with("Label ")) << unwritten.output;
}

TEST(Compare, BadRecordsAndCommandLinesGetOneLineAndStatus2) {
    const ScratchFolder scratch;
    const std::string newer =
        scratch.file("newer.json", "{\"program\": \"morvel7\", \"format\": 4, \"runs\": []}");
    const std::string missing = scratch.file("missing.json");
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{record("old-box.json"), missing},
         "morvel7: " + missing + ": cannot be read: No such file or directory\n"},
        {{newer, record("old-box.json")},
         "morvel7: " + newer +
             ": is a record of format 4, newer than this morvel7 reads (1 to 3): compare it "
             "with a newer morvel7\n"},
        {{"/dev/null"}, "morvel7: /dev/null: is empty\n"},
        {{"/dev/zero"}, "morvel7: /dev/zero: is larger than 16 MiB: no record is\n"},
        {{},
         "morvel7: option '--compare' needs the record files to compare\n"
         "Try 'morvel7 --help' for more information.\n"},
        {{"--format=html", record("old-box.json")},
         "morvel7: option '--format' takes text, markdown, csv or json, not 'html'\n"
         "Try 'morvel7 --help' for more information.\n"},
        {{"--runs=3", record("old-box.json")},
         "morvel7: option '--compare' runs nothing: it takes no option of a run\n"
         "Try 'morvel7 --help' for more information.\n"},
    };
    for (const auto& each : cases) {
        const Ended ended = compare(each.arguments);
        EXPECT_EQ(ended.status, 2) << each.line;
        EXPECT_EQ(ended.errors, each.line);
        EXPECT_EQ(ended.output, "") << each.line;
    }
    const Ended alone = run({program_path(), "--report=x.html"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_EQ(alone.errors,
              "morvel7: option '--report' goes with '--compare'\n"
              "Try 'morvel7 --help' for more information.\n");
}

// No record is lost to a comparison: a page named as one of the records, by any name, is refused
// before anything is written; and a reader that goes away is a write error, as for a run.
TEST(Compare, NeverReplacesARecordAndReportsAClosedOutput) {
    const ScratchFolder scratch;
    const std::string kept = contents_of(record("lab-box.json"));
    const std::string box = scratch.file("box.json", kept);
    fs::create_symlink(box, scratch.path / "link.json");
    const std::string folder = scratch.path.string();
    for (const std::string& page : {box, folder + "/./box.json", folder + "/link.json"}) {
        const Ended ended = compare({"--report=" + page, record("old-box.json"), box});
        EXPECT_EQ(ended.status, 2) << page;
        EXPECT_EQ(ended.errors, "morvel7: option '--report' names '" + page +
                                    "', a record to compare: the page would replace it\n"
                                    "Try 'morvel7 --help' for more information.\n");
        EXPECT_EQ(ended.output, "");
        EXPECT_EQ(contents_of(box), kept);
    }
    EXPECT_EQ(scratch.names(), (std::set<std::string>{"box.json", "link.json"}));
    Child child = launch({.argv = {program_path(), "--compare", record("old-box.json"), box},
                          .output = Stream::closed});
    const Ended closed = wait_out(child, 120);
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.errors, "morvel7: write error: Broken pipe\n");
}

// ---- The page in a browser ----

std::optional<std::string> chromium_path() {
    for (const char* name : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (access(name, X_OK) == 0) return name;
    }
    return std::nullopt;
}

// The page as Chromium shows it in a window `width` px wide (and tall enough for all of it); with
// `dump_dom`, the document as its scripts left it instead of the picture.
std::vector<std::string> chromium_argv(const std::string& chromium, const std::string& page,
                                       int width, const ScratchFolder& scratch,
                                       const std::string& last) {
    const std::string profile = scratch.file(("profile-" + std::to_string(width)).c_str());
    std::vector<std::string> argv{chromium,
                                  "--headless",
                                  "--disable-gpu",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--disable-dev-shm-usage",
                                  "--hide-scrollbars",
                                  "--force-device-scale-factor=1",
                                  "--user-data-dir=" + profile,
                                  "--window-size=" + std::to_string(width) + ",4000",
                                  last,
                                  "file://" + page};
    // Chromium refuses to run as root inside its sandbox.
    if (geteuid() == 0) argv.insert(argv.begin() + 1, "--no-sandbox");
    return argv;
}

std::optional<Image> shown_page(const std::string& chromium, const std::string& page, int width,
                                const ScratchFolder& scratch) {
    const std::string shot = scratch.file(("page-" + std::to_string(width) + ".png").c_str());
    const Ended ended =
        run(chromium_argv(chromium, page, width, scratch, "--screenshot=" + shot), 240);
    EXPECT_EQ(ended.status, 0) << ended.errors;
    // ZEMBLOR_KEEP_SCREENSHOTS=FOLDER keeps the pictures there, to look at.
    if (getenv("ZEMBLOR_KEEP_SCREENSHOTS") != nullptr) {
        fs::copy_file(shot,
                      fs::path(getenv("ZEMBLOR_KEEP_SCREENSHOTS")) / fs::path(shot).filename(),
                      fs::copy_options::overwrite_existing);
        fs::copy_file(page, fs::path(getenv("ZEMBLOR_KEEP_SCREENSHOTS")) / "page.html",
                      fs::copy_options::overwrite_existing);
    }
    return read_png(shot);
}

// The words of the page's tables that the browser laid out across two lines, joined by " | ",
// or "none": found by a script added to a copy of the page (which has none of its own), each word
// of each cell's text (a path's folders each a word) a range whose boxes must all stand on one
// line.
std::string words_split(const std::string& chromium, const std::string& page, int width,
                        const ScratchFolder& scratch) {
    std::string html = contents_of(page);
    const std::size_t end = html.rfind("</body>");
    EXPECT_NE(end, std::string::npos);
    html.insert(end, R"(<script>
addEventListener('load', () => {
  const split = [];
  for (const cell of document.querySelectorAll('td, th')) {
    const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
    for (let node; (node = walker.nextNode());) {
      const words = /[^\s\/]+\/?/g;
      for (let m; (m = words.exec(node.data));) {
        const range = document.createRange();
        range.setStart(node, m.index);
        range.setEnd(node, m.index + m[0].length);
        const lines = new Set([...range.getClientRects()].filter(r => r.width > 0)
                                  .map(r => Math.round(r.bottom)));
        if (lines.size > 1) split.push(m[0]);
      }
    }
  }
  document.body.setAttribute('data-split', split.join(' | ') || 'none');
});
</script>
)");
    const std::string checked = scratch.file("checked-" + std::to_string(width) + ".html", html);
    const Ended ended = run(chromium_argv(chromium, checked, width, scratch, "--dump-dom"), 240);
    EXPECT_EQ(ended.status, 0) << ended.errors;
    const std::string mark = "data-split=\"";
    const std::size_t at = ended.output.find(mark);
    if (at == std::string::npos) return "(the check did not run)";
    const std::size_t from = at + mark.size();
    return ended.output.substr(from, ended.output.find('"', from) - from);
}

constexpr std::uint32_t axis_colour = 0x2a7f62;
constexpr std::uint32_t median_colour = 0xd1495b;
constexpr std::uint32_t run_colour = 0x1f4e9c;
constexpr std::uint32_t own_base_colour = 0x8a6d3b;

// The longest run of `colour` along one row of pixels, in each band of rows that has one longer
// than `least`: (y, left, right) of each, top to bottom.
struct Line {
    int y, left, right;
};
std::vector<Line> lines_of(const Image& image, std::uint32_t colour, int least) {
    std::vector<Line> lines;
    for (int y = 0; y < image.height; ++y) {
        Line longest{y, 0, -1};
        for (int x = 0; x < image.width;) {
            if (image.at(x, y) != colour) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < image.width && image.at(end + 1, y) == colour)
                ++end;
            if (end - x > longest.right - longest.left) longest = {y, x, end};
            x = end + 1;
        }
        if (longest.right - longest.left < least) continue;
        if (!lines.empty() && lines.back().y == y - 1) continue;  // a thicker line
        lines.push_back(longest);
    }
    return lines;
}

// Checks the chart in the picture against the comparison: the shared axis drawn whole inside the
// page, each record's median where its value lies on it; and in each record's plot of its own
// (top to bottom, as the rows go) every run a dot of its own where run_marks puts it, nothing of a
// dot where no run is, and the farthest run at least a quarter of the plot from its middle.
void check_chart(const Image& image, const Comparison& comparison, int width) {
    SCOPED_TRACE("at " + std::to_string(width) + " px");
    const std::vector<Line> axes = lines_of(image, axis_colour, width / 2);
    ASSERT_EQ(axes.size(), 1u);
    const int axis_y = axes.front().y, left = axes.front().left, right = axes.front().right;
    EXPECT_GT(left, 0);
    EXPECT_LT(right, width - 1);
    const TimeAxis axis = time_axis(comparison);
    auto x_of = [&](double seconds) {
        return left + (seconds - axis.low) / (axis.high - axis.low) * (right + 1 - left);
    };
    // The strips: bands of rows above the axis that hold the median's colour.
    std::vector<std::pair<int, int>> strips;
    for (int y = 0; y < axis_y; ++y) {
        bool median_here = false;
        for (int x = 0; x < image.width && !median_here; ++x)
            median_here = image.at(x, y) == median_colour;
        if (!median_here) continue;
        if (strips.empty() || strips.back().second != y - 1) strips.emplace_back(y, y);
        strips.back().second = y;
    }
    ASSERT_EQ(strips.size(), comparison.rows.size());
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const ComparisonRow& row = comparison.rows[i];
        SCOPED_TRACE(row.record->label);
        double median_sum = 0;
        int median_count = 0;
        for (int y = strips[i].first; y <= strips[i].second; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (image.at(x, y) == median_colour) {
                    median_sum += x + 0.5;
                    ++median_count;
                }
            }
        }
        EXPECT_NEAR(median_sum / median_count, x_of(row.sample.median), 1.5);
    }
    const std::vector<Line> bases = lines_of(image, own_base_colour, width / 2);
    ASSERT_EQ(bases.size(), comparison.rows.size());
    for (std::size_t i = 0; i < bases.size(); ++i) {
        const ComparisonRow& row = comparison.rows[i];
        SCOPED_TRACE(row.record->label);
        const auto [base, from, to] = bases[i];
        EXPECT_GT(base, axis_y);
        const std::vector<RunMark> marks = run_marks(*row.record, row.sample);
        std::vector<std::pair<double, double>> centres;
        double farthest = 0;
        for (const RunMark& mark : marks) {
            const double x = from + mark.across * (to + 1 - from);
            const double y = base - dot_above_base - mark.level * dot_step;  // a pixel's edge
            centres.emplace_back(x, y);
            farthest = std::max(farthest, std::abs(mark.across - 0.5));
            bool found = false;
            for (int py = int(y) - 2; py <= int(y) + 1 && !found; ++py) {
                for (int px = int(x) - 2; px <= int(x) + 2 && !found; ++px)
                    found = image.at(px, py) == run_colour;
            }
            EXPECT_TRUE(found) << "the dot of level " << mark.level << " at " << mark.across;
        }
        if (row.sample.max > row.sample.min) {
            EXPECT_GE(farthest, 0.24);
        }
        int highest = 0;
        for (const RunMark& mark : marks)
            highest = std::max(highest, mark.level);
        const int top = base - dot_above_base - 3 - dot_step * highest;
        for (int y = std::max(0, top); y < base; ++y) {
            for (int x = from; x <= to; ++x) {
                if (image.at(x, y) != run_colour) continue;
                bool explained = false;
                for (const auto& [cx, cy] : centres)
                    explained =
                        explained || (std::abs(x + 0.5 - cx) <= 3 && std::abs(y + 0.5 - cy) <= 3);
                if (!explained)
                    ADD_FAILURE() << "a dot's pixel where no run is, at (" << x << ", " << y << ")";
                if (!explained) return;
            }
        }
    }
}

// Nothing reaches the window's right or left edge: on a page with margins, whatever does was
// cut off there.
void check_nothing_cut_off(const Image& image) {
    for (int y = 0; y < image.height; ++y) {
        for (const int x : {0, 1, image.width - 2, image.width - 1}) {
            if (image.at(x, y) != 0xffffff) {
                ADD_FAILURE() << "the page reaches the edge at (" << x << ", " << y << ")";
                return;
            }
        }
    }
}

// A record like lab-box.json with `results` as its runs.
std::string record_with(const std::string& label, const std::vector<double>& results) {
    nlohmann::ordered_json document =
        nlohmann::ordered_json::parse(contents_of(record("lab-box.json")));
    document["label"] = label;
    document["runs"] = nlohmann::ordered_json::array();
    for (const double result : results)
        document["runs"].push_back({{"result_seconds", result}});
    return document.dump(1);
}

TEST(ReportPage, ReadsInABrowserWideAndNarrow) {
    const std::optional<std::string> chromium = chromium_path();
    if (!chromium) GTEST_SKIP() << "chromium is not installed: the page is not looked at";
    const ScratchFolder scratch;
    // Beside the test records: 30 runs on the clock's steps of 1/256 s with one run 2.6% out,
    // and 200 runs twenty times slower, on steps of 1/32 s.
    std::vector<double> thirty, two_hundred;
    for (int i = 0; i < 29; ++i)
        thirty.push_back((99 + (i % 7 == 0) - (i % 11 == 0)) / 256.0);
    thirty.push_back(99 * 1.026 / 256);
    for (int i = 0; i < 200; ++i)
        two_hundred.push_back((250 + (i * 37 % 9) / 3 - (i * 53 % 10 == 0 ? 3 : 0)) / 32.0);
    const std::vector<std::string> files{
        record("lab-box.json"), scratch.file("thirty.json", record_with("thirty runs", thirty)),
        record("phone.json"),
        scratch.file("two-hundred.json", record_with("two hundred runs", two_hundred))};
    const std::string page = scratch.file("page.html");
    std::vector<std::string> arguments{"--report=" + page};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const Ended ended = compare(arguments);
    ASSERT_EQ(ended.status, 0) << ended.errors;
    std::vector<Record> records(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        ASSERT_EQ(load_record(files[i], records[i]), "");
    const Comparison comparison = compare_records(records);
    for (const int width : {1280, 400}) {
        const std::optional<Image> image = shown_page(*chromium, page, width, scratch);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, width);
        check_chart(*image, comparison, width);
        check_nothing_cut_off(*image);
        EXPECT_EQ(words_split(*chromium, page, width, scratch), "none") << "at " << width << " px";
    }
}

}  // namespace
