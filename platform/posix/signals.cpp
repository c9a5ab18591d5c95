// The signals that end or stop the process. Every signal whose default action ends the process
// puts the terminal back and then ends it by that same default action, so that the status the
// shell sees (128 + the number, a core file where the limits allow one) is what it would have
// been. SIGTERM, SIGHUP and SIGQUIT, the ways a user or a session asks a program to end, also
// close the window when the main thread gets to it in time; a watcher thread ends the process a
// moment later whatever the display server does, so that a server that stopped answering cannot
// hold the end up. SIGTSTP, SIGTTIN and SIGTTOU put the terminal back before the process stops,
// and SIGCONT applies the run's settings again, both on a thread of their own (below). A signal
// found ignored at start stays ignored, as the one who started the program asked. (SIGFPE is the
// program's: faults.cpp.) A fault inside the process says so in one line before it ends the
// process, as nothing else would tell the user what happened; a signal another process sent stays
// silent. The handlers of fatal signals run on the thread's alternate stack (signals_give_stack),
// so that a stack overflow ends the same way.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/signalfd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/system.h"

namespace {

constexpr int requested_ends[] = {SIGTERM, SIGHUP, SIGQUIT};
// The other signals whose default action ends the process, but SIGFPE (the program reports
// arithmetic faults), SIGINT (the program ignores Ctrl+C, or stops a series by it) and SIGPIPE
// (ignored: a closed output is a failed write); the real-time signals are added at start, their
// numbers are not constants. SIGIO and SIGPWR end a process by default on Linux only; SIGSTKFLT and
// SIGEMT exist only on some systems.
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
// ends the process without it (requested_end_allowance, real_host.h): well inside the tenth of
// a second in which an end is expected.
constexpr long close_allowance_ns = std::chrono::nanoseconds(requested_end_allowance).count();

struct SignalState {
    std::atomic<int> pending_end{0};
    // A byte written by a requested end, for the watcher. A pipe, as write() may be called in a
    // signal handler everywhere; unnamed semaphores do not work on macOS.
    int requested[2] = {-1, -1};
};

SignalState signals;

void on_requested_end(int signal_number) {
    // In a series still running, SIGTERM and SIGHUP stop it as Ctrl+C does, its completed runs
    // kept (platform/real/app_host.h); SIGQUIT, which asks for a core file, never does.
    if (signal_number != SIGQUIT && request_series_stop_by(signal_number)) return;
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

const char* name_of_fault(int signal_number) {
    switch (signal_number) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGTRAP:
            return "SIGTRAP";
        case SIGSYS:
            return "SIGSYS";
        case SIGABRT:
            return "SIGABRT";
        default:
            return nullptr;
    }
}

// Raised by an instruction of the process (the system's codes are positive), or sent by the
// process to itself, as abort() does.
bool from_inside(const siginfo_t* info) {
    return info != nullptr && (info->si_code > 0 || info->si_pid == getpid());
}

void say_fault(int signal_number) {
    const char* name = name_of_fault(signal_number);
    if (name == nullptr) return;
    // Put together on the stack, written in one call: the heap may be what failed.
    char line[128] = "morvel7: ended by ";
    std::strcat(line, name);
    std::strcat(line, " (a fault inside the program or a library it uses)\n");
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
}

void on_other_end(int signal_number, siginfo_t* info, void*) {
    // Whatever the thread was doing, with whatever lock held: nothing but the terminal and
    // standard error is touched. A fault raised by an instruction ends here too, by the same
    // signal.
    if (from_inside(info)) say_fault(signal_number);
    signals_end_by(signal_number);
}

void set_blocked(int signal_number, int how) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    pthread_sigmask(how, &only, nullptr);
}

// The stops and SIGCONT are blocked in every thread and taken by one thread of their own, which
// looks at what is pending without taking it. A stop is carried out by letting it through with
// its default action once the terminal is back: still pending, it stops the process at once; a
// SIGCONT that came meanwhile has discarded it (the system discards a pending stop when SIGCONT
// comes, and a pending SIGCONT when a stop comes), and nothing happens. So the process ends up as
// the last of them asked, however tight the storm.
sigset_t job_control_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : stops)
        sigaddset(&set, signal_number);
    sigaddset(&set, SIGCONT);
    return set;
}

// Waits until one of `watched` is pending, and leaves it pending.
void wait_until_pending(const sigset_t& watched) {
#ifdef __linux__
    static const int fd = signalfd(-1, &watched, SFD_CLOEXEC);
    if (fd >= 0) {
        pollfd ready{fd, POLLIN, 0};
        while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
        }
        return;
    }
#endif
    // Without a way to be woken (macOS and the BSDs: untested), a look every few milliseconds.
    for (;;) {
        sigset_t pending;
        sigpending(&pending);
        for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
            if (sigismember(&watched, signal_number) == 1 &&
                sigismember(&pending, signal_number) == 1) {
                return;
            }
        }
        timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr);
    }
}

[[noreturn]] void control_jobs(sigset_t watched) {
    for (;;) {
        wait_until_pending(watched);
        sigset_t pending;
        sigpending(&pending);
        for (const int signal_number : stops) {
            if (sigismember(&watched, signal_number) != 1 ||
                sigismember(&pending, signal_number) != 1) {
                continue;
            }
            terminal_suspend();
            set_blocked(signal_number, SIG_UNBLOCK);  // the process stops here until SIGCONT
            set_blocked(signal_number, SIG_BLOCK);
            // Continued, or not stopped at all: by a SIGCONT, or as the system does not stop a
            // process group that has no shell to continue it.
            terminal_resume();
        }
        sigset_t only_continue;
        sigemptyset(&only_continue);
        sigaddset(&only_continue, SIGCONT);
        const timespec now{0, 0};
        if (sigtimedwait(&only_continue, nullptr, &now) == SIGCONT) terminal_resume();
    }
}

void on_continue(int) {
    // Never called: SIGCONT is blocked everywhere. A handler of its own keeps it from being
    // discarded as a signal whose default action is to do nothing.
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
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    sigaction(signal_number, &action, nullptr);
}

void catch_end(int signal_number) {
    if (ignored_at_start(signal_number)) return;
    struct sigaction action {};
    action.sa_sigaction = on_other_end;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_ONSTACK | SA_SIGINFO;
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
        catch_end(signal_number);
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        catch_end(signal_number);
#endif
    // The threads started from here on inherit the mask.
    sigset_t watched = job_control_signals();
    for (const int signal_number : stops) {
        if (ignored_at_start(signal_number)) sigdelset(&watched, signal_number);
    }
    catch_signal(SIGCONT, on_continue, none);
    pthread_sigmask(SIG_BLOCK, &watched, nullptr);
    std::thread(control_jobs, watched).detach();
}

int signals_pending_end() {
    return signals.pending_end.load();
}

void signals_end_by(int signal_number) {
    output_remove_temporary();
    terminal_restore();
    signal(signal_number, SIG_DFL);
    set_blocked(signal_number, SIG_UNBLOCK);
    raise(signal_number);
    _exit(128 + signal_number);
}

void signals_give_stack() {
    // Never freed: the thread may take a fatal signal until the process ends.
    constexpr std::size_t size = 64 * 1024;
    stack_t stack{};
    stack.ss_sp = new char[size];
    stack.ss_size = size;
    sigaltstack(&stack, nullptr);
}

void signals_keep_off_this_thread() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}
