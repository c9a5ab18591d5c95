// Records that cannot be compared, each with the one message that says what is wrong with it.
// Most are the good record lab-box.json with one thing changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "compare/record.h"

using namespace compare;

namespace {

std::string contents_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// `text` with its first `from` replaced by `to`; the test fails when there is none.
std::string changed(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Arrays and objects `depth` deep.
std::string nested(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += i % 2 ? "{\"a\": " : "[";
    for (std::size_t i = depth; i-- > 0;)
        text += i % 2 ? "}" : "]";
    return text;
}

TEST(BadRecords, EachSaysWhatIsWrong) {
    const std::string good = contents_of("lab-box.json");
    ASSERT_FALSE(good.empty());
    const std::string first_run = R"("result_seconds": 0.6953125,)";
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"empty", "", "is empty"},
        {"not JSON", "Result:  .6953125\n", "is not JSON (at line 1, column 1)"},
        {"not JSON further on", changed(good, "\"runs\": [", "\"runs\": [,"),
         "is not JSON (at line 10, column 12)"},
        {"truncated", good.substr(0, 700), "is truncated: the JSON ends before the record does"},
        {"an array", "[1, 2, 3]",
         "is JSON but not a record of morvel7 (no \"program\": \"morvel7\")"},
        {"another program's", changed(good, "\"morvel7\"", "\"hyperfine\""),
         "is JSON but not a record of morvel7 (no \"program\": \"morvel7\")"},
        {"no runs", changed(good, "\"runs\": [", "\"laps\": ["), "has no field \"runs\""},
        {"runs empty", "{\"program\": \"morvel7\", \"runs\": []}",
         "has no counted runs (\"runs\" is empty)"},
        {"a run without its result", changed(good, R"("result_seconds": 0.703125,)", ""),
         "has no field \"runs[1].result_seconds\""},
        {"a result as text", changed(good, first_run, R"("result_seconds": "0.6953125",)"),
         "field \"runs[0].result_seconds\" is a string, not a number"},
        {"a run that is a number", changed(good, "\"runs\": [", "\"runs\": [7, "),
         "field \"runs[0]\" is a number, not an object"},
        {"NaN", changed(good, first_run, R"("result_seconds": NaN,)"),
         "holds NaN at line 11, column 60, which is no JSON number"},
        {"too large a number", changed(good, first_run, R"("result_seconds": 1e999,)"),
         "holds a number too large for a double"},
        {"zero", changed(good, first_run, R"("result_seconds": 0,)"),
         "field \"runs[0].result_seconds\" is 0, not a time above 0"},
        {"negative", changed(good, first_run, R"("result_seconds": -86399.3046875,)"),
         "field \"runs[0].result_seconds\" is -86399.3046875, not a time above 0 (a run across "
         "midnight gives a negative one: run the series again)"},
        {"newer format", changed(good, "\"format\": 2", "\"format\": 4"),
         "is a record of format 4, newer than this morvel7 reads (1 to 3): compare it with a "
         "newer morvel7"},
        {"format as text", changed(good, "\"format\": 2", "\"format\": \"2\""),
         "field \"format\" is a string, not a whole number"},
        {"format 0", changed(good, "\"format\": 2", "\"format\": 0"),
         "field \"format\" is 0, not 1 to 3"},
        {"label null", changed(good, "\"label\": \"lab-box\"", "\"label\": null"),
         "field \"label\" is null, not a string"},
        {"no system", changed(good, "\"system\":", "\"machine\":"), "has no field \"system\""},
        {"processor as a number", changed(good, "\"AMD Ryzen 9 7950X 16-Core Processor\"", "7950"),
         "field \"system.cpu_model\" is a number, not a string"},
        {"format 2 without architecture", changed(good, "\"architecture\": \"x86-64\",", ""),
         "has no field \"system.architecture\""},
        // Results no run gives, which would take the figures beyond a double's range.
        {"a result of centuries", changed(good, first_run, R"("result_seconds": 1e308,)"),
         "field \"runs[0].result_seconds\" is 1e+308, longer than any run takes (a day, 86400 s)"},
        {"a result of no time", changed(good, first_run, R"("result_seconds": 1e-300,)"),
         "field \"runs[0].result_seconds\" is 1e-300, shorter than any run "
         "takes (a microsecond)"},
        {"edition as a number", changed(good, "\"format\": 2,", "\"format\": 3, \"edition\": 2,"),
         "field \"edition\" is a number, not a string"},
        {"edition empty", changed(good, "\"format\": 2,", "\"format\": 3, \"edition\": \"\","),
         "field \"edition\" is empty"},
        // Nesting deep enough to exhaust the stack of a reader that walks it: 100 KB of
        // brackets in a fact nothing reads, in the field of a run, at the top.
        {"nested in a fact",
         changed(good, "\"cpu_model\"", "\"zz\": " + nested(50'000) + ", \"cpu_model\""),
         "nests arrays or objects deeper than 64 levels: no record does"},
        {"nested in a run", changed(good, first_run, first_run + " \"zz\": " + nested(65) + ","),
         "nests arrays or objects deeper than 64 levels: no record does"},
        {"nested alone", nested(1'000'000),
         "nests arrays or objects deeper than 64 levels: no record does"},
        {"over 16 MiB", good + std::string(largest_record_bytes, ' '),
         "is larger than 16 MiB: no record is"},
    };
    for (const auto& each : cases) {
        Record record;
        EXPECT_EQ(read_record("bad.json", each.text, record), each.message) << each.name;
    }
}

TEST(BadRecords, ANestingARecordCanHaveIsRead) {
    // 64 levels in all: the record, "system", the fact, and 61 more below it, shown unwalked.
    const std::string text = changed(contents_of("lab-box.json"), "\"cpu_model\"",
                                     "\"zz\": [1, " + nested(61) + "], \"cpu_model\"");
    Record record;
    ASSERT_EQ(read_record("deep.json", text, record), "");
    EXPECT_EQ(record.facts[1], (std::pair<std::string, std::string>("zz", "1 […]")));
}

TEST(BadRecords, FilesThatCannotBeRead) {
    Record record;
    EXPECT_EQ(load_record("no-such-record.json", record),
              "cannot be read: No such file or directory");
    // A folder opens on some systems and fails to read, on others fails to open.
    EXPECT_TRUE(load_record("../records", record).starts_with("cannot be read: "));
    // Read as far as a record could go, and no further: a device that never ends is refused too.
    const std::string big =
        (std::filesystem::temp_directory_path() / "zemblor-big-record.json").string();
    {
        std::ofstream file(big, std::ios::binary);
        file << contents_of("lab-box.json") << std::string(largest_record_bytes, '\n');
    }
    EXPECT_EQ(load_record(big, record), "is larger than 16 MiB: no record is");
    std::remove(big.c_str());
}

}  // namespace
