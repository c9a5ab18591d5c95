// Xlib's handlers where windows do not go through X (Windows, macOS): the twin of
// platform/posix/x11_errors.cpp. No X server is there to send errors or lose the connection, and
// a window is destroyed only by the program.
#include "platform/system.h"

void x11_take_error_handlers() {}

void x11_watch_window(SDL_Window*) {}

void x11_window_closing() {}

void x11_window_event(const SDL_SysWMmsg*) {}

bool x11_window_gone() {
    return false;
}

bool x11_window_lost() {
    return false;
}
