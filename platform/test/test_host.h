// Controls of the test host: the in-memory implementation of host.h that the tests and the
// full-run harness link instead of the real window and terminal.
//
// Key events and window events are scripted and reach the program through the handlers it
// installed; console
// flags, the OS version, the clock and the display's abilities are settable; standard output is
// captured; and the end of the program is thrown as TestHostExit, so a test can see the status
// without the test runner ending.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"

// Thrown by host_exit.
struct TestHostExit {
    std::uint8_t status;
};

struct TestHostRecord {
    std::string output;              // everything written to standard output
    std::vector<std::string> calls;  // the host calls made, in order, by name
    int clock_reads = 0;
    int keystroke_reads = 0;
    int input_discards = 0;
    int bells = 0;
    bool graphics_shown = false;  // between host_enter_graphics and host_leave_graphics
    bool watcher_installed = false;
    bool ctrl_c_ignored = false;
    bool break_checking = true;
    bool fault_handlers_installed = false;
    bool text_screen_recorded = false;
    std::vector<ScanCode> keys_passed_on;  // key events that reached normal keyboard input
};

// Back to the defaults: both streams redirected, OS version 6.1, a display that can show the
// mode, the clock at 00:00:00.00, no scripted keys, nothing recorded.
void test_host_reset();

const TestHostRecord& test_host_record();

void test_host_set_consoles(bool input_is_console, bool output_is_console);
void test_host_set_os_version(HostVersion version);
void test_host_set_graphics_available(bool available);
// The host's own break-checking setting, as the program finds it at start.
void test_host_set_break_checking(bool on);

// Also logs the queries (os_version, input_is_console, output_is_console, break_checking) and
// the standard output writes in the call log; consecutive writes join into one "write:<text>".
void test_host_log_details(bool on);
// Called with the name of every call as it is logged, before the call acts (to look at the
// program's state then).
void test_host_on_call(void (*observer)(const char* name));

// Each clock read takes the next queued reading; the last one repeats once the queue is empty.
void test_host_queue_clock(const std::vector<ClockReading>& readings);
// Reads the machine's real local time instead (for the full-run harness).
void test_host_use_real_clock();
// Called at every clock read, before the reading is returned (to look at the screen then).
void test_host_on_clock_read(void (*observer)());

// Delivers one key event through the installed watcher now and returns what the watcher did
// with it (pass_on when no watcher is installed).
KeyDisposition test_host_key_event(ScanCode code);
// Events delivered, in order, once the program waits for a key. The first event that ends the
// wait ends the delivery; the rest stay scripted. A wait that the scripted events do not end is
// handed back (WaitEnd::run_handed_back), as the real host hands back a run that is not the
// last.
void test_host_script_wait_keys(const std::vector<ScanCode>& codes);
// How many scripted events have not been delivered yet.
std::size_t test_host_scripted_keys_left();

// A close of the window delivered once the program waits, after the keys scripted before it.
void test_host_script_wait_close();
// Delivers one window event through the installed handler now and returns the program's answer
// (a close without a handler ends the process with status 1, as on the real host).
WindowEventAnswer test_host_window_event(WindowEvent event);

// Calls the installed fault handler as a processor fault would.
void test_host_fault(FaultKind kind, std::uint32_t place);

// Runs `body` and returns the exit status it ended with, or -1 if it returned without ending.
template <typename Body>
int test_host_run_to_exit(Body&& body) {
    try {
        body();
    } catch (const TestHostExit& end) {
        return end.status;
    }
    return -1;
}
