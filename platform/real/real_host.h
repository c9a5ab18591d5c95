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
// signals.cpp), clock.cpp; Xlib's error handlers in x11_errors.cpp; and, for the executable's top
// only, command_line.cpp (its options), run_settings.cpp (what it chose, in run_settings.h),
// output_file.cpp and standard_output.cpp (what it leaves behind, in output_file.h).
//
// The files here in platform/real/ are SDL and standard C++ alone, the same on every system.
// Those that call the system are twins with the same names, one in platform/posix/ and one in
// platform/windows/ (terminal.cpp, faults.cpp, signals.cpp, window_system.cpp, machine_info.cpp,
// output_file.cpp, x11_errors.cpp, thread_name.cpp, and code_offset.cpp and local_time.cpp,
// which the test host shares); the build takes the folder of the system it builds for.
#pragma once

#include <SDL2/SDL_scancode.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/real/run_settings.h"

struct SDL_Window;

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
//   60 ms (signals.cpp)      and ending the process, from SIGTERM, (Windows: the event's own
//                            SIGHUP or SIGQUIT (Windows: a console thread) ends the process by
//                            close, logoff or shutdown event)      the signal, without the window
//
// Whoever passes a deadline ends or goes on by the same steps the main thread would have taken
// but the window's; the end's claim (end_process, below) says which thread carries out the last
// steps of an end.
inline constexpr std::chrono::milliseconds window_open_allowance{10'000};
inline constexpr std::chrono::milliseconds window_close_allowance{2'000};
inline constexpr std::chrono::milliseconds end_allowance = window_close_allowance;
inline constexpr std::chrono::milliseconds requested_end_allowance{60};

// ---- process.cpp: the two threads ----

// Names the calling thread as tools that list a process's threads show it (thread_name.cpp,
// with a twin for each system).
void name_this_thread(const char* name);

// Whether the caller is the program thread.
bool on_program_thread();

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

// ---- output_file.cpp: the system's half of what the process leaves behind ----

// Before each write of an output file or of standard output (output_file.cpp, with a twin for
// each system): on POSIX a file-size limit then makes the write fail, reported like any other
// failure, instead of ending the process by SIGXFSZ.
void prepare_output_writes();
// Removes the temporary file of a replace in progress, if there is one, for an end of the
// process in the middle of it. Safe in a signal handler.
void output_remove_temporary();

// ---- run_settings.cpp ----

const RunSettings& run_settings();
// Whether the last run waits for its key (host_wait_for_key): a series is complete.
bool final_wait_begun();
// Ctrl+C came where it stops a series (ctrl_c_stops_series); safe in a signal handler. The main
// thread takes the request at its next turn.
void request_series_stop();
bool take_series_stop();

// ---- window.cpp: the window, on the main thread ----

// Before any thread starts: settles what SDL would otherwise take from the environment, or start
// a helper process for (window_system.cpp, with a twin for each system).
void window_prepare();
// The SDL video drivers to try, in order, when the user named none (window_system.cpp).
const char* video_drivers();
// The display the window opens on, as the environment names it ("DISPLAY=:0"), or what stands
// for it where nothing names it (window_system.cpp).
std::string display_tried();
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

// ---- x11_errors.cpp: Xlib's handlers ----

// Before SDL starts its video: Xlib's protocol errors are reported and the work goes on, and a lost
// connection ends the process with status 1 at once. Nothing happens where Xlib is not loaded.
void x11_take_error_handlers();
// The window whose requests are watched: one that failed for want of the window means another
// client destroyed it.
void x11_watch_window(SDL_Window* window);
// Whether the watched window was destroyed by another client, as far as the server has told.
bool x11_window_gone();
// The program destroys the watched window itself now: requests that reach it later fail
// quietly.
void x11_window_closing();

// ---- keyboard.cpp: key events to the watcher ----

// The final key wait of the process's last run (host_wait_for_key): until `key_wait_active` is
// clear, or, as the run settings ask, at once or after a second.
void keyboard_wait_for_key(std::atomic<bool>& key_wait_active);

// One key event from the window, as set-1 codes (a prefix code is an event of its own).
// `produces_keystroke`: the key gives a character or a function or cursor key code.
void keyboard_window_key(const ScanCode* codes, int count, bool down, bool produces_keystroke);
// A key typed into the terminal (it stays in the terminal's queue).
void keyboard_terminal_key();
bool keyboard_watcher_installed();
// While host_read_keystroke waits: set when a key in the window, or a window event taken as a
// key, completes it.
void keyboard_begin_keystroke_read();
void keyboard_complete_keystroke_read();
bool keyboard_keystroke_arrived();
void keyboard_end_keystroke_read();

// ---- key_table.cpp: SDL's key positions as PC scan codes ----

// The set-1 codes of one key event into `codes` (room for 6); returns how many. A key the PC
// keyboard does not have gives none.
int translate_key(SDL_Scancode key, bool down, ScanCode* codes);
// Whether the key gives a character or a function or cursor key code (modifier and lock keys
// alone do not).
bool key_produces_keystroke(SDL_Scancode key);

// ---- terminal.cpp: the text screen ----

// Puts the terminal back exactly as recorded, for an end of the process: the run's settings are
// never applied again. Safe in a signal handler and more than once.
void terminal_restore();
// Puts the terminal back before the process stops, and applies the run's settings again when it
// continues in the foreground. Safe in a signal handler.
void terminal_suspend();
void terminal_resume();
// Looks for keys newly typed into the terminal and reports each through keyboard_terminal_key.
void terminal_poll_keys();
// Before any thread starts: a standard stream closed at start keeps its place, so that nothing
// opened later receives what was meant for it.
void terminal_hold_closed_streams();
// Writes to standard error at once, past the stream's buffer: the host's own reports, which
// must come out even while another thread holds the stream. A failed write is dropped.
void write_standard_error(const char* text, std::size_t length);

// ---- faults.cpp ----

// Ctrl+C ends the process again as by default (once what it leaves half-written is removed),
// unless SIGINT was ignored when it started.
void faults_give_back_ctrl_c();

// ---- signals.cpp: the signals that end or stop the process ----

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
