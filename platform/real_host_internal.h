// What the files of the real host share. Two threads: the program thread runs the program and
// calls host.h; the main thread owns SDL (the window, its events, the presentation) and ends the
// process. They meet in a mailbox of requests (posix_main.cpp) and in a few atomics.
#pragma once

#include <cstdint>

#include "platform/host.h"
#include "runtime/program.h"

// ---- posix_main.cpp: the two threads ----

// Runs `entry` under program_start on a thread of its own and the window on this one; does not
// return.
[[noreturn]] void run_real_host(ProgramEntry entry);

// Whether the caller is the program thread.
bool on_program_thread();

// Ends the process from the main thread: closes the window, puts the terminal back, exits.
[[noreturn]] void end_process(std::uint8_t status);

// ---- sdl_window.cpp: the window, on the main thread ----

// Starts SDL's video and opens the window showing `raster`. False, with SDL stopped again and
// nothing printed, when no window can be opened.
bool window_open(std::uint8_t* raster);
void window_close();
bool window_is_open();
// Handles the window's events and presents a frame when one is due, waiting at most
// `wait_ms` for an event. Key events go to keyboard_window_key; a close request to
// keyboard_window_closed.
void window_serve(int wait_ms);

// ---- posix_keyboard.cpp: key events to the watcher ----

// One key event from the window, as set-1 codes (a prefix code is an event of its own).
// `produces_keystroke`: the key gives a character or a function or cursor key code.
void keyboard_window_key(const ScanCode* codes, int count, bool down, bool produces_keystroke);
// A key typed into the terminal (it stays in the terminal's queue).
void keyboard_terminal_key();
// The user asked to close the window. True when that counts as a key (the program waits for
// one); false when the run is to be abandoned.
bool keyboard_window_closed();
bool keyboard_watcher_installed();
// While host_read_keystroke waits: set when a key in the window, or closing it, completes it.
void keyboard_begin_keystroke_read();
bool keyboard_keystroke_arrived();
void keyboard_end_keystroke_read();

// ---- terminal_host.cpp: the text screen ----

// Puts the terminal back exactly as recorded. Safe in a signal handler and more than once.
void terminal_restore();
// Looks for keys newly typed into the terminal and reports each through keyboard_terminal_key.
void terminal_poll_keys();

// ---- posix_faults.cpp: signals ----

// Ignores SIGINT and SIGPIPE and catches the signals that end the process (SIGTERM, SIGHUP,
// SIGQUIT), all before SDL starts.
void signals_prepare();
// The ending signal caught since start, or 0. The main thread ends the process with it.
int signals_pending_end();
// Puts the terminal back and ends the process by `signal_number`, as its default action does.
[[noreturn]] void signals_end_by(int signal_number);
