// The signals that end or stop the process. Every signal whose default action ends the process
// puts the terminal back and then ends it by that same default action, so that the status the
// shell sees (128 + the number, a core file where the limits allow one) is what it would have
// been. SIGTERM, SIGHUP and SIGQUIT, the ways a user or a session asks a program to end, also
// close the window when the main thread gets to it in time; a watcher thread ends the process a
// moment later whatever the display server does, so that a server that stopped answering cannot
// hold the end up. SIGTSTP, SIGTTIN and SIGTTOU put the terminal back before the process stops;
// SIGCONT applies the run's settings again. A signal found ignored at start stays ignored, as the
// one who started the program asked. (SIGFPE is the program's: faults.cpp.)
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/real/real_host.h"

namespace {

constexpr int requested_ends[] = {SIGTERM, SIGHUP, SIGQUIT};
// The other signals whose default action ends the process, but SIGFPE (the program reports
// arithmetic faults), SIGINT (the program ignores Ctrl+C) and SIGPIPE (ignored: a closed output
// is a failed write); the real-time signals are added at start, their numbers are not constants.
// SIGIO and SIGPWR end a process by default on Linux only; SIGSTKFLT and SIGEMT exist only on
// some systems.
constexpr int other_ends[] = {
    SIGUSR1,   SIGUSR2, SIGALRM, SIGABRT, SIGSEGV, SIGBUS,    SIGILL,
    SIGTRAP,   SIGSYS,  SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM,
#if defined(__linux__)
    SIGIO,     SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};
constexpr int stops[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// How long the main thread has to close the window after a requested end before the watcher
// ends the process without it: well inside the tenth of a second in which an end is expected.
constexpr long close_allowance_ns = 60'000'000;

struct SignalState {
    std::atomic<int> pending_end{0};
    // A byte written by a requested end, for the watcher. A pipe, as write() may be called in a
    // signal handler everywhere; unnamed semaphores do not work on macOS.
    int requested[2] = {-1, -1};
};

SignalState signals;

void on_requested_end(int signal_number) {
    // The main thread ends the process at its next turn, the watcher soon after if it does not;
    // a second signal that finds the first one still pending ends it here.
    int expected = 0;
    if (!signals.pending_end.compare_exchange_strong(expected, signal_number)) {
        signals_end_by(signal_number);
    }
    const int saved_errno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(signals.requested[1], &byte, 1);
    errno = saved_errno;
}

void on_other_end(int signal_number) {
    // Whatever the thread was doing, with whatever lock held: nothing but the terminal is
    // touched. A fault raised by an instruction ends here too, by the same signal.
    signals_end_by(signal_number);
}

void set_blocked(int signal_number, int how) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    pthread_sigmask(how, &only, nullptr);
}

void on_stop(int signal_number) {
    const int saved_errno = errno;
    terminal_suspend();
    struct sigaction own {};
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(signal_number, &stop, &own);
    set_blocked(signal_number, SIG_UNBLOCK);
    raise(signal_number);  // the process stops here until SIGCONT
    set_blocked(signal_number, SIG_BLOCK);
    sigaction(signal_number, &own, nullptr);
    // Where the process group has no shell to continue it, the system does not stop it at all.
    terminal_resume();
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    terminal_resume();
    errno = saved_errno;
}

[[noreturn]] void watch_requested_ends() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        char byte;
        while (read(signals.requested[0], &byte, 1) != 1) {
        }
        const int signal_number = signals.pending_end.load();
        if (signal_number == 0) continue;
        timespec left{0, close_allowance_ns};
        while (nanosleep(&left, &left) != 0) {
        }
        signals_end_by(signal_number);
    }
}

bool ignored_at_start(int signal_number) {
    struct sigaction found {};
    return sigaction(signal_number, nullptr, &found) == 0 && found.sa_handler == SIG_IGN;
}

void catch_signal(int signal_number, void (*handler)(int), const sigset_t& also_blocked) {
    if (ignored_at_start(signal_number)) return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = also_blocked;
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

void signals_prepare() {
    // Before SDL starts, so that SDL neither turns them into quit requests nor replaces them.
    // (Ctrl+C is the program's to ignore, at its start: host_ignore_ctrl_c.)
    signal(SIGPIPE, SIG_IGN);
    if (pipe(signals.requested) == 0) {
        for (const int fd : signals.requested)
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        // A handler never waits: where bytes are already waiting, one more tells nothing new.
        fcntl(signals.requested[1], F_SETFL, O_NONBLOCK);
        std::thread(watch_requested_ends).detach();
    }
    sigset_t none;
    sigemptyset(&none);
    sigset_t each_other = none;
    for (const int signal_number : requested_ends)
        sigaddset(&each_other, signal_number);
    for (const int signal_number : requested_ends)
        catch_signal(signal_number, on_requested_end, each_other);
    for (const int signal_number : other_ends)
        catch_signal(signal_number, on_other_end, none);
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        catch_signal(signal_number, on_other_end, none);
#endif
    for (const int signal_number : stops)
        catch_signal(signal_number, on_stop, none);
    catch_signal(SIGCONT, on_continue, none);
}

int signals_pending_end() {
    return signals.pending_end.load();
}

void signals_end_by(int signal_number) {
    terminal_restore();
    signal(signal_number, SIG_DFL);
    set_blocked(signal_number, SIG_UNBLOCK);
    raise(signal_number);
    _exit(128 + signal_number);
}
