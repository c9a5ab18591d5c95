// The comparison of three small records in every format, against the tables expected of them
// (expected/): two machines of five and four runs, the older record of format 1 given first,
// and a phone of one run whose label and processor hold quotes, <, &, |, a comma, a newline and
// non-ASCII text.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compare/comparison.h"
#include "compare/record.h"
#include "compare/report_page.h"

using namespace compare;

namespace {

std::string contents_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<Record> loaded(const std::vector<std::string>& files) {
    std::vector<Record> records(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string fault = load_record(files[i], records[i]);
        EXPECT_EQ(fault, "") << files[i];
    }
    return records;
}

TEST(Tables, ThreeRecordsInEveryFormat) {
    const std::vector<Record> records = loaded({"old-box.json", "lab-box.json", "phone.json"});
    const Comparison comparison = compare_records(records);
    const struct {
        TableFormat format;
        const char* expected;
    } cases[] = {{TableFormat::text, "../expected/comparison.txt"},
                 {TableFormat::markdown, "../expected/comparison.md"},
                 {TableFormat::csv, "../expected/comparison.csv"},
                 {TableFormat::json, "../expected/comparison.json"}};
    for (const auto& each : cases) {
        const std::string expected = contents_of(each.expected);
        ASSERT_FALSE(expected.empty()) << each.expected;
        EXPECT_EQ(comparison_table(comparison, each.format), expected) << each.expected;
    }
}

TEST(Tables, RowsGoFastestFirstAgainstTheFirstFileGiven) {
    const std::vector<Record> records = loaded({"phone.json", "old-box.json", "lab-box.json"});
    const Comparison comparison = compare_records(records);
    ASSERT_EQ(comparison.rows.size(), 3u);
    EXPECT_EQ(comparison.reference, &records[0]);
    EXPECT_EQ(comparison.rows[0].record->label, "lab-box");
    EXPECT_EQ(comparison.rows[1].record->label, "old-box");
    EXPECT_TRUE(comparison.rows[2].reference);
    // Against a record of one run nothing has an uncertainty, and nothing can be tested.
    EXPECT_EQ(speed_text(comparison.rows[0]), "3.20 × as fast");
    EXPECT_EQ(verdict_text(comparison.rows[0]), "cannot tell: one run");
    EXPECT_EQ(speed_text(comparison.rows[2]), "1 (reference)");
}

// The page's text as a reader sees it: the markup left out.
std::string text_of_page(const std::string& page) {
    std::string text;
    bool in_tag = false;
    for (const char c : page) {
        if (c == '<' || c == '>') {
            in_tag = c == '<';
        } else if (!in_tag) {
            text += c;
        }
    }
    return text;
}

TEST(Tables, TheVerdictReadsNoWhereTheIntervalTakesIn1) {
    // The two samples of R's t.test(ts1, ts2) example of Welch's test as seconds (p = 0.084 by
    // Welch's test, 0.071 by the ratio's), and two records that each repeat one result, a step of
    // the clock apart: no spread in either, yet no certainty.
    std::vector<Record> records = loaded({"welch-ts1.json", "welch-ts2.json"});
    const struct {
        const char* name;
        std::vector<double> first, second;
        std::string verdict;
    } cases[] = {
        {"the worked example", records[0].results, records[1].results, "no (p = 0.071)"},
        {"a step apart",
         {0.703125, 0.703125},
         {0.6953125, 0.6953125, 0.6953125},
         "no (p = 0.14, clock steps)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        records[0].results = c.first;
        records[1].results = c.second;
        const Comparison comparison = compare_records(records);
        const ComparisonRow& row = comparison.rows[comparison.rows[0].reference ? 1 : 0];
        EXPECT_EQ(verdict_text(row), c.verdict);
        EXPECT_FALSE(row.speed.clear);
        EXPECT_LT(row.speed.ratio.low, 1);
        EXPECT_GT(row.speed.ratio.high, 1);
        // Every format says so.
        const std::string text = comparison_table(comparison, TableFormat::text);
        EXPECT_NE(text.find("  " + c.verdict + "\n"), std::string::npos) << text;
        EXPECT_NE(comparison_table(comparison, TableFormat::markdown).find("| " + c.verdict + " |"),
                  std::string::npos);
        const std::string csv = comparison_table(comparison, TableFormat::csv);
        EXPECT_NE(csv.find(",no\n"), std::string::npos) << csv;
        EXPECT_EQ(csv.find(",yes\n"), std::string::npos) << csv;
        EXPECT_NE(
            comparison_table(comparison, TableFormat::json).find("\"clear_at_5_percent\": false"),
            std::string::npos);
        EXPECT_NE(text_of_page(report_page(comparison)).find(c.verdict), std::string::npos);
    }
}

// A record of the page in a browser beside a native one: the edition in every table, and a line
// that says the figures are of two builds; a slower record says how many times slower.
TEST(Tables, RecordsOfTwoBuildsSaySo) {
    const std::vector<Record> records = loaded({"lab-box.json", "tablet.json"});
    EXPECT_EQ(records[0].edition, "native");  // a record of format 2 has no edition
    EXPECT_EQ(records[1].edition, "web");
    EXPECT_EQ(records[1].cpu_model, "unknown");  // the browser does not tell
    const Comparison comparison = compare_records(records);
    EXPECT_EQ(speed_text(comparison.rows[1]), "1.217 ± 0.014 × slower");
    const std::string line =
        "The records come from different builds of morvel7 (native and web): the figures are of "
        "the builds of the program as well as of the machines, not of the machines alone.\n";
    const std::string text = comparison_table(comparison, TableFormat::text);
    EXPECT_TRUE(text.ends_with(line)) << text;
    EXPECT_NE(text.find("wasm32  web         3  0.8438 s"), std::string::npos) << text;
    EXPECT_TRUE(comparison_table(comparison, TableFormat::markdown).ends_with(line));
    EXPECT_NE(comparison_table(comparison, TableFormat::csv).find(",wasm32,web,3,"),
              std::string::npos);
    const std::string json = comparison_table(comparison, TableFormat::json);
    EXPECT_NE(json.find("\"editions\": [\n      \"native\",\n      \"web\"\n    ],\n    "
                        "\"editions_note\": \"The records come from different builds"),
              std::string::npos)
        << json;
    // One build: no such line.
    const std::vector<Record> native = loaded({"lab-box.json", "old-box.json"});
    EXPECT_EQ(editions_line(compare_records(native)), "");
}

// The time at the digits its spread gives it meaning, never all seventeen of a double.
TEST(Tables, MediansAtTheDigitsThatMeanSomething) {
    const struct {
        std::vector<double> results;
        const char* median;
    } cases[] = {
        {{1.19921875}, "1.199 s"},                            // one run: 4 significant digits
        {{0.6953125, 0.6953125}, "0.6953 s"},                 // no spread: the same
        {{1.19921875, 1.2, 1.203125}, "1.2000 s"},            // ± 0.0016: to its second digit
        {{0.5, 0.6953125, 0.9}, "0.695 s"},                   // ± 0.2: never fewer than 3
        {{12.0000001, 12.0000002, 12.0000003}, "12.0000 s"},  // ± 1e-7: never more than 6
    };
    for (const auto& each : cases) {
        Sample sample = describe(each.results);
        EXPECT_EQ(median_text(sample), each.median);
    }
}

// A file's name on Linux is any bytes: the bytes that are not UTF-8 read as U+FFFD, in the label
// made from it and in every table, the JSON one among them.
TEST(Tables, FileNamesThatAreNotUtf8) {
    std::vector<Record> records(1);
    ASSERT_EQ(read_record("box\xff.json", contents_of("old-box.json"), records[0]), "");
    EXPECT_EQ(records[0].file, "box\uFFFD.json");
    EXPECT_EQ(records[0].label, "box\uFFFD");
    const Comparison comparison = compare_records(records);
    EXPECT_NE(comparison_table(comparison, TableFormat::json).find("\"file\": \"box\uFFFD.json\""),
              std::string::npos);
    EXPECT_TRUE(
        comparison_table(comparison, TableFormat::csv).find("\nbox\uFFFD.json,box\uFFFD,") !=
        std::string::npos);
}

TEST(Tables, FormatOneRecordsAreLabelledByTheirFileName) {
    std::vector<Record> records(1);
    ASSERT_EQ(load_record("old-box.json", records[0]), "");
    EXPECT_EQ(records[0].format, 1);
    EXPECT_EQ(records[0].label, "old-box");
    EXPECT_EQ(records[0].architecture, "x86-64");  // from "machine": "x86_64"
    EXPECT_EQ(label_from_file_name("../records/old-box.json"), "old-box");
    EXPECT_EQ(label_from_file_name("C:\\runs\\box.JSON"), "box.JSON");
    EXPECT_EQ(label_from_file_name("-"), "standard input");
    EXPECT_EQ(architecture_of_machine("aarch64"), "arm64");
    EXPECT_EQ(architecture_of_machine("AMD64"), "x86-64");
    EXPECT_EQ(architecture_of_machine("riscv64"), "riscv64");
}

}  // namespace
