// Tests of the Windows host under Wine, driven from this side by the harness of the POSIX host's
// tests (tests/host/harness.h), which starts the build's programs through Wine as it starts
// them through QEMU for a cross build. Each test process has a Wine prefix (a copy of the build
// tree's), a Wine session started once and an Xvfb server of its own, so that tests in parallel
// do not share a session, whose display is the one it started with. The console is a
// pseudo-terminal that Wine's console takes as its screen, read back through the console's screen
// model (console_screen.h). The window runs on the test's X server; xdotool finds it and types into
// it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "display/screen_text.h"
#include "platform/raster_layout.h"
#include "tests/host/console_screen.h"
#include "tests/host/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int result_top = 48;  // the fourth text row, 16 pixels high
constexpr int result_bottom = 64;
constexpr int result_label_bytes = 9;  // "Result:  " before the seconds, 8 pixels a byte

// ---- The test process's Wine session and X server ----

struct WineSession : testing::Environment {
    fs::path own;
    XServer server;
    std::optional<WindowStates> window_states;

    void SetUp() override {
        char folder[] = "/tmp/zemblor-wine-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        own = folder;
        const fs::path prefix = own / "prefix";
        fs::copy(fs::path(ZEMBLOR_WINDOWS_BUILD) / "wine-prefix", prefix,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        // Every program the harness starts takes them from the environment: the session, and
        // the locale Wine reads the command line's bytes in, UTF-8 whatever the test's is.
        setenv("WINEPREFIX", prefix.c_str(), 1);
        setenv("LC_CTYPE", "C.UTF-8", 1);
        server = start_x_server(1600, 1200);
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        // As on a desktop, a window manager says when Wine's windows are shown: Wine waits for
        // that before it hides one, as the program closes its window.
        window_states.emplace(server);
        // The session started once, with nothing of any test's streams, and kept up to a minute
        // after its last program: each program then starts in a session already up, as on a
        // desktop, and its pipes end when it ends (the services a session starts for its first
        // program would otherwise hold that program's pipes).
        const std::string wine = "DISPLAY=" + server.display + " WINEDEBUG=-all ";
        const std::string start =
            wine + "wineserver -p60 && " + wine + "wine cmd /c exit </dev/null >/dev/null 2>&1";
        ASSERT_EQ(std::system(start.c_str()), 0) << "the Wine session did not start";
    }

    void TearDown() override {
        // The session is kept up for the test process: it ends here, with whatever still runs.
        std::system("WINEDEBUG=-all wineserver -k 2>/dev/null");
        window_states.reset();
        stop_x_server(server);
        std::error_code ignored;
        fs::remove_all(own, ignored);
    }
};

WineSession* const session =
    static_cast<WineSession*>(testing::AddGlobalTestEnvironment(new WineSession));

const XServer& server() {
    return session->server;
}

// The name a Windows program gives a file of this machine (Wine's drive Z: is its root).
std::string windows_name(const fs::path& path) {
    std::string name = "Z:" + path.string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// The name a Windows program gives a file of the build tree.
std::string windows_path(const std::string& relative) {
    return windows_name(fs::path(ZEMBLOR_WINDOWS_BUILD) / relative);
}

std::string file_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The program run to its end, its input not a console: how it ended.
Ended run_program(const std::vector<std::string>& options, Launch launch = {}) {
    launch.argv = {program_path()};
    launch.argv.insert(launch.argv.end(), options.begin(), options.end());
    launch.display = server().display;
    Child child = ::launch(launch);
    return wait_out(child, 120);
}

// Whether `output` is one result line, ended by `ending`.
bool one_result_line(const std::string& output, const std::string& ending) {
    return output.ends_with(ending) && output.find('\n') == output.size() - 1 &&
           result_seconds(output.substr(0, output.size() - ending.size())).has_value();
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
}

// The lines of a text, each without its CR LF or LF.
std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

// ---- The console: Wine's cmd running a batch file on a pseudo-terminal ----

struct Console {
    fs::path batch;
    Child child;

    explicit Console(const std::vector<std::string>& commands) {
        batch = fs::path(ZEMBLOR_WINDOWS_BUILD) / "tests" / "windows" /
                ("console-" + std::to_string(getpid()) + ".bat");
        std::ofstream file(batch, std::ios::binary);
        file << "@echo off\r\n";
        for (const std::string& command : commands)
            file << command << "\r\n";
        file.close();
        std::vector<std::string> argv = emulator();
        argv.insert(argv.end(),
                    {"cmd", "/c", windows_path("tests/windows/" + batch.filename().string())});
        child = launch({.argv = argv,
                        .input = Stream::terminal,
                        .output = Stream::terminal,
                        .display = server().display,
                        .controlling_terminal = false});
    }
    ~Console() {
        finish(child);
        fs::remove(batch);
    }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    std::vector<std::string> lines() const { return console_lines(child.output); }

    // Reads what the console shows until a line holds `text`; false when none does in `seconds`.
    bool read_until(const std::string& text, double seconds) {
        const double deadline = now_seconds() + seconds;
        while (!console_shows(lines(), text)) {
            if (now_seconds() >= deadline) return false;
            pump(child, 100);
        }
        return true;
    }
};

// The lines that start with `start`.
std::vector<std::string> lines_starting(const std::vector<std::string>& lines,
                                        const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.starts_with(start)) found.push_back(line);
    }
    return found;
}

// ---- The window ----

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << g.width << "x" << g.height << " at " << g.x << "," << g.y;
}

std::optional<std::string> xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_tool(server(), argv);
}

Geometry geometry(unsigned long window) {
    Geometry found;
    const auto text = xdotool({"getwindowgeometry", std::to_string(window)});
    std::smatch match;
    if (!text) return found;
    if (std::regex_search(*text, match, std::regex("Position: (\\d+),(\\d+)"))) {
        found.x = std::stoi(match[1]);
        found.y = std::stoi(match[2]);
    }
    if (std::regex_search(*text, match, std::regex("Geometry: (\\d+)x(\\d+)"))) {
        found.width = std::stoi(match[1]);
        found.height = std::stoi(match[2]);
    }
    return found;
}

bool same_pixels(const std::optional<Image>& a, const std::optional<Image>& b) {
    return a && b && a->width == b->width && a->height == b->height && a->pixels == b->pixels;
}

}  // namespace

TEST(WindowsHost, HeadlessFilesReplaceTheOldAndTheScreenIsTheLinuxOneButForTheResult) {
    // The files replace what was there; the record names the machine as Windows.
    ScratchFolder folder;
    const fs::path saved = folder.path / "final.png";
    const fs::path record = folder.path / "record.json";
    for (const fs::path& name : {saved, record})
        std::ofstream(name) << "old";
    const Ended run =
        run_program({"--headless", "--no-wait", "--print-result", "--save-screen=" + saved.string(),
                     "--export-json=" + record.string()});
    ASSERT_EQ(run.status, 0) << run.errors;
    // Standard output is a pipe, a text stream: the line ends as text lines do on Windows.
    EXPECT_TRUE(one_result_line(run.output, "\r\n")) << run.output;
    EXPECT_EQ(folder.names(), (std::set<std::string>{"final.png", "record.json"}));

    const nlohmann::json written = nlohmann::json::parse(file_text(record), nullptr, false);
    ASSERT_FALSE(written.is_discarded());
    EXPECT_EQ(written["runs"][0]["result_text"], trimmed(run.output));
    EXPECT_EQ(written["format"], 3);
    EXPECT_EQ(written["edition"], "native");
    const std::string label = written["label"];
    EXPECT_NE(label, "");  // the computer's name
    EXPECT_EQ(label, trimmed(label));
    const nlohmann::json& system = written["system"];
    EXPECT_EQ(system["os"], "Windows");
    EXPECT_EQ(system["machine"], "x86_64");
    EXPECT_EQ(system["architecture"], "x86-64");
    // The x86-64 forms, with SSE4.1, AVX2 and AVX-512 where the processor has them.
    EXPECT_TRUE(std::regex_match(system["processor_forms"].get<std::string>(),
                                 std::regex("x86-64(\\+sse4\\.1)?(\\+avx2)?(\\+avx512)?")))
        << system["processor_forms"];
    EXPECT_TRUE(
        std::regex_match(system["kernel"].get<std::string>(), std::regex("\\d+\\.\\d+\\.\\d+")))
        << system["kernel"];
    EXPECT_GE(system["logical_cpus"].get<int>(), system["usable_cpus"].get<int>());
    EXPECT_GT(system["usable_cpus"].get<int>(), 0);
    EXPECT_EQ(system["usable_cpu_list"].size(), system["usable_cpus"].get<std::size_t>());
    EXPECT_GT(system["memory_bytes"].get<double>(), 0);
    EXPECT_TRUE(system["cpu_min_mhz"].is_null()) << system["cpu_min_mhz"];
    EXPECT_TRUE(system["cpu_governor"].is_null()) << system["cpu_governor"];
    EXPECT_TRUE(system["cpu_max_mhz"].is_null() || system["cpu_max_mhz"].get<double>() > 0)
        << system["cpu_max_mhz"];

    // The screen the Linux program leaves, but for the seconds of the result.
    const auto windows = png_raster(saved);
    ASSERT_TRUE(windows.has_value()) << "no 640x480 1-bit greyscale PNG";
    const auto picture = read_png(std::string(ZEMBLOR_SOURCE) + "/docs/final-screen.png");
    ASSERT_TRUE(picture.has_value());
    const auto on_linux = shown_raster(*picture, 0, 0, picture->width / screen_width);
    ASSERT_TRUE(on_linux.has_value());
    for (int y = 0; y < screen_height; ++y) {
        const bool result_row = y >= result_top && y < result_bottom;
        const auto row = std::size_t(y) * raster_row_bytes;
        const auto compared = std::size_t(result_row ? result_label_bytes : raster_row_bytes);
        EXPECT_TRUE(std::equal(windows->begin() + row, windows->begin() + row + compared,
                               on_linux->begin() + row))
            << "row " << y;
    }
}

TEST(WindowsHost, ComparePrintsTheTableWritesThePageAndRefusesBadRecords) {
    // The test records, named from their folder as a user would; the table as on Linux, its
    // lines ending as text lines do on Windows.
    ScratchFolder folder;
    const std::string records = std::string(ZEMBLOR_SOURCE) + "/tests/compare/records";
    const fs::path page = folder.path / "page.html";
    const Ended run = run_program(
        {"--compare", "old-box.json", "lab-box.json", "phone.json", "--report=" + page.string()},
        {.directory = records});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    const std::string expected =
        file_text(std::string(ZEMBLOR_SOURCE) + "/tests/compare/expected/comparison.txt");
    EXPECT_EQ(run.output, replaced(expected, "\n", "\r\n"));
    EXPECT_TRUE(file_text(page).starts_with("<!DOCTYPE html>\n"));

    const Ended bad =
        run_program({"--compare", "old-box.json", "no-such.json"}, {.directory = records});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.output, "");
    EXPECT_EQ(replaced(bad.errors, "\r\n", "\n"),
              "morvel7: no-such.json: cannot be read: No such file or directory\n");
}

TEST(WindowsHost, TheRecordAloneOnStandardOutputAndOneFileNeverNamedTwice) {
    ScratchFolder folder;
    // To "-", and to the very file standard output goes to: the document alone there, the result
    // line on standard error.
    const fs::path record = folder.path / "record.json";
    for (const bool to_file : {false, true}) {
        SCOPED_TRACE(to_file ? "to standard output's file" : "to -");
        // Standard output sent to the file by the Windows side, as a user's command line does:
        // a handle Wine makes of a descriptor it is given carries no name, so the program could
        // not tell which file it is.
        std::vector<std::string> through_cmd = emulator();
        through_cmd.insert(through_cmd.end(),
                           {"cmd", "/c",
                            windows_path("morvel7.exe") + " --headless --export-json=" +
                                windows_name(record) + " > " + windows_name(record)});
        Child child =
            launch({.argv = to_file ? through_cmd
                                    : std::vector<std::string>{program_path(), "--headless",
                                                               "--export-json=-"},
                    .display = server().display});
        const Ended run = wait_out(child, 120);
        ASSERT_EQ(run.status, 0) << run.errors;
        const nlohmann::json document =
            nlohmann::json::parse(to_file ? file_text(record) : run.output, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << run.output;
        EXPECT_EQ(document["format"], 3);
        EXPECT_TRUE(one_result_line(run.errors, "\r\n") || one_result_line(run.errors, "\n"))
            << run.errors;
    }
    // The screen to "-": the PNG byte for byte, its line feeds untouched.
    const fs::path screen = folder.path / "screen.png";
    const Ended shown = run_program({"--headless", "--save-screen=-"},
                                    {.output = Stream::file, .output_file = screen});
    ASSERT_EQ(shown.status, 0) << shown.errors;
    EXPECT_TRUE(png_raster(screen).has_value()) << "no 640x480 1-bit greyscale PNG";
    fs::remove(screen);
    // One file by two names: refused before anything runs.
    const Ended refused =
        run_program({"--headless", "--save-screen=x.png", "--export-json=.\\X.PNG"},
                    {.directory = folder.path.string()});
    EXPECT_EQ(refused.status, 2) << refused.errors;
    EXPECT_NE(refused.errors.find("both write to '.\\X.PNG'"), std::string::npos) << refused.errors;
    EXPECT_EQ(folder.names(), std::set<std::string>{"record.json"});
}

TEST(WindowsHost, CtrlCInTheWindowStopsASeriesWithItsRecord) {
    ScratchFolder folder;
    const fs::path record = folder.path / "record.json";
    Child program = launch({.argv = {program_path(), "--runs=1000", "--print-result",
                                     "--export-json=" + record.string()},
                            .display = server().display});
    const unsigned long window = find_window(server(), 30);
    ASSERT_NE(window, 0u) << program.errors;
    sleep_ms(3000);  // a run or two, as the machine allows
    xdotool({"key", "--window", std::to_string(window), "ctrl+c"});
    const Ended ended = wait_out(program, 30);
    ASSERT_EQ(ended.status, 130) << ended.errors;

    const nlohmann::json written = nlohmann::json::parse(file_text(record), nullptr, false);
    ASSERT_FALSE(written.is_discarded());
    EXPECT_EQ(written["interrupted"], true);
    const std::size_t runs = written["runs"].size();
    const std::vector<std::string> lines = text_lines(ended.output);
    // Each counted run's line, then the summary's when there was one.
    ASSERT_EQ(lines.size(), runs + (runs > 0 ? 1 : 0)) << ended.output;
    for (std::size_t i = 0; i < runs; ++i)
        EXPECT_EQ(lines[i], written["runs"][i]["result_text"]) << "run " << i + 1;
    EXPECT_NE(
        ended.errors.find("stopped by Ctrl+C after " + std::to_string(runs) + " counted runs"),
        std::string::npos)
        << ended.errors;
}

TEST(WindowsHost, NamesAsLongAsAPathAllowsAndNotUtf8AreWritten) {
    // A name whose path is just inside the 260 characters of a Windows path: the file written
    // beside it before the move must fit too. A name in the ANSI code page (é is one byte there)
    // is no UTF-8: the record writes U+FFFD for that byte.
    ScratchFolder folder;
    const std::string windows_folder = windows_name(folder.path) + "\\";
    const std::string long_name(259 - windows_folder.size(), 'n');
    const std::string record = "caf\u00e9.json";
    const Ended run = run_program({"--headless", "--save-screen=" + windows_folder + long_name,
                                   "--export-json=" + windows_folder + record});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(folder.names(), (std::set<std::string>{long_name, record}));
    EXPECT_TRUE(png_raster(folder.path / long_name).has_value())
        << "no 640x480 1-bit greyscale PNG";
    const nlohmann::json written =
        nlohmann::json::parse(file_text(folder.path / record), nullptr, false);
    ASSERT_FALSE(written.is_discarded());
    EXPECT_EQ(written["options"]["export_json"], windows_folder + "caf\uFFFD.json");
}

TEST(WindowsHost, FaultsBecomeRunTimeErrorsOfTheirKind) {
    const struct {
        const char* probe;
        const char* message;
    } cases[] = {{"divide_ints", "Division by zero"},
                 {"divide_by_zero", "Division by zero"},
                 {"invalid_operation", "Overflow"},
                 {"overflow", "Overflow"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probe);
        Child probe = launch({.argv = {probe_path(), c.probe}, .display = server().display});
        const Ended run = wait_out(probe, 60);
        EXPECT_EQ(run.status, 255);
        // Standard output is a pipe, input not a console: the report's bytes as they are, and
        // no prompt for a key.
        std::smatch found;
        const std::regex report(std::string("function at ([0-9A-F]{8})\n\n") + c.message +
                                " in module MORVEL7  at address ([0-9A-F]{4}):([0-9A-F]{4})\n");
        ASSERT_TRUE(std::regex_match(run.output, found, report)) << run.output;
        const unsigned long function = std::stoul(found[1], nullptr, 16);
        const unsigned long at = std::stoul(found[2].str() + found[3].str(), nullptr, 16);
        EXPECT_LE(function, at);
        EXPECT_LT(at, function + 256);
    }
}

TEST(WindowsHost, ConsoleModesArePutBackAfterEachEnd) {
    // Each end in turn on one console; the modes printed between them must never change. The
    // fault's report asks for a key.
    const std::string modes = windows_path("tests/windows/console_modes.exe");
    const std::string program = windows_path("morvel7.exe");
    const std::string probe = windows_path("tests/windows/host_probe.exe");
    Console console({
        modes,
        program + " --headless",
        "echo status %errorlevel%",
        modes,
        probe + " divide_by_zero",
        "echo status %errorlevel%",
        modes,
        program + " --no-wait --print-result",
        "echo status %errorlevel%",
        modes,
        program + " --no-such-option",
        "echo status %errorlevel%",
        modes,
        program + " --headless --save-screen=Z:\\no\\such\\folder\\final.png",
        "echo status %errorlevel%",
        modes,
        "echo all done",
    });
    ASSERT_TRUE(console.read_until("Press any key to return to system", 90))
        << joined(console.lines());
    // A key that comes while the program discards waiting input, just before its read, is lost:
    // keys go in until the prompt's run has ended.
    const double deadline = now_seconds() + 90;
    while (now_seconds() < deadline) {
        type_into(console.child, "x");
        if (console.read_until("status 255", 1)) break;
    }
    ASSERT_TRUE(console.read_until("all done", 90)) << joined(console.lines());
    const std::vector<std::string> lines = console.lines();
    EXPECT_EQ(
        lines_starting(lines, "status "),
        (std::vector<std::string>{"status 0", "status 255", "status 0", "status 2", "status 1"}))
        << joined(lines);
    const std::vector<std::string> seen = lines_starting(lines, "modes ");
    ASSERT_EQ(seen.size(), 6u) << joined(lines);
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 1u) << joined(lines);
    // The result after each run that showed it, the one whose screen could not be saved too.
    EXPECT_EQ(lines_starting(lines, "Result: ").size(), 3u) << joined(lines);
}

TEST(WindowsHost, TypedKeysEndTheWaitsUnechoedAndCtrlCEndsNothing) {
    // Ctrl+C is a key like any other during the run, or an event the program ignores: it never
    // ends the process. (Wine's console on a pseudo-terminal passes it on as neither, so here it
    // must simply leave the run going.) Each wait then ends with one typed key.
    const std::string modes = windows_path("tests/windows/console_modes.exe");
    Console console({modes, windows_path("tests/windows/host_probe.exe") + " waits 3",
                     "echo status %errorlevel%", modes, "echo all done"});
    ASSERT_TRUE(console.read_until("waiting 1", 60)) << joined(console.lines());
    type_into(console.child, "\x03");
    EXPECT_FALSE(console.read_until("status", 2)) << joined(console.lines());
    for (const char* wait : {"waiting 2", "waiting 3"}) {
        if (!console_shows(console.lines(), wait)) type_into(console.child, "x");
        ASSERT_TRUE(console.read_until(wait, 30)) << joined(console.lines());
    }
    type_into(console.child, "x");
    ASSERT_TRUE(console.read_until("all done", 30)) << joined(console.lines());
    const std::vector<std::string> lines = console.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "status 0"), lines.end()) << joined(lines);
    EXPECT_FALSE(console_shows(lines, "x")) << joined(lines);
    const std::vector<std::string> seen = lines_starting(lines, "modes ");
    ASSERT_EQ(seen.size(), 2u) << joined(lines);
    EXPECT_EQ(seen[0], seen[1]);
}

TEST(WindowsHost, WindowClosedDuringTheRunEndsItWithStatus1) {
    const std::string modes = windows_path("tests/windows/console_modes.exe");
    Console console({modes, windows_path("morvel7.exe") + " --print-result",
                     "echo status %errorlevel%", modes, "echo all done"});
    const unsigned long window = find_window(server(), 30);
    ASSERT_NE(window, 0u) << joined(console.lines());
    close_window(server(), window);
    ASSERT_TRUE(console.read_until("all done", 30)) << joined(console.lines());
    // Nothing printed: the result was never shown.
    const std::vector<std::string> lines = console.lines();
    ASSERT_GE(lines.size(), 3u) << joined(lines);
    EXPECT_EQ(lines[1], "status 1") << joined(lines);
    EXPECT_EQ(lines[2], lines[0]) << joined(lines);
}

TEST(WindowsHost, WindowOpensAtAWholeFactorLetterboxesAndAKeyEndsTheWait) {
    ScratchFolder folder;
    const fs::path saved = folder.path / "window.png";
    Child program =
        launch({.argv = {program_path(), "--save-screen=" + saved.string(), "--print-result"},
                .display = server().display});
    const unsigned long window = find_window(server(), 30);
    ASSERT_NE(window, 0u) << program.errors;
    // 85% of 1600x1200 holds the screen twice over, not three times.
    const Geometry placed = geometry(window);
    EXPECT_EQ(placed, (Geometry{(1600 - 2 * screen_width) / 2, (1200 - 2 * screen_height) / 2,
                                2 * screen_width, 2 * screen_height}));
    // The run draws without a pause until the result is shown: a screen that stays the same for
    // half a second is the final one, and the wait has begun.
    std::optional<Image> shown;
    std::optional<Image> previous;
    for (int look = 0; look < 120 && !same_pixels(shown, previous); ++look) {
        sleep_ms(500);
        previous = std::move(shown);
        shown = screenshot(server(), window);
    }
    ASSERT_TRUE(same_pixels(shown, previous)) << "the screen never settled";
    ASSERT_EQ(shown->width, 2 * screen_width);
    ASSERT_EQ(shown->height, 2 * screen_height);

    // Made larger, but not enough for three times: the same picture, centred on black.
    xdotool({"windowmove", std::to_string(window), "0", "0"});
    xdotool({"windowsize", std::to_string(window), "1500", "1100"});
    const int left = (1500 - shown->width) / 2;
    const int top = (1100 - shown->height) / 2;
    const auto centred = [&](const Image& image) {
        if (image.width != 1500 || image.height != 1100) return false;
        for (int y = 0; y < shown->height; ++y) {
            for (int x = 0; x < shown->width; ++x) {
                if (image.at(left + x, top + y) != shown->at(x, y)) return false;
            }
        }
        return true;
    };
    std::optional<Image> letterboxed;
    for (int look = 0; look < 40; ++look) {
        sleep_ms(250);
        if (!(geometry(window) == Geometry{0, 0, 1500, 1100})) continue;
        letterboxed = screenshot(server(), window);
        if (letterboxed && centred(*letterboxed)) break;
    }
    EXPECT_EQ(geometry(window), (Geometry{0, 0, 1500, 1100}));
    ASSERT_TRUE(letterboxed.has_value());
    EXPECT_TRUE(centred(*letterboxed)) << "the picture is not the same, centred";
    int lit_border = 0;
    for (int y = 0; y < letterboxed->height; ++y) {
        for (int x = 0; x < letterboxed->width; ++x) {
            const bool inside =
                x >= left && x < left + shown->width && y >= top && y < top + shown->height;
            lit_border += !inside && letterboxed->at(x, y) != 0;
        }
    }
    EXPECT_EQ(lit_border, 0) << "the border is not black";

    xdotool({"key", "--window", std::to_string(window), "space"});
    const Ended ended = wait_out(program, 20);
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_TRUE(one_result_line(ended.output, "\r\n")) << ended.output;
    EXPECT_EQ(ended.errors, "");

    // The window showed the screen the run left, twice as large.
    const auto screen = png_raster(saved);
    ASSERT_TRUE(screen.has_value()) << "no 640x480 1-bit greyscale PNG";
    const auto in_window = shown_raster(*shown, 0, 0, 2);
    ASSERT_TRUE(in_window.has_value()) << "not the screen's pixels twice as large";
    EXPECT_TRUE(*in_window == *screen) << "not the screen the run left";
}
