// Waits that nothing could end once the window is gone: a window destroyed by another program,
// with no terminal to type into (none, one that belongs to the shell, one that hung up), leaves
// no key to come, and the final wait ends by itself; the run's result and status are those of a
// key. A terminal that hangs up ends the wait for its key at an error's prompt too. And the
// waits on what another program does: a display server that stopped answering, a FIFO's
// reader.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/host/harness.h"

namespace {

constexpr char destroyed_line[] =
    "morvel7: the window was destroyed by another program; going on without it\n";

// Where the program's standard input is, and so whether a key can still come from a terminal.
enum class Input {
    none,        // /dev/null, as a launcher or a script starts it
    background,  // a terminal, in the background of a job-control shell: the shell's
    hangs_up,    // a terminal (not the controlling one: no SIGHUP) whose other end closes
};

struct NoKeyCase {
    const char* name;
    std::vector<std::string> argv;  // after the program's path: the real one, or a probe's
    bool probe = false;
    Input input = Input::none;
    // Standard output once the process has ended, `\n` as the line break (`\r\n` on a terminal).
    std::string output;
    // The window is destroyed once standard output holds this; empty: as soon as it is seen.
    std::string destroy_after = "";
    bool destroy = true;
    int status = 0;
};

void PrintTo(const NoKeyCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string result = "Result: +-?[0-9]*\\.?[0-9]+\n";

const NoKeyCase no_key_cases[] = {
    // The case as a launcher meets it: the result is printed, the status that of a key.
    {.name = "TheProgramDestroyedAsItRuns", .argv = {"--print-result"}, .output = result},
    {.name = "ASeriesDestroyedAsItRuns",
     .argv = {"--runs=2", "--print-result"},
     .output = result + result + "Summary: runs=2 .*\n"},
    {.name = "DestroyedWhileTheScreenChanges",
     .argv = {"draws_then_waits"},
     .probe = true,
     .output = "running\nwaiting 1\n",
     .destroy_after = "running"},
    {.name = "DestroyedInTheFinalWait",
     .argv = {"waits", "1"},
     .probe = true,
     .output = "waiting 1\n",
     .destroy_after = "waiting 1"},
    {.name = "DestroyedInTheFinalWaitOfABackgroundJob",
     .argv = {"waits", "1"},
     .probe = true,
     .input = Input::background,
     .output = "waiting 1\r\n",
     .destroy_after = "waiting 1"},
    {.name = "DestroyedThenTheTerminalHangsUp",
     .argv = {"waits", "1"},
     .probe = true,
     .input = Input::hangs_up,
     .output = "waiting 1\r\n",
     .destroy_after = "waiting 1"},
    // Both streams the terminal: the report's prompt reads the terminal, which then hangs up.
    {.name = "TheTerminalHangsUpAtTheErrorsPrompt",
     .argv = {"error_in_window"},
     .probe = true,
     .input = Input::hangs_up,
     .output = "[\\s\\S]*Press any key to return to system",
     .destroy_after = "Press any key to return to system",
     .destroy = false,
     .status = 255},
};

class NoKeyCanCome : public testing::TestWithParam<NoKeyCase> {};

}  // namespace

TEST_P(NoKeyCanCome, TheWaitEndsByItself) {
    const NoKeyCase& c = GetParam();
    ScopedXServer x(1600, 1200);
    ASSERT_FALSE(x.server.display.empty()) << "Xvfb did not start";
    std::vector<std::string> argv = {c.probe ? probe_path() : program_path()};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    Launch run{.argv = argv, .display = x.server.display};
    if (c.input != Input::none) {
        run.input = Stream::terminal;
        run.output = Stream::terminal;
    }
    if (c.input == Input::background) run.job = Job::background;
    if (c.input == Input::hangs_up) run.controlling_terminal = false;
    Child child = launch(run);
    ASSERT_GT(child.program, 0);
    const unsigned long window = find_window(x.server, 30);
    ASSERT_NE(window, 0u) << child.output << child.errors;
    if (!c.destroy_after.empty()) {
        ASSERT_TRUE(wait_for_output(child, c.destroy_after, 30)) << child.output << child.errors;
    }
    if (c.destroy) destroy_window(x.server, window);
    const double from = now_seconds();
    if (c.input == Input::hangs_up) {
        // A key can still come from the terminal: the wait goes on until it hangs up.
        pump(child, 500);
        ASSERT_TRUE(running(child)) << child.output << child.errors;
        close(child.master);
        child.master = -1;
    }
    const bool ended = wait_for_end(child, end_allowance_seconds);
    ASSERT_TRUE(ended) << "still waiting: " << child.output << child.errors;
    RecordProperty("seconds", std::to_string(now_seconds() - from));
    EXPECT_EQ(exit_status(child), c.status) << child.errors;
    EXPECT_TRUE(std::regex_match(child.output, std::regex(c.output))) << child.output;
    EXPECT_EQ(child.errors, c.destroy ? destroyed_line : "");
    finish(child);
}

INSTANTIATE_TEST_SUITE_P(Waits, NoKeyCanCome, testing::ValuesIn(no_key_cases),
                         [](const testing::TestParamInfo<NoKeyCase>& info) {
                             return std::string(info.param.name);
                         });

// A display server that stops answering while the screen changes holds the main thread in a
// frame's presentation. The series goes on without it, run after run, and Ctrl+C still stops it
// before the next run begins; the end's close then takes its allowance.
TEST(Waits, CtrlCStopsASeriesWhoseDisplayStoppedAnswering) {
    ScopedXServer x(1600, 1200);
    ASSERT_FALSE(x.server.display.empty());
    Child child = launch(
        {.argv = {program_path(), "--runs=1000", "--print-result"}, .display = x.server.display});
    ASSERT_NE(find_window(x.server, 30), 0u) << child.errors;
    pump(child, 1000);
    kill(x.server.pid, SIGSTOP);
    pump(child, 1000);
    kill(child.program, SIGINT);
    const bool ended = wait_for_end(child, end_allowance_seconds);
    kill(x.server.pid, SIGCONT);
    ASSERT_TRUE(ended) << "still running: " << child.errors;
    EXPECT_EQ(exit_status(child), 130) << child.errors;
    EXPECT_TRUE(child.errors.starts_with(
        "morvel7: the window did not close within 2 seconds; ending without it\n"))
        << child.errors;
    finish(child);
}

namespace {

// Whether a thread of the child waits in the open of a FIFO for its other end, within `seconds`
// (as the system tells: Linux's name for that wait).
bool waits_for_a_fifos_reader(Child& child, double seconds) {
    const double deadline = now_seconds() + seconds;
    const std::filesystem::path tasks = "/proc/" + std::to_string(child.program) + "/task";
    do {
        std::error_code failed;
        for (const auto& task : std::filesystem::directory_iterator(tasks, failed)) {
            std::ifstream wchan(task.path() / "wchan");
            std::string where;
            if (std::getline(wchan, where) && where == "wait_for_partner") return true;
        }
        pump(child, 50);
    } while (running(child) && now_seconds() < deadline);
    return false;
}

}  // namespace

// A save into a FIFO waits for a reader, with no terminal to type Ctrl+C into: a reader that
// comes completes it, and a signal that ends programs ends it.
TEST(Waits, ASaveIntoAFifoEndsWithItsReaderOrASignal) {
    for (const bool reader : {true, false}) {
        SCOPED_TRACE(reader ? "a reader comes" : "SIGTERM");
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer holds a caught signal's handler back until its thread leaves the call
        // it is in, and the open of a FIFO without a reader never returns: the signal's half is
        // for the program as it is built to ship.
        if (!reader) continue;
#endif
        ScratchFolder folder;
        const std::string fifo = folder.file("screen.png");
        std::filesystem::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        Child child = launch({.argv = {program_path(), "--headless", "--save-screen=" + fifo}});
        ASSERT_TRUE(waits_for_a_fifos_reader(child, 120)) << child.errors;
        if (reader) {
            FILE* file = std::fopen(fifo.c_str(), "rb");
            ASSERT_NE(file, nullptr);
            char signature[8] = {};
            EXPECT_EQ(std::fread(signature, 1, sizeof signature, file), sizeof signature);
            EXPECT_EQ(std::string(signature, 4), "\x89PNG");
            while (std::fgetc(file) != EOF) {
            }
            std::fclose(file);
        } else {
            kill(child.program, SIGTERM);
        }
        ASSERT_TRUE(wait_for_end(child, end_allowance_seconds)) << child.errors;
        if (reader) {
            EXPECT_EQ(exit_status(child), 0) << child.errors;
        } else {
            EXPECT_EQ(end_signal(child), SIGTERM) << child.errors;
        }
        EXPECT_EQ(child.errors, "");
        finish(child);
    }
}
