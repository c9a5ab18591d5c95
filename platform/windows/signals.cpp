// Console events, the Windows counterpart of the signals that end the process. Closing the
// console, logging off and shutting down end the run as SIGHUP does on POSIX: the main thread
// closes the window and puts the console back; should it not get to it in time, the event's
// own thread ends the process without it, so that a window that stopped answering cannot hold
// the end up. The process then ends with the status of a console-ended program, as the
// system's own handling would. Ctrl+C and Ctrl+Break do nothing once the program ignores them.
// An exception nothing handles (an access violation, say) puts the console back before the
// system ends the process. (The arithmetic faults are the program's: faults.cpp.)
#include <windows.h>

#include <atomic>

#include "platform/windows/windows_host.h"

namespace {

// How long the main thread has to close the window after an ending event before the event's
// thread ends the process without it (requested_end_allowance, real_host.h): well inside the
// tenth of a second in which an end is expected.
constexpr DWORD close_allowance_ms = DWORD(requested_end_allowance.count());

// The status of a process ended from its console.
constexpr unsigned ended_from_console = 0xC000013A;

struct SignalState {
    std::atomic<int> pending_end{0};  // the ending event plus one
    std::atomic<bool> breaks_ignored{false};
};

SignalState signals;

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            // In a series Ctrl+C stops it, as SIGINT does on POSIX.
            if (signals.breaks_ignored.load() && ctrl_c_stops_series()) {
                request_series_stop();
                return TRUE;
            }
            [[fallthrough]];
        case CTRL_BREAK_EVENT:
            if (signals.breaks_ignored.load()) return TRUE;
            // The system's own handling ends the process next: nothing half-written is left.
            output_remove_temporary();
            return FALSE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: {
            // A second event that finds the first one still pending ends the process here.
            int expected = 0;
            if (signals.pending_end.compare_exchange_strong(expected, int(event) + 1)) {
                Sleep(close_allowance_ms);
            }
            signals_end_by(int(event) + 1);
        }
        default:
            return FALSE;
    }
}

LONG WINAPI on_unhandled(EXCEPTION_POINTERS*) {
    // Whatever the thread was doing: nothing but the console is touched, and the system then
    // ends the process as it would have.
    terminal_restore();
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void signals_prepare() {
    SetConsoleCtrlHandler(on_console_event, TRUE);
    SetUnhandledExceptionFilter(on_unhandled);
}

void signals_ignore_console_breaks() {
    signals.breaks_ignored.store(true);
    // Ctrl+C is ignored by the programs this one starts too, as on POSIX; but in a series it
    // comes to the handler, which stops the series.
    if (!ctrl_c_stops_series()) SetConsoleCtrlHandler(nullptr, TRUE);
}

int signals_pending_end() {
    return signals.pending_end.load();
}

void signals_end_by(int) {
    output_remove_temporary();
    terminal_restore();
    ExitProcess(ended_from_console);
}

void signals_give_back_console_breaks() {
    // Whether Ctrl+C was ignored when the process started is not for a program to ask; it
    // ends the process again once the program ignored it itself.
    if (!signals.breaks_ignored.exchange(false)) return;
    SetConsoleCtrlHandler(nullptr, FALSE);
}

void signals_give_stack() {
    // Nothing to give: a stack overflow is an exception that the system handles above the
    // thread's guard page, and the unhandled-exception filter puts the console back then.
}

void signals_keep_off_this_thread() {
    // Console events come on a thread of their own; no thread is interrupted by them.
}
