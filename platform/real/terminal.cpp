// Terminal: host_record_text_screen, host_write_output, host_discard_input, host_read_keystroke,
// host_input_is_console, host_output_is_console, host_break_checking, host_set_break_checking and
// host_sound_bell. The text screen is the terminal on standard input and output. Its settings are
// recorded at start and put back exactly at every end; while the program runs the terminal neither
// echoes nor turns Ctrl+C, Ctrl+\ or Ctrl+Z into signals, and it hands over typed bytes at once
// (non-canonical), so that a typed key can be seen without being read.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/real/real_host.h"

namespace {

struct TerminalState {
    int fd = -1;  // the terminal whose settings are changed: standard input, else output
    termios saved{};
    termios running{};
    std::atomic<bool> changed{false};  // `saved` is recorded and must be put back
    bool break_checking = true;        // what a host without a terminal reports
    int bell_fd = -1;                  // the terminal, opened again without blocking
    int queued = 0;                    // bytes waiting in standard input at the last look (main
                                       // thread only)
};

TerminalState terminal;

bool in_foreground(int fd) {
    return tcgetpgrp(fd) == getpgrp();
}

void apply_running() {
    tcsetattr(terminal.fd, TCSANOW, &terminal.running);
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

}  // namespace

void host_record_text_screen() {
    const bool input_tty = isatty(STDIN_FILENO);
    const bool output_tty = isatty(STDOUT_FILENO);
    if (output_tty || input_tty) terminal.bell_fd = open_bell(output_tty ? STDOUT_FILENO : 0);
    const int fd = input_tty ? STDIN_FILENO : output_tty ? STDOUT_FILENO : -1;
    // A program started in the background leaves the terminal to the foreground's programs.
    if (fd < 0 || !in_foreground(fd) || tcgetattr(fd, &terminal.saved) != 0) return;
    terminal.fd = fd;
    terminal.running = terminal.saved;
    terminal.running.c_lflag &= ~tcflag_t(ICANON | ECHO);
    terminal.running.c_cc[VMIN] = 1;
    terminal.running.c_cc[VTIME] = 0;
    terminal.changed.store(true);
    apply_running();
}

void terminal_restore() {
    if (terminal.changed.load()) tcsetattr(terminal.fd, TCSANOW, &terminal.saved);
}

bool host_break_checking() {
    if (terminal.changed.load()) return (terminal.saved.c_lflag & ISIG) != 0;
    return terminal.break_checking;
}

void host_set_break_checking(bool on) {
    terminal.break_checking = on;
    if (!terminal.changed.load()) return;
    if (on) {
        terminal.running.c_lflag |= ISIG;
    } else {
        terminal.running.c_lflag &= ~tcflag_t(ISIG);
    }
    apply_running();
}

bool host_input_is_console() {
    return isatty(STDIN_FILENO);
}
bool host_output_is_console() {
    return isatty(STDOUT_FILENO);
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

void host_discard_input() {
    if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
}

void host_read_keystroke() {
    char byte;
    if (!isatty(STDIN_FILENO)) {
        while (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
        }
        return;
    }
    // A key typed into the terminal or pressed in the window, whichever comes first.
    keyboard_begin_keystroke_read();
    while (!keyboard_keystroke_arrived()) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 20) > 0) {
            if (input.revents & POLLIN) {
                if (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) continue;
            }
            break;  // a byte read, or the terminal gone
        }
    }
    keyboard_end_keystroke_read();
}

void terminal_poll_keys() {
    if (!isatty(STDIN_FILENO)) return;
    // More bytes waiting than at the last look: a key went down. Fewer: the program read some.
    const int queued = input_queued();
    if (queued > terminal.queued && keyboard_watcher_installed()) keyboard_terminal_key();
    terminal.queued = queued;
}

void host_sound_bell() {
    // The descriptor does not block: a terminal whose output is held up loses the bell.
    if (terminal.bell_fd < 0) return;
    [[maybe_unused]] const ssize_t written = write(terminal.bell_fd, "\a", 1);
}
