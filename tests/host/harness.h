// What the tests of the real program need: child processes on pipes or a pseudo-terminal, an
// Xvfb server of their own, xdotool, screenshots read back as pixels.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// How long an end may take once it is due. Under ThreadSanitizer longer: after another client
// destroyed the window, the software GL driver under Xvfb may clear a buffer of almost 2 GB, of
// the size a failed look at the window left it, and the sanitizer's bookkeeping of that clear
// took up to 28 s with twelve tests at once. An end that never comes still fails.
#if defined(__SANITIZE_THREAD__)
inline constexpr double end_allowance_seconds = 60;
#else
inline constexpr double end_allowance_seconds = 20;
#endif

// ---- Child processes ----

// `closed`: a pipe whose reading end is closed before the child starts; `full`: /dev/full;
// `absent`: no descriptor at all; `file`: the file named in the launch, made or emptied first.
enum class Stream { terminal, pipe, null, closed, full, absent, file };

// How the program sits on its terminal. `foreground` and `background`: as a job-control shell
// runs it, in a process group of its own under a session leader that waits for it (and ends as
// it ends); in the background the leader's group keeps the terminal.
enum class Job { none, foreground, background };

struct Launch {
    std::vector<std::string> argv;
    Stream input = Stream::null;     // the terminal or nothing
    Stream output = Stream::pipe;    // standard error is a pipe of its own,
    bool error_on_terminal = false;  // or the terminal (whose text is `output`), as a shell's is
    std::string display;             // DISPLAY; empty leaves it (and WAYLAND_DISPLAY) unset
    bool output_held = false;  // the terminal's output suspended (as by Ctrl+S) from the start
    Job job = Job::none;
    std::vector<int> ignored;   // signals ignored when the program starts
    long file_size_limit = -1;  // bytes, as `ulimit -f` sets it; -1 for none
    std::string output_file;    // with Stream::file, where standard output goes
    std::string directory;      // the working directory; empty for the test's own
    // The terminal is the child's controlling one, as a shell's job has it; without, its signal
    // keys send no signal (Wine's console takes them as keys).
    bool controlling_terminal = true;
};

struct Child {
    pid_t pid = -1;
    pid_t program = -1;  // the program: `pid`, or the leader's child under a job setup
    int master = -1;     // the pseudo-terminal, when a stream is the terminal
    int slave = -1;      // kept open by the test, to look at the terminal after the child
    int out = -1;
    int err = -1;
    std::string output;  // standard output (from the pipe or the terminal)
    std::string errors;  // standard error
    termios found{};     // the terminal's settings before the child started
    bool ended = false;
    int wait_status = 0;
};

// The terminal settings a child is started with: a shell's usual ones, with a few unusual
// details, so that putting back "some sane state" is told apart from putting back these.
termios start_settings();

Child launch(const Launch& launch);
// Reads what the child wrote, for up to `ms` milliseconds.
void pump(Child& child, int ms);
bool wait_for_output(Child& child, std::string_view text, double seconds);
bool wait_for_end(Child& child, double seconds);
// Types bytes into the child's terminal.
void type_into(Child& child, std::string_view bytes);
// Types `key` again every 200 ms until the program puts the terminal's settings back (its read
// is over: a key typed then would be echoed), ends, or `seconds` pass. A key that comes while the
// program discards waiting input, just before its read, is lost.
void type_until_read(Child& child, std::string_view key, double seconds);
// Kills the child if it still runs and closes everything.
void finish(Child& child);

// How a child ended: its exit status (-1 when it did not exit within the time given, or ended
// by a signal) and all it wrote.
struct Ended {
    int status = -1;
    std::string output;
    std::string errors;
};
// Waits up to `seconds` for the child to end, then finishes it.
Ended wait_out(Child& child, double seconds);

// The child still runs and its program is not stopped (as by Ctrl+Z).
bool running(Child& child);
// The child's program is stopped.
bool stopped(const Child& child);
// Exit status, or -1 when the child did not end by exit.
int exit_status(const Child& child);
// The signal that ended the child, or 0.
int end_signal(const Child& child);

// Whether the terminal's settings are those the child found.
bool settings_as_found(const Child& child);
// Whatever waits in the terminal's input queue for the next reader, after the child ended.
std::string terminal_input_left(Child& child);

// ---- The X server ----

struct XServer {
    pid_t pid = -1;
    std::string display;  // ":N"
};

// An Xvfb of its own (the number is chosen by the server), `width` x `height` pixels.
XServer start_x_server(int width, int height);
void stop_x_server(XServer& server);

// A server for the length of a scope.
struct ScopedXServer {
    XServer server;
    ScopedXServer(int width, int height) : server(start_x_server(width, height)) {}
    ~ScopedXServer() { stop_x_server(server); }
    ScopedXServer(const ScopedXServer&) = delete;
    ScopedXServer& operator=(const ScopedXServer&) = delete;
};

// A display that takes connections and never answers, on a display number of its own, for the
// length of a scope.
struct SilentXServer {
    std::string display;  // ":N", empty if no number was free
    int socket = -1;
    std::string socket_path;
    std::string lock_path;
    SilentXServer();
    ~SilentXServer();
    SilentXServer(const SilentXServer&) = delete;
    SilentXServer& operator=(const SilentXServer&) = delete;
};

// Runs a tool against the server; its standard output, or nullopt if it failed or timed out.
std::optional<std::string> run_tool(const XServer& server, const std::vector<std::string>& argv);
// The program's window, once it is there (0 after `seconds` without one).
unsigned long find_window(const XServer& server, double seconds);
// Asks the window to close, as a window manager's close button does.
void close_window(const XServer& server, unsigned long window);
// Destroys the window from another client, so that the program's later requests on it fail.
void destroy_window(const XServer& server, unsigned long window);

// A window manager's word on each top-level window's state, and nothing else, for the length of
// a scope. Wine's X11 driver waits before it hides a window until a window manager has said the
// window is shown (the ICCCM's WM_STATE), for up to 2 s: on a bare X server every close would
// pay those 2 s, all the program allows a close before it goes on without its window. A process
// of its own says what a window manager would, "normal" once a window is mapped and "withdrawn"
// once unmapped; it redirects nothing and adds no frame, so positions and sizes stay the
// server's.
struct WindowStates {
    pid_t pid = -1;
    explicit WindowStates(const XServer& server);
    ~WindowStates();
    WindowStates(const WindowStates&) = delete;
    WindowStates& operator=(const WindowStates&) = delete;
};

// ---- Screenshots ----

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// The window's pixels as the server holds them; nullopt while it is not shown.
std::optional<Image> screenshot(const XServer& server, unsigned long window);

// The 640x480 screen shown in `image` at `factor` from (left, top), in the raster's 1-bit form;
// nullopt if any shown pixel is not pure black or white or a factor x factor block is not one
// colour.
std::optional<std::vector<std::uint8_t>> shown_raster(const Image& image, int left, int top,
                                                      int factor);

// Seconds on a steady clock, for deadlines.
double now_seconds();
void sleep_ms(int ms);

// Takes screenshots of the window until `ready` holds for one (the window shows a frame a
// little after the program drew it); that one, or the last one taken once `seconds` passed.
template <typename Ready>
std::optional<Image> screenshot_when(const XServer& server, unsigned long window, double seconds,
                                     Ready ready) {
    const double deadline = now_seconds() + seconds;
    std::optional<Image> image;
    do {
        image = screenshot(server, window);
        if (image && ready(*image)) break;
        sleep_ms(50);
    } while (now_seconds() < deadline);
    return image;
}

// ---- Saved screens ----

// A PNG file's pixels; nullopt if it cannot be read.
std::optional<Image> read_png(const std::string& path);
// A PNG file's pixels in the raster's form. Only a 640x480 1-bit greyscale image, as the program
// saves its screen, qualifies.
std::optional<std::vector<std::uint8_t>> png_raster(const std::string& path);

// ---- The test host's screen ----

// The raster a whole run leaves on the test host (from the final_raster tool); empty if the tool
// failed.
std::vector<std::uint8_t> test_host_final_raster();
// Text row 4 holds the result, which differs from run to run: cleared to compare the rest.
void blank_row_4(std::vector<std::uint8_t>& raster);

// ---- Paths ----

// A folder of the test's own under the temporary folder, removed with all it holds at the end of
// its scope; `path` is empty if it could not be made.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // The path of `name` in the folder, a file holding `text` first unless that is empty.
    std::string file(const std::string& name, const std::string& text = "") const;
    // The names of what the folder holds.
    std::set<std::string> names() const;
};

std::string program_path();  // morvel7
std::string probe_path();    // host_probe

// The emulator that runs the build's programs when they are cross-built (QEMU's user mode, for
// one), empty when they run natively. launch() starts a program of the build through it.
const std::vector<std::string>& emulator();
