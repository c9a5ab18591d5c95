// Faults and signals: host_ignore_ctrl_c, host_install_fault_handlers and
// host_restore_fault_handlers. Ctrl+C ignored, processor and floating-point faults reported to
// the program by kind, and the signals that end the process (SIGTERM, SIGHUP, SIGQUIT) carried
// out with the window closed and the terminal put back. (host_code_offset is in
// platform/code_offset.cpp, shared with the test host.)
#include <fenv.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/real/real_host.h"

namespace {

constexpr int trapped_exceptions = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;
constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGQUIT};

struct SignalState {
    std::atomic<int> pending_end{0};
    FaultHandler fault_handler = nullptr;  // the program thread's
    struct sigaction saved_fpe {};
    bool fpe_installed = false;
};

SignalState signals;

void on_ending_signal(int signal_number) {
    // The main thread ends the process at its next turn; a second signal that finds the first
    // one still pending ends it here.
    int expected = 0;
    if (!signals.pending_end.compare_exchange_strong(expected, signal_number)) {
        signals_end_by(signal_number);
    }
}

FaultKind kind_of(int fpe_code) {
    switch (fpe_code) {
        case FPE_INTDIV:
            return FaultKind::integer_divide;
        case FPE_FLTDIV:
            return FaultKind::float_divide;
        case FPE_FLTINV:
            return FaultKind::invalid_operation;
        case FPE_FLTOVF:
        case FPE_INTOVF:
            return FaultKind::overflow;
        default:
            return FaultKind::other_arithmetic;
    }
}

void on_fault(int signal_number, siginfo_t* info, void*) {
    if (!on_program_thread() || signals.fault_handler == nullptr) {
        // Not the program's fault: the default action, once the terminal is back.
        terminal_restore();
        signal(signal_number, SIG_DFL);
        return;  // the instruction faults again, now with the default action
    }
    // The fault handler reports the error and ends the program; it does not come back.
    feclearexcept(FE_ALL_EXCEPT);
    signals.fault_handler(kind_of(info->si_code), host_code_offset(info->si_addr));
}

}  // namespace

void signals_prepare() {
    // Before SDL starts, so that SDL neither turns them into quit requests nor replaces them.
    // (Ctrl+C is the program's to ignore, at its start: host_ignore_ctrl_c.)
    signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : ending_signals)
        sigaddset(&action.sa_mask, signal_number);
    for (const int signal_number : ending_signals)
        sigaction(signal_number, &action, nullptr);
}

int signals_pending_end() {
    return signals.pending_end.load();
}

void signals_end_by(int signal_number) {
    terminal_restore();
    signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

void host_ignore_ctrl_c() {
    signal(SIGINT, SIG_IGN);
}

void host_install_fault_handlers(FaultHandler handler) {
    // Runs on the program thread: the floating-point traps are enabled there and nowhere else.
    signals.fault_handler = handler;
    struct sigaction action {};
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    signals.fpe_installed = sigaction(SIGFPE, &action, &signals.saved_fpe) == 0;
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(trapped_exceptions);
}

void host_restore_fault_handlers() {
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
    if (signals.fpe_installed) sigaction(SIGFPE, &signals.saved_fpe, nullptr);
    signals.fpe_installed = false;
    signals.fault_handler = nullptr;
}
