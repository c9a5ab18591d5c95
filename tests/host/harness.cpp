#include "tests/host/harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "display/display_readout.h"

extern char** environ;

namespace {

// Environment variables that choose a display, which the tests set themselves, and the session's
// message bus, which no test reaches.
constexpr std::string_view display_variables[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                                  "SDL_VIDEODRIVER", "DBUS_SESSION_BUS_ADDRESS"};

std::vector<std::string> environment_for(const std::string& display) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        bool drop = false;
        for (const std::string_view name : display_variables) {
            drop |= text.size() > name.size() && text.substr(0, name.size()) == name &&
                    text[name.size()] == '=';
        }
        if (!drop) env.emplace_back(text);
    }
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

void set_nonblocking(int fd) {
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is there without waiting; false once the descriptor reached its end.
bool drain(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, std::size_t(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return got < 0 && errno == EAGAIN;
    }
}

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// The state letter of a process (R, S, T, Z, ...), or 0 when there is no such process.
char process_state(pid_t pid) {
    // The state is the field after the command's name in parentheses.
    FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (file == nullptr) return 0;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    const char* name_end = std::strrchr(line, ')');
    return read && name_end != nullptr && name_end[1] == ' ' ? name_end[2] : 0;
}

void default_signal_actions() {
    // Whatever the test runner ignores or blocks, the program starts as from a fresh shell.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        sigaction(signal_number, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the child, as a job-control shell runs a job: the program in a process group of its own,
// in the foreground or not; this process, the session's leader, waits for it and ends as it
// does. Returns in the program's process; the leader never returns.
void run_as_job(Job job, int report) {
    const pid_t program = fork();
    if (program == 0) {
        setpgid(0, 0);
        if (job == Job::foreground) {
            signal(SIGTTOU, SIG_IGN);  // the group is not the foreground yet
            tcsetpgrp(0, getpid());
            signal(SIGTTOU, SIG_DFL);
        }
        return;
    }
    signal(SIGTTOU, SIG_IGN);
    setpgid(program, program);
    if (job == Job::foreground) tcsetpgrp(0, program);
    [[maybe_unused]] const ssize_t written = write(report, &program, sizeof program);
    closefrom(3);
    int status = 0;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        kill(getpid(), WTERMSIG(status));
        _exit(128 + WTERMSIG(status));
    }
    _exit(WEXITSTATUS(status));
}

// A program of the build, which runs through the emulator when there is one.
bool built_here(const std::string& path) {
    return path == ZEMBLOR_PROGRAM || path == ZEMBLOR_PROBE || path == ZEMBLOR_FINAL_RASTER;
}

// QEMU's user mode reports a core-dumping signal that ends its program on standard error, as
// its own last line, before it ends by that signal itself. Only that line, and only for that
// signal, is taken away: whatever the program wrote stays.
void drop_emulator_report(Child& child) {
    if (emulator().empty() || !WIFSIGNALED(child.wait_status)) return;
    static const std::regex line(
        "qemu: uncaught target signal ([0-9]+) \\([^)\n]*\\) - core dumped\n$");
    std::smatch found;
    if (std::regex_search(child.errors, found, line) &&
        std::stoi(found[1]) == WTERMSIG(child.wait_status)) {
        child.errors.erase(std::size_t(found.position(0)));
    }
}

void reap(Child& child, int options) {
    if (child.ended || child.pid < 0) return;
    int status = 0;
    if (waitpid(child.pid, &status, options) == child.pid) {
        child.ended = true;
        child.wait_status = status;
    }
}

}  // namespace

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- Child processes ----

termios start_settings() {
    termios settings{};
    settings.c_iflag = ICRNL | IXON | IUTF8;
    settings.c_oflag = OPOST | ONLCR;
    settings.c_cflag = CS8 | CREAD;
    settings.c_lflag = ISIG | ICANON | ECHO | ECHOE | IEXTEN | ECHOCTL | ECHOKE;  // no ECHOK
    const std::pair<int, cc_t> keys[] = {
        {VINTR, 3},    {VQUIT, 0x1C}, {VERASE, 0x08},  {VKILL, 0x15},  {VEOF, 4}, {VSTART, 0x11},
        {VSTOP, 0x13}, {VSUSP, 0x1A}, {VWERASE, 0x17}, {VLNEXT, 0x16}, {VMIN, 3}, {VTIME, 7},
    };
    for (const auto& [index, value] : keys)
        settings.c_cc[index] = value;
    cfsetispeed(&settings, B9600);
    cfsetospeed(&settings, B9600);
    return settings;
}

Child launch(const Launch& launch) {
    Child child;
    const bool terminal = launch.input == Stream::terminal || launch.output == Stream::terminal ||
                          launch.error_on_terminal;
    if (terminal) {
        termios settings = start_settings();
        winsize size{30, 80, 0, 0};
        if (openpty(&child.master, &child.slave, nullptr, &settings, &size) != 0) return child;
        fcntl(child.master, F_SETFD, FD_CLOEXEC);
        fcntl(child.slave, F_SETFD, FD_CLOEXEC);
        tcgetattr(child.slave, &child.found);
        if (launch.output_held) tcflow(child.slave, TCOOFF);
    }
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    const bool out_is_pipe = launch.output == Stream::pipe || launch.output == Stream::closed;
    if (out_is_pipe && pipe2(out_pipe, O_CLOEXEC) != 0) return child;
    if (launch.output == Stream::closed) close_fd(out_pipe[0]);
    if (pipe2(err_pipe, O_CLOEXEC) != 0) return child;
    int report[2] = {-1, -1};  // the program's process id, under a job setup
    if (launch.job != Job::none && pipe2(report, O_CLOEXEC) != 0) return child;
    std::vector<std::string> args = launch.argv;
    if (!args.empty() && built_here(args[0]))
        args.insert(args.begin(), emulator().begin(), emulator().end());
    std::vector<std::string> env = environment_for(launch.display);
    std::vector<char*> arg_pointers = pointers(args);
    std::vector<char*> env_pointers = pointers(env);

    child.pid = fork();
    if (child.pid == 0) {
        if (terminal) {
            setsid();
            if (launch.controlling_terminal) ioctl(child.slave, TIOCSCTTY, 0);
        }
        const rlimit no_core{0, 0};  // a child ended by SIGQUIT leaves no core file
        setrlimit(RLIMIT_CORE, &no_core);
        const int null = open("/dev/null", O_RDWR);
        const int in = launch.input == Stream::terminal ? child.slave : null;
        const int out = launch.output == Stream::terminal ? child.slave
                        : out_is_pipe                     ? out_pipe[1]
                        : launch.output == Stream::full   ? open("/dev/full", O_WRONLY)
                        : launch.output == Stream::file
                            ? open(launch.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                            : null;
        dup2(in, 0);
        dup2(out, 1);
        dup2(launch.error_on_terminal ? child.slave : err_pipe[1], 2);
        if (launch.output == Stream::absent) close(1);
        if (launch.file_size_limit >= 0) {
            const rlimit size{rlim_t(launch.file_size_limit), rlim_t(launch.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &size);
        }
        if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(127);
        default_signal_actions();
        for (const int signal_number : launch.ignored)
            signal(signal_number, SIG_IGN);
        if (launch.job != Job::none) run_as_job(launch.job, report[1]);
        closefrom(3);
        execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
        _exit(127);
    }
    close_fd(out_pipe[1]);
    close_fd(err_pipe[1]);
    child.program = child.pid;
    if (launch.job != Job::none) {
        close_fd(report[1]);
        pid_t program = -1;
        while (read(report[0], &program, sizeof program) < 0 && errno == EINTR) {
        }
        child.program = program;
        close_fd(report[0]);
    }
    child.out = out_pipe[0];
    child.err = err_pipe[0];
    set_nonblocking(child.master);
    set_nonblocking(child.out);
    set_nonblocking(child.err);
    return child;
}

void pump(Child& child, int ms) {
    const double deadline = now_seconds() + ms / 1000.0;
    do {
        pollfd fds[3];
        int count = 0;
        for (const int fd : {child.master, child.out, child.err}) {
            if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
        }
        const int left = int((deadline - now_seconds()) * 1000);
        poll(fds, nfds_t(count), left > 0 ? std::min(left, 20) : 0);
        if (child.master >= 0) drain(child.master, child.output);
        if (child.out >= 0 && !drain(child.out, child.output)) close_fd(child.out);
        if (child.err >= 0 && !drain(child.err, child.errors)) close_fd(child.err);
        reap(child, WNOHANG);
    } while (now_seconds() < deadline && !child.ended);
}

bool wait_for_output(Child& child, std::string_view text, double seconds) {
    const double deadline = now_seconds() + seconds;
    while (child.output.find(text) == std::string::npos) {
        if (child.ended || now_seconds() > deadline) return false;
        pump(child, 20);
    }
    return true;
}

bool wait_for_end(Child& child, double seconds) {
    const double deadline = now_seconds() + seconds;
    while (!child.ended && now_seconds() < deadline)
        pump(child, 20);
    if (!child.ended) return false;
    // What the child wrote just before it ended.
    if (child.master >= 0) drain(child.master, child.output);
    const double drain_deadline = now_seconds() + 2;
    while ((child.out >= 0 || child.err >= 0) && now_seconds() < drain_deadline)
        pump(child, 20);
    drop_emulator_report(child);
    return true;
}

void type_into(Child& child, std::string_view bytes) {
    if (child.master < 0) return;
    [[maybe_unused]] const ssize_t written = write(child.master, bytes.data(), bytes.size());
}

void type_until_read(Child& child, std::string_view key, double seconds) {
    const double deadline = now_seconds() + seconds;
    while (running(child) && !settings_as_found(child) && now_seconds() < deadline) {
        type_into(child, key);
        pump(child, 200);
    }
}

Ended wait_out(Child& child, double seconds) {
    Ended ended;
    if (wait_for_end(child, seconds)) ended.status = exit_status(child);
    ended.output = child.output;
    ended.errors = child.errors;
    finish(child);
    return ended;
}

void finish(Child& child) {
    if (child.program > 0 && child.program != child.pid && !child.ended) {
        kill(child.program, SIGKILL);
    }
    if (child.pid > 0 && !child.ended) {
        kill(child.pid, SIGKILL);
        reap(child, 0);
    }
    close_fd(child.master);
    close_fd(child.slave);
    close_fd(child.out);
    close_fd(child.err);
}

bool running(Child& child) {
    reap(child, WNOHANG);
    if (child.ended) return false;
    const char state = process_state(child.program);
    return state != 0 && state != 'T' && state != 't' && state != 'Z';
}

bool stopped(const Child& child) {
    const char state = process_state(child.program);
    return state == 'T' || state == 't';
}

int exit_status(const Child& child) {
    return child.ended && WIFEXITED(child.wait_status) ? WEXITSTATUS(child.wait_status) : -1;
}

int end_signal(const Child& child) {
    return child.ended && WIFSIGNALED(child.wait_status) ? WTERMSIG(child.wait_status) : 0;
}

bool settings_as_found(const Child& child) {
    termios now{};
    if (child.slave < 0 || tcgetattr(child.slave, &now) != 0) return false;
    const termios& a = child.found;
    const termios& b = now;
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && a.c_line == b.c_line &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

std::string terminal_input_left(Child& child) {
    std::string left;
    if (child.slave < 0) return left;
    set_nonblocking(child.slave);
    drain(child.slave, left);
    return left;
}

// ---- The X server ----

XServer start_x_server(int width, int height) {
    XServer server;
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return server;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", std::to_string(ready[1]),
                                     "-screen",       "0",          screen,
                                     "-nolisten",     "tcp",        "-noreset"};
    std::vector<char*> arg_pointers = pointers(args);
    server.pid = fork();
    if (server.pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        fcntl(ready[1], F_SETFD, 0);
        execv(arg_pointers[0], arg_pointers.data());
        _exit(127);
    }
    close(ready[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    const double deadline = now_seconds() + 20;
    while (number.find('\n') == std::string::npos && now_seconds() < deadline) {
        pollfd fd{ready[0], POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0) continue;
        char buffer[16];
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, std::size_t(got));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        stop_x_server(server);
        return server;
    }
    number.resize(number.find('\n'));
    server.display.assign(1, ':');
    server.display.append(number);
    return server;
}

void stop_x_server(XServer& server) {
    if (server.pid <= 0) return;
    kill(server.pid, SIGTERM);
    const double deadline = now_seconds() + 5;
    int status = 0;
    while (waitpid(server.pid, &status, WNOHANG) == 0) {
        if (now_seconds() > deadline) {
            kill(server.pid, SIGKILL);
            waitpid(server.pid, &status, 0);
            break;
        }
        sleep_ms(10);
    }
    server.pid = -1;
}

SilentXServer::SilentXServer() {
    // A lock file as an X server's keeps Xvfb off the number; the socket is where clients look.
    mkdir("/tmp/.X11-unix", 01777);
    for (int number = 700; number < 1000 && display.empty(); ++number) {
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        const int lock_fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (lock_fd < 0) continue;
        char pid_text[16];
        std::snprintf(pid_text, sizeof pid_text, "%10d\n", int(getpid()));
        [[maybe_unused]] const ssize_t written = write(lock_fd, pid_text, 11);
        close(lock_fd);
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Connections wait in the backlog, never accepted: each connects and then hears nothing.
        if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            listen(fd, 64) == 0) {
            socket = fd;
            socket_path = path;
            lock_path = lock;
            display.assign(1, ':');
            display.append(std::to_string(number));
        } else {
            if (fd >= 0) close(fd);
            unlink(lock.c_str());
        }
    }
}

SilentXServer::~SilentXServer() {
    if (socket >= 0) close(socket);
    if (!socket_path.empty()) unlink(socket_path.c_str());
    if (!lock_path.empty()) unlink(lock_path.c_str());
}

std::optional<std::string> run_tool(const XServer& server, const std::vector<std::string>& argv) {
    Child tool = launch({.argv = argv, .display = server.display});
    const bool ended = wait_for_end(tool, 20);
    const int status = exit_status(tool);
    std::string output = tool.output;
    finish(tool);
    if (!ended || status != 0) return std::nullopt;
    return output;
}

unsigned long find_window(const XServer& server, double seconds) {
    const double deadline = now_seconds() + seconds;
    do {
        const auto found = run_tool(
            server, {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Zemblor$"});
        if (found && !found->empty()) return std::stoul(*found);
        sleep_ms(50);
    } while (now_seconds() < deadline);
    return 0;
}

void close_window(const XServer& server, unsigned long window) {
    ::Display* display = XOpenDisplay(server.display.c_str());
    if (display == nullptr) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
}

void destroy_window(const XServer& server, unsigned long window) {
    ::Display* display = XOpenDisplay(server.display.c_str());
    if (display == nullptr) return;
    XDestroyWindow(display, window);
    XSync(display, False);
    XCloseDisplay(display);
}

WindowStates::WindowStates(const XServer& server) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    pid = fork();
    if (pid != 0) {
        // Once it listens, no window is mapped unseen.
        close(ready[1]);
        pollfd fd{ready[0], POLLIN, 0};
        char byte;
        if (pid > 0 && poll(&fd, 1, 20'000) == 1) {
            [[maybe_unused]] const ssize_t got = read(ready[0], &byte, 1);
        }
        close(ready[0]);
        return;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // it ends with the test, whatever the test's end
    close(ready[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    ::Display* display = XOpenDisplay(server.display.c_str());
    if (display == nullptr) _exit(1);
    // A window may be gone by the time its state is set.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    const Window root = DefaultRootWindow(display);
    const Atom wm_state = XInternAtom(display, "WM_STATE", False);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    [[maybe_unused]] const ssize_t told = write(ready[1], "", 1);
    close(ready[1]);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        long state[2] = {0, None};  // the state, and the icon window: none
        Window window = None;
        if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
            window = event.xmap.window;
            state[0] = NormalState;
        } else if (event.type == UnmapNotify && event.xunmap.event == root) {
            window = event.xunmap.window;
            state[0] = WithdrawnState;
        } else {
            continue;
        }
        XChangeProperty(display, window, wm_state, wm_state, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(state), 2);
        XFlush(display);
    }
}

WindowStates::~WindowStates() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// ---- Screenshots ----

namespace {

// One colour channel of a pixel value, as 8 bits.
std::uint32_t channel(unsigned long value, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = __builtin_ctzl(mask);
    const unsigned long top = mask >> shift;
    return std::uint32_t(((value & mask) >> shift) * 255 / top);
}

// A window that went away or is not shown yet gives no image; Xlib's own handler would end the
// test process instead.
int ignore_x_error(::Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

std::optional<Image> screenshot(const XServer& server, unsigned long window) {
    ::Display* display = XOpenDisplay(server.display.c_str());
    if (display == nullptr) return std::nullopt;
    XSetErrorHandler(ignore_x_error);
    std::optional<Image> image;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0 &&
        attributes.map_state == IsViewable) {
        XImage* shot = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                                 unsigned(attributes.height), AllPlanes, ZPixmap);
        if (shot != nullptr) {
            Image taken{shot->width, shot->height,
                        std::vector<std::uint32_t>(std::size_t(shot->width) * shot->height)};
            for (int y = 0; y < shot->height; ++y) {
                for (int x = 0; x < shot->width; ++x) {
                    const unsigned long value = XGetPixel(shot, x, y);
                    taken.pixels[std::size_t(y) * taken.width + x] =
                        channel(value, shot->red_mask) << 16 |
                        channel(value, shot->green_mask) << 8 | channel(value, shot->blue_mask);
                }
            }
            XDestroyImage(shot);
            image = std::move(taken);
        }
    }
    XCloseDisplay(display);
    return image;
}

std::optional<std::vector<std::uint8_t>> shown_raster(const Image& image, int left, int top,
                                                      int factor) {
    constexpr int width = 640;
    constexpr int height = 480;
    if (left < 0 || top < 0 || left + width * factor > image.width ||
        top + height * factor > image.height) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> raster(std::size_t(width / 8) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = image.at(left + x * factor, top + y * factor);
            if (colour != 0 && colour != 0xFFFFFF) return std::nullopt;
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    if (image.at(left + x * factor + dx, top + y * factor + dy) != colour) {
                        return std::nullopt;
                    }
                }
            }
            if (colour != 0) raster[std::size_t(y) * (width / 8) + x / 8] |= 0x80 >> (x % 8);
        }
    }
    return raster;
}

// ---- Saved screens ----

namespace {

std::string file_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

}  // namespace

std::optional<Image> read_png(const std::string& path) {
    const std::string bytes = file_bytes(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
    Image result{int(image.width), int(image.height), {}};
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        result.pixels.push_back(std::uint32_t(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return result;
}

std::optional<std::vector<std::uint8_t>> png_raster(const std::string& path) {
    const std::string bytes = file_bytes(path);
    // The header chunk comes first: its bit depth and colour type follow width and height.
    if (bytes.size() < 26 || bytes[24] != 1 || bytes[25] != PNG_COLOR_TYPE_GRAY) {
        return std::nullopt;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    image.format = PNG_FORMAT_GRAY;
    std::vector<std::uint8_t> grey(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr);
    if (!read || image.width != unsigned(screen_width) || image.height != unsigned(screen_height)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> raster(raster_bytes);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        if (grey[i] != 0 && grey[i] != 255) return std::nullopt;
        if (grey[i] != 0) raster[i / 8] |= std::uint8_t(0x80 >> (i % 8));
    }
    return raster;
}

// ---- The test host's screen ----

std::vector<std::uint8_t> test_host_final_raster() {
    std::vector<std::uint8_t> raster;
    std::string command;
    for (const std::string& word : emulator())
        command += word + " ";
    command += ZEMBLOR_FINAL_RASTER;
    FILE* tool = popen(command.c_str(), "r");
    if (tool == nullptr) return raster;
    std::uint8_t buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, tool)) > 0) {
        raster.insert(raster.end(), buffer, buffer + n);
    }
    pclose(tool);
    return raster;
}

void blank_row_4(std::vector<std::uint8_t>& raster) {
    for (std::size_t i = 3 * cell_height * raster_row_bytes; i < 4 * cell_height * raster_row_bytes;
         ++i) {
        raster[i] = 0;
    }
}

ScratchFolder::ScratchFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "zemblor-test-XXXXXX").string();
    if (mkdtemp(name.data()) != nullptr) path = name;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string ScratchFolder::file(const std::string& name, const std::string& text) const {
    const std::string at = (path / name).string();
    if (!text.empty()) std::ofstream(at, std::ios::binary) << text;
    return at;
}

std::set<std::string> ScratchFolder::names() const {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        found.insert(entry.path().filename().string());
    return found;
}

std::string program_path() {
    return ZEMBLOR_PROGRAM;
}
std::string probe_path() {
    return ZEMBLOR_PROBE;
}

const std::vector<std::string>& emulator() {
    // The build gives the emulator's words separated by spaces.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> found;
        const std::string_view list = ZEMBLOR_EMULATOR;
        std::size_t from = 0;
        while (from < list.size()) {
            const std::size_t end = std::min(list.find(' ', from), list.size());
            if (end > from) found.emplace_back(list.substr(from, end - from));
            from = end + 1;
        }
        return found;
    }();
    return words;
}
