// The report page as text: self-contained, every run a dot and every record a median, the
// records' own texts escaped. Where the dots go and that no word is split: in a browser
// (tests/host/). How it looks is tested in a browser (tests/host/).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/comparison.h"
#include "compare/record.h"
#include "compare/report_page.h"

using namespace compare;

namespace {

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(ReportPage, SelfContainedWithEveryRunAndTheLabelsAsText) {
    std::vector<Record> records(3);
    ASSERT_EQ(load_record("old-box.json", records[0]), "");
    ASSERT_EQ(load_record("lab-box.json", records[1]), "");
    ASSERT_EQ(load_record("phone.json", records[2]), "");
    const std::string page = report_page(compare_records(records));
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
    // No script, nothing fetched: no address of anything anywhere.
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link", "http"}) {
        EXPECT_EQ(count_of(page, outside), 0u) << outside;
    }
    EXPECT_EQ(count_of(page, "<circle class=\"run\""), 4u + 5u + 1u);
    EXPECT_EQ(count_of(page, "<line class=\"median\""), 3u);
    // A band on the shared axis and on the record's own scale; none for one run.
    EXPECT_EQ(count_of(page, "<rect class=\"spread\""), 2u * 2u);
    // The phone's label and processor, wherever they appear, only as text.
    EXPECT_EQ(count_of(page, "<b>"), 0u);
    EXPECT_EQ(count_of(page, "<r4p1>"), 0u);
    EXPECT_GE(count_of(page, "Kim&#39;s &quot;phone&quot; &lt;b&gt;&amp;amp; | x,y\nZürich, Αθήνα"),
              3u);
    EXPECT_GE(count_of(page, "Cortex-A76 &lt;r4p1&gt; &amp; &quot;big&quot;"), 1u);
    // In the tables, each word of it kept whole.
    EXPECT_GE(
        count_of(page, "<span class=\"w\">&lt;r4p1&gt;</span> <span class=\"w\">&amp;</span>"), 2u);
}

// Each record's own scale: a round share of its median that takes in its farthest run; equal
// results stacked in one column, every run a mark of its own.
TEST(ReportPage, EveryRunOnItsRecordsOwnScale) {
    const struct {
        std::vector<double> results;
        double half;
    } cases[] = {
        {{0.5, 0.5, 0.5}, 0.01},         // no spread: ±1%
        {{1.0, 1.0, 1.0, 1.026}, 0.05},  // one run 2.6% out
        {{0.99, 1.0, 1.01}, 0.01},       // exactly 1% either side
        {{10.0, 10.3, 9.6, 10.0, 10.1}, 0.05},
    };
    for (const auto& each : cases) {
        Record record;
        record.results = each.results;
        const Sample sample = describe(record.results);
        EXPECT_DOUBLE_EQ(spread_half_range(record, sample), each.half);
    }
    Record record;
    record.results = {1.0, 1.0, 1.026, 1.0, 0.98};
    const std::vector<RunMark> marks = run_marks(record, describe(record.results));
    ASSERT_EQ(marks.size(), 5u);
    EXPECT_DOUBLE_EQ(marks[0].across, 0.5);  // the median in the middle of its column
    for (const std::size_t i : {0u, 1u, 3u})
        EXPECT_EQ(marks[i].across, marks[0].across);
    EXPECT_EQ(marks[0].level, 0);
    EXPECT_EQ(marks[1].level, 1);
    EXPECT_EQ(marks[3].level, 2);
    EXPECT_NEAR(marks[2].across, 0.5 + 0.5 * 0.026 / 0.05, 0.5 / spread_bins);
    EXPECT_EQ(marks[2].level, 0);
    EXPECT_NEAR(marks[4].across, 0.5 - 0.5 * 0.02 / 0.05, 0.5 / spread_bins);
}

TEST(ReportPage, TheTimeAxisTakesInEveryRun) {
    std::vector<Record> records(2);
    ASSERT_EQ(load_record("old-box.json", records[0]), "");
    ASSERT_EQ(load_record("lab-box.json", records[1]), "");
    // Far apart, from 0; close together, around the results.
    const TimeAxis apart = time_axis(compare_records(records));
    EXPECT_EQ(apart.low, 0);
    EXPECT_DOUBLE_EQ(apart.high, 1.8);
    EXPECT_DOUBLE_EQ(apart.step, 0.2);
    records[0].results = {0.71875, 0.7265625};
    const TimeAxis close = time_axis(compare_records(records));
    EXPECT_LE(close.low, 0.6875);
    EXPECT_GT(close.low, 0.6);
    EXPECT_GE(close.high, 0.7265625);
    EXPECT_LT(close.high, 0.8);
}

}  // namespace
