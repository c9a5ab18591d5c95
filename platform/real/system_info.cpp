// System information: the machine from the system's own twin (machine_info.cpp), and what is the
// same everywhere: the SDL versions and the window as it opened.
#include "platform/real/app_host.h"

#include <SDL2/SDL_version.h>

#include <mutex>
#include <string>

namespace {

struct WindowNote {
    std::mutex lock;
    std::string video_driver;
    int scale = 0;
};

WindowNote window_note;

std::string version_text(const SDL_version& version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.patch);
}

}  // namespace

SystemInfo system_info() {
    SystemInfo info = machine_info();
    SDL_version compiled{};
    SDL_VERSION(&compiled);
    SDL_version linked{};
    SDL_GetVersion(&linked);
    info.sdl_compiled = version_text(compiled);
    info.sdl_linked = version_text(linked);
    const std::lock_guard held(window_note.lock);
    info.video_driver = window_note.video_driver;
    info.window_scale = window_note.scale;
    return info;
}

void system_info_note_window(const char* video_driver, int scale) {
    const std::lock_guard held(window_note.lock);
    window_note.video_driver = video_driver != nullptr ? video_driver : "";
    window_note.scale = scale;
}
