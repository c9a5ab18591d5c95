// Faults and signals: host_ignore_ctrl_c, host_install_fault_handlers and
// host_restore_fault_handlers. Ctrl+C ignored and arithmetic faults reported to the program by
// kind. (The signals that end or stop the process are in signals.cpp; host_code_offset is in
// code_offset.cpp, shared with the test host.)
#include <fenv.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/system.h"

namespace {

[[maybe_unused]] constexpr int trapped_exceptions = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

struct FaultState {
    FaultHandler fault_handler = nullptr;  // the program thread's
    struct sigaction saved_fpe {};
    bool fpe_installed = false;
    std::atomic<bool> ctrl_c_taken{false};  // the program ignores SIGINT
    std::atomic<bool> ctrl_c_ignored_at_start{false};
};

FaultState faults;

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
    if (!on_program_thread() || faults.fault_handler == nullptr) {
        // Not the program's fault: the default action, once the terminal is back.
        output_remove_temporary();
        terminal_restore();
        signal(signal_number, SIG_DFL);
        return;  // the instruction faults again, now with the default action
    }
    // The fault handler reports the error and ends the program; it does not come back.
    feclearexcept(FE_ALL_EXCEPT);
    faults.fault_handler(kind_of(info->si_code), host_code_offset(info->si_addr));
}

void on_series_ctrl_c(int) {
    request_series_stop();
}

void on_ctrl_c(int signal_number) {
    signals_end_by(signal_number);
}

}  // namespace

void host_ignore_ctrl_c() {
    // In a series, SIGINT asks for the series to stop instead (unless it was ignored at start,
    // as by a shell that runs the program in the background); nothing else is ever done in the
    // handler.
    const bool stops_series = ctrl_c_stops_series();
    struct sigaction action {};
    action.sa_handler = stops_series ? on_series_ctrl_c : SIG_IGN;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    struct sigaction found {};
    sigaction(SIGINT, nullptr, &found);
    const bool ignored = found.sa_handler == SIG_IGN;
    if (!(stops_series && ignored)) sigaction(SIGINT, &action, nullptr);
    if (!faults.ctrl_c_taken.exchange(true)) faults.ctrl_c_ignored_at_start.store(ignored);
}

void faults_give_back_ctrl_c() {
    if (faults.ctrl_c_taken.load() && !faults.ctrl_c_ignored_at_start.load()) {
        struct sigaction action {};
        action.sa_handler = on_ctrl_c;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        sigaction(SIGINT, &action, nullptr);
    }
}

void host_install_fault_handlers(FaultHandler handler) {
    // Runs on the program thread: the floating-point traps are enabled there and nowhere else.
    faults.fault_handler = handler;
    struct sigaction action {};
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    faults.fpe_installed = sigaction(SIGFPE, &action, &faults.saved_fpe) == 0;
    feclearexcept(FE_ALL_EXCEPT);
    // A system with no call that enables them (macOS) traps no floating-point operation.
#ifdef ZEMBLOR_HAVE_FEENABLEEXCEPT
    feenableexcept(trapped_exceptions);
#endif
}

void host_restore_fault_handlers() {
#ifdef ZEMBLOR_HAVE_FEENABLEEXCEPT
    fedisableexcept(FE_ALL_EXCEPT);
#endif
    feclearexcept(FE_ALL_EXCEPT);
    if (faults.fpe_installed) sigaction(SIGFPE, &faults.saved_fpe, nullptr);
    faults.fpe_installed = false;
    faults.fault_handler = nullptr;
}
