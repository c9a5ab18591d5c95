// The terminal as the text screen, on a pseudo-terminal: its settings after every kind of end
// are those it had before, keys typed into it count without being consumed, its signal keys
// neither interrupt nor suspend the program, and the bell never holds it up.
#include <gtest/gtest.h>
#include <signal.h>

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
    type_into(child, "k");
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

TEST(Terminal, EveryEndPutsTheSettingsBack) {
    enum class End { close_early, close_in_wait, error, close_at_prompt, signal, server_gone };
    const struct {
        const char* name;
        const char* probe;
        End end;
        int signal_number;
        int status;  // exit status, or -1 for an end by the signal
    } cases[] = {
        {"window closed while running", "busy", End::close_early, 0, 1},
        {"window closed in the final wait", "waits", End::close_in_wait, 0, 0},
        {"run-time error in the window", "error_in_window", End::error, 0, 255},
        {"window closed at the error's prompt", "error_in_window", End::close_at_prompt, 0, 255},
        {"SIGTERM", "busy", End::signal, SIGTERM, -1},
        {"SIGHUP", "busy", End::signal, SIGHUP, -1},
        {"SIGQUIT", "busy", End::signal, SIGQUIT, -1},
        {"display server gone", "busy", End::server_gone, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedXServer x(1600, 1200);
        ASSERT_FALSE(x.server.display.empty()) << "Xvfb did not start";
        Child child = launch(on_terminal({probe_path(), c.probe, "1"}, &x.server));
        const unsigned long window = find_window(x.server, 30);
        ASSERT_NE(window, 0u) << child.output << child.errors;
        switch (c.end) {
            case End::close_early:
                ASSERT_TRUE(wait_for_output(child, "running", 10));
                type_into(child, "\x03\x1c\x1a");  // Ctrl+C, Ctrl+\, Ctrl+Z
                pump(child, 300);
                ASSERT_TRUE(running(child)) << "a signal key reached the program";
                close_window(x.server, window);
                break;
            case End::close_in_wait:
                ASSERT_TRUE(wait_for_output(child, "waiting 1", 10));
                close_window(x.server, window);
                break;
            case End::error:
                ASSERT_TRUE(wait_for_output(child, "Press any key to return to system", 10));
                type_into(child, "x");
                break;
            case End::close_at_prompt:
                ASSERT_TRUE(wait_for_output(child, "Press any key to return to system", 10));
                pump(child, 200);  // the prompt is written just before the read begins
                close_window(x.server, window);
                break;
            case End::signal:
                ASSERT_TRUE(wait_for_output(child, "running", 10));
                kill(child.pid, c.signal_number);
                break;
            case End::server_gone:  // Xlib ends the process and says so on standard error
                ASSERT_TRUE(wait_for_output(child, "running", 10));
                stop_x_server(x.server);
                break;
        }
        ASSERT_TRUE(wait_for_end(child, 20)) << "still running: " << child.output << child.errors;
        if (c.status >= 0) {
            EXPECT_EQ(exit_status(child), c.status) << child.errors;
        } else {
            EXPECT_EQ(end_signal(child), c.signal_number) << child.errors;
        }
        if (c.end == End::close_early) {
            EXPECT_EQ(child.output, "running\r\n");
        }
        if (c.end != End::server_gone) {
            EXPECT_EQ(child.errors, "");
        }
        EXPECT_TRUE(settings_as_found(child));
        finish(child);
    }
}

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
