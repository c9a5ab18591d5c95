// Terminal: host_record_text_screen, host_write_output, host_discard_input, host_read_keystroke,
// host_input_is_console, host_output_is_console, host_break_checking, host_set_break_checking and
// host_sound_bell. The text screen is the terminal on standard input and output. Its settings are
// recorded at start and put back exactly at every end; while the program runs the terminal neither
// echoes nor turns Ctrl+C (but in a series, which it stops), Ctrl+\ or Ctrl+Z into signals, and it
// hands over typed bytes at once (non-canonical), so that a typed key can be seen without being
// read. The settings are put back too while the process is stopped, and applied again when it
// continues in the foreground. A program started in the background leaves the terminal alone and
// does not take it as its console.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>

#include "platform/system.h"

namespace {

struct TerminalState {
    int fd = -1;  // the terminal whose settings are changed: standard input, else output
    termios saved{};
    termios running{};                    // the run's settings, but for the signal keys
    std::atomic<bool> recorded{false};    // `saved` and `running` are set
    std::atomic<bool> signal_keys{true};  // the run's settings keep ISIG
    std::atomic<bool> applied{false};     // the run's settings are in force
    std::atomic<bool> finished{false};    // the process ends: they are never applied again
    // Started in the background: the terminal belongs to the foreground's programs, and is not
    // the program's console.
    std::atomic<bool> background{false};
    bool break_checking = true;  // what a host without a terminal reports
    int bell_fd = -1;            // the terminal, opened again without blocking
    // Bytes waiting in standard input at the last look (the main thread's or, in the final
    // wait, the program thread's).
    std::atomic<int> queued{0};
};

TerminalState terminal;

bool in_foreground(int fd) {
    return tcgetpgrp(fd) == getpgrp();
}

void write_settings(const termios& settings) {
    // With SIGTTOU blocked the settings change even where the process is no longer in the
    // foreground, and it is not stopped for it.
    const int saved_errno = errno;
    sigset_t output_stop;
    sigset_t before;
    sigemptyset(&output_stop);
    sigaddset(&output_stop, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &output_stop, &before);
    while (tcsetattr(terminal.fd, TCSANOW, &settings) != 0 && errno == EINTR) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = saved_errno;
}

termios running_settings() {
    termios settings = terminal.running;
    if (terminal.signal_keys.load()) {
        settings.c_lflag |= ISIG;
    } else if (ctrl_c_stops_series()) {
        // Ctrl+C alone stays a signal, the one that stops a series; Ctrl+\ and Ctrl+Z give none.
        settings.c_lflag |= ISIG;
        settings.c_cc[VQUIT] = _POSIX_VDISABLE;
        settings.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
        settings.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    } else {
        settings.c_lflag &= ~tcflag_t(ISIG);
    }
    return settings;
}

void apply_running() {
    terminal.applied.store(true);
    write_settings(running_settings());
    // An end that came meanwhile may have put back the terminal before these settings went in.
    if (terminal.finished.load()) write_settings(terminal.saved);
}

int open_bell(int fd) {
    // A descriptor of its own, so that O_NONBLOCK does not reach the shell's.
    const char* path = ttyname(fd);
    return path == nullptr ? -1 : open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int input_queued() {
    int count = 0;
    return ioctl(STDIN_FILENO, FIONREAD, &count) == 0 ? count : 0;
}

// Readable with nothing to read: the terminal hung up (its emulator closed, say), and no key
// comes from it again. In the run's non-canonical settings a terminal is readable only with bytes
// waiting or at its end.
bool input_at_end() {
    fd_set input;
    FD_ZERO(&input);
    FD_SET(STDIN_FILENO, &input);
    timeval now{0, 0};
    return select(STDIN_FILENO + 1, &input, nullptr, nullptr, &now) > 0 && input_queued() == 0;
}

bool terminal_is_console(int fd) {
    return isatty(fd) && !terminal.background.load();
}

}  // namespace

void host_record_text_screen() {
    const bool input_tty = isatty(STDIN_FILENO);
    const bool output_tty = isatty(STDOUT_FILENO);
    const int fd = input_tty ? STDIN_FILENO : output_tty ? STDOUT_FILENO : -1;
    if (fd < 0) return;
    // A program started in the background leaves the terminal to the foreground's programs: it
    // neither changes its settings nor reads it, so nothing there stops it. (A terminal that is
    // not the process's controlling terminal has no foreground: it is the console, but its
    // settings stay as they are.)
    const pid_t foreground = tcgetpgrp(fd);
    if (foreground >= 0 && foreground != getpgrp()) {
        terminal.background.store(true);
        return;
    }
    terminal.bell_fd = open_bell(output_tty ? STDOUT_FILENO : STDIN_FILENO);
    if (foreground < 0 || tcgetattr(fd, &terminal.saved) != 0) return;
    terminal.fd = fd;
    terminal.running = terminal.saved;
    terminal.running.c_lflag &= ~tcflag_t(ICANON | ECHO);
    terminal.running.c_cc[VMIN] = 1;
    terminal.running.c_cc[VTIME] = 0;
    terminal.signal_keys.store((terminal.saved.c_lflag & ISIG) != 0);
    terminal.recorded.store(true);
    apply_running();
}

void terminal_restore() {
    terminal.finished.store(true);
    if (terminal.applied.exchange(false)) write_settings(terminal.saved);
}

void terminal_suspend() {
    if (terminal.applied.exchange(false)) write_settings(terminal.saved);
}

void terminal_resume() {
    // Continued in the background, the settings wait for the next SIGCONT, the one that comes
    // with the return to the foreground.
    if (!terminal.recorded.load() || terminal.finished.load() || !in_foreground(terminal.fd)) {
        return;
    }
    apply_running();
}

bool host_break_checking() {
    if (terminal.recorded.load()) return (terminal.saved.c_lflag & ISIG) != 0;
    return terminal.break_checking;
}

void host_set_break_checking(bool on) {
    terminal.break_checking = on;
    if (!terminal.recorded.load()) return;
    terminal.signal_keys.store(on);
    if (terminal.applied.load()) apply_running();
}

bool host_input_is_console() {
    return terminal_is_console(STDIN_FILENO);
}
bool host_output_is_console() {
    return terminal_is_console(STDOUT_FILENO);
}

void host_write_output(const char* text, std::size_t length) {
    // A failed write is dropped: it never changes how the program ends.
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= std::size_t(written);
    }
}

void write_standard_error(const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDERR_FILENO, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= std::size_t(written);
    }
}

void host_discard_input() {
    if (host_input_is_console()) tcflush(STDIN_FILENO, TCIFLUSH);
}

void host_read_keystroke() {
    char byte;
    if (!isatty(STDIN_FILENO)) {
        while (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
        }
        return;
    }
    // A key typed into the terminal or pressed in the window, whichever comes first; only the
    // window's when the terminal belongs to the foreground's programs.
    const bool terminal_keys = host_input_is_console();
    keyboard_begin_keystroke_read();
    while (!keyboard_keystroke_arrived()) {
        if (!terminal_keys) {
            poll(nullptr, 0, 20);
            continue;
        }
        // select, as poll does not work on terminals on macOS. A terminal that is gone is
        // readable too: the read then finds nothing or fails.
        fd_set input;
        FD_ZERO(&input);
        FD_SET(STDIN_FILENO, &input);
        timeval wait{0, 20'000};
        if (select(STDIN_FILENO + 1, &input, nullptr, nullptr, &wait) > 0) {
            if (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) continue;
            break;  // a byte read, or the terminal gone
        }
    }
    keyboard_end_keystroke_read();
}

bool terminal_poll_keys() {
    if (!host_input_is_console()) return false;
    // More bytes waiting than at the last look: a key went down. Fewer: the program read some.
    // Whichever thread sees the new count first reports the key.
    const int queued = input_queued();
    if (queued > terminal.queued.exchange(queued) && keyboard_watcher_installed()) {
        keyboard_terminal_key();
    }
    return queued > 0 || !input_at_end();
}

void host_sound_bell() {
    // The descriptor does not block: a terminal whose output is held up loses the bell.
    if (terminal.bell_fd < 0) return;
    [[maybe_unused]] const ssize_t written = write(terminal.bell_fd, "\a", 1);
}

// A standard stream closed at start keeps its number taken by a descriptor that can be neither
// read nor written, so that no file or connection opened later takes it and receives what was
// meant for the stream: writes to it fail as they would on the closed stream.
void terminal_hold_closed_streams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            dup2(held, fd);
            close(held);
        }
    }
}
