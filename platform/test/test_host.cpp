// The test host: host.h in memory. See test_host.h for what a test can set and observe.
#include "platform/test/test_host.h"

#include <cfenv>
#include <deque>

#include "platform/system.h"

namespace {

// One scripted event of a key wait: a key, or the window closed.
struct WaitEvent {
    bool close;
    ScanCode code;
};

struct TestHostState {
    TestHostRecord record;
    bool input_is_console = false;
    bool output_is_console = false;
    HostVersion version{6, 1};
    bool graphics_available = true;
    bool real_clock = false;
    std::deque<ClockReading> clock_queue;
    ClockReading last_clock{0, 0, 0, 0};
    std::deque<WaitEvent> wait_events;
    KeyWatcher watcher = nullptr;
    WindowEventHandler window_event_handler = nullptr;
    FaultHandler fault_handler = nullptr;
    void (*clock_observer)() = nullptr;
    bool log_details = false;
    void (*call_observer)(const char* name) = nullptr;
};

TestHostState host;

void log_call(const char* name) {
    host.record.calls.emplace_back(name);
    if (host.call_observer != nullptr) host.call_observer(name);
}

void log_query(const char* name) {
    if (host.log_details) log_call(name);
}

// Consecutive writes join into one entry, so the log does not depend on how a text was split.
void log_write(const char* text, std::size_t length) {
    if (!host.log_details) return;
    std::vector<std::string>& calls = host.record.calls;
    if (calls.empty() || calls.back().rfind("write:", 0) != 0) calls.emplace_back("write:");
    calls.back().append(text, length);
}

// Hands one key event to the watcher and records it when it reaches normal keyboard input.
KeyDisposition deliver(ScanCode code) {
    const KeyDisposition disposition =
        host.watcher != nullptr ? host.watcher(code) : KeyDisposition::pass_on;
    if (disposition == KeyDisposition::pass_on) host.record.keys_passed_on.push_back(code);
    return disposition;
}

WindowEventAnswer deliver_window_event(WindowEvent event) {
    if (host.window_event_handler != nullptr) return host.window_event_handler(event);
    host_exit(1);
}

}  // namespace

void test_host_reset() {
    host = TestHostState{};
}

const TestHostRecord& test_host_record() {
    return host.record;
}

void test_host_set_consoles(bool input_is_console, bool output_is_console) {
    host.input_is_console = input_is_console;
    host.output_is_console = output_is_console;
}

void test_host_set_os_version(HostVersion version) {
    host.version = version;
}

void test_host_set_graphics_available(bool available) {
    host.graphics_available = available;
}

void test_host_set_break_checking(bool on) {
    host.record.break_checking = on;
}

void test_host_log_details(bool on) {
    host.log_details = on;
}

void test_host_on_call(void (*observer)(const char* name)) {
    host.call_observer = observer;
}

void test_host_queue_clock(const std::vector<ClockReading>& readings) {
    host.clock_queue.insert(host.clock_queue.end(), readings.begin(), readings.end());
}

void test_host_use_real_clock() {
    host.real_clock = true;
}

void test_host_on_clock_read(void (*observer)()) {
    host.clock_observer = observer;
}

KeyDisposition test_host_key_event(ScanCode code) {
    return deliver(code);
}

void test_host_script_wait_keys(const std::vector<ScanCode>& codes) {
    for (const ScanCode code : codes)
        host.wait_events.push_back({false, code});
}

void test_host_script_wait_close() {
    host.wait_events.push_back({true, 0});
}

std::size_t test_host_scripted_keys_left() {
    return host.wait_events.size();
}

WindowEventAnswer test_host_window_event(WindowEvent event) {
    return deliver_window_event(event);
}

void test_host_fault(FaultKind kind, std::uint32_t place) {
    if (host.fault_handler != nullptr) host.fault_handler(kind, place);
}

// ---- host.h ----

void host_run(HostEntry entry) {
    entry();
    host_exit(0);
}

bool host_enter_graphics(const std::uint8_t*) {
    log_call("enter_graphics");
    if (!host.graphics_available) return false;
    host.record.graphics_shown = true;
    return true;
}

void host_leave_graphics() {
    log_call("leave_graphics");
    host.record.graphics_shown = false;
}

void host_install_window_event_handler(WindowEventHandler handler) {
    host.window_event_handler = handler;
}

void host_sound_bell() {
    ++host.record.bells;
}

void host_install_key_watcher(KeyWatcher watcher) {
    log_call("install_key_watcher");
    host.watcher = watcher;
    host.record.watcher_installed = true;
}

void host_remove_key_watcher() {
    log_call("remove_key_watcher");
    host.watcher = nullptr;
    host.record.watcher_installed = false;
}

WaitEnd host_wait_for_key(std::atomic<bool>& key_wait_active) {
    log_call("wait_for_key");
    while (key_wait_active.load()) {
        // No scripted event can end the wait: the run is handed back, as the real host hands
        // back a run that is not the last.
        if (host.wait_events.empty() || host.watcher == nullptr) return WaitEnd::run_handed_back;
        const WaitEvent event = host.wait_events.front();
        host.wait_events.pop_front();
        if (event.close) {
            deliver_window_event(WindowEvent::close_request);
        } else {
            deliver(event.code);
        }
    }
    return WaitEnd::key;
}

void host_write_output(const char* text, std::size_t length) {
    host.record.output.append(text, length);
    log_write(text, length);
}

void host_discard_input() {
    log_call("discard_input");
    ++host.record.input_discards;
}

void host_read_keystroke() {
    log_call("read_keystroke");
    ++host.record.keystroke_reads;
}

bool host_input_is_console() {
    log_query("input_is_console");
    return host.input_is_console;
}

bool host_output_is_console() {
    log_query("output_is_console");
    return host.output_is_console;
}

HostVersion host_os_version() {
    log_query("os_version");
    return host.version;
}

bool host_break_checking() {
    log_query("break_checking");
    return host.record.break_checking;
}

void host_set_break_checking(bool on) {
    log_call(on ? "break_on" : "break_off");
    host.record.break_checking = on;
}

void host_ignore_ctrl_c() {
    log_call("ignore_ctrl_c");
    host.record.ctrl_c_ignored = true;
}

void host_record_text_screen() {
    log_call("record_text_screen");
    host.record.text_screen_recorded = true;
}

void host_install_fault_handlers(FaultHandler handler) {
    log_call("install_fault_handlers");
    // As on the real host, a run starts with no floating-point exception raised.
    std::feclearexcept(FE_ALL_EXCEPT);
    host.fault_handler = handler;
    host.record.fault_handlers_installed = true;
}

void host_restore_fault_handlers() {
    log_call("restore_fault_handlers");
    host.fault_handler = nullptr;
    host.record.fault_handlers_installed = false;
}

ClockReading host_read_clock() {
    ++host.record.clock_reads;
    if (host.clock_observer != nullptr) host.clock_observer();
    if (host.real_clock) return local_time_of_day();
    if (!host.clock_queue.empty()) {
        host.last_clock = host.clock_queue.front();
        host.clock_queue.pop_front();
    }
    return host.last_clock;
}

void host_exit(std::uint8_t status) {
    log_call("exit");
    throw TestHostExit{status};
}
