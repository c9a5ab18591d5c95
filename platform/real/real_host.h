// What the files of the real host share. Two threads: the program thread runs the program and
// calls host.h; the main thread owns SDL (the window, its events, the presentation) and ends the
// process. They meet in a mailbox of requests (process.cpp) and in a few atomics. Three more
// threads only watch: one (signals.cpp) waits for SIGTERM, SIGHUP or SIGQUIT and ends the process
// should the main thread not get to it in time; one (signals.cpp) carries out the stops and
// continues; the watchdog (process.cpp) bounds how long the main thread may take to open or close
// the window or to end the process.
//
// One file for each section of host.h: process.cpp, window.cpp, keyboard.cpp (with its table,
// key_table.cpp), terminal.cpp, faults.cpp (with the signals that end or stop the process,
// signals.cpp), clock.cpp; and, for the executable only, behind app_host.h: run_settings.cpp
// (what it chose), clock_stamps.cpp, system_info.cpp, output_file.cpp and standard_output.cpp
// (what it leaves behind).
//
// The files here in platform/real/ are SDL and standard C++ alone, the same on every system.
// Those that call the system (terminal.cpp, faults.cpp, signals.cpp, output_file.cpp and the
// others that platform/system.h lists) are twins with the same names in each system's folder,
// below the one interface of platform/system.h; the build takes the folder of the system it
// builds for.
#pragma once

#include <SDL2/SDL_scancode.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/real/app_host.h"
#include "platform/system.h"

// ---- The deadlines: the real host's waits on what may never answer ----
//
// A display server that stopped answering, or answers one request and never the next, must hold
// neither the run nor its end for ever. Each wait on it is bounded, and what happens when the
// bound passes is decided here, once:
//
//   deadline                 bounds, from                          when it passes
//   window_open_allowance    the main thread opening the window,   the program goes on without
//   10 s (process.cpp)       from host_enter_graphics              the window (no window, with
//                                                                  the display named on standard
//                                                                  error); the main thread is
//                                                                  given up for good
//   window_close_allowance   the main thread closing the window,   the program goes on without
//   2 s (process.cpp)        from host_leave_graphics              it (said on standard error);
//                                                                  the main thread is given up
//   end_allowance            an end's close of the window, from    the watchdog thread claims
//   2 s (process.cpp)        host_exit (or an end on the main      the end and completes it
//                            thread) to the end's claim; what the  without the window (said on
//                            end then writes is not bounded        standard error)
//   requested_end_allowance  the main thread closing the window    the signal watcher thread
//   60 ms (signals.cpp; in   and ending the process, from SIGTERM, (Windows: the event's own
//   platform/system.h)       SIGHUP or SIGQUIT (Windows: a console thread) ends the process by
//                            close, logoff or shutdown event)      the signal, without the window
//
// Whoever passes a deadline ends or goes on by the same steps the main thread would have taken
// but the window's; the end's claim (end_process, below) says which thread carries out the last
// steps of an end.
inline constexpr std::chrono::milliseconds window_open_allowance{10'000};
inline constexpr std::chrono::milliseconds window_close_allowance{2'000};
inline constexpr std::chrono::milliseconds end_allowance = window_close_allowance;

// A deadline as the host's messages name it: "2 seconds".
inline std::string in_seconds(std::chrono::milliseconds allowance) {
    return std::to_string(allowance.count() / 1000) + " seconds";
}
static_assert(window_open_allowance.count() % 1000 == 0 &&
              window_close_allowance.count() % 1000 == 0);

// ---- process.cpp: the two threads ----

enum class MainThreadRequest : std::uint8_t { open_window, close_window, exit };
// Hands a request to the main thread and waits for its answer (the window opened or not).
bool ask_main_thread(MainThreadRequest request, const std::uint8_t* raster, std::uint8_t status);

// Ends the process from the main thread: closes the window, puts the terminal back, exits. The
// end's claim, which says which thread carries out an end's last steps (the terminal, the end
// hook, the exit), is process.cpp's alone: the main thread, the program thread or the watchdog
// takes it, and one that comes second waits for good. An end by a signal or a lost display
// takes none: it must end the process even when the end under way is what hangs or faulted, and
// a claim taken under a lock has no place in a signal handler.
[[noreturn]] void end_process(std::uint8_t status);
// The opening of the window took too long and the program went on without it.
bool window_open_given_up();

// ---- run_settings.cpp ----

const RunSettings& run_settings();
// Whether the last run waits for its key (host_wait_for_key): a series is complete.
bool final_wait_begun();
// The request of request_series_stop (platform/system.h), taken by the main thread.
bool take_series_stop();

// ---- window.cpp: the window, on the main thread ----

// Says on standard error that the display named at start took too long to answer.
void report_silent_display();

// Starts SDL's video and opens the window showing `raster`. False, with SDL stopped again and
// SDL's reason on standard error, when no window can be opened.
bool window_open(const std::uint8_t* raster);
void window_close();
bool window_is_open();
// Handles the window's events and presents a frame when one is due, waiting at most
// `wait_ms` for an event.
void window_serve(int wait_ms);

// ---- keyboard.cpp: key events to the watcher ----

// The final key wait of the process's last run (host_wait_for_key): until `key_wait_active` is
// clear, or, as the run settings ask, at once or after a second; and once no key can come any
// more (no window, or one another program destroyed, and no terminal), as after a key.
void keyboard_wait_for_key(std::atomic<bool>& key_wait_active);

// One key event from the window, as set-1 codes (a prefix code is an event of its own).
// `produces_keystroke`: the key gives a character or a function or cursor key code.
void keyboard_window_key(const ScanCode* codes, int count, bool down, bool produces_keystroke);
// A key in the window, or a window event taken as a key, completes a waiting
// host_read_keystroke (keyboard_begin_keystroke_read, platform/system.h).
void keyboard_complete_keystroke_read();

// ---- key_table.cpp: SDL's key positions as PC scan codes ----

// The set-1 codes of one key event into `codes` (room for 6); returns how many. A key the PC
// keyboard does not have gives none.
int translate_key(SDL_Scancode key, bool down, ScanCode* codes);
// Whether the key gives a character or a function or cursor key code (modifier and lock keys
// alone do not).
bool key_produces_keystroke(SDL_Scancode key);
