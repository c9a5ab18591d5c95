// The host layer: everything the program needs from the machine it runs on, as plain functions,
// and every type and constant that crosses between the two.
//
// Two hosts implement this list: the real one (platform/real/: an SDL2 window for the graphics
// screen, the terminal or console for the text screen; with the system's own calls for signals,
// faults, clock and exit behind platform/system.h, in platform/posix/ or platform/windows/) and
// the test host (platform/test/: all in memory, scripted keys and window events, a set clock,
// captured output). Only the files of platform/ include SDL or system headers, and they include
// nothing of the program but this header and the raster's layout: the program reaches the host
// through these functions, the host reaches the program only through the entry and the handlers the
// program hands it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// ---- Process ----

// The program's part of the process: prepares what it needs and runs to its end through
// host_exit. The executable's main hands it to host_run.
using HostEntry = void (*)();

// Runs `entry` with every host service ready (the real host runs it on a thread of its own and
// keeps the window on the main thread). Does not return.
[[noreturn]] void host_run(HostEntry entry);

// Ends the process with `status`, after putting back what the host changed. May be called from
// any thread the host calls the program on. The test host throws instead, so a test can observe
// the end.
[[noreturn]] void host_exit(std::uint8_t status);

// The run's boundary. A process runs the program's run once, or several times over when the
// executable asks the real host for repeated runs (platform/real/app_host.h, which the
// program never sees). Every run but the last ends in its final key wait: host_wait_for_key
// returns WaitEnd::run_handed_back at once instead of waiting, and the program ends the run its
// own way (runtime/program.h); the executable then sets the run's state back and calls the
// program's run again. So the program may assume:
//  - host_exit ends the process and never returns; every other service returns, and no
//    exception of the host's comes out of any;
//  - it is entered anew for each run with its state set back, as at start; what a run left on
//    the screen when it was handed back stays untouched until then.
// (The test host's host_exit throws TestHostExit through the program's frames to end a test.)

// ---- Graphics screen ----

// Opens the 640x480 two-colour screen showing `raster` live (the layout of
// platform/raster_layout.h). The host only reads the raster, with relaxed atomic loads, so the
// program may keep writing it while it is shown. Returns false, and changes nothing, when the
// machine cannot show such a screen.
bool host_enter_graphics(const std::uint8_t* raster);

// Closes the graphics screen; the text screen found at start is the one in use again.
void host_leave_graphics();

// What happens to the graphics screen other than keys.
enum class WindowEvent : std::uint8_t {
    close_request,  // the user asked to close the window
};

// What the program made of a window event.
enum class WindowEventAnswer : std::uint8_t {
    taken_as_key,  // completes a waiting keystroke read, as a key would
    ignored,
};

// Called on the thread that receives window events; quick, never blocking. It may end the
// process through host_exit. Without a handler a close request ends the process with status 1.
using WindowEventHandler = WindowEventAnswer (*)(WindowEvent event);
void host_install_window_event_handler(WindowEventHandler handler);

// ---- Keyboard ----

// One key event as the PC keyboard reports it: a set-1 scan code, below 0x80 for a key going
// down and the same code plus 0x80 for it going up. 0xE0 (and 0xE1) prefix an extended key; the
// code after the prefix arrives as an event of its own.
using ScanCode = std::uint8_t;

// The codes that the program, the hosts and the tests name.
inline constexpr ScanCode scan_key_up_bit = 0x80;
inline constexpr ScanCode scan_extended_prefix = 0xE0;
inline constexpr ScanCode scan_pause_prefix = 0xE1;
inline constexpr ScanCode scan_escape = 0x01;
inline constexpr ScanCode scan_ctrl = 0x1D;
inline constexpr ScanCode scan_a = 0x1E;
inline constexpr ScanCode scan_left_shift = 0x2A;
inline constexpr ScanCode scan_b = 0x30;
inline constexpr ScanCode scan_right_shift = 0x36;
inline constexpr ScanCode scan_alt = 0x38;
inline constexpr ScanCode scan_space = 0x39;
inline constexpr ScanCode scan_caps_lock = 0x3A;
inline constexpr ScanCode scan_f1 = 0x3B;
inline constexpr ScanCode scan_num_lock = 0x45;
inline constexpr ScanCode scan_scroll_lock = 0x46;
inline constexpr ScanCode scan_up_arrow = 0x48;  // keypad 8; the cursor key is 0xE0 0x48

// The same key going up.
constexpr ScanCode key_up(ScanCode code) {
    return ScanCode(code | scan_key_up_bit);
}

enum class KeyDisposition : std::uint8_t { pass_on, drop };

// The watcher sees every key event before normal keyboard input does. The host calls it on the
// thread that receives key events; it must be quick and must not block.
using KeyWatcher = KeyDisposition (*)(ScanCode code);

void host_install_key_watcher(KeyWatcher watcher);
void host_remove_key_watcher();

// What ended a key wait.
enum class WaitEnd : std::uint8_t {
    key,  // `key_wait_active` is clear, the executable asked for no wait, or no key can come
    run_handed_back,  // the run is not the process's last (the run's boundary, under Process)
};

// Blocks the program until `key_wait_active` is clear. The program's key watcher (or window
// event handler) clears it and notifies the atomic. It returns `key` with the flag still set once
// no key can come any more (no window, or one another program destroyed, and no terminal to type
// into), as after a key. In a run that is not the last it returns run_handed_back at once,
// without waiting.
[[nodiscard]] WaitEnd host_wait_for_key(std::atomic<bool>& key_wait_active);

// ---- Terminal: the text screen and the standard streams ----

// Records the text screen found at start so that leaving the graphics screen and ending the
// process return to it exactly.
void host_record_text_screen();

void host_write_output(const char* text, std::size_t length);
// Drops every keystroke waiting in standard input.
void host_discard_input();
// Waits for one keystroke on standard input and reads it without echo. A key in the window, or
// a window event the program takes as a key, completes it too.
void host_read_keystroke();
bool host_input_is_console();
bool host_output_is_console();

// Whether the host checks for Ctrl+C (on a terminal: its signal keys are live).
bool host_break_checking();
void host_set_break_checking(bool on);

// Sounds the console bell without blocking.
void host_sound_bell();

// ---- Faults and signals ----

// Replaces the host's Ctrl+C handler by one that does nothing, for the rest of the process.
void host_ignore_ctrl_c();

// The processor and floating-point faults the host reports to the program.
enum class FaultKind : std::uint8_t {
    integer_divide,     // an integer division by zero
    float_divide,       // a floating-point division by zero
    invalid_operation,  // a floating-point invalid operation
    overflow,           // a floating-point or integer overflow
    other_arithmetic,   // any other arithmetic fault
};

// The host calls the handler on the faulting thread with the kind of fault and the code offset
// of the faulting instruction; the handler does not return.
using FaultHandler = void (*)(FaultKind kind, std::uint32_t place);
void host_install_fault_handlers(FaultHandler handler);
void host_restore_fault_handlers();

// The offset of a code address from the executable's load base, the same on every run.
std::uint32_t host_code_offset(const void* address);

#if defined(__wasm__)
// The code offset of the pending call of `function`, a function of the program whose frame is on
// this thread's stack: the place of that call in its caller. WebAssembly's code reads a return
// address only from the engine's stack trace, microseconds each, so a service called on every
// circle names itself instead, and its call is looked up only when it raises an error.
std::uint32_t host_code_offset_of_call(const void* function);
#endif

// ---- Clock and system ----

struct ClockReading {
    int hours;       // 0..23
    int minutes;     // 0..59
    int seconds;     // 0..59
    int hundredths;  // 0..99, truncated
};
ClockReading host_read_clock();

struct HostVersion {
    int major;
    int minor;  // 2.10 is {2, 10}
};
HostVersion host_os_version();
