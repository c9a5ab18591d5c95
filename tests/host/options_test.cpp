// The command line of the real program: what each option prints and how it ends, the headless
// run with no display, the result line and the saved screen against what the screen shows.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/host/harness.h"
#include "tests/screen_text.h"

namespace {

// A run ends in about two seconds, in a minute under ThreadSanitizer; this allows for a busy
// machine too.
constexpr double run_seconds = 240;

struct Ended {
    int status = -1;
    std::string output;
    std::string errors;
};

// Starts the program with no display.
Child start(const std::vector<std::string>& options) {
    std::vector<std::string> argv{program_path()};
    argv.insert(argv.end(), options.begin(), options.end());
    return launch({.argv = argv});
}

Ended wait_out(Child& child) {
    Ended ended;
    if (wait_for_end(child, run_seconds)) ended.status = exit_status(child);
    ended.output = child.output;
    ended.errors = child.errors;
    finish(child);
    return ended;
}

// Runs the program to its end with no display.
Ended run(const std::vector<std::string>& options) {
    Child child = start(options);
    return wait_out(child);
}

// The number in a result line as --print-result gives it, or nullopt if the line is not one.
std::optional<double> result_of(const std::string& output) {
    const std::string label = "Result: ";
    if (!output.starts_with(label) || !output.ends_with("\n")) return std::nullopt;
    const char* number = output.c_str() + label.size();
    char* end = nullptr;
    const double value = std::strtod(number, &end);
    if (end == number || std::string(end) != "\n") return std::nullopt;
    return value;
}

// A PNG file's pixels in the raster's form. Only a 640x480 1-bit greyscale image qualifies.
std::optional<std::vector<std::uint8_t>> png_raster(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    // The header chunk comes first: its bit depth and colour type follow width and height.
    if (bytes.size() < 26 || bytes[24] != 1 || bytes[25] != PNG_COLOR_TYPE_GRAY) {
        return std::nullopt;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    image.format = PNG_FORMAT_GRAY;
    std::vector<std::uint8_t> grey(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr);
    if (!read || image.width != unsigned(screen_width) || image.height != unsigned(screen_height)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> raster(raster_bytes);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        if (grey[i] != 0 && grey[i] != 255) return std::nullopt;
        if (grey[i] != 0) raster[i / 8] |= std::uint8_t(0x80 >> (i % 8));
    }
    return raster;
}

// A directory of the test's own for the files the program writes.
struct ScratchDirectory {
    std::string path;
    ScratchDirectory() {
        char name[] = "/tmp/morvel7-test-XXXXXX";
        if (mkdtemp(name) != nullptr) path = name;
    }
    ~ScratchDirectory() {
        if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
};

}  // namespace

TEST(CommandLine, EachLineEndsWithItsStatusAndTexts) {
    const Ended help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    ASSERT_TRUE(help.output.starts_with("Usage: morvel7 [OPTION]...\n")) << help.output;
    for (const char* option :
         {"--headless", "--no-wait", "--print-result", "--save-screen=FILE", "--version"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.errors, "");
    const std::string& usage = help.output;

    // Every fault is named in one line, the usage follows, and nothing is opened or drawn: with
    // no display, standard output would otherwise hold the report of the failed mode switch.
    const struct {
        std::vector<std::string> options;
        int status;
        std::string output;
        std::string errors;
    } cases[] = {
        {{"--version"}, 0, "morvel7 (Zemblor) " ZEMBLOR_VERSION "\n", ""},
        {{"--bogus"}, 2, "", "morvel7: unrecognised option '--bogus'\n" + usage},
        {{"-x"}, 2, "", "morvel7: unrecognised option '-x'\n" + usage},
        {{"--headless", "extra"}, 2, "", "morvel7: unexpected argument 'extra'\n" + usage},
        {{"--save-screen"}, 2, "", "morvel7: option '--save-screen' needs a file name\n" + usage},
        {{"--save-screen="}, 2, "", "morvel7: option '--save-screen' needs a file name\n" + usage},
        {{"--no-wait=1"}, 2, "", "morvel7: option '--no-wait' takes no argument\n" + usage},
        {{"--headless=1"}, 2, "", "morvel7: option '--headless' takes no argument\n" + usage},
        // A fault wins over --help, wherever it stands.
        {{"--help", "--bogus"}, 2, "", "morvel7: unrecognised option '--bogus'\n" + usage},
    };
    for (const auto& line : cases) {
        SCOPED_TRACE(line.options.front() + (line.options.size() > 1 ? " ..." : ""));
        const Ended ended = run(line.options);
        EXPECT_EQ(ended.status, line.status);
        EXPECT_EQ(ended.output, line.output);
        EXPECT_EQ(ended.errors, line.errors);
    }
}

TEST(Headless, WithoutADisplayPrintsTheResultAndSavesTheTestHostsScreen) {
    ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string file = scratch.path + "/screen.png";
    Child child = start({"--headless", "--no-wait", "--print-result", "--save-screen", file});
    // The test host's run meanwhile.
    std::vector<std::uint8_t> expected = test_host_final_raster();
    const Ended ended = wait_out(child);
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

TEST(Headless, AnUnwritableScreenFileEndsWithStatus1AfterTheResult) {
    const Ended ended = run({"--headless", "--no-wait", "--print-result", "--save-screen",
                             "/nonexistent-directory/screen.png"});
    EXPECT_EQ(ended.status, 1);
    EXPECT_TRUE(result_of(ended.output).has_value()) << ended.output;
    EXPECT_EQ(ended.errors,
              "morvel7: cannot save the screen to /nonexistent-directory/screen.png: No such file "
              "or directory\n");
}

TEST(Headless, EveryFailedWriteIsReportedAndTheEarlierScreenStaysAsItWas) {
    ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string file = scratch.path + "/screen.png";
    const std::string link = scratch.path + "/link.png";  // a hard link to the earlier screen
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
        {"saved over the earlier screen",
         {"--save-screen=FILE"},
         Stream::pipe,
         -1,
         0,
         false,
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
        const Ended ended = wait_out(child);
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
        const auto listing = run_tool({}, {"/bin/ls", "-A", scratch.path});
        EXPECT_EQ(listing.value_or("?"), "link.png\nscreen.png\n");
    }
}

TEST(Headless, ARunTimeErrorLeavesNeitherResultNorScreen) {
    ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string file = scratch.path + "/screen.png";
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

TEST(Headless, OnATerminalWaitsForAKeyTypedThere) {
    // A run takes about two seconds, so at four it should be waiting; keys go in until one
    // comes after the result.
    Child child = launch(
        {.argv = {program_path(), "--headless", "--print-result"}, .input = Stream::terminal});
    pump(child, 4000);
    EXPECT_TRUE(running(child)) << "ended without a key";
    const double deadline = now_seconds() + run_seconds;
    while (running(child) && now_seconds() < deadline) {
        type_into(child, "k");
        pump(child, 200);
    }
    ASSERT_TRUE(wait_for_end(child, 10));
    EXPECT_EQ(exit_status(child), 0);
    // The terminal, its settings put back, echoes the keys typed after the end.
    const std::string first_line = child.output.substr(0, child.output.find('\n') + 1);
    EXPECT_TRUE(result_of(first_line).has_value()) << child.output;
    EXPECT_TRUE(settings_as_found(child));
    finish(child);
}

TEST(Window, PrintsTheResultItShowedSavesItsScreenAndEndsWithoutAKey) {
    ScopedXServer x(1024, 768);  // the window opens at factor 1
    ASSERT_FALSE(x.server.display.empty());
    ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string file = scratch.path + "/screen.png";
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
