// The program frame: the start steps and their order, the orderly end, the run-time error
// report with its place, the key prompt on the console, the start-up version check, and the key
// watcher with the key wait.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "display/screen_text.h"
#include "runtime/arithmetic_faults.h"
#include "tests/test_support.h"

namespace {

using Calls = std::vector<std::string>;

const Calls start_steps = {
    "os_version",         "ignore_ctrl_c",    "install_fault_handlers",
    "record_text_screen", "input_is_console", "output_is_console",
    "break_checking",     "break_off",        "install_key_watcher",
};

// The calls made since the entry procedure started.
Calls calls_after(std::size_t first) {
    const Calls& calls = test_host_record().calls;
    return Calls(calls.begin() + std::ptrdiff_t(first), calls.end());
}

// A place in the code of the function that calls it, just after the call: the failing functions
// below mark themselves just before their failing call, and a report's place must lie just
// after the mark. (A function's own address is no code place in WebAssembly, but an index.)
volatile std::uint32_t g_mark = 0;
[[gnu::noinline]] void mark_place() {
    g_mark = host_code_offset(__builtin_return_address(0));
}

// The report's place lies in the function that marked itself, just after the mark.
void expect_place_after_mark(const std::string& place);

// One call site of raise_error each, so a place can be traced back to it.
[[gnu::noinline]] void fail_here() {
    mark_place();
    raise_error(error_illegal_function_call);
}
[[gnu::noinline]] void fail_there() {
    mark_place();
    raise_error(error_illegal_function_call);
}

// The place text of a report, "XXXX:XXXX" in upper-case hexadecimal, or "" when the report has
// no well-formed place.
std::string place_of(const std::string& output) {
    const std::string marker = " at address ";
    const std::size_t at = output.find(marker);
    if (at == std::string::npos) return "";
    const std::string place = output.substr(at + marker.size(), 10);
    if (place.size() != 10 || place[4] != ':' || place[9] != '\n') return "";
    for (const int i : {0, 1, 2, 3, 5, 6, 7, 8}) {
        if (std::string_view("0123456789ABCDEF").find(place[i]) == std::string_view::npos) {
            return "";
        }
    }
    return place.substr(0, 9);
}

std::uint32_t place_value(const std::string& text) {
    return std::uint32_t(std::stoul(text.substr(0, 4), nullptr, 16) << 16 |
                         std::stoul(text.substr(5, 4), nullptr, 16));
}

std::string run_failing(void (*fail)()) {
    reset_everything();
    EXPECT_EQ(run_program(fail), 255);
    return test_host_record().output;
}

void expect_place_after_mark(const std::string& place) {
    EXPECT_GT(place_value(place), g_mark) << place;
    EXPECT_LT(place_value(place), g_mark + 1024) << place;
}

}  // namespace

// ---- Start and end ----

TEST_F(Fresh, StartRunsItsStepsInOrderBeforeTheEntry) {
    test_host_log_details(true);
    test_host_set_consoles(true, true);
    Calls at_entry;
    bool prepared = false;
    const int status = run_program([&] {
        at_entry = test_host_record().calls;
        prepared = test_host_record().ctrl_c_ignored &&
                   test_host_record().fault_handlers_installed &&
                   test_host_record().text_screen_recorded && !test_host_record().break_checking &&
                   test_host_record().watcher_installed;
        end_program();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(at_entry, start_steps);
    EXPECT_TRUE(prepared);
}

TEST_F(Fresh, NormalEndRestoresInOrderWithoutPrompt) {
    test_host_log_details(true);
    test_host_set_consoles(true, true);
    std::size_t entry_calls = 0;
    const int status = run_program([&] {
        set_screen_mode(11);
        print_text("shown", EndOfLine::yes);
        entry_calls = test_host_record().calls.size();
        end_program();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(calls_after(entry_calls), (Calls{"leave_graphics", "remove_key_watcher", "break_on",
                                               "restore_fault_handlers", "exit"}));
    EXPECT_EQ(test_host_record().output, "");
    EXPECT_EQ(display_mode(), 0);
    EXPECT_FALSE(test_host_record().graphics_shown);
    EXPECT_FALSE(test_host_record().watcher_installed);
    EXPECT_FALSE(test_host_record().fault_handlers_installed);
}

TEST_F(Fresh, EntryThatReturnsEndsNormally) {
    EXPECT_EQ(run_program([] {}), 0);
    EXPECT_EQ(test_host_record().calls.back(), "exit");
}

TEST_F(Fresh, EndPutsBackTheBreakSettingFoundAtStart) {
    for (const bool at_start : {true, false}) {
        reset_everything();
        test_host_set_break_checking(at_start);
        EXPECT_EQ(run_program([] {
                      EXPECT_FALSE(test_host_record().break_checking);
                      end_program();
                  }),
                  0);
        EXPECT_EQ(test_host_record().break_checking, at_start) << "at start " << at_start;
    }
}

TEST_F(Fresh, EndWithoutDisplayUseLeavesTheScreenAlone) {
    EXPECT_EQ(run_program([] { end_program(); }), 0);
    const Calls& calls = test_host_record().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "leave_graphics"), 0);
}

// ---- Operating-system version ----

struct VersionCase {
    HostVersion version;
    int status;
    const char* output;
    bool runs;
};

TEST_F(Fresh, VersionCheckAtStart) {
    const std::string fatal = "\nrun-time error R6004\n- MS-DOS 2.10 or later required";
    const VersionCase cases[] = {
        {{1, 0}, 255, "", false},
        {{1, 99}, 255, "", false},
        {{2, 0}, 255, fatal.c_str(), false},
        {{2, 9}, 255, fatal.c_str(), false},
        {{2, 10}, 0, "", true},
        {{3, 0}, 0, "", true},
    };
    for (const VersionCase& c : cases) {
        reset_everything();
        // Both streams are the console: the fatal report still awaits no key.
        test_host_set_consoles(true, true);
        test_host_set_os_version(c.version);
        bool ran = false;
        EXPECT_EQ(run_program([&] {
                      ran = true;
                      end_program();
                  }),
                  c.status);
        const std::string where =
            "version " + std::to_string(c.version.major) + "." + std::to_string(c.version.minor);
        EXPECT_EQ(ran, c.runs) << where;
        EXPECT_EQ(test_host_record().output, c.output) << where;
        if (!c.runs) {
            // Nothing prepared, nothing restored, no key read: the exit is the only call.
            EXPECT_EQ(test_host_record().calls, Calls{"exit"}) << where;
        }
    }
}

// ---- Run-time error reports ----

TEST_F(Fresh, ReportWithBothStreamsConsoleHoldsItUntilAKey) {
    test_host_log_details(true);
    test_host_set_consoles(true, true);
    std::size_t entry_calls = 0;
    EXPECT_EQ(run_program([&] {
                  set_screen_mode(11);
                  entry_calls = test_host_record().calls.size();
                  fail_here();
              }),
              255);
    const std::string place = place_of(test_host_record().output);
    ASSERT_NE(place, "") << test_host_record().output;
    EXPECT_EQ(
        calls_after(entry_calls),
        (Calls{"write:\nIllegal function call in module MORVEL7  at address " + place +
                   "\n\nPress any key to return to system",
               "discard_input", "read_keystroke", "discard_input", "write:\n", "leave_graphics",
               "remove_key_watcher", "break_on", "restore_fault_handlers", "exit"}));
    EXPECT_EQ(test_host_record().keystroke_reads, 1);
}

TEST_F(Fresh, ReportWithAStreamRedirectedEndsAtOnce) {
    struct Consoles {
        bool input, output;
    };
    for (const Consoles c :
         {Consoles{false, false}, Consoles{true, false}, Consoles{false, true}}) {
        reset_everything();
        test_host_set_consoles(c.input, c.output);
        EXPECT_EQ(run_program([] { fail_here(); }), 255);
        const std::string& out = test_host_record().output;
        EXPECT_EQ(out,
                  "\nIllegal function call in module MORVEL7  at address " + place_of(out) + "\n")
            << "input " << c.input << ", output " << c.output;
        EXPECT_EQ(test_host_record().keystroke_reads, 0);
        EXPECT_EQ(test_host_record().input_discards, 0);
    }
}

TEST_F(Fresh, ReportTextOfEachNumber) {
    const std::pair<std::uint16_t, const char*> cases[] = {
        {5, "Illegal function call"}, {6, "Overflow"},
        {11, "Division by zero"},     {0, "Unprintable error"},
        {1, "Unprintable error"},     {7, "Unprintable error"},
        {255, "Unprintable error"},   {65535, "Unprintable error"},
    };
    for (const auto& [number, text] : cases) {
        reset_everything();
        EXPECT_EQ(test_host_run_to_exit([number = number] { raise_error_at(number, 0x00ABCDEF); }),
                  255);
        EXPECT_EQ(test_host_record().output,
                  std::string("\n") + text + " in module MORVEL7  at address 00AB:CDEF\n")
            << "error " << number;
    }
}

TEST_F(Fresh, FaultBecomesARunTimeErrorAtItsPlace) {
    struct Case {
        FaultKind kind;
        const char* message;
    };
    static constexpr Case cases[] = {
        {FaultKind::integer_divide, "Division by zero"},
        {FaultKind::float_divide, "Division by zero"},
        {FaultKind::invalid_operation, "Overflow"},
        {FaultKind::overflow, "Overflow"},
        {FaultKind::other_arithmetic, "Overflow"},
    };
    for (const Case& c : cases) {
        reset_everything();
        static FaultKind kind;
        kind = c.kind;
        EXPECT_EQ(run_program([] { test_host_fault(kind, 0x1234F00D); }), 255);
        EXPECT_EQ(test_host_record().output,
                  std::string("\n") + c.message + " in module MORVEL7  at address 1234:F00D\n");
    }
}

TEST_F(Fresh, PlaceIdentifiesTheCallAndRepeatsOnEveryRun) {
    const std::string first = place_of(run_failing(fail_here));
    const std::string again = place_of(run_failing(fail_here));
    const std::string other = place_of(run_failing(fail_there));
    ASSERT_NE(first, "");
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // The place lies in the calling function, just after the call.
    run_failing(fail_here);
    expect_place_after_mark(first);
}

// A service that refuses its arguments names the program's call of the service, so that each
// call site has its own place. The empty statement after each call keeps it a real call rather
// than a jump.
#define NOT_A_TAIL_CALL asm volatile("" ::: "memory")
[[gnu::noinline]] void bad_mode() {
    mark_place();
    set_screen_mode(5);
    NOT_A_TAIL_CALL;
}
[[gnu::noinline]] void bad_locate() {
    mark_place();
    locate(0, 1);
    NOT_A_TAIL_CALL;
}
[[gnu::noinline]] void bad_viewport() {
    set_screen_mode(11);
    mark_place();
    set_viewport(1, 1, 1, 9, -1, -1, 0);
    NOT_A_TAIL_CALL;
}
[[gnu::noinline]] void bad_point() {
    set_screen_mode(11);
    set_viewport(1, 67, 639, 479, -1, -1, 0);
    set_graphics_point(32767, 0);
    mark_place();
    take_graphics_point();
    NOT_A_TAIL_CALL;
}
[[gnu::noinline]] void bad_circle() {
    set_screen_mode(11);
    mark_place();
    draw_circle(-1.0f, 1);
    NOT_A_TAIL_CALL;
}
[[gnu::noinline]] void bad_circle_centre() {
    mark_place();
    draw_circle(1.0f, 1);
    NOT_A_TAIL_CALL;
}
[[gnu::noinline]] void bad_rounding() {
    mark_place();
    round_to_int(40000.0);
    NOT_A_TAIL_CALL;
}
[[gnu::noinline]] void bad_comparison() {
    mark_place();
    compare_values(std::nan(""), 1.0);
    NOT_A_TAIL_CALL;
}

TEST_F(Fresh, FailingServicePlacesTheErrorAtItsCaller) {
    for (void (*const caller)() : {bad_mode, bad_locate, bad_viewport, bad_point, bad_circle,
                                   bad_circle_centre, bad_rounding, bad_comparison}) {
        const std::string place = place_of(run_failing(caller));
        ASSERT_NE(place, "");
        expect_place_after_mark(place);
    }
}

// Faults that no trap reports, where the program looks for them itself: each function makes one
// and passes the value on, as the program's arithmetic does.
namespace {

volatile int int_zero = 0;
volatile int int_one = 1;
volatile int int_sink = 0;
volatile double zero = 0.0;
volatile double one = 1.0;
volatile double largest = 1.0e308;
volatile double sink = 0.0;
volatile float single_zero = 0.0f;
volatile float single_one = 1.0f;

[[gnu::noinline]] void divide_ints() {
    mark_place();
    int_sink = int_one / int_zero;
    NOT_A_TAIL_CALL;
}
[[gnu::noinline]] void divide_then_compare() {
    mark_place();
    compare_values(one / zero, 0.0);
    NOT_A_TAIL_CALL;
}
// The infinity is out of the rounding's range too: the division is the fault reported.
[[gnu::noinline]] void divide_then_round() {
    mark_place();
    round_to_int(one / zero);
    NOT_A_TAIL_CALL;
}
[[gnu::noinline]] void invalid_then_round() {
    mark_place();
    round_to_int(zero / zero);
    NOT_A_TAIL_CALL;
}
[[gnu::noinline]] void overflow_then_compare() {
    mark_place();
    compare_values(largest * largest, 0.0);
    NOT_A_TAIL_CALL;
}
[[gnu::noinline]] void divide_then_end() {
    mark_place();
    sink = one / zero;
    end_program();
}
// Singles: the operands are handed to a check other than Doubles where no flag records it.
[[gnu::noinline]] void divide_singles_then_compare() {
    mark_place();
    compare_values(single_one / single_zero, 0.0);
    NOT_A_TAIL_CALL;
}
// An infinity divided by zero is no fault: the overflow before it is the one reported.
[[gnu::noinline]] void overflow_then_divide() {
    mark_place();
    compare_values(largest * largest / zero, 0.0);
    NOT_A_TAIL_CALL;
}
// The infinity of the division makes an invalid operation: the division is the fault reported.
[[gnu::noinline]] void divide_and_invalid_then_compare() {
    mark_place();
    sink = one / zero;
    compare_values(sink - sink, 0.0);
    NOT_A_TAIL_CALL;
}

}  // namespace

TEST_F(Fresh, UntrappedFaultIsReportedInTheFunctionThatMadeIt) {
    if (!program_checks_faults) {
        GTEST_SKIP() << "this processor traps the faults at their instruction (the real host's "
                        "fault test); the program looks for none";
    }
    const struct {
        const char* name;
        void (*fault)();
        std::uint16_t number;
    } cases[] = {
        {"integer division", divide_ints, 11},
        {"division, then a comparison", divide_then_compare, 11},
        {"division, then a rounding", divide_then_round, 11},
        {"invalid operation, then a rounding", invalid_then_round, 6},
        {"overflow, then a comparison", overflow_then_compare, 6},
        {"division, then the end", divide_then_end, 11},
        {"division and invalid operation", divide_and_invalid_then_compare, 11},
        {"division of Singles", divide_singles_then_compare, 11},
        {"overflow, then a division of its infinity", overflow_then_divide, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = run_failing(c.fault);
        // Appended piece by piece: GCC 12 sees a false overlap in "\n" + std::string at -O3.
        std::string report = "\n";
        report += error_line(c.number);
        report += " in module";
        EXPECT_EQ(output.rfind(report, 0), 0u) << output;
        const std::string place = place_of(output);
        ASSERT_NE(place, "") << output;
        expect_place_after_mark(place);
    }
    // An overflow whose infinity no service sees: the flags still hold it at the end; where no
    // flag records it, nothing of it is left to report.
    reset_everything();
    const int status = run_program([] {
        sink = largest * largest;
        end_program();
    });
    EXPECT_EQ(status, faults_found_by_value ? 0 : 255) << test_host_record().output;
#if defined(FE_DIVBYZERO)
    // A flag raised before the start is none of the run's.
    reset_everything();
    std::feraiseexcept(FE_DIVBYZERO);
    EXPECT_EQ(run_program([] {}), 0) << test_host_record().output;
#endif
}

TEST_F(Fresh, DisplayThatCannotShowTheModeLeavesTheReportOnTheTextScreen) {
    test_host_set_consoles(true, true);
    test_host_set_graphics_available(false);
    EXPECT_EQ(run_program([] { set_screen_mode(11); }), 255);
    const std::string& out = test_host_record().output;
    EXPECT_EQ(out, "\nIllegal function call in module MORVEL7  at address " + place_of(out) +
                       "\n\nPress any key to return to system\n");
    EXPECT_EQ(display_mode(), 0);
    const Calls& calls = test_host_record().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "leave_graphics"), 0);
}

// ---- The key watcher and the key wait ----

// Waits with `events` scripted and a final key behind them; returns how many events the wait
// used, or -1 if the wait did not end before the final key.
int events_used_by_wait(const std::vector<ScanCode>& events) {
    std::vector<ScanCode> script = events;
    script.push_back(scan_b);
    test_host_script_wait_keys(script);
    wait_for_key();
    const int left = int(test_host_scripted_keys_left());
    return left == 0 ? -1 : int(script.size()) - left;
}

TEST_F(Fresh, EveryKeyGoingDownEndsTheWait) {
    const std::vector<ScanCode> cases[] = {
        {scan_left_shift},
        {scan_right_shift},
        {scan_ctrl},
        {scan_alt},
        {scan_caps_lock},
        {scan_num_lock},
        {scan_scroll_lock},
        {scan_a},
        {scan_f1},
        {scan_extended_prefix, scan_up_arrow},
        {scan_extended_prefix, scan_ctrl},
        {scan_extended_prefix, scan_alt},
    };
    for (const std::vector<ScanCode>& events : cases) {
        reset_everything();
        EXPECT_EQ(events_used_by_wait(events), int(events.size()))
            << "last event " << int(events.back());
    }
}

TEST_F(Fresh, KeyGoingUpOrAPrefixDoesNotEndTheWait) {
    EXPECT_EQ(events_used_by_wait({key_up(scan_a), key_up(scan_left_shift), scan_extended_prefix,
                                   scan_pause_prefix, key_up(scan_caps_lock), scan_extended_prefix,
                                   key_up(scan_up_arrow), scan_a}),
              8);
}

TEST_F(Fresh, KeyBeforeTheWaitDoesNotEndIt) {
    EXPECT_EQ(run_program([] {
                  test_host_key_event(scan_a);  // typed while the program runs
                  test_host_key_event(scan_left_shift);
                  // Releasing the keys held when the wait began does not end it either; the
                  // automatic repeat of a held key, a key going down, does.
                  EXPECT_EQ(events_used_by_wait({key_up(scan_a), scan_a}), 2);
                  end_program();
              }),
              0);
}

TEST_F(Fresh, WaitWithoutAKeyAfterItNeverEnds) {
    EXPECT_THROW(run_program([] {
                     test_host_key_event(scan_a);
                     test_host_script_wait_keys({key_up(scan_a)});
                     wait_for_key();
                 }),
                 RunHandedBack);
}

TEST_F(Fresh, KeyThatEndsTheWaitReachesKeyboardInput) {
    test_host_script_wait_keys({scan_a, key_up(scan_a)});
    EXPECT_EQ(run_program([] {
                  wait_for_key();
                  end_program();
              }),
              0);
    EXPECT_EQ(test_host_record().keys_passed_on, std::vector<ScanCode>{scan_a});
    EXPECT_EQ(test_host_record().output, "");
}

// Closing the window: during the key wait it is the key; before the wait it ends the run with
// status 1, nothing printed and nothing after it run.
TEST_F(Fresh, WindowCloseIsTheKeyInTheWaitAndEndsTheRunBeforeIt) {
    test_host_script_wait_close();
    EXPECT_EQ(run_program([] {
                  set_screen_mode(11);
                  wait_for_key();
                  print_text("after the wait", EndOfLine::yes);
              }),
              0);
    EXPECT_EQ(row_text(display_raster(), 1), "after the wait");

    reset_everything();
    EXPECT_EQ(run_program([] {
                  set_screen_mode(11);
                  test_host_window_event(WindowEvent::close_request);
                  print_text("not reached", EndOfLine::yes);
              }),
              1);
    EXPECT_EQ(row_text(display_raster(), 1), "");
    EXPECT_EQ(test_host_record().output, "");
}

TEST_F(Fresh, WaitInstallsTheWatcherWhenMissing) {
    test_host_script_wait_keys({scan_a});
    wait_for_key();
    EXPECT_TRUE(test_host_record().watcher_installed);
}

struct Combination {
    std::vector<ScanCode> events;  // the last one is judged
    KeyDisposition last;
};

TEST_F(Fresh, WatcherDropsOnlyTheTwoCombinations) {
    const auto drop = KeyDisposition::drop;
    const auto pass = KeyDisposition::pass_on;
    const Combination cases[] = {
        {{scan_num_lock}, pass},
        {{scan_ctrl, scan_num_lock}, drop},
        {{scan_extended_prefix, scan_ctrl, scan_num_lock}, drop},  // right Ctrl
        {{scan_pause_prefix, scan_ctrl, scan_num_lock}, drop},
        {{scan_ctrl, key_up(scan_num_lock)}, pass},
        {{scan_ctrl, key_up(scan_ctrl), scan_num_lock}, pass},
        {{scan_alt, scan_num_lock}, pass},
        {{scan_scroll_lock}, pass},
        {{scan_ctrl, scan_scroll_lock}, pass},
        {{scan_alt, scan_scroll_lock}, pass},
        {{scan_ctrl, scan_alt, scan_scroll_lock}, drop},
        {{scan_alt, scan_ctrl, scan_scroll_lock}, drop},
        {{scan_extended_prefix, scan_ctrl, scan_extended_prefix, scan_alt, scan_scroll_lock}, drop},
        {{scan_ctrl, scan_alt, key_up(scan_scroll_lock)}, pass},
        {{scan_ctrl, scan_alt, key_up(scan_alt), scan_scroll_lock}, pass},
        {{scan_ctrl, scan_alt, scan_a}, pass},
        {{scan_extended_prefix}, pass},
        {{scan_pause_prefix}, pass},
    };
    for (const Combination& c : cases) {
        reset_everything();
        KeyDisposition last = pass;
        for (const ScanCode code : c.events)
            last = key_watcher(code);
        std::string events;
        for (const ScanCode code : c.events)
            events += std::to_string(code) + " ";
        EXPECT_EQ(last, c.last) << "events " << events;
    }
}

TEST_F(Fresh, DroppedCombinationStillEndsTheWait) {
    key_watcher(scan_ctrl);
    test_host_script_wait_keys({scan_num_lock});
    wait_for_key();
    EXPECT_EQ(test_host_scripted_keys_left(), 0u);
    EXPECT_TRUE(test_host_record().keys_passed_on.empty());
}
