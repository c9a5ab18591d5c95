// What the window needs settled in the system around SDL on Linux and the BSDs (untested): the
// session's environment, and the video drivers worth trying. (Windows and macOS, whose windows
// go through one native driver, take platform/none/window_system.cpp.)
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "platform/system.h"

void window_prepare() {
    // SDL asks the session's message bus for input methods and the screen saver. Where the
    // session has none, the bus library would start one (and leave it behind when the process
    // ends): an address of a kind it does not know makes the request fail at once, and SDL then
    // goes without. Before any thread starts, as the environment is not safe to change later.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

const char* video_drivers() {
    // Wayland only when a compositor is named: its library complains on the terminal when it
    // has none to look for.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const bool wayland = std::getenv("WAYLAND_SOCKET") != nullptr ||
                         (name != nullptr && (name[0] == '/' || std::getenv("XDG_RUNTIME_DIR")));
    return wayland ? "x11,wayland,kmsdrm" : "x11,kmsdrm";
}

std::string display_tried() {
    // The environment is never changed once the threads run, so it may be read on any of them.
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* name = std::getenv(variable);
        if (name == nullptr) continue;
        if (!named.empty()) named += " or ";
        named += std::string(variable) + "=" + name;
    }
    return named.empty() ? "no DISPLAY or WAYLAND_DISPLAY set" : named;
}
