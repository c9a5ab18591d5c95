// Output and series around the run: standard output carrying the record or the screen alone,
// names of standard output's own file, two outputs to one file refused, a series stopped by
// Ctrl+C (in the terminal, in the window, by SIGINT) with its record, and Ctrl+C as a key once
// the last run waits.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "display/screen_text.h"
#include "tests/host/harness.h"

namespace {

// A run ends in about two seconds, in a minute under ThreadSanitizer; this allows for a busy
// machine too.
constexpr double run_seconds = 240;

std::string contents_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A 640x480 PNG: its signature and the size in its header chunk.
bool is_screen_png(const std::string& bytes) {
    const auto word = [&](std::size_t at) {
        return (unsigned(std::uint8_t(bytes[at])) << 24) |
               (unsigned(std::uint8_t(bytes[at + 1])) << 16) |
               (unsigned(std::uint8_t(bytes[at + 2])) << 8) | unsigned(std::uint8_t(bytes[at + 3]));
    };
    return bytes.size() > 33 && bytes.starts_with("\x89PNG\r\n\x1a\n") && word(16) == 640 &&
           word(20) == 480;
}

bool is_record(const std::string& text) {
    return nlohmann::json::accept(text) && nlohmann::json::parse(text).contains("runs");
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// The program through a shell whose redirection `shell` is, with FILE standing for `file`.
Child start_redirected(const std::string& shell, const std::string& file,
                       const std::vector<std::string>& options) {
    std::string redirection = shell;
    redirection.replace(redirection.find("FILE"), 4, "'" + file + "'");
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$@\" " + redirection, "sh"};
    argv.insert(argv.end(), emulator().begin(), emulator().end());
    argv.push_back(program_path());
    for (std::string option : options) {
        if (const auto at = option.find("FILE"); at != std::string::npos) {
            option.replace(at, 4, file);
        }
        argv.push_back(option);
    }
    return launch({.argv = argv});
}

struct Scratch {
    std::string folder = testing::TempDir() + "zemblor-series-" + std::to_string(getpid());
    Scratch() { std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str()); }
    ~Scratch() { std::system(("rm -rf '" + folder + "'").c_str()); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

}  // namespace

namespace {

enum class Holds { record, screen };

struct OutputCase {
    const char* name;
    std::vector<std::string> options;
    const char* shell;  // the redirection of standard output; empty: a pipe
    Holds holds;
    bool appended;  // after the earlier line the file held
};

const OutputCase output_cases[] = {
    {"record to -", {"--export-json=-"}, "", Holds::record, false},
    {"record to /dev/stdout on a pipe", {"--export-json=/dev/stdout"}, "", Holds::record, false},
    {"record to /dev/stdout in a file",
     {"--export-json=/dev/stdout"},
     ">FILE",
     Holds::record,
     false},
    {"record to the file standard output appends to",
     {"--export-json=FILE"},
     ">>FILE",
     Holds::record,
     true},
    {"screen to -", {"--save-screen=-"}, "", Holds::screen, false},
    {"screen to /dev/fd/1 in a file", {"--save-screen=/dev/fd/1"}, ">FILE", Holds::screen, false},
    {"screen to the file standard output appends to",
     {"--save-screen=FILE", "--export-json=/dev/null"},
     ">>FILE",
     Holds::screen,
     true},
};

// Each case whose standard output holds `holds`: one run each.
void expect_output_alone(Holds holds) {
    Scratch scratch;
    const std::string file = scratch.folder + "/out";
    const std::string earlier = "an earlier line\n";
    for (const OutputCase& c : output_cases) {
        if (c.holds != holds) continue;
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::trunc) << earlier;
        std::vector<std::string> options = {"--headless", "--print-elapsed"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        Child child = std::string(c.shell).empty()
                          ? launch({.argv =
                                        [&] {
                                            std::vector<std::string> argv = {program_path()};
                                            argv.insert(argv.end(), options.begin(), options.end());
                                            return argv;
                                        }()})
                          : start_redirected(c.shell, file, options);
        ASSERT_TRUE(wait_for_end(child, run_seconds));
        EXPECT_EQ(exit_status(child), 0) << child.errors;
        std::string output = std::string(c.shell).empty() ? child.output : contents_of(file);
        if (c.appended) {
            ASSERT_TRUE(output.starts_with(earlier)) << "standard output's file was truncated";
            output.erase(0, earlier.size());
        }
        EXPECT_TRUE(c.holds == Holds::record ? is_record(output) : is_screen_png(output))
            << output.substr(0, 200);
        // The lines went to standard error, the result first.
        const std::vector<std::string> lines = lines_of(child.errors);
        ASSERT_EQ(lines.size(), 2u) << child.errors;
        EXPECT_TRUE(lines[0].starts_with("Result: ")) << lines[0];
        EXPECT_TRUE(lines[1].starts_with("Elapsed: ")) << lines[1];
        if (c.holds == Holds::record) {
            // The label is the host name unless given.
            char host[256] = {};
            gethostname(host, sizeof host - 1);
            EXPECT_EQ(nlohmann::json::parse(output)["label"], host);
        }
        finish(child);
    }
}

}  // namespace

TEST(CleanOutput, StandardOutputCarriesTheRecordAlone) {
    expect_output_alone(Holds::record);
}

TEST(CleanOutput, StandardOutputCarriesTheScreenAlone) {
    expect_output_alone(Holds::screen);
}

TEST(CleanOutput, TwoOutputsToOneFileAreRefusedBeforeAnythingRuns) {
    Scratch scratch;
    const std::string file = scratch.folder + "/x.png";
    const std::string hint = "\nTry 'morvel7 --help' for more information.\n";
    const std::string both_output =
        "morvel7: options '--save-screen' and '--export-json' both write to standard output" + hint;
    const struct {
        const char* name;
        std::vector<std::string> options;
        const char* shell;
        std::string errors;
    } cases[] = {
        {"one name twice",
         {"--save-screen=FILE", "--export-json=FILE"},
         "",
         "morvel7: options '--save-screen' and '--export-json' both write to 'FILE'" + hint},
        {"one file by two names",
         {"--save-screen=FILE", "--export-json=" + scratch.folder + "/../" +
                                    scratch.folder.substr(scratch.folder.rfind('/') + 1) +
                                    "/x.png"},
         "",
         "morvel7: options '--save-screen' and '--export-json' both write to '" + scratch.folder +
             "/../" + scratch.folder.substr(scratch.folder.rfind('/') + 1) + "/x.png'" + hint},
        {"both -", {"--save-screen=-", "--export-json=-"}, "", both_output},
        {"- and /dev/stdout", {"--save-screen=/dev/stdout", "--export-json=-"}, "", both_output},
        {"- and the file standard output goes to",
         {"--save-screen=-", "--export-json=FILE"},
         ">FILE",
         both_output},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(file.c_str());
        std::vector<std::string> options = {"--headless"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        Child child =
            start_redirected(std::string(c.shell).empty() ? "2>&2 # FILE" : c.shell, file, options);
        ASSERT_TRUE(wait_for_end(child, 30));
        EXPECT_EQ(exit_status(child), 2);
        std::string errors = c.errors;
        if (const auto at = errors.find("FILE"); at != std::string::npos) {
            errors.replace(at, 4, file);
        }
        EXPECT_EQ(child.errors, errors);
        EXPECT_EQ(child.output, "");
        EXPECT_EQ(contents_of(file), "") << "something was written";
        finish(child);
    }
    // The null device takes both.
    Child child = launch({.argv = {program_path(), "--headless", "--save-screen=/dev/null",
                                   "--export-json=/dev/null"}});
    ASSERT_TRUE(wait_for_end(child, run_seconds));
    EXPECT_EQ(exit_status(child), 0) << child.errors;
    finish(child);
}

namespace {

std::string row_4(const Image& image) {
    const auto raster = shown_raster(image, 0, 0, 1);
    return raster ? row_text(raster->data(), 4) : "";
}

// What a stopped series left: the status, the lines, the record.
void expect_stopped_series(Child& child, const std::string& record_file, bool runs_completed,
                           const std::string& by = "Ctrl+C", int status = 130) {
    ASSERT_TRUE(wait_for_end(child, 30)) << "the series goes on";
    EXPECT_EQ(exit_status(child), status) << child.errors;
    const std::string record_text = contents_of(record_file);
    ASSERT_TRUE(nlohmann::json::accept(record_text)) << record_text;
    const auto record = nlohmann::json::parse(record_text);
    EXPECT_EQ(record["interrupted"], true);
    const std::size_t runs = record["runs"].size();
    if (runs_completed) {
        EXPECT_GE(runs, 1u);
    }
    // A result line for each completed run, and their summary when there are any.
    const std::vector<std::string> lines = lines_of(child.output);
    ASSERT_EQ(lines.size(), runs + (runs > 0 ? 1 : 0)) << child.output;
    for (std::size_t n = 0; n < runs; ++n)
        EXPECT_EQ(lines[n], record["runs"][n]["result_text"]);
    if (runs > 0) {
        EXPECT_TRUE(lines.back().starts_with("Summary: runs=" + std::to_string(runs) + " "))
            << lines.back();
    } else {
        EXPECT_TRUE(record["summary"]["result_seconds"].is_null());
    }
    EXPECT_EQ(record["summary"]["runs"], runs);
    EXPECT_NE(
        child.errors.find("morvel7: the series was stopped by " + by + " after " +
                          std::to_string(runs) + " counted runs; the run in progress is dropped\n"),
        std::string::npos)
        << child.errors;
}

}  // namespace

TEST(StoppedSeries, CtrlCInTheTerminalOrTheWindowEndsItAfterTheRunsCompleted) {
    for (const bool in_window : {false, true}) {
        SCOPED_TRACE(in_window ? "in the window" : "in the terminal");
        ScopedXServer x(1024, 768);  // the window opens at factor 1
        ASSERT_FALSE(x.server.display.empty());
        Scratch scratch;
        const std::string record = scratch.folder + "/record.json";
        Child child = launch(
            {.argv = {program_path(), "--runs=1000", "--print-result", "--export-json=" + record},
             .input = Stream::terminal,
             .display = x.server.display});
        const unsigned long window = find_window(x.server, 30);
        ASSERT_NE(window, 0u) << child.output << child.errors;
        // The countdown falls within each sweep and rises between them: once it has risen twice,
        // the first run is over (more rises may have gone unseen between two screenshots, never
        // fewer).
        int rises = 0;
        double last = -1;
        const double deadline = now_seconds() + 2 * run_seconds;
        while (rises < 2 && now_seconds() < deadline) {
            const auto image = screenshot(x.server, window);
            const std::string row = image ? row_4(*image) : "";
            char* end = nullptr;
            const double countdown = std::strtod(row.c_str(), &end);
            if (row.empty() || end == row.c_str() || *end != '\0') continue;
            if (last >= 0 && countdown > last) ++rises;
            last = countdown;
        }
        ASSERT_EQ(rises, 2) << "the first run never ended";
        if (in_window) {
            ASSERT_TRUE(run_tool(x.server, {"/usr/bin/xdotool", "key", "ctrl+c"}).has_value());
        } else {
            type_into(child, "\x03");
        }
        expect_stopped_series(child, record, true);
        EXPECT_TRUE(settings_as_found(child));
        finish(child);
    }
}

namespace {

// Whether the program's drawing thread has started within `seconds`: the program takes Ctrl+C as
// its own at once after, before its first run.
bool drawing_started(const Child& child, double seconds) {
    const double deadline = now_seconds() + seconds;
    do {
        const std::string tasks = "/proc/" + std::to_string(child.program) + "/task";
        std::error_code failed;
        for (const auto& task : std::filesystem::directory_iterator(tasks, failed)) {
            if (contents_of(task.path().string() + "/comm") == "drawing\n") return true;
        }
        sleep_ms(20);
    } while (now_seconds() < deadline);
    return false;
}

}  // namespace

TEST(StoppedSeries, SigintEndsOneStillInItsFirstRunAndASingleRunIgnoresIt) {
    Scratch scratch;
    const std::string record = scratch.folder + "/record.json";
    Child series = launch({.argv = {program_path(), "--headless", "--runs=auto", "--warmup=1",
                                    "--export-json=" + record}});
    ASSERT_TRUE(drawing_started(series, 60));
    sleep_ms(200);
    ASSERT_TRUE(running(series));
    kill(series.program, SIGINT);
    expect_stopped_series(series, record, false);
    finish(series);

    Child single = launch({.argv = {program_path(), "--headless"}});
    ASSERT_TRUE(drawing_started(single, 60));
    sleep_ms(200);
    kill(single.program, SIGINT);
    ASSERT_TRUE(wait_for_end(single, run_seconds));
    EXPECT_EQ(exit_status(single), 0);
    EXPECT_TRUE(single.output.starts_with("Result: ")) << single.output;
    finish(single);
}

// A system shutting down or a session closed asks the program to end: a series keeps the runs it
// completed, as after Ctrl+C, and ends with the status of that signal; a second signal ends it
// at once, and a single run ends by the signal as ever.
TEST(StoppedSeries, SigtermAndSighupKeepTheRunsCompleted) {
    for (const auto& [signal_number, name] : {std::pair(SIGTERM, "SIGTERM"), {SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(name);
        Scratch scratch;
        const std::string record = scratch.folder + "/record.json";
        Child series = launch({.argv = {program_path(), "--headless", "--runs=1000",
                                        "--print-result", "--export-json=" + record}});
        ASSERT_TRUE(drawing_started(series, 60));
        // A few runs in an optimised build; what a slower build completed meanwhile, if any.
        sleep_ms(3000);
        ASSERT_TRUE(running(series));
        kill(series.program, signal_number);
        expect_stopped_series(series, record, false, name, 128 + signal_number);
        finish(series);
    }
    Child single = launch({.argv = {program_path(), "--headless"}});
    ASSERT_TRUE(drawing_started(single, 60));
    kill(single.program, SIGTERM);
    ASSERT_TRUE(wait_for_end(single, 30));
    EXPECT_TRUE(WIFSIGNALED(single.wait_status) && WTERMSIG(single.wait_status) == SIGTERM);
    EXPECT_EQ(single.output, "");
    finish(single);
}

TEST(AutomaticSeries, TheRealProgramStopsAtItsCeilingAtTheLatest) {
    Child child = launch(
        {.argv = {program_path(), "--headless", "--runs=auto", "--max-runs=3", "--export-json=-"}});
    ASSERT_TRUE(wait_for_end(child, 3 * run_seconds));
    EXPECT_EQ(exit_status(child), 0) << child.errors;
    ASSERT_TRUE(nlohmann::json::accept(child.output)) << child.output;
    const auto record = nlohmann::json::parse(child.output);
    EXPECT_EQ(record["runs"].size(), 3u);
    EXPECT_EQ(record["options"]["runs"], "auto");
    EXPECT_EQ(record["options"]["max_runs"], 3);
    EXPECT_EQ(record["interrupted"], false);
    const std::vector<std::string> lines = lines_of(child.errors);
    ASSERT_GE(lines.size(), 4u) << child.errors;
    EXPECT_TRUE(lines[3].starts_with("Summary: runs=3 ")) << lines[3];
    finish(child);
}

TEST(StoppedSeries, OnceTheLastRunWaitsCtrlCIsAKey) {
    ScopedXServer x(1024, 768);  // the window opens at factor 1
    ASSERT_FALSE(x.server.display.empty());
    Child child = launch({.argv = {program_path(), "--runs=1", "--print-result"},
                          .input = Stream::terminal,
                          .display = x.server.display});
    const unsigned long window = find_window(x.server, 30);
    ASSERT_NE(window, 0u) << child.output << child.errors;
    const auto shown = screenshot_when(x.server, window, run_seconds, [](const Image& image) {
        return row_4(image).starts_with("Result:");
    });
    ASSERT_TRUE(shown && row_4(*shown).starts_with("Result:"));
    type_into(child, "\x03");
    ASSERT_TRUE(wait_for_end(child, 30)) << "Ctrl+C did not end the wait";
    EXPECT_EQ(exit_status(child), 0) << child.errors;
    const std::vector<std::string> lines = lines_of(child.output);
    ASSERT_EQ(lines.size(), 2u) << child.output;
    EXPECT_EQ(lines[0], row_4(*shown));
    EXPECT_TRUE(lines[1].starts_with("Summary: runs=1 ")) << lines[1];
    EXPECT_EQ(child.errors, "");
    EXPECT_TRUE(settings_as_found(child));
    finish(child);
}

TEST(SeriesProgress, EachRunsLineComesAsItEndsAndPipesGetNothingElse) {
    Child child = launch({.argv = {program_path(), "--headless", "--runs=3", "--warmup=1"}});
    ASSERT_TRUE(wait_for_output(child, "Result:", run_seconds)) << child.errors;
    EXPECT_TRUE(running(child));
    EXPECT_EQ(child.output.find("Summary:"), std::string::npos) << child.output;
    ASSERT_TRUE(wait_for_end(child, 3 * run_seconds));
    EXPECT_EQ(exit_status(child), 0) << child.errors;
    const std::vector<std::string> lines = lines_of(child.output);
    ASSERT_EQ(lines.size(), 4u) << child.output;
    EXPECT_TRUE(lines[3].starts_with("Summary: runs=3 ")) << lines[3];
    // Standard error may hold the warning of a busy machine, and nothing of the progress.
    EXPECT_EQ(child.errors.find("Run "), std::string::npos) << child.errors;
    EXPECT_EQ(child.errors.find('\r'), std::string::npos) << child.errors;
    finish(child);
}

TEST(SeriesProgress, ATerminalSeesWhereTheSeriesStandsAndReadableFigures) {
    Child child = launch({.argv = {program_path(), "--headless", "--runs=3", "--warmup=1"},
                          .output = Stream::terminal,
                          .error_on_terminal = true});
    // The counted runs' progress comes after the warm-up, with the time it leaves.
    ASSERT_TRUE(wait_for_output(child, "Run 1 of 3, about ", run_seconds)) << child.output;
    ASSERT_TRUE(wait_for_end(child, 3 * run_seconds));
    EXPECT_EQ(exit_status(child), 0) << child.output;
    EXPECT_NE(child.output.find("Run 3 of 3, about "), std::string::npos) << child.output;
    // Each progress line is written over by spaces before a result line takes its place.
    const std::size_t first_result = child.output.find("Result:");
    EXPECT_NE(child.output.rfind(" s left", first_result), std::string::npos);
    EXPECT_EQ(child.output.find("\x1b"), std::string::npos) << "no escape sequences";
    // The line people read follows the one for scripts (a busy machine's warning may follow).
    const std::vector<std::string> lines = lines_of(child.output);
    const auto summary = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Summary: runs=3 ") != std::string::npos;
    });
    ASSERT_TRUE(summary != lines.end() && summary + 1 != lines.end()) << child.output;
    const std::string& readable = *(summary + 1);
    EXPECT_TRUE(readable.starts_with("median ")) << readable;
    EXPECT_NE(readable.find(" s ± "), std::string::npos) << readable;
    EXPECT_NE(readable.find(", 3 runs, "), std::string::npos) << readable;
    finish(child);
}
