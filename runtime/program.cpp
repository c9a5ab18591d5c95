// Program start, the key watcher and key wait, the orderly end and run-time error reports.
#include <array>
#include <atomic>
#include <memory>
#include <string_view>
#include <type_traits>

#include "runtime/arithmetic_faults.h"
#include "runtime/program.h"

namespace {

struct ProgramState {
    std::uint16_t error_number = 0;            // 0 unless a run-time error is being reported
    std::uint8_t exit_status = 0;              // 0, or 255 once a run-time error is reported
    std::atomic<bool> key_wait_active{false};  // set by wait_for_key, cleared by the watcher
    bool input_is_console = false;
    bool output_is_console = false;
    bool break_setting_at_start = false;
    bool watcher_installed = false;
    bool ctrl_held = false;  // modifier state seen by the watcher, for the two dropped keys
    bool alt_held = false;
    // From the final wait on, closing the window counts as the key; before it, it abandons the
    // run. Read on the thread of window events.
    std::atomic<bool> close_is_key{false};
    ScreenRestore restore_screen = nullptr;  // registered by the first display operation
};

ProgramState state;

// The program module's name as reports show it: a field of 8 characters.
constexpr std::string_view module_name = "MORVEL7 ";

void write(std::string_view text) {
    host_write_output(text.data(), text.size());
}

std::string_view message_of(std::uint16_t number) {
    switch (number) {
        case error_illegal_function_call:
            return "Illegal function call";
        case error_overflow:
            return "Overflow";
        case error_division_by_zero:
            return "Division by zero";
        default:
            return "Unprintable error";
    }
}

// Four upper-case hexadecimal digits.
std::array<char, 4> hex4(std::uint16_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    return {digits[value >> 12], digits[(value >> 8) & 15], digits[(value >> 4) & 15],
            digits[value & 15]};
}

void busy_delay() {
    for (int round = 0; round < 200; ++round) {
        for (int step = 0; step < 1000; ++step) {
            asm volatile("");  // an empty step the compiler may not remove
        }
    }
}

void install_key_watcher() {
    host_install_key_watcher(key_watcher);
    state.watcher_installed = true;
}

void end_key_wait() {
    state.key_wait_active.store(false);
    state.key_wait_active.notify_all();
}

WindowEventAnswer window_event(WindowEvent event) {
    switch (event) {
        case WindowEvent::close_request:
            if (!state.close_is_key.load()) host_exit(1);  // abandoned: no report, no end sequence
            end_key_wait();
            return WindowEventAnswer::taken_as_key;
    }
    return WindowEventAnswer::ignored;
}

[[noreturn]] void run_end_sequence() {
    // The program is ending: a close completes the key read of the report, if there is one.
    state.close_is_key.store(true);
    if (state.error_number != 0 && state.input_is_console && state.output_is_console) {
        // Hold the report on screen until a key is read.
        write("\nPress any key to return to system");
        busy_delay();
        host_discard_input();
        host_read_keystroke();
        host_discard_input();
        write("\n");
    }
    if (state.restore_screen != nullptr) state.restore_screen();
    host_remove_key_watcher();
    state.watcher_installed = false;
    host_set_break_checking(state.break_setting_at_start);
    host_restore_fault_handlers();
    host_exit(state.exit_status);
}

void fault_to_error(FaultKind kind, std::uint32_t place) {
    switch (kind) {
        case FaultKind::integer_divide:
        case FaultKind::float_divide:
            raise_error_at(error_division_by_zero, place);
        case FaultKind::invalid_operation:
        case FaultKind::overflow:
        case FaultKind::other_arithmetic:
            break;
    }
    raise_error_at(error_overflow, place);
}

[[noreturn]] void fatal_start_up_report() {
    write("\nrun-time error R6004\n- MS-DOS 2.10 or later required");
    host_exit(255);
}

bool version_below(HostVersion version, int major, int minor) {
    return version.major < major || (version.major == major && version.minor < minor);
}

}  // namespace

void program_start(ProgramEntry entry) {
    const HostVersion version = host_os_version();
    if (version_below(version, 2, 0)) host_exit(255);
    if (version_below(version, 2, 10)) fatal_start_up_report();
    host_ignore_ctrl_c();
    host_install_fault_handlers(fault_to_error);
    host_record_text_screen();
    state.input_is_console = host_input_is_console();
    state.output_is_console = host_output_is_console();
    state.break_setting_at_start = host_break_checking();
    host_set_break_checking(false);
    install_key_watcher();
    host_install_window_event_handler(window_event);
    entry();
    end_program();
}

KeyDisposition key_watcher(ScanCode code) {
    // A prefix of an extended key passes on; the code after it is an event of its own.
    if (code == scan_extended_prefix || code == scan_pause_prefix) return KeyDisposition::pass_on;
    const bool down = code < scan_key_up_bit;
    if (down && state.key_wait_active.load()) end_key_wait();
    const ScanCode key = code & ~scan_key_up_bit;
    if (key == scan_ctrl) state.ctrl_held = down;
    if (key == scan_alt) state.alt_held = down;
    if (down && key == scan_num_lock && state.ctrl_held) return KeyDisposition::drop;
    if (down && key == scan_scroll_lock && state.ctrl_held && state.alt_held) {
        return KeyDisposition::drop;
    }
    return KeyDisposition::pass_on;
}

void wait_for_key() {
    if (!state.watcher_installed) install_key_watcher();
    state.close_is_key.store(true);
    state.key_wait_active.store(true);
    if (host_wait_for_key(state.key_wait_active) == WaitEnd::run_handed_back) {
        throw RunHandedBack{};
    }
}

[[gnu::noinline]] void end_program() {
    // A fault no service found and no trap reported is reported here at the latest.
    if (float_exceptions_raised()) report_float_exceptions(__builtin_return_address(0));
    state.error_number = 0;
    run_end_sequence();
}

[[gnu::noinline]] void raise_error(std::uint16_t number) {
    raise_error_at(number, host_code_offset(__builtin_return_address(0)));
}

void raise_error_from(std::uint16_t number, const void* return_address) {
    raise_error_at(number, host_code_offset(return_address));
}

void raise_error_from(std::uint16_t number, CallerPlace place) {
#if defined(__wasm__)
    raise_error_at(number, host_code_offset_of_call(place.service));
#else
    raise_error_from(number, place.return_address);
#endif
}

void raise_error_at(std::uint16_t number, std::uint32_t place) {
    state.error_number = number;
    state.exit_status = 255;
    const auto high = hex4(std::uint16_t(place >> 16));
    const auto low = hex4(std::uint16_t(place & 0xFFFF));
    write("\n");
    write(message_of(number));
    write(" in ");
    write("module ");
    write(module_name);
    write(" at address ");
    write({high.data(), high.size()});
    write(":");
    write({low.data(), low.size()});
    write("\n");
    run_end_sequence();
}

void register_screen_restore(ScreenRestore restore) {
    state.restore_screen = restore;
}

void reset_program_state() {
    // The atomics cannot be assigned: a fresh state is made in the place of the old one, which
    // needs no destruction.
    static_assert(std::is_trivially_destructible_v<ProgramState>);
    std::construct_at(&state);
}

void reset_key_wait() {
    state.key_wait_active.store(false);
    state.close_is_key.store(false);
}
