// How the executable asks the real host to run the program: choices made before host_run (from
// the command line) that the host carries out around the program, which never sees them. Only
// the executable's top includes this; the program knows host.h alone.
#pragma once

#include <cstdint>

// Called once as the process ends through host_exit, after the graphics screen is closed (or
// given up) and the terminal put back; returns the status it ends with. It runs on the thread
// that completes the end (real_host.h, the end's deadlines):
//  - the main thread, as a rule;
//  - the watchdog thread, when the main thread has not completed the end within its deadline
//    (the window's close hangs in the display server: the main thread may still be in SDL);
//  - the program thread, when the main thread was given up before (a window that did not open
//    or close in time): the program thread then ends the process itself.
// What it may touch: the program's state and the raster, which no thread changes any more once
// the program asked for its end (the program thread waits in host_exit for good, or is the
// caller), the standard streams and files. Not the window or SDL, which another thread may still
// be in, and not the mailbox of the threads. Ctrl+C ends the process again while it runs (a save
// that cannot finish can then be interrupted), and a signal that ends the process does not wait
// for it. An end that is not the program's orderly one (a status other than 0: an error, the
// window closed during the run) may come from the main thread while the program still runs; the
// hook must then touch nothing of the program's (the executable's returns the status at once).
using RunEndHook = std::uint8_t (*)(std::uint8_t status);

struct RunSettings {
    // The graphics screen is the raster in memory alone: no window opens and keys come from the
    // terminal only. Without a terminal on standard input the final key wait is skipped.
    bool headless = false;
    // The final key wait ends without a key: at once, or in a window once it has shown the
    // finished screen for a second.
    bool no_wait = false;
    RunEndHook at_end = nullptr;
    // Ctrl+C (the key in the terminal or the window, or SIGINT) stops a series of runs at once:
    // the process ends as by host_exit, at_end given series_stopped_status, the run in progress
    // left unfinished. Once the last run waits for its key, Ctrl+C is a key as any other. The
    // other signal keys stay ignored. Without it, Ctrl+C is ignored throughout.
    bool ctrl_c_stops_series = false;
};

// The status of a process whose series Ctrl+C stopped, as a shell reports one ended by SIGINT.
inline constexpr std::uint8_t series_stopped_status = 130;

// Before host_run; the settings hold for the whole process.
void host_set_run_settings(const RunSettings& settings);

// Repeated runs in one process. Before each run the executable says whether it is the last; the
// final key wait of a run that is not is handed back instead: host_wait_for_key returns
// WaitEnd::run_handed_back at once, with the screen and the terminal as the run left them, and
// the program ends the run its own way (RunHandedBack, runtime/program.h) for the executable to
// set the run's state back and run again. Every run is the last unless said otherwise.
void host_begin_run(bool last);
