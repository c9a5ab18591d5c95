// The command line of the real program: what each option prints and how it ends, the headless
// run with no display, the result line and the saved screen against what the screen shows.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/summary.h"
#include "compare/comparison.h"
#include "display/screen_text.h"
#include "tests/host/harness.h"

using namespace app;

namespace {

// A run ends in about two seconds, in a minute under ThreadSanitizer; this allows for a busy
// machine too.
constexpr double run_seconds = 240;

// Starts the program with no display.
Child start(const std::vector<std::string>& options) {
    std::vector<std::string> argv{program_path()};
    argv.insert(argv.end(), options.begin(), options.end());
    return launch({.argv = argv});
}

// Starts the program with no display through a tool that starts it in turn (`setpriv ...`,
// `taskset -c 0`, `env TZ=...`): a cross-built program then goes through its emulator by hand.
Child start_through(const std::vector<std::string>& tool, const std::vector<std::string>& options) {
    std::vector<std::string> argv = tool;
    argv.insert(argv.end(), emulator().begin(), emulator().end());
    argv.push_back(program_path());
    argv.insert(argv.end(), options.begin(), options.end());
    return launch({.argv = argv});
}

std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs the program to its end with no display; `runs` whole runs are allowed for.
Ended run(const std::vector<std::string>& options, int runs = 1) {
    Child child = start(options);
    return wait_out(child, runs * run_seconds);
}

// The number in a result line as --print-result gives it, or nullopt if the line is not one.
std::optional<double> result_of(const std::string& output) {
    if (!output.ends_with("\n")) return std::nullopt;
    return result_seconds(output.substr(0, output.size() - 1));
}

}  // namespace

TEST(CommandLine, EachLineEndsWithItsStatusAndTexts) {
    const Ended help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    ASSERT_TRUE(help.output.starts_with("Usage: morvel7 [OPTION]...\n")) << help.output;
    for (const char* option :
         {"--headless", "--no-wait", "--print-result", "--print-elapsed", "--runs=N", "--warmup=N",
          "--export-json=FILE", "--save-screen=FILE", "-h, --help", "-V, --version", "--runs=auto",
          "--max-runs=N", "--label=TEXT", "--compare FILE...", "--format=FORMAT", "--report=PAGE",
          "follows them, --runs=1 too", "any prefix no other option shares",
          "may follow as the next word (--runs 5)"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
    // An 80-column terminal shows every line whole.
    for (std::size_t at = 0, end; (end = help.output.find('\n', at)) != std::string::npos;
         at = end + 1) {
        EXPECT_LT(end - at, 80u) << help.output.substr(at, end - at);
    }
    EXPECT_TRUE(help.output.ends_with("\nReport bugs to <zemblor@invalid>.\n")) << help.output;
    EXPECT_EQ(help.errors, "");
    const std::string hint = "Try 'morvel7 --help' for more information.\n";
    // As GNU programs give it: name and version, copyright, licence.
    const std::string version = "morvel7 (Zemblor) " ZEMBLOR_VERSION
                                "\nCopyright (C) 2026 The Zemblor developers.\n"
                                "License MIT: <https://opensource.org/license/mit>.\n"
                                "This is free software: you are free to change and redistribute "
                                "it.\nThere is NO WARRANTY, to the extent permitted by law.\n";

    // Every fault is named in one line and a hint follows; nothing is opened or drawn: with no
    // display, standard output would otherwise hold the report of the failed mode switch.
    const struct {
        std::vector<std::string> options;
        int status;
        std::string output;
        std::string errors;
    } cases[] = {
        {{"--version"}, 0, version, ""},
        {{"-V"}, 0, version, ""},
        {{"-h"}, 0, help.output, ""},
        {{"--bogus"}, 2, "", "morvel7: unrecognised option '--bogus'\n" + hint},
        {{"-x"}, 2, "", "morvel7: unrecognised option '-x'\n" + hint},
        // A prefix two options share; one that only one has is that option.
        {{"--he"},
         2,
         "",
         "morvel7: option '--he' is ambiguous; possibilities: '--headless' '--help'\n" + hint},
        {{"--print=1"},
         2,
         "",
         "morvel7: option '--print' is ambiguous; possibilities: '--print-result' "
         "'--print-elapsed'\n" +
             hint},
        {{"--hel"}, 0, help.output, ""},
        {{"--headless", "extra"}, 2, "", "morvel7: unexpected argument 'extra'\n" + hint},
        {{"--save-screen"}, 2, "", "morvel7: option '--save-screen' needs a file name\n" + hint},
        {{"--save-screen="}, 2, "", "morvel7: option '--save-screen' needs a file name\n" + hint},
        {{"--export-json="}, 2, "", "morvel7: option '--export-json' needs a file name\n" + hint},
        {{"--no-wait=1"}, 2, "", "morvel7: option '--no-wait' takes no argument\n" + hint},
        {{"--print-elapsed=1"},
         2,
         "",
         "morvel7: option '--print-elapsed' takes no argument\n" + hint},
        {{"--runs"}, 2, "", "morvel7: option '--runs' needs a number or 'auto'\n" + hint},
        {{"--runs=0"},
         2,
         "",
         "morvel7: option '--runs' takes 'auto' or a whole number from 1 to 1000000, not '0'\n" +
             hint},
        {{"--runs=x"},
         2,
         "",
         "morvel7: option '--runs' takes 'auto' or a whole number from 1 to 1000000, not 'x'\n" +
             hint},
        {{"--runs=1000001"},
         2,
         "",
         "morvel7: option '--runs' takes 'auto' or a whole number from 1 to 1000000, not "
         "'1000001'\n" +
             hint},
        {{"--warmup=-1"},
         2,
         "",
         "morvel7: option '--warmup' takes a whole number from 0 to 1000000, not '-1'\n" + hint},
        {{"--warmup", "+1"},
         2,
         "",
         "morvel7: option '--warmup' takes a whole number from 0 to 1000000, not '+1'\n" + hint},
        {{"--headless=1"}, 2, "", "morvel7: option '--headless' takes no argument\n" + hint},
        {{"--label="}, 2, "", "morvel7: option '--label' needs a text\n" + hint},
        {{"--max-runs=5"}, 2, "", "morvel7: option '--max-runs' needs '--runs=auto'\n" + hint},
        // An automatic series makes 3 runs at least.
        {{"--runs=auto", "--max-runs=2"},
         2,
         "",
         "morvel7: option '--max-runs' takes a whole number from 3 to 1000000, not '2'\n" + hint},
        // A fault wins over --help, wherever it stands.
        {{"--help", "--bogus"}, 2, "", "morvel7: unrecognised option '--bogus'\n" + hint},
        // Read as getopt_long reads them: a unique prefix stands for its option; short options
        // group; an option's argument is the next argument whatever it is; options after an
        // operand count, and "--" ends them.
        {{"--vers"}, 0, version, ""},
        {{"-Vx"}, 2, "", "morvel7: unrecognised option '-x'\n" + hint},
        {{"--runs", "--headless"},
         2,
         "",
         "morvel7: option '--runs' takes 'auto' or a whole number from 1 to 1000000, not "
         "'--headless'\n" +
             hint},
        {{"extra", "--bogus"}, 2, "", "morvel7: unrecognised option '--bogus'\n" + hint},
        {{"--", "--bogus"}, 2, "", "morvel7: unexpected argument '--bogus'\n" + hint},
    };
    for (const auto& line : cases) {
        SCOPED_TRACE(line.options.front() + (line.options.size() > 1 ? " ..." : ""));
        const Ended ended = run(line.options);
        EXPECT_EQ(ended.status, line.status);
        EXPECT_EQ(ended.output, line.output);
        EXPECT_EQ(ended.errors, line.errors);
    }

    // The texts are checked to their close: a full disk is an error, not a silent end.
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        // Through a shell that redirects, so the emulator of a cross build goes in by hand.
        std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"};
        argv.insert(argv.end(), emulator().begin(), emulator().end());
        argv.insert(argv.end(), {program_path(), option});
        Child child = launch({.argv = argv});
        const Ended ended = wait_out(child, run_seconds);
        EXPECT_EQ(ended.status, 1);
        EXPECT_EQ(ended.errors, "morvel7: write error: No space left on device\n");
    }
}

TEST(Headless, WithoutADisplayPrintsTheResultAndSavesTheTestHostsScreen) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string file = scratch.file("screen.png");
    Child child = start({"--headless", "--no-wait", "--print-result", "--save-screen", file});
    // The test host's run meanwhile.
    std::vector<std::uint8_t> expected = test_host_final_raster();
    const Ended ended = wait_out(child, run_seconds);
    ASSERT_EQ(expected.size(), raster_bytes);
    blank_row_4(expected);
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.errors, "");
    const auto result = result_of(ended.output);
    ASSERT_TRUE(result.has_value()) << ended.output;
    EXPECT_GT(*result, 0.0);

    auto saved = png_raster(file);
    ASSERT_TRUE(saved.has_value()) << "no 640x480 1-bit greyscale PNG";
    EXPECT_EQ(row_text(saved->data(), 4) + "\n", ended.output) << "the line the screen shows";
    blank_row_4(*saved);
    EXPECT_TRUE(*saved == expected) << "the saved screen is not the test host's final raster";
}

TEST(Headless, AnUnwritableFileEndsWithStatus1AfterTheResult) {
    const struct {
        const char* option;
        std::string errors;
    } cases[] = {
        {"--save-screen=/nonexistent-directory/screen.png",
         "morvel7: cannot save the screen to /nonexistent-directory/screen.png: No such file or "
         "directory\n"},
        {"--export-json=/nonexistent-directory/runs.json",
         "morvel7: cannot write the JSON record to /nonexistent-directory/runs.json: No such file "
         "or directory\n"},
    };
    for (const auto& line : cases) {
        SCOPED_TRACE(line.option);
        const Ended ended = run({"--headless", line.option});
        EXPECT_EQ(ended.status, 1);
        EXPECT_TRUE(result_of(ended.output).has_value()) << ended.output;
        EXPECT_EQ(ended.errors, line.errors);
    }
}

// A figure as the summary line gives it: "name=S".
double figure_in(const std::string& line, const std::string& name) {
    const auto at = line.find(" " + name + "=");
    return at == std::string::npos ? -1 : std::strtod(line.c_str() + at + name.size() + 2, nullptr);
}

// The processors this process may run on.
std::vector<int> usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> found;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return found;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) found.push_back(cpu);
    }
    return found;
}

// Three counted runs after a warm-up, their lines on standard error and their JSON record on
// standard output: the process is run once for the suite, and each group of the record's fields
// checked in a test of its own, so that one wrong field hides no other.
class JsonRecord : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Started on one processor, in a time zone 5:45 east of UTC.
        processors = usable_processors();
        if (processors.empty()) return;
        before = std::time(nullptr);
        Child child = start_through({"/usr/bin/env", "TZ=XYZ-5:45", "/usr/bin/taskset", "-c",
                                     std::to_string(processors[0])},
                                    {"--headless", "--runs=3", "--warmup=1", "--print-elapsed",
                                     "--export-json=-", "--label=<lab \"box\">\n"});
        ended = wait_out(child, 4 * run_seconds);
        after = std::time(nullptr);
        record = nlohmann::ordered_json::parse(ended.output, nullptr, false);
        lines.clear();
        for (std::size_t at = 0, end; (end = ended.errors.find('\n', at)) != std::string::npos;
             at = end + 1) {
            lines.push_back(ended.errors.substr(at, end - at));
        }
    }

    // Whether the run ended well with a document and its lines: a result and its elapsed time,
    // three times, and the summary.
    static testing::AssertionResult complete() {
        if (processors.empty()) return testing::AssertionFailure() << "no usable processor";
        if (ended.status != 0) return testing::AssertionFailure() << ended.errors;
        if (record.is_discarded()) return testing::AssertionFailure() << "no JSON document";
        if (lines.size() < 7) return testing::AssertionFailure() << ended.errors;
        if (!record["runs"].is_array() || record["runs"].size() != 3)
            return testing::AssertionFailure() << record["runs"];
        return testing::AssertionSuccess();
    }

    // The results of the result lines, in order.
    static std::vector<double> results() {
        std::vector<double> found;
        for (std::size_t n = 0; n < 3; ++n)
            found.push_back(result_of(lines[2 * n] + "\n").value_or(-1));
        return found;
    }

    static std::vector<int> processors;
    static std::time_t before, after;
    static Ended ended;
    static nlohmann::ordered_json record;
    static std::vector<std::string> lines;
};

std::vector<int> JsonRecord::processors;
std::time_t JsonRecord::before = 0, JsonRecord::after = 0;
Ended JsonRecord::ended;
nlohmann::ordered_json JsonRecord::record;
std::vector<std::string> JsonRecord::lines;

TEST_F(JsonRecord, StandardOutputCarriesTheDocumentAloneAndTheLinesGoToStandardError) {
    ASSERT_TRUE(complete());
    // After the lines, the warning of a noisy series, if the machine is busy.
    if (lines.size() > 7) {
        EXPECT_TRUE(lines[7].starts_with("morvel7: warning: ")) << lines[7];
    }
    std::vector<std::string> fields;
    for (const auto& [name, value] : record.items())
        fields.push_back(name);
    // The order of the fields is the record's own: readers may show them as they stand.
    EXPECT_EQ(fields, (std::vector<std::string>{"program", "format", "edition", "version", "label",
                                                "arguments", "options", "runs", "interrupted",
                                                "summary", "system"}));
    EXPECT_EQ(record["program"], "morvel7");
    EXPECT_EQ(record["format"], 3);
    EXPECT_EQ(record["edition"], "native");
    EXPECT_EQ(record["version"], ZEMBLOR_VERSION);
    EXPECT_EQ(record["label"], "<lab \"box\">\n");
    EXPECT_EQ(record["interrupted"], false);
}

TEST_F(JsonRecord, EachRunAgreesWithItsLines) {
    ASSERT_TRUE(complete());
    for (std::size_t n = 0; n < 3; ++n) {
        SCOPED_TRACE("run " + std::to_string(n + 1));
        const auto& run = record["runs"][n];
        const auto result = result_of(lines[2 * n] + "\n");
        EXPECT_TRUE(result.has_value()) << lines[2 * n];
        EXPECT_EQ(run["result_text"], lines[2 * n]);
        EXPECT_EQ(run["result_seconds"], result.value_or(-1));
        const double elapsed = run["elapsed_seconds"];
        EXPECT_NEAR(elapsed, result.value_or(-1), 0.03);
        char elapsed_line[64];
        std::snprintf(elapsed_line, sizeof elapsed_line, "Elapsed: %.6f s", elapsed);
        EXPECT_EQ(lines[2 * n + 1], elapsed_line);
        EXPECT_DOUBLE_EQ(double(run["circles_per_second"]), 2e6 / elapsed);
    }
}

TEST_F(JsonRecord, TheSummaryLineAndTheRecordsSummaryAreOfTheThreeResults) {
    ASSERT_TRUE(complete());
    const std::string& summary = lines[6];
    EXPECT_TRUE(summary.starts_with("Summary: runs=3 median=")) << summary;
    std::vector<double> sorted = results();
    std::sort(sorted.begin(), sorted.end());
    const double mean = (sorted[0] + sorted[1] + sorted[2]) / 3;
    double squares = 0;
    for (const double result : sorted)
        squares += (result - mean) * (result - mean);
    const auto& figures = record["summary"]["result_seconds"];
    const double stddev = std::sqrt(squares / 2);
    for (const auto& [name, value] : {std::pair{"median", sorted[1]},
                                      {"mean", mean},
                                      {"stddev", stddev},
                                      {"min", sorted[0]},
                                      {"max", sorted[2]}}) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(figure_in(summary, name), value, 1e-12);
        EXPECT_NEAR(double(figures[name]), value, 1e-12);
    }
    EXPECT_NEAR(double(figures["rsd"]), stddev / mean, 1e-12);
    char percentage[32];
    std::snprintf(percentage, sizeof percentage, " rsd=%.2f%%", 100 * stddev / mean);
    EXPECT_TRUE(summary.ends_with(percentage)) << summary;
    EXPECT_EQ(record["summary"]["runs"], 3);
}

TEST_F(JsonRecord, TheElapsedFiguresAreThoseOfTheRunsElapsedTimes) {
    ASSERT_TRUE(complete());
    std::vector<double> elapsed_times;
    for (const auto& run : record["runs"])
        elapsed_times.push_back(run["elapsed_seconds"]);
    std::sort(elapsed_times.begin(), elapsed_times.end());
    const auto& elapsed_figures = record["summary"]["elapsed_seconds"];
    EXPECT_DOUBLE_EQ(double(elapsed_figures["median"]), elapsed_times[1]);
    EXPECT_DOUBLE_EQ(double(elapsed_figures["min"]), elapsed_times[0]);
    EXPECT_DOUBLE_EQ(double(elapsed_figures["max"]), elapsed_times[2]);
    EXPECT_NEAR(double(elapsed_figures["mean"]),
                (elapsed_times[0] + elapsed_times[1] + elapsed_times[2]) / 3, 1e-12);
}

TEST_F(JsonRecord, TheOptionsAsGivenAndTheOthersAtTheirDefaults) {
    ASSERT_TRUE(complete());
    // --headless implies no other option in the record.
    for (const auto& [name, value] :
         std::initializer_list<std::pair<const char*, nlohmann::ordered_json>>{
             {"headless", true},
             {"no_wait", false},
             {"print_result", false},
             {"print_elapsed", true},
             {"save_screen", nullptr},
             {"export_json", "-"},
             {"label", "<lab \"box\">\n"},
             {"runs", 3},
             {"max_runs", 30},
             {"warmup", 1}}) {
        EXPECT_EQ(record["options"][name], value) << name;
    }
    EXPECT_EQ(record["arguments"].size(), 6u);
}

TEST_F(JsonRecord, TheSystemAsTheProcessFoundIt) {
    ASSERT_TRUE(complete());
    const auto& system = record["system"];
    for (const char* field : {"cpu_model", "os", "kernel", "machine", "compiler", "build_type",
                              "sdl_compiled", "sdl_linked", "start_time_utc"}) {
        EXPECT_TRUE(system[field].is_string()) << field;
    }
    EXPECT_GE(system["logical_cpus"], 1);
    EXPECT_EQ(system["usable_cpus"], 1) << "the processors the process may use";
    EXPECT_EQ(system["os"], "Linux");
    EXPECT_EQ(system["video_driver"], "headless");
    EXPECT_TRUE(system["window_scale"].is_null());
#if defined(__x86_64__)
    EXPECT_EQ(system["architecture"], "x86-64");
#elif defined(__aarch64__)
    EXPECT_EQ(system["architecture"], "arm64");
#endif
    // The x86-64 forms with the wider ones the processor has, or the portable ones.
    EXPECT_TRUE(std::regex_match(system["processor_forms"].get<std::string>(),
                                 std::regex("x86-64(\\+sse4\\.1)?(\\+avx2)?(\\+avx512)?|portable")))
        << system["processor_forms"];
    // The one processor it was started on.
    EXPECT_EQ(system["usable_cpu_list"], std::vector<int>{processors[0]});
    EXPECT_EQ(system["memory_bytes"],
              std::uint64_t(sysconf(_SC_PHYS_PAGES)) * std::uint64_t(sysconf(_SC_PAGESIZE)));
}

TEST_F(JsonRecord, TheFrequencyFactsWhereTheKernelHasThem) {
    ASSERT_TRUE(complete());
    const auto& system = record["system"];
    const std::string cpufreq =
        "/sys/devices/system/cpu/cpu" + std::to_string(processors[0]) + "/cpufreq/";
    for (const auto& [field, file] : {std::pair{"cpu_min_mhz", "cpuinfo_min_freq"},
                                      {"cpu_max_mhz", "cpuinfo_max_freq"},
                                      {"cpu_governor", "scaling_governor"}}) {
        SCOPED_TRACE(field);
        std::ifstream told(cpufreq + file);
        std::string line;
        if (!std::getline(told, line)) {
            EXPECT_TRUE(system[field].is_null());
        } else if (system[field].is_string()) {
            EXPECT_EQ(system[field], line);
        } else {
            EXPECT_DOUBLE_EQ(double(system[field]), std::strtod(line.c_str(), nullptr) / 1000);
        }
    }
}

TEST_F(JsonRecord, TheStartTimeInUtcWhateverTheTimeZone) {
    ASSERT_TRUE(complete());
    // Between the test's clock readings around the run.
    std::tm start{};
    const std::string stamp = record["system"]["start_time_utc"];
    ASSERT_NE(strptime(stamp.c_str(), "%Y-%m-%dT%H:%M:%SZ", &start), nullptr) << stamp;
    const std::time_t started = timegm(&start);
    EXPECT_GE(started, before - 1) << stamp;
    EXPECT_LE(started, after + 1) << stamp;
}

TEST(Headless, RunsGivenAsOnePrintsItsSummaryToo) {
    const Ended ended = run({"--headless", "--runs=1"});
    ASSERT_EQ(ended.status, 0) << ended.errors;
    const std::size_t line_end = ended.output.find('\n');
    ASSERT_NE(line_end, std::string::npos) << ended.output;
    const auto result = result_of(ended.output.substr(0, line_end + 1));
    ASSERT_TRUE(result.has_value()) << ended.output;
    const std::string figure = compare::plain_decimal(*result);
    EXPECT_EQ(ended.output.substr(line_end + 1), "Summary: runs=1 median=" + figure +
                                                     " mean=" + figure + " stddev=0 min=" + figure +
                                                     " max=" + figure + " rsd=0.00%\n");
}

TEST(Headless, TheElapsedTimeIgnoresAStepOfTheWallClock) {
    // The wall clock stepped 1000 s forward (longer than any run, even under a sanitizer) at each
    // of its readings: the result, from the time of day, takes in the steps; the elapsed time, from
    // the monotonic clock, does not.
    if (!emulator().empty()) GTEST_SKIP() << "the emulator, not the program, would be preloaded";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's library must come first";
#endif
    // At about noon in the time zone given, far from midnight, whatever the time in UTC.
    std::tm utc{};
    const std::time_t now = std::time(nullptr);
    gmtime_r(&now, &utc);
    const int east = 12 - utc.tm_hour;
    const std::string zone =
        std::string("TZ=XYZ") + (east >= 0 ? "-" : "+") + std::to_string(east >= 0 ? east : -east);
    Child child = start_through(
        {"/usr/bin/env", zone, std::string("LD_PRELOAD=") + ZEMBLOR_STEPPED_WALL_CLOCK},
        {"--headless", "--print-elapsed"});
    const Ended ended = wait_out(child, run_seconds);
    ASSERT_EQ(ended.status, 0) << ended.errors;
    const std::size_t line_end = ended.output.find('\n');
    ASSERT_NE(line_end, std::string::npos) << ended.output;
    const std::optional<double> result = result_of(ended.output.substr(0, line_end + 1));
    ASSERT_TRUE(result.has_value()) << ended.output;
    const std::string elapsed_line = ended.output.substr(line_end + 1);
    ASSERT_TRUE(elapsed_line.starts_with("Elapsed: ")) << ended.output;
    const double elapsed = std::strtod(elapsed_line.c_str() + 9, nullptr);
    EXPECT_GE(*result, 1000) << "the step fell outside the timed interval";
    EXPECT_LT(elapsed, 1000) << elapsed_line;
    // What remains of the result beyond whole steps is the elapsed time, to the clock's
    // resolution (hundredths, in Singles).
    const double steps = std::round((*result - elapsed) / 1000);
    EXPECT_GE(steps, 1);
    EXPECT_NEAR(*result - 1000 * steps, elapsed, 0.03) << ended.output;
}

TEST(Summary, FiguresOfResultsInAnyOrder) {
    const struct {
        const char* name;
        std::vector<double> results;
        double median, mean, stddev, min, max;
    } cases[] = {
        {"one run", {0.75}, 0.75, 0.75, 0, 0.75, 0.75},
        {"odd, unsorted",
         {0.8125, 0.6953125, 0.703125},
         0.703125,
         0.7369791666666666,
         0.06551950846567252,
         0.6953125,
         0.8125},
        {"even: the mean of the two middle ones",
         {0.75, 0.5, 1.25, 1},
         0.875,
         0.875,
         0.3227486121839514,
         0.5,
         1.25},
        {"equal", {0.6953125, 0.6953125, 0.6953125}, 0.6953125, 0.6953125, 0, 0.6953125, 0.6953125},
        {"largest first, smallest last", {2, 1.5, 1, 0.5}, 1.25, 1.25, 0.6454972243679028, 0.5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Summary summary = summary_of(c.results);
        EXPECT_EQ(summary.runs, int(c.results.size()));
        EXPECT_EQ(summary.median, c.median);
        EXPECT_DOUBLE_EQ(summary.mean, c.mean);
        EXPECT_NEAR(summary.stddev, c.stddev, 1e-15);
        EXPECT_EQ(summary.min, c.min);
        EXPECT_EQ(summary.max, c.max);
    }
}

TEST(Headless, EveryFailedWriteIsReportedAndTheEarlierScreenStaysAsItWas) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string file = scratch.file("screen.png");
    const std::string link = scratch.file("link.png");  // a hard link to the earlier screen
    const std::string earlier = "an earlier screen";
    enum class Left { earlier, new_screen };
    const struct {
        const char* name;
        std::vector<std::string> options;  // FILE stands for the file's name
        Stream output;
        long file_size_limit;
        int status;
        bool result;  // the result line on standard output
        std::string errors;
        Left left;
    } cases[] = {
        {"saved over the earlier screen",  // headless, so the result is printed too
         {"--save-screen=FILE"},
         Stream::pipe,
         -1,
         0,
         true,
         "",
         Left::new_screen},
        {"result into a full device",
         {"--print-result", "--save-screen=FILE"},
         Stream::full,
         -1,
         1,
         false,
         "morvel7: write error: No space left on device\n",
         Left::new_screen},
        {"result into a pipe no one reads",
         {"--print-result"},
         Stream::closed,
         -1,
         1,
         false,
         "morvel7: write error: Broken pipe\n",
         Left::earlier},
        {"result with standard output closed",
         {"--print-result"},
         Stream::absent,
         -1,
         1,
         false,
         "morvel7: write error: Bad file descriptor\n",
         Left::earlier},
        {"screen into a full device",
         {"--print-result", "--save-screen=/dev/full"},
         Stream::pipe,
         -1,
         1,
         true,
         "morvel7: cannot save the screen to /dev/full: No space left on device\n",
         Left::earlier},
        {"screen beyond the file-size limit",
         {"--print-result", "--save-screen=FILE"},
         Stream::pipe,
         4096,
         1,
         true,
         "morvel7: cannot save the screen to FILE: File too large\n",
         Left::earlier},
    };
    const auto named = [&](std::string text) {
        if (const std::size_t at = text.find("FILE"); at != std::string::npos) {
            text.replace(at, 4, file);
        }
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(file.c_str());
        std::remove(link.c_str());
        std::ofstream(file) << earlier;
        ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
        std::vector<std::string> argv{program_path(), "--headless", "--no-wait"};
        for (const std::string& option : c.options)
            argv.push_back(named(option));
        Child child =
            launch({.argv = argv, .output = c.output, .file_size_limit = c.file_size_limit});
        const Ended ended = wait_out(child, run_seconds);
        EXPECT_EQ(ended.status, c.status);
        EXPECT_EQ(result_of(ended.output).has_value(), c.result) << ended.output;
        EXPECT_EQ(ended.errors, named(c.errors));
        std::ifstream kept(link);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), earlier)
            << "the other name of the earlier screen changed";
        if (c.left == Left::earlier) {
            std::ifstream left(file);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(left), {}), earlier);
        } else {
            EXPECT_TRUE(png_raster(file).has_value()) << "no 640x480 1-bit greyscale PNG";
        }
        // Nothing half-written is left beside it.
        const auto listing = run_tool({}, {"/bin/ls", "-A", scratch.path.string()});
        EXPECT_EQ(listing.value_or("?"), "link.png\nscreen.png\n");
    }
}

TEST(Headless, NamesThatAreNotUtf8StayReadableInTheRecord) {
    // Legal file names on Linux; each byte that is not UTF-8 stands as U+FFFD in the record.
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string screen = scratch.file("caf\xe9.png");
    const std::string record = scratch.file("r\xff\xfe.json");
    const Ended ended = run({"--headless", "--save-screen=" + screen, "--export-json=" + record});
    ASSERT_EQ(ended.status, 0) << ended.errors;
    EXPECT_TRUE(png_raster(screen).has_value()) << "not saved under the name given";
    const auto document = nlohmann::json::parse(file_text(record), nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << "no valid JSON under the name given";
    EXPECT_EQ(document["options"]["save_screen"], scratch.file("caf\uFFFD.png"));
    EXPECT_EQ(document["options"]["export_json"], scratch.file("r\uFFFD\uFFFD.json"));
    EXPECT_EQ(document["arguments"][1], "--save-screen=" + scratch.file("caf\uFFFD.png"));
}

// Whoever runs the tests: a user other than root, to whom a file's mode means what it says.
std::vector<std::string> as_a_user() {
    if (geteuid() != 0) return {};
    return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

TEST(Headless, AFileIsReplacedAsItStoodOrNotAtAll) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::vector<std::string> user = as_a_user();
    if (!user.empty()) {
        if (access(user[0].c_str(), X_OK) != 0)
            GTEST_SKIP() << "root, and no setpriv to be another";
        ASSERT_EQ(chmod(scratch.path.c_str(), 0777), 0);  // the other user writes in it too
    }
    const std::string longest(255, 'n');  // as long as a name in a folder may be
    enum class Name { plain, longest, link };
    const struct {
        const char* name;
        Name saved_as;
        mode_t mode;  // of the earlier file; 0 for none
        int status;
        std::string errors;  // FILE stands for the name given
        bool replaced;
    } cases[] = {
        {"a name of 255 bytes", Name::longest, 0, 0, "", true},
        {"the earlier file's permissions kept", Name::plain, 0640, 0, "", true},
        {"through a symbolic link, its target", Name::link, 0604, 0, "", true},
        {"a file the user may not write", Name::plain, 0444, 1,
         "morvel7: cannot save the screen to FILE: Permission denied\n", false},
    };
    const std::string earlier = "an earlier screen";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::system(("rm -rf '" + scratch.path.string() + "'/*").c_str());
        const std::string file = scratch.file(c.saved_as == Name::longest ? longest : "s.png");
        const std::string link = scratch.file("link.png");
        if (c.mode != 0) {
            std::ofstream(file) << earlier;
            ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
            // The user's own file.
            if (!user.empty()) {
                ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
            }
        }
        if (c.saved_as == Name::link) {
            ASSERT_EQ(symlink("s.png", link.c_str()), 0);
        }
        const std::string given = c.saved_as == Name::link ? link : file;
        Child child = start_through(user, {"--headless", "--save-screen=" + given});
        const Ended ended = wait_out(child, run_seconds);
        EXPECT_EQ(ended.status, c.status);
        std::string errors = c.errors;
        if (const std::size_t at = errors.find("FILE"); at != std::string::npos) {
            errors.replace(at, 4, given);
        }
        EXPECT_EQ(ended.errors, errors);
        EXPECT_EQ(png_raster(file).has_value(), c.replaced);
        if (!c.replaced) {
            EXPECT_EQ(file_text(file), earlier);
        }
        struct stat found {};
        ASSERT_EQ(stat(file.c_str(), &found), 0);
        if (c.mode != 0) {
            EXPECT_EQ(found.st_mode & 07777, c.mode);
        }
        if (c.saved_as == Name::link) {
            ASSERT_EQ(lstat(link.c_str(), &found), 0);
            EXPECT_TRUE(S_ISLNK(found.st_mode)) << "the link replaced by a file";
        }
        // Nothing half-written is left beside it.
        const auto listing = run_tool({}, {"/bin/ls", "-A", scratch.path.string()});
        const std::string names = c.saved_as == Name::link
                                      ? "link.png\ns.png\n"
                                      : file.substr(scratch.path.string().size() + 1) + "\n";
        EXPECT_EQ(listing.value_or("?"), names);
    }
}

TEST(Headless, ASignalDuringTheSaveLeavesNoTemporaryFile) {
    // The signal comes as the save flushes its new file to disk (strace sends it then): the
    // earlier file stays, and nothing half-written stays beside it.
    const char* strace = "/usr/bin/strace";
    if (access(strace, X_OK) != 0) GTEST_SKIP() << "no strace to send a signal in the save";
    if (!emulator().empty()) GTEST_SKIP() << "strace would signal the emulator, not the program";
    if (!run_tool({}, {strace, "-o", "/dev/null", "/bin/true"})) {
        GTEST_SKIP() << "strace may not trace here";
    }
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string file = scratch.file("s.png");
    const std::string earlier = "an earlier screen";
    // A request to end, Ctrl+C (the user's again once the run is over) and any other signal.
    for (const int signal_number : {SIGTERM, SIGINT, SIGUSR1}) {
        SCOPED_TRACE(strsignal(signal_number));
        std::ofstream(file) << earlier;
        Child child =
            start_through({strace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                           "inject=fsync:signal=" + std::to_string(signal_number) + ":when=1"},
                          {"--headless", "--save-screen=" + file});
        ASSERT_TRUE(wait_for_end(child, run_seconds));
        EXPECT_EQ(run_tool({}, {"/bin/ls", "-A", scratch.path.string()}).value_or("?"), "s.png\n");
        // strace ends as its program did: by the signal. A request to end gives the end the
        // moment it gives the window's close, and a save that completes in it ends as usual.
        const bool by_signal =
            end_signal(child) == signal_number || exit_status(child) == 128 + signal_number;
        if (signal_number == SIGTERM && !by_signal) {
            EXPECT_EQ(exit_status(child), 0) << child.errors;
            EXPECT_TRUE(png_raster(file).has_value()) << "the save not complete";
        } else {
            EXPECT_TRUE(by_signal) << child.errors;
            // The earlier file, or for a request to end a save complete in its moment.
            if (file_text(file) != earlier) {
                EXPECT_EQ(signal_number, SIGTERM);
                EXPECT_TRUE(png_raster(file).has_value()) << "neither the earlier file nor new";
            }
        }
        finish(child);
    }
}

TEST(Headless, ARunTimeErrorLeavesNeitherResultNorScreen) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string file = scratch.file("screen.png");
    // Without --headless and without a display: error 5.
    const Ended ended = run({"--no-wait", "--print-result", "--save-screen=" + file});
    EXPECT_EQ(ended.status, 255);
    EXPECT_NE(ended.output.find("Illegal function call"), std::string::npos) << ended.output;
    EXPECT_EQ(ended.output.find("Result:"), std::string::npos) << ended.output;
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "a screen saved after the error";
}

TEST(Headless, WithoutATerminalEndsWithoutAKey) {
    const Ended ended = run({"--headless", "--print-result"});
    EXPECT_EQ(ended.status, 0);
    EXPECT_TRUE(result_of(ended.output).has_value()) << ended.output;
}

TEST(Headless, OnATerminalPrintsTheResultAndEndsWithoutAKey) {
    // With nothing to look at, --headless alone prints the result and does not wait.
    Child child = launch({.argv = {program_path(), "--headless"}, .input = Stream::terminal});
    ASSERT_TRUE(wait_for_end(child, run_seconds)) << "still waiting";
    EXPECT_EQ(exit_status(child), 0);
    EXPECT_TRUE(result_of(child.output).has_value()) << child.output;
    EXPECT_TRUE(settings_as_found(child));
    finish(child);
}

TEST(Window, PrintsTheResultItShowedSavesItsScreenAndEndsWithoutAKey) {
    ScopedXServer x(1024, 768);  // the window opens at factor 1
    ASSERT_FALSE(x.server.display.empty());
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string file = scratch.file("screen.png");
    Child child =
        launch({.argv = {program_path(), "--no-wait", "--print-result", "--save-screen=" + file},
                .display = x.server.display});
    const unsigned long window = find_window(x.server, 30);
    ASSERT_NE(window, 0u) << child.output << child.errors;

    // The window shows the result for a second before the program ends by itself.
    std::string shown_row;
    const auto final_screen = screenshot_when(x.server, window, run_seconds, [&](const Image& i) {
        const auto raster = shown_raster(i, 0, 0, 1);
        shown_row = raster ? row_text(raster->data(), 4) : "";
        return shown_row.starts_with("Result:");
    });
    ASSERT_TRUE(shown_row.starts_with("Result:")) << "no result seen: " << shown_row;
    ASSERT_TRUE(wait_for_end(child, 20)) << "still waiting";
    EXPECT_EQ(exit_status(child), 0);
    EXPECT_EQ(child.output, shown_row + "\n");
    EXPECT_EQ(child.errors, "");

    const auto shown = shown_raster(*final_screen, 0, 0, 1);
    const auto saved = png_raster(file);
    ASSERT_TRUE(shown.has_value() && saved.has_value());
    EXPECT_TRUE(*saved == *shown) << "the saved screen is not the one the window showed";
    finish(child);
}

TEST(Window, RepeatedRunsKeepOneWindowAndPrintEachResult) {
    ScopedXServer x(1024, 768);  // the window opens at factor 1
    ASSERT_FALSE(x.server.display.empty());
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string record_file = scratch.file("runs.json");
    // --print-elapsed alone prints the result lines too.
    Child child = launch({.argv = {program_path(), "--runs=2", "--no-wait", "--print-elapsed",
                                   "--export-json=" + record_file},
                          .display = x.server.display});
    const unsigned long window = find_window(x.server, 30);
    ASSERT_NE(window, 0u) << child.output << child.errors;

    // A window closed and opened again between the runs would be another window.
    std::set<unsigned long> windows{window};
    std::string last_shown;
    const double deadline = now_seconds() + 2 * run_seconds;
    while (running(child) && now_seconds() < deadline) {
        if (const unsigned long seen = find_window(x.server, 0)) windows.insert(seen);
        if (const auto image = screenshot(x.server, window)) {
            const auto raster = shown_raster(*image, 0, 0, 1);
            const std::string row = raster ? row_text(raster->data(), 4) : "";
            if (row.starts_with("Result:")) last_shown = row;
        }
        pump(child, 50);
    }
    ASSERT_TRUE(wait_for_end(child, 20)) << "still waiting";
    EXPECT_EQ(exit_status(child), 0);
    EXPECT_EQ(windows.size(), 1u);
    EXPECT_EQ(child.errors, "");

    // Two result lines, each with its elapsed time, the second the one the window showed last,
    // then the summary.
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = child.output.find('\n', at)) != std::string::npos;
         at = end + 1) {
        lines.push_back(child.output.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 5u) << child.output;
    EXPECT_TRUE(result_of(lines[0] + "\n").has_value()) << lines[0];
    EXPECT_EQ(lines[2], last_shown);
    for (const int n : {1, 3}) {
        EXPECT_TRUE(lines[n].starts_with("Elapsed: ") && lines[n].ends_with(" s")) << lines[n];
    }
    EXPECT_TRUE(lines[4].starts_with("Summary: runs=2 median=")) << lines[4];

    // The record names the window's driver and its whole factor.
    const auto record = nlohmann::json::parse(file_text(record_file), nullptr, false);
    ASSERT_FALSE(record.is_discarded());
    EXPECT_EQ(record["system"]["video_driver"], "x11");
    EXPECT_EQ(record["system"]["window_scale"], 1);
    finish(child);
}
