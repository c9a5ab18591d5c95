// The host layer: everything the program needs from the machine it runs on, as plain functions.
//
// Two hosts implement this list: the real one (an SDL2 window for the graphics screen, the
// terminal for the text screen, POSIX for signals, clock and exit) and the test host (all in
// memory, scripted keys, a set clock, captured output). Only the files of platform/ include SDL
// or POSIX headers; the rest of the program sees this header alone.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// ---- Graphics screen ----

// Opens the 640x480 two-colour screen showing `raster` live (the 1-bit layout of display.h,
// 38,400 bytes). The host only reads the raster, with relaxed atomic byte loads, so the program
// may keep writing it while it is shown. Returns false, and changes nothing, when the machine
// cannot show such a screen.
bool host_enter_graphics(std::uint8_t* raster);

// Closes the graphics screen; the text screen found at start is the one in use again.
void host_leave_graphics();

// Sounds the console bell without blocking.
void host_sound_bell();

// ---- Keyboard ----

// One key event as the PC keyboard reports it: a set-1 scan code, below 0x80 for a key going
// down and the same code plus 0x80 for it going up. 0xE0 (and 0xE1) prefix an extended key; the
// code after the prefix arrives as an event of its own.
using ScanCode = std::uint8_t;

enum class KeyDisposition : std::uint8_t { pass_on, drop };

// The watcher sees every key event before normal keyboard input does. The host calls it on the
// thread that receives key events; it must be quick and must not block.
using KeyWatcher = KeyDisposition (*)(ScanCode code);

void host_install_key_watcher(KeyWatcher watcher);
void host_remove_key_watcher();

// Blocks the program until `key_wait_active` is clear. The key watcher clears it (and notifies
// the atomic) when a key goes down; the host may also clear it when the user closes the window
// during the wait, which counts as the key.
void host_wait_for_key(std::atomic<bool>& key_wait_active);

// ---- Standard streams ----

void host_write_output(const char* text, std::size_t length);
// Drops every keystroke waiting in standard input.
void host_discard_input();
// Waits for one keystroke on standard input and reads it without echo.
void host_read_keystroke();
bool host_input_is_console();
bool host_output_is_console();

// ---- Operating system ----

struct HostVersion {
    int major;
    int minor;  // 2.10 is {2, 10}
};
HostVersion host_os_version();

// Whether the host checks for Ctrl+C (on a terminal: its signal keys are live).
bool host_break_checking();
void host_set_break_checking(bool on);
// Replaces the host's Ctrl+C handler by one that does nothing, for the rest of the process.
void host_ignore_ctrl_c();

// Records the text screen found at start so that leaving the graphics screen and ending the
// process return to it exactly.
void host_record_text_screen();

// Turns processor and floating-point faults into run-time errors: the host calls `handler` with
// the error number and the code offset of the faulting instruction.
using FaultHandler = void (*)(std::uint16_t error_number, std::uint32_t place);
void host_install_fault_handlers(FaultHandler handler);
void host_restore_fault_handlers();

// The offset of a code address from the executable's load base, the same on every run.
std::uint32_t host_code_offset(const void* address);

// ---- Clock ----

struct ClockReading {
    int hours;       // 0..23
    int minutes;     // 0..59
    int seconds;     // 0..59
    int hundredths;  // 0..99, truncated
};
ClockReading host_read_clock();

// ---- Exit ----

// Ends the process with `status`, after putting back what the host changed. The test host throws
// instead, so a test can observe the end.
[[noreturn]] void host_exit(std::uint8_t status);
