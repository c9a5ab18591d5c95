// What the window needs settled in the system around SDL on Windows.
#include "platform/windows/windows_host.h"

void window_prepare() {
    // SDL on Windows reads nothing of the environment that needs settling, and starts no helper.
}

const char* video_drivers() {
    // Only the driver that shows a window: SDL's offscreen and dummy ones would open nothing
    // visible, and the run would wait for a key no one can give it.
    return "windows";
}

std::string display_tried() {
    // One desktop, the session's own: nothing names another.
    return "the desktop of this session";
}
