// The system interface: what the real host's twins implement for it, one file of each name in
// every system's folder, and the few calls they make back into the portable host. The portable
// files of platform/real/ (SDL and standard C++ alone) stand above it and call it; each twin
// folder stands below it and includes it, and the build takes the folder of the system it builds
// for (platform/CMakeLists.txt):
//   - platform/posix/: Linux, and, untested, macOS and the BSDs (their branches say so);
//   - platform/windows/: Windows, through the console and the Win32 calls;
//   - platform/none/: the sections a system has nothing to do for (Xlib's handlers and the
//     window system's settling where windows do not go through X: Windows and macOS), one form
//     for all of them.
// The test host shares the clock (local_time.cpp) and the code offset of host.h
// (code_offset.cpp). Two twins implement parts of platform/real/app_host.h as well: the files
// left behind (output_file.cpp) and the machine (machine_info.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/host.h"

struct SDL_Window;
struct SDL_SysWMmsg;

// ---- local_time.cpp: the clock ----

// The machine's local time of day as the clock reading host.h describes, shared by the real host
// and by the test host's real-clock mode so that both read it the same way.
ClockReading local_time_of_day();

// ---- thread_name.cpp ----

// Names the calling thread as tools that list a process's threads show it.
void name_this_thread(const char* name);

// ---- window_system.cpp: the system around SDL's window ----

// Before any thread starts: settles what SDL would otherwise take from the environment, or start
// a helper process for.
void window_prepare();
// The SDL video drivers to try, in order, when the user named none.
const char* video_drivers();
// The display the window opens on, as the environment names it ("DISPLAY=:0"), or what stands
// for it where nothing names it.
std::string display_tried();

// ---- x11_errors.cpp: Xlib's handlers ----

// Before SDL starts its video: Xlib's protocol errors are reported and the work goes on, and a lost
// connection ends the process with status 1 at once. Nothing happens where Xlib is not loaded.
void x11_take_error_handlers();
// The window whose requests are watched: one that failed for want of the window means another
// client destroyed it, and so does the server's news of its destruction (x11_window_event, for
// each of the system's events). Either is said once on standard error.
void x11_watch_window(SDL_Window* window);
void x11_window_event(const SDL_SysWMmsg* message);
// Whether the watched window was destroyed by another client: after a request on it, answered at
// once (main thread only), so that the server has told all it knows.
bool x11_window_gone();
// The same by what the server has told so far, asking nothing: on any thread, and never held up
// by a server that stopped answering. No key can come from a window that is gone.
bool x11_window_lost();
// The program destroys the watched window itself now: requests that reach it later fail
// quietly.
void x11_window_closing();

// ---- terminal.cpp: the text screen (with host.h's terminal section) ----

// Puts the terminal back exactly as recorded, for an end of the process: the run's settings are
// never applied again. Safe in a signal handler and more than once.
void terminal_restore();
// Puts the terminal back before the process stops, and applies the run's settings again when it
// continues in the foreground. Safe in a signal handler.
void terminal_suspend();
void terminal_resume();
// Looks for keys newly typed into the terminal and reports each through keyboard_terminal_key
// (from the main thread, and from the program thread in the final wait). False when the terminal
// can give no key any more: standard input is not the console, or the terminal is at its end
// (hung up).
bool terminal_poll_keys();
// Before any thread starts: a standard stream closed at start keeps its place, so that nothing
// opened later receives what was meant for it.
void terminal_hold_closed_streams();
// Writes to standard error at once, past the stream's buffer: the host's own reports, which
// must come out even while another thread holds the stream. A failed write is dropped.
void write_standard_error(const char* text, std::size_t length);

// ---- faults.cpp (with host.h's faults section) ----

// Ctrl+C ends the process again as by default (once what it leaves half-written is removed),
// unless SIGINT was ignored when it started.
void faults_give_back_ctrl_c();

// ---- signals.cpp: the signals that end or stop the process ----

// The longest the main thread may take to close the window and end the process after SIGTERM,
// SIGHUP or SIGQUIT (on Windows: a console's close, logoff or shutdown event), before the
// signal's own thread ends it without the window (the deadlines, platform/real/real_host.h).
inline constexpr std::chrono::milliseconds requested_end_allowance{60};

// Ignores SIGPIPE, catches every signal that ends the process and blocks those that stop or
// continue it, all before SDL or any other thread starts; starts the thread that ends the process
// after SIGTERM, SIGHUP or SIGQUIT if the main thread does not in time, and the one that carries
// out the stops.
void signals_prepare();
// Gives the calling thread a stack of its own for the handlers of fatal signals, so that a stack
// overflow still puts the terminal back; for each thread that runs the program's or SDL's code.
void signals_give_stack();
// Keeps every signal off the calling thread, a watcher that must not be interrupted.
void signals_keep_off_this_thread();
// The ending signal caught since start, or 0. The main thread ends the process with it.
int signals_pending_end();
// Puts the terminal back and ends the process by `signal_number`, as its default action does.
[[noreturn]] void signals_end_by(int signal_number);

// ---- output_file.cpp: the system's half of what the process leaves behind ----

// Before each write of an output file or of standard output: on POSIX a file-size limit then
// makes the write fail, reported like any other failure, instead of ending the process by
// SIGXFSZ.
void prepare_output_writes();
// Removes the temporary file of a replace in progress, if there is one, for an end of the
// process in the middle of it. Safe in a signal handler.
void output_remove_temporary();

// ---- What the twins call back in the portable host ----

// Whether the caller is the program thread (process.cpp).
bool on_program_thread();
// Ctrl+C stops a series of runs, as the executable asked (run_settings.cpp).
bool ctrl_c_stops_series();
// Ctrl+C came where it stops a series; safe in a signal handler. The main thread takes the
// request at its next turn (run_settings.cpp).
void request_series_stop();
// The same for a signal that asks the process to end (SIGTERM, SIGHUP): true when it stops the
// series, still running and not yet stopped by another; otherwise the signal ends the process.
// Safe in a signal handler.
bool request_series_stop_by(int signal_number);
// A key typed into the terminal (it stays in the terminal's queue), for the key watcher
// (keyboard.cpp).
void keyboard_terminal_key();
bool keyboard_watcher_installed();
// While host_read_keystroke waits: set when a key in the window, or a window event taken as a
// key, completes it (keyboard.cpp).
void keyboard_begin_keystroke_read();
bool keyboard_keystroke_arrived();
void keyboard_end_keystroke_read();
