// The terminal as the text screen, on a pseudo-terminal: its settings after every kind of end
// (and while the program is stopped) are those it had before, keys typed into it count without
// being consumed, its signal keys neither interrupt nor suspend the program, and the bell never
// holds it up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <regex>

#include "tests/host/harness.h"

namespace {

Launch on_terminal(std::vector<std::string> argv, const XServer* server = nullptr) {
    return {.argv = std::move(argv),
            .input = Stream::terminal,
            .output = Stream::terminal,
            .display = server ? server->display : ""};
}

}  // namespace

TEST(Terminal, NoDisplayReportPromptsAndWaitsForAKey) {
    Child child = launch(on_terminal({program_path()}));
    ASSERT_TRUE(wait_for_output(child, "Press any key to return to system", 30)) << child.output;
    EXPECT_TRUE(std::regex_match(child.output,
                                 std::regex("\r\nIllegal function call in module MORVEL7  at "
                                            "address [0-9A-F]{4}:[0-9A-F]{4}\r\n\r\nPress any key "
                                            "to return to system")))
        << child.output;
    pump(child, 200);
    EXPECT_TRUE(running(child)) << "ended without a key";
    type_until_read(child, "k", 30);
    ASSERT_TRUE(wait_for_end(child, 30));
    EXPECT_EQ(exit_status(child), 255);
    EXPECT_TRUE(child.output.ends_with("system\r\n")) << child.output;
    EXPECT_TRUE(child.errors.starts_with("morvel7: no window: ")) << child.errors;
    EXPECT_TRUE(settings_as_found(child));
    EXPECT_EQ(terminal_input_left(child), "") << "the key read by the prompt is consumed";
    finish(child);
}

TEST(Terminal, TypedKeysEndWaitsAndStayQueuedWithoutEcho) {
    // Ctrl+Z and Ctrl+C are keys like any other while the program runs: they neither suspend
    // nor interrupt it, and the shell finds them in its input afterwards.
    ScopedXServer x(1600, 1200);
    ASSERT_FALSE(x.server.display.empty());
    Child child = launch(on_terminal({probe_path(), "waits", "2"}, &x.server));
    ASSERT_TRUE(wait_for_output(child, "waiting 1", 30)) << child.output << child.errors;
    type_into(child, "\x1a");
    ASSERT_TRUE(wait_for_output(child, "waiting 2", 10)) << child.output;
    type_into(child, "\x03");
    ASSERT_TRUE(wait_for_end(child, 10));
    EXPECT_EQ(exit_status(child), 0);
    EXPECT_EQ(child.output, "waiting 1\r\nwaiting 2\r\n") << "no echo of the typed keys";
    EXPECT_EQ(child.errors, "");
    EXPECT_TRUE(settings_as_found(child));
    EXPECT_EQ(terminal_input_left(child), "\x1a\x03");
    finish(child);
}

TEST(Terminal, KeysBeforeTheWaitDoNotEndIt) {
    // One key typed into the terminal and one pressed and let go in the window, both while the
    // program works before its wait.
    ScopedXServer x(1600, 1200);
    ASSERT_FALSE(x.server.display.empty());
    Child child = launch(on_terminal({probe_path(), "late_wait"}, &x.server));
    ASSERT_NE(find_window(x.server, 30), 0u) << child.output << child.errors;
    ASSERT_TRUE(wait_for_output(child, "running", 10));
    type_into(child, "a");
    ASSERT_TRUE(run_tool(x.server, {"/usr/bin/xdotool", "key", "b"}));
    pump(child, 0);
    ASSERT_EQ(child.output.find("waiting 1"), std::string::npos) << "too late to tell";
    ASSERT_TRUE(wait_for_output(child, "waiting 1", 10));
    pump(child, 300);
    ASSERT_TRUE(running(child)) << "a key from before the wait ended it";
    type_into(child, "c");
    ASSERT_TRUE(wait_for_end(child, 10));
    EXPECT_EQ(exit_status(child), 0);
    EXPECT_EQ(terminal_input_left(child), "ac");
    finish(child);
}

namespace {

// How a case ends the program, once it runs.
enum class End {
    close_early,
    close_in_wait,
    error,
    close_at_prompt,
    signal,
    server_gone,
    signal_at_start,  // before the window could open
    stop_and_continue,
    stopped_and_reset,  // the shell puts its settings back while the program is stopped
    stop_storm,         // pairs of SIGTSTP and SIGCONT in a tight loop, SIGCONT last
    ignored_signal,
    destroyed_in_wait,  // by another client, some time before the key
    destroyed_at_close,
    server_stopped,          // in the final wait: the window's close cannot complete
    server_stopped_in_wait,  // while the screen changes; then a key typed into the terminal
    silent_display,
    unread_fifo,  // the orderly end saves into a FIFO nobody reads: Ctrl+C ends it
    by_itself,
};
enum class Server { xvfb, silent, none };

// How the process ended: an exit status, or a signal.
struct Ending {
    int status = -1;
    int signal_number = 0;
};
Ending status(int value) {
    return {.status = value};
}
Ending by_signal(int signal_number) {
    return {.signal_number = signal_number};
}

// What a stream must read: exactly `text`, beginning with it, holding it, or anything; and
// never `absent`. "$DISPLAY" stands for the display the case runs on.
struct Reads {
    enum class Match { exactly, beginning, holding, anything } match = Match::exactly;
    std::string text;
    std::string absent;
};
Reads exactly(std::string text) {
    return {Reads::Match::exactly, std::move(text)};
}
Reads beginning(std::string text, std::string absent = "") {
    return {Reads::Match::beginning, std::move(text), std::move(absent)};
}
const Reads anything{Reads::Match::anything};

void expect_reads(const std::string& stream, const Reads& reads, const std::string& display) {
    std::string text = reads.text;
    if (const auto at = text.find("$DISPLAY"); at != std::string::npos) {
        text.replace(at, 8, display);
    }
    switch (reads.match) {
        case Reads::Match::exactly:
            EXPECT_EQ(stream, text);
            break;
        case Reads::Match::beginning:
            EXPECT_TRUE(stream.starts_with(text)) << stream;
            break;
        case Reads::Match::holding:
            EXPECT_NE(stream.find(text), std::string::npos) << stream;
            break;
        case Reads::Match::anything:
            break;
    }
    if (!reads.absent.empty()) {
        EXPECT_EQ(stream.find(reads.absent), std::string::npos) << stream;
    }
}

constexpr char fault_line[] =
    "morvel7: ended by SIGSEGV (a fault inside the program or a library it uses)\n";

struct EndCase {
    const char* name;             // the test's, in words joined
    const char* probe = nullptr;  // nullptr: the program itself
    End end = End::by_itself;
    int sent = 0;  // the signal the case sends, repeats or ignores
    Ending ending;
    Server server = Server::xvfb;
    Job job = Job::none;
    Reads errors = exactly("");  // standard error
    Reads output = anything;     // the terminal, as the program wrote to it
    // Seconds from when the end was asked for to the end; 0: no bound but the wait's.
    double at_least = 0;
    double at_most = 0;
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

const EndCase end_cases[] = {
    {.name = "WindowClosedWhileRunning",
     .probe = "busy",
     .end = End::close_early,
     .ending = status(1),
     .output = exactly("running\r\n")},
    {.name = "WindowClosedInTheFinalWait",
     .probe = "waits",
     .end = End::close_in_wait,
     .ending = status(0)},
    {.name = "RunTimeErrorInTheWindow",
     .probe = "error_in_window",
     .end = End::error,
     .ending = status(255)},
    {.name = "WindowClosedAtTheErrorsPrompt",
     .probe = "error_in_window",
     .end = End::close_at_prompt,
     .ending = status(255)},
    {.name = "Sigterm",
     .probe = "busy",
     .end = End::signal,
     .sent = SIGTERM,
     .ending = by_signal(SIGTERM)},
    {.name = "Sighup",
     .probe = "busy",
     .end = End::signal,
     .sent = SIGHUP,
     .ending = by_signal(SIGHUP)},
    {.name = "Sigquit",
     .probe = "busy",
     .end = End::signal,
     .sent = SIGQUIT,
     .ending = by_signal(SIGQUIT)},
    {.name = "Sigusr1",
     .probe = "busy",
     .end = End::signal,
     .sent = SIGUSR1,
     .ending = by_signal(SIGUSR1)},
    {.name = "Sigxcpu",
     .probe = "busy",
     .end = End::signal,
     .sent = SIGXCPU,
     .ending = by_signal(SIGXCPU)},
    {.name = "Sigsegv",
     .probe = "busy",
     .end = End::signal,
     .sent = SIGSEGV,
     .ending = by_signal(SIGSEGV)},
    {.name = "DisplayServerGone",
     .probe = "busy",
     .end = End::server_gone,
     .ending = status(1),
     .errors = exactly("morvel7: lost the connection to the display\n")},
    {.name = "SigtermTheServerNeverAnswering",
     .probe = "busy",
     .end = End::signal_at_start,
     .sent = SIGTERM,
     .ending = by_signal(SIGTERM),
     .server = Server::silent,
     .at_most = 1.0},
    {.name = "SigtstpThenSigcontAndAKeyTwice",
     .probe = "waits",
     .end = End::stop_and_continue,
     .sent = SIGTSTP,
     .ending = status(0),
     .job = Job::foreground},
    {.name = "SigstopTheShellsSettingsSigcont",
     .probe = "waits",
     .end = End::stopped_and_reset,
     .sent = SIGSTOP,
     .ending = status(0),
     .job = Job::foreground},
    {.name = "AStormOfSigtstpAndSigcont",
     .probe = "waits",
     .end = End::stop_storm,
     .sent = SIGTSTP,
     .ending = status(0),
     .job = Job::foreground},
    {.name = "Sigusr1IgnoredAtStart",
     .probe = "waits",
     .end = End::ignored_signal,
     .sent = SIGUSR1,
     .ending = status(0)},
    // Said once; a key typed into the terminal still ends the wait, and the close, which knows
    // the window gone, asks nothing of it.
    {.name = "WindowDestroyedInTheFinalWait",
     .probe = "waits",
     .end = End::destroyed_in_wait,
     .ending = status(0),
     .errors =
         exactly("morvel7: the window was destroyed by another program; going on without it\n")},
    // Destroyed before the program's own close, or just after it, which fails nothing.
    {.name = "WindowDestroyedAsItCloses",
     .probe = "waits",
     .end = End::destroyed_at_close,
     .ending = status(0),
     .errors = anything},
    // The program's second of work, then the allowance.
    {.name = "TheServerStoppedAsTheWindowCloses",
     .probe = "ends_soon",
     .end = End::server_stopped,
     .ending = status(0),
     .errors = exactly("morvel7: the window did not close within 2 seconds; going on without it\n"),
     .at_least = 2.0,
     .at_most = 6.0},
    // Stopped while the screen changes, the server holds the main thread in a frame's
    // presentation; a key typed into the terminal still ends the wait, and the close then takes
    // its allowance.
    {.name = "TheServerStoppedBeforeTheFinalWait",
     .probe = "draws_then_waits",
     .end = End::server_stopped_in_wait,
     .ending = status(0),
     .errors = exactly("morvel7: the window did not close within 2 seconds; going on without it\n"),
     .at_least = 2.0,
     .at_most = 6.0},
    {.name = "AFaultInsideSigsegv",
     .probe = "segfault",
     .end = End::by_itself,
     .ending = by_signal(SIGSEGV),
     .errors = exactly(fault_line)},
    {.name = "AStackOverflow",
     .probe = "stack_overflow",
     .end = End::by_itself,
     .ending = by_signal(SIGSEGV),
     .errors = exactly(fault_line)},
    {.name = "TheServerNeverAnswering",
     .end = End::silent_display,
     .ending = status(255),
     .server = Server::silent,
     .errors = beginning("morvel7: no window: the display server (DISPLAY=$DISPLAY) did not "
                         "answer within 10 seconds")},
    {.name = "CtrlCInASaveNoOneReads",
     .end = End::unread_fifo,
     .ending = by_signal(SIGINT),
     .server = Server::none},
    // The terminal of another process group is not taken as the console: no prompt there.
    {.name = "StartedInTheBackgroundNoDisplay",
     .end = End::by_itself,
     .ending = status(255),
     .server = Server::none,
     .job = Job::background,
     .errors = beginning("morvel7: no window: "),
     .output = {Reads::Match::holding, "Illegal function call", "Press any key"}},
};

class EveryEnd : public testing::TestWithParam<EndCase> {};

}  // namespace

// Each case a process of its own, so that they run side by side and one that fails hides none.
TEST_P(EveryEnd, PutsTheSettingsBack) {
    const EndCase& c = GetParam();
    std::optional<ScopedXServer> x;
    std::optional<SilentXServer> silent;
    std::string display;
    if (c.server == Server::xvfb) {
        x.emplace(1600, 1200);
        ASSERT_FALSE(x->server.display.empty()) << "Xvfb did not start";
        display = x->server.display;
    } else if (c.server == Server::silent) {
        silent.emplace();
        ASSERT_FALSE(silent->display.empty()) << "no display number free";
        display = silent->display;
    }
    std::vector<std::string> argv = {program_path()};
    if (c.probe != nullptr) argv = {probe_path(), c.probe, "1"};
    const std::string fifo = testing::TempDir() + "zemblor_fifo_" + std::to_string(getpid());
    if (c.end == End::unread_fifo) {
        unlink(fifo.c_str());
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        argv = {program_path(), "--headless", "--no-wait", "--save-screen=" + fifo};
    }
    Launch run = on_terminal(argv);
    run.display = display;
    run.job = c.job;
    if (c.end == End::ignored_signal) run.ignored = {c.sent};
    Child child = launch(run);
    ASSERT_GT(child.program, 0);
    unsigned long window = 0;
    if (x && c.end != End::by_itself) {  // a fault may come before the window is seen
        window = find_window(x->server, 30);
        ASSERT_NE(window, 0u) << child.output << child.errors;
    }
    double from = now_seconds();  // when the end was asked for
    switch (c.end) {
        case End::close_early:
            ASSERT_TRUE(wait_for_output(child, "running", 10));
            type_into(child, "\x03\x1c\x1a");  // Ctrl+C, Ctrl+\, Ctrl+Z
            pump(child, 300);
            ASSERT_TRUE(running(child)) << "a signal key reached the program";
            from = now_seconds();
            close_window(x->server, window);
            break;
        case End::close_in_wait:
            ASSERT_TRUE(wait_for_output(child, "waiting 1", 10));
            from = now_seconds();
            close_window(x->server, window);
            break;
        case End::error:
            ASSERT_TRUE(wait_for_output(child, "Press any key to return to system", 10));
            from = now_seconds();
            type_until_read(child, "x", 10);
            break;
        case End::close_at_prompt:
            ASSERT_TRUE(wait_for_output(child, "Press any key to return to system", 10));
            pump(child, 200);  // the prompt is written just before the read begins
            from = now_seconds();
            close_window(x->server, window);
            break;
        case End::signal:
            ASSERT_TRUE(wait_for_output(child, "running", 10));
            from = now_seconds();
            kill(child.program, c.sent);
            break;
        case End::server_gone:  // Xlib ends the process and says so on standard error
            ASSERT_TRUE(wait_for_output(child, "running", 10));
            from = now_seconds();
            stop_x_server(x->server);
            break;
        case End::signal_at_start:
            pump(child, 500);
            ASSERT_TRUE(running(child)) << child.output << child.errors;
            ASSERT_EQ(child.output, "") << "the window opened on a server that never answers";
            from = now_seconds();
            kill(child.program, c.sent);
            break;
        case End::stop_and_continue:
        case End::stopped_and_reset: {
            ASSERT_TRUE(wait_for_output(child, "waiting 1", 10));
            // Twice: the handler of the stop must be there again after the first.
            for (int stop = 0; stop < 2; ++stop) {
                kill(child.program, c.sent);
                const double deadline = now_seconds() + 10;
                while (!stopped(child) && now_seconds() < deadline)
                    pump(child, 20);
                ASSERT_TRUE(stopped(child));
                if (c.end == End::stopped_and_reset) {
                    // A stop the program cannot see: the shell puts its own settings back.
                    ASSERT_EQ(tcsetattr(child.slave, TCSANOW, &child.found), 0);
                }
                EXPECT_TRUE(settings_as_found(child)) << "while stopped";
                kill(child.program, SIGCONT);
                pump(child, 300);
                ASSERT_TRUE(running(child));
                EXPECT_FALSE(settings_as_found(child)) << "the run's settings not applied again";
            }
            from = now_seconds();
            type_into(child, "k");
            break;
        }
        case End::stop_storm: {
            ASSERT_TRUE(wait_for_output(child, "waiting 1", 10));
            for (int storm = 0; storm < 20; ++storm) {
                for (int pair = 0; pair < 50; ++pair) {
                    kill(child.program, SIGTSTP);
                    kill(child.program, SIGCONT);
                }
                const double deadline = now_seconds() + 1;
                while (stopped(child) && now_seconds() < deadline)
                    pump(child, 10);
                ASSERT_FALSE(stopped(child)) << "left stopped after storm " << storm;
            }
            pump(child, 300);
            EXPECT_FALSE(settings_as_found(child)) << "the run's settings not in force";
            from = now_seconds();
            type_into(child, "k");
            break;
        }
        case End::ignored_signal:
            ASSERT_TRUE(wait_for_output(child, "waiting 1", 10));
            kill(child.program, c.sent);
            pump(child, 300);
            ASSERT_TRUE(running(child)) << "a signal ignored at start was caught";
            from = now_seconds();
            type_into(child, "k");
            break;
        case End::destroyed_in_wait:
            ASSERT_TRUE(wait_for_output(child, "waiting 1", 10));
            destroy_window(x->server, window);
            pump(child, 300);
            ASSERT_TRUE(running(child)) << child.errors;
            from = now_seconds();
            type_into(child, "k");
            break;
        case End::destroyed_at_close:
            ASSERT_TRUE(wait_for_output(child, "waiting 1", 10));
            from = now_seconds();
            type_into(child, "k");
            destroy_window(x->server, window);
            break;
        case End::server_stopped:
            // Stopped while the program works, the server lets nothing of the close happen.
            ASSERT_TRUE(wait_for_output(child, "running", 10));
            kill(x->server.pid, SIGSTOP);
            from = now_seconds();
            break;
        case End::server_stopped_in_wait:
            ASSERT_TRUE(wait_for_output(child, "running", 10));
            pump(child, 300);
            kill(x->server.pid, SIGSTOP);
            ASSERT_TRUE(wait_for_output(child, "waiting 1", 10));
            pump(child, 300);
            from = now_seconds();
            type_into(child, "k");
            break;
        case End::silent_display: {
            ASSERT_TRUE(wait_for_output(child, "Press any key to return to system", 30))
                << child.output << child.errors;
            from = now_seconds();
            type_until_read(child, "k", 10);
            break;
        }
        case End::unread_fifo: {
            // The run is over once the terminal is put back; the save then waits for a reader.
            const double deadline = now_seconds() + 240;
            pump(child, 500);
            while (running(child) && !settings_as_found(child) && now_seconds() < deadline)
                pump(child, 50);
            // Longer than the window's close may take: that allowance does not run on while
            // the end writes, and nothing is said of a window.
            pump(child, 2500);
            ASSERT_TRUE(running(child)) << child.errors;
            from = now_seconds();
            type_into(child, "\x03");
            break;
        }
        case End::by_itself:
            break;
    }
    const bool ended = wait_for_end(child, end_allowance_seconds);
    if (c.end == End::server_stopped || c.end == End::server_stopped_in_wait) {
        kill(x->server.pid, SIGCONT);
    }
    if (c.end == End::unread_fifo) unlink(fifo.c_str());
    ASSERT_TRUE(ended) << "still running: " << child.output << child.errors;
    const double seconds = now_seconds() - from;
    RecordProperty("seconds", std::to_string(seconds));
    if (c.ending.status >= 0) {
        EXPECT_EQ(exit_status(child), c.ending.status) << child.errors;
    } else {
        EXPECT_EQ(end_signal(child), c.ending.signal_number) << child.errors;
    }
    if (c.at_least > 0) {
        EXPECT_GT(seconds, c.at_least);
    }
    if (c.at_most > 0) {
        EXPECT_LT(seconds, c.at_most);
    }
    {
        SCOPED_TRACE("standard error");
        expect_reads(child.errors, c.errors, display);
    }
    {
        SCOPED_TRACE("the terminal's output");
        expect_reads(child.output, c.output, display);
    }
    EXPECT_TRUE(settings_as_found(child));
    finish(child);
}

INSTANTIATE_TEST_SUITE_P(Terminal, EveryEnd, testing::ValuesIn(end_cases),
                         [](const testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Terminal, BellRingsAndNeverBlocks) {
    // Held: the terminal takes no output (as after Ctrl+S), and a hundred thousand bells must
    // not stop the program; they are lost.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "output held" : "output flowing");
        Launch bells = on_terminal({probe_path(), "bells"});
        bells.output_held = held;
        Child child = launch(bells);
        ASSERT_TRUE(wait_for_end(child, 30));
        EXPECT_EQ(exit_status(child), 0);
        if (!held) {
            EXPECT_NE(child.output.find('\a'), std::string::npos);
        }
        EXPECT_TRUE(settings_as_found(child));
        finish(child);
    }
}
