// Xlib's handlers: x11_take_error_handlers. Xlib's own handlers end the process with exit(), which
// runs the exit handlers while the other threads still run and wait on what those handlers tear
// down. The program's instead: a protocol error is reported and the work goes on, so the window's
// close always completes; a lost connection puts the terminal back and ends the process with
// status 1 at once. They are installed before SDL starts, so that SDL, which sets handlers of its
// own for a while and then puts back the ones it found, puts back these. (Where windows do not go
// through X, the build takes platform/none/x11_errors.cpp instead.)
//
// A window that another client destroyed (a window manager that crashed, a tool that cleans up
// windows) makes every later request on it fail. The user learns that once, in one line, from
// whichever comes first: the server's news of the destruction, or the first request that failed
// for want of the window; what the requests on it fail with afterwards is not reported.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/system.h"

namespace {

using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
using SetIoErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
using GetErrorText = int (*)(Display*, int, char*, int);
using GetWindowAttributes = int (*)(Display*, Window, XWindowAttributes*);
using QueryExtension = Bool (*)(Display*, const char*, int*, int*, int*);

// The GLX extension's errors that say a drawable is not there (its protocol numbers them from
// the extension's first error): SDL's renderer draws into the window through GLX.
constexpr int glx_bad_drawable = 2;
constexpr int glx_bad_current_window = 5;
constexpr int glx_bad_current_drawable = 11;
constexpr int glx_bad_window = 12;

// One fault repeats with every frame: the first few are enough to tell what happened.
constexpr int reported_errors = 4;

struct X11ErrorState {
    bool taken = false;  // main thread only
    GetErrorText get_error_text = nullptr;
    GetWindowAttributes get_window_attributes = nullptr;
    QueryExtension query_extension = nullptr;
    std::atomic<int> glx_first_error{-1};  // on the window's connection; -1 without GLX
    std::atomic<int> errors{0};
    Display* display = nullptr;            // the window's connection (main thread only)
    std::atomic<unsigned long> window{0};  // the window, as the server names it
    std::atomic<bool> window_gone{false};  // another client destroyed it (said once)
    // The window the program destroyed itself: what later requests on it fail with (a wake-up
    // event SDL sends it from another thread, say) tells the user nothing.
    std::atomic<unsigned long> closed_window{0};
};

X11ErrorState x11;

void say(const char* text, int length) {
    if (length <= 0) return;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::size_t(length));
}

// Any thread: the error handler runs on whichever thread made the request that failed.
void note_window_gone() {
    if (x11.window_gone.exchange(true)) return;
    static constexpr char line[] =
        "morvel7: the window was destroyed by another program; going on without it\n";
    say(line, sizeof line - 1);
}

// The error says that the drawable it names is not there.
bool drawable_missing(int code) {
    if (code == BadWindow || code == BadDrawable) return true;
    const int glx = x11.glx_first_error.load();
    if (glx < 0) return false;
    return code == glx + glx_bad_drawable || code == glx + glx_bad_current_window ||
           code == glx + glx_bad_current_drawable || code == glx + glx_bad_window;
}

int on_error(Display* display, XErrorEvent* error) {
    const bool on_window = drawable_missing(error->error_code);
    if (on_window && error->resourceid == x11.closed_window.load()) return 0;
    if (on_window && error->resourceid == x11.window.load()) {
        note_window_gone();
        return 0;
    }
    // The window is gone: what else fails now (the drawables SDL's renderer made for it) follows
    // from that.
    if (x11.window_gone.load()) return 0;
    if (x11.errors.fetch_add(1) >= reported_errors) return 0;
    char text[128] = "";
    if (x11.get_error_text != nullptr) {
        x11.get_error_text(display, error->error_code, text, sizeof text);
    }
    char line[256];
    const int length =
        std::snprintf(line, sizeof line, "morvel7: X error: %s (error %d, request %d.%d)\n",
                      text[0] != '\0' ? text : "unknown", int(error->error_code),
                      int(error->request_code), int(error->minor_code));
    say(line, length < int(sizeof line) ? length : int(sizeof line) - 1);
    return 0;
}

// Xlib ends the process itself if this returns.
int on_io_error(Display*) {
    terminal_restore();
    static constexpr char line[] = "morvel7: lost the connection to the display\n";
    say(line, sizeof line - 1);
    _exit(1);
}

}  // namespace

void x11_take_error_handlers() {
    if (x11.taken) return;
    x11.taken = true;
    // The library SDL uses for X, if there is one; nothing to do on a system without it.
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) return;
    const auto set_error = reinterpret_cast<SetErrorHandler>(dlsym(library, "XSetErrorHandler"));
    const auto set_io_error =
        reinterpret_cast<SetIoErrorHandler>(dlsym(library, "XSetIOErrorHandler"));
    x11.get_error_text = reinterpret_cast<GetErrorText>(dlsym(library, "XGetErrorText"));
    x11.get_window_attributes =
        reinterpret_cast<GetWindowAttributes>(dlsym(library, "XGetWindowAttributes"));
    x11.query_extension = reinterpret_cast<QueryExtension>(dlsym(library, "XQueryExtension"));
    if (set_error != nullptr) set_error(on_error);
    if (set_io_error != nullptr) set_io_error(on_io_error);
}

void x11_watch_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    x11.display = nullptr;
    x11.window.store(0);
    x11.window_gone.store(false);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    x11.display = info.info.x11.display;
    x11.window.store(info.info.x11.window);
    int opcode = 0;
    int first_event = 0;
    int first_error = 0;
    if (x11.query_extension != nullptr &&
        x11.query_extension(x11.display, "GLX", &opcode, &first_event, &first_error)) {
        x11.glx_first_error.store(first_error);
    }
    // The server's news of the window's destruction comes as an event SDL hands on only when
    // asked to.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void x11_window_closing() {
    x11.closed_window.store(x11.window.load());
}

void x11_window_event(const SDL_SysWMmsg* message) {
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message->msg.x11.event;
    if (event.type != DestroyNotify) return;
    const unsigned long window = event.xdestroywindow.window;
    if (window == x11.window.load() && window != x11.closed_window.load()) note_window_gone();
}

bool x11_window_lost() {
    return x11.window_gone.load();
}

bool x11_window_gone() {
    // A request on the window, answered at once: it fails if the window is gone, and every
    // error of the requests before it is reported first.
    if (x11.display != nullptr && x11.get_window_attributes != nullptr) {
        XWindowAttributes attributes{};
        x11.get_window_attributes(x11.display, x11.window.load(), &attributes);
    }
    return x11.window_gone.load();
}
