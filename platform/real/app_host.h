// What the real host offers the executable (app/) beyond host.h, all of it choices and results
// around the program, which never sees them: how to run it (run settings, chosen from the command
// line before host_run), the monotonic stamps of its clock readings, the machine it ran on, and
// the files and standard output it leaves behind. The program knows host.h alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// ---- Run settings (run_settings.cpp) ----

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
    // the process ends as by host_exit, at_end given series_stopped_status(), the run in
    // progress left unfinished. Once the last run waits for its key, Ctrl+C is a key as any
    // other. The other signal keys stay ignored. Without it, Ctrl+C is ignored throughout.
    // SIGTERM and SIGHUP, the ways a system or a session asks a program to end, stop a series
    // that is still running in the same way, so that its completed runs are kept; a second one
    // ends the process at once, as they end a single run (POSIX; on Windows a console closed
    // ends the process as ever).
    bool ctrl_c_stops_series = false;
};

// The signal that stopped the series (SIGINT for Ctrl+C, the key or the signal; SIGTERM;
// SIGHUP), 0 while none has.
int series_stop_signal();
// Its name as the user knows it: "Ctrl+C", "SIGTERM", "SIGHUP".
const char* series_stop_name();
// The status of a process whose series was stopped, as a shell reports one that signal ended:
// 130 for Ctrl+C, 143 for SIGTERM, 129 for SIGHUP.
std::uint8_t series_stopped_status();

// Before host_run; the settings hold for the whole process.
void host_set_run_settings(const RunSettings& settings);

// Repeated runs in one process. Before each run the executable says whether it is the last; the
// final key wait of a run that is not is handed back instead: host_wait_for_key returns
// WaitEnd::run_handed_back at once, with the screen and the terminal as the run left them, and
// the program ends the run its own way (RunHandedBack, runtime/program.h) for the executable to
// set the run's state back and run again. Every run is the last unless said otherwise.
void host_begin_run(bool last);

// ---- Clock stamps (clock_stamps.cpp) ----
//
// The monotonic stamps of the clock readings. The real host stamps every reading of the time of
// day as it takes it, so the first and last readings of a run bracket the very interval the
// result measures, on a clock that is neither rounded to hundredths nor set back at midnight.

struct ClockStamps {
    int readings;  // the clock readings since the last reset
    // Seconds on the monotonic clock at the first and the last of them; 0 without one.
    double first_seconds;
    double last_seconds;
};

// Forgets the readings so far: before each run.
void clock_stamps_reset();
ClockStamps clock_stamps();

// Stamps one reading: the host's clock calls this with every reading it takes.
void clock_stamp_reading();

// ---- The machine (system_info.cpp; machine_info.cpp, a twin for each system) ----
//
// The machine a run was made on, as the executable's record names it: the processor, the
// operating system, the SDL library and the window. Read by the executable's top at the end; the
// window notes what it opened with.

// Each optional fact is left empty where the system does not tell it.
struct SystemInfo {
    std::string host_name;  // the machine's name on the network; empty where it has none
    std::string cpu_model;  // as the system names it; empty where it does not say
    int logical_cpus;       // the processors the system has online
    int usable_cpus;        // those this process may run on
    std::optional<std::vector<int>> usable_cpu_list;  // their numbers, in order
    std::string os;                                   // the system's name, e.g. "Linux"
    std::string os_release;  // the distribution's name where it gives one, else empty
    std::string kernel;      // the kernel's release
    std::string machine;     // the processor architecture, e.g. "x86_64"
    std::optional<std::uint64_t> memory_bytes;  // the physical memory in all
    // The frequency limits of the first processor this process may use, in MHz, and the policy
    // that moves it between them (Linux's cpufreq governor).
    std::optional<double> cpu_min_mhz;
    std::optional<double> cpu_max_mhz;
    std::optional<std::string> cpu_governor;
    std::string sdl_compiled;  // the SDL version built against, "2.26.5"
    std::string sdl_linked;    // the SDL version in use
    std::string video_driver;  // SDL's video driver of the window; empty if none opened
    int window_scale;          // the window's whole factor when it opened; 0 if none opened
};

SystemInfo system_info();

// The machine's part alone: processor, memory, system, kernel (machine_info.cpp, a twin for each
// system).
SystemInfo machine_info();

// The time now in UTC, as ISO 8601 to the second: "2026-12-24T20:41:07Z".
std::string utc_time_now();

// The window as it opened: SDL's driver name and its whole scale factor (window.cpp).
void system_info_note_window(const char* video_driver, int scale);

// ---- What the process leaves behind ----
//
// What the executable leaves behind as the process ends (output_file.cpp, a twin for each system,
// and standard_output.cpp), written so that a failure is always
// reported and nothing good is lost: files named on the command line and standard output.

// For a process that writes its outputs and runs nothing (--compare), before the first: a closed
// pipe is a failed write, reported as a run's is, not an end by SIGPIPE; and a signal or console
// event that ends the process (SIGTERM, SIGINT, SIGHUP, SIGQUIT; Ctrl+C, a console closed) removes
// the new file of a replace in progress before it ends the process as it would have. (A run
// gets both from its host's signal handling.)
void prepare_outputs_alone();

// Writes `size` bytes from `data` to the file `path`. A regular file, or a name not yet taken, is
// written to a new file in the same folder, flushed to disk and renamed over `path` only once
// complete, so that on any failure the file that was there stays exactly as it was. Anything else
// (a FIFO, a device) is written directly. Returns an empty string on
// success, otherwise the reason in the system's words.
std::string write_output_file(const char* path, const void* data, std::size_t size);

// Whether `path` names standard output's own file: "-", the system's names for it (/dev/stdout,
// /dev/fd/1), or the very file standard output goes to (a null device excepted, as writing to it
// directly or through standard output comes to the same). Such an output is written through
// standard output, in order with the rest, as a file opened again by its name would be truncated
// and written over from its start.
bool names_standard_output(const char* path);

// Whether the two names lead to one file, existing or to be made (a null device excepted).
bool name_one_file(const char* first, const char* second);

// From now on standard output takes bytes as they are, before a file goes there: Windows writes a
// line feed as CR LF otherwise. Nothing to do on POSIX.
void set_standard_output_binary();

// Writes to standard output, remembering the first failure instead of reporting it.
void write_standard_output(const void* data, std::size_t size);
// Hands what was written so far on to standard output's file, so that a reader sees each line of
// a series as its run ends; a failure is remembered as a write's is.
void flush_standard_output();

// Whether a person reads standard output, or standard error, at a terminal: the readable figures
// and the progress of a series go there only. Standard error counts only while the process has
// its terminal's foreground, so that a job in the background writes no progress over the shell.
bool standard_output_is_terminal();
bool standard_error_is_terminal();
// Whether that terminal shows UTF-8 ("±", "–"); a Windows console in another code page does not.
bool terminal_shows_utf8();

// Flushes and closes standard output. Returns false after any write, flush or close failure,
// having written "morvel7: write error: REASON" on standard error.
bool finish_standard_output();
