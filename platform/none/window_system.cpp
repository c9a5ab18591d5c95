// The system around SDL's window where SDL shows windows through the system's one native driver
// (Windows, and, untested, macOS): the twin of platform/posix/window_system.cpp. Nothing of the
// environment needs settling and no helper is started; the build names the driver
// (ZEMBLOR_NATIVE_VIDEO_DRIVER, platform/CMakeLists.txt).
#include <string>

#include "platform/system.h"

void window_prepare() {}

const char* video_drivers() {
    // Only the driver that shows a window: SDL's offscreen and dummy ones would open nothing
    // visible, and the run would wait for a key no one can give it.
    return ZEMBLOR_NATIVE_VIDEO_DRIVER;
}

std::string display_tried() {
    // One desktop, the session's own: nothing names another.
    return "the desktop of this session";
}
