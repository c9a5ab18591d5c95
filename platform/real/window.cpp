// Graphics screen: host_enter_graphics, host_leave_graphics and
// host_install_window_event_handler. An SDL window on the main thread shows the program's 1-bit
// raster.
// Each frame the raster is copied (relaxed atomic loads of its 64-bit words, as the program writes
// them) and, when it changed, expanded into a streaming texture: black and white only, scaled by
// whole factors with the nearest pixel, letterboxed in whatever size the window has.
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <string>

#include "platform/raster_layout.h"
#include "platform/real/app_host.h"
#include "platform/real/real_host.h"

namespace {

constexpr std::uint32_t black = 0xFF000000;
constexpr std::uint32_t white = 0xFFFFFFFF;
constexpr int fallback_refresh_hz = 60;

struct WindowState {
    bool open = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    const std::uint64_t* raster = nullptr;            // the program's raster, as its words
    std::array<std::uint64_t, raster_words> shown{};  // the raster as last put into the texture
    bool texture_stale = true;                        // the texture must be filled afresh
    bool present_due = true;                          // the window needs a frame even if unchanged
    std::uint64_t next_frame_ms = 0;
    int frame_ms = 1000 / fallback_refresh_hz;
};

WindowState screen;
std::atomic<WindowEventHandler> event_handler{nullptr};
// The raster the program thread's window shows, from its opening to its close (program thread
// only): a run of a series after the first finds it open and asks the main thread nothing, as
// that thread may be caught in a display server that stopped answering.
const std::uint8_t* entered_raster = nullptr;

// The largest whole factor whose window fits in about 85% of the desktop's usable area.
int default_factor() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    const int across = usable.w * 85 / (100 * screen_width);
    const int down = usable.h * 85 / (100 * screen_height);
    return std::max(1, std::min(across, down));
}

int frame_interval_ms() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(screen.window);
    int hz = fallback_refresh_hz;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        hz = mode.refresh_rate;
    }
    return std::max(1, 1000 / hz);
}

void destroy_window() {
    if (screen.texture != nullptr) SDL_DestroyTexture(screen.texture);
    if (screen.renderer != nullptr) SDL_DestroyRenderer(screen.renderer);
    if (screen.window != nullptr) SDL_DestroyWindow(screen.window);
    screen.texture = nullptr;
    screen.renderer = nullptr;
    screen.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void set_hints() {
    // With no display SDL would fall back to an invisible window of its offscreen driver and
    // the program would wait for ever: only drivers that show something, unless the user chose.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, video_drivers());
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
}

bool create_window() {
    const int factor = default_factor();
    screen.window =
        SDL_CreateWindow("Zemblor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         screen_width * factor, screen_height * factor,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (screen.window == nullptr) return false;
    SDL_SetWindowMinimumSize(screen.window, screen_width, screen_height);
    system_info_note_window(SDL_GetCurrentVideoDriver(), factor);
    screen.renderer = SDL_CreateRenderer(screen.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (screen.renderer == nullptr) screen.renderer = SDL_CreateRenderer(screen.window, -1, 0);
    if (screen.renderer == nullptr) return false;
    if (SDL_RenderSetLogicalSize(screen.renderer, screen_width, screen_height) != 0 ||
        SDL_RenderSetIntegerScale(screen.renderer, SDL_TRUE) != 0) {
        return false;
    }
    screen.texture = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height);
    return screen.texture != nullptr;
}

// Copies the raster; true when it differs from what the texture shows.
bool take_raster() {
    std::uint64_t changed = 0;
    for (std::size_t i = 0; i < raster_words; ++i) {
        // The program keeps drawing while the frame is taken.
        const std::uint64_t word = raster_word_load(&screen.raster[i]);
        changed |= word ^ screen.shown[i];
        screen.shown[i] = word;
    }
    return changed != 0;
}

// A raster word's 64 pixels with the leftmost in the most significant bit: the word holds the
// layout's bytes in memory order, the leftmost pixel in the top bit of the lowest byte.
std::uint64_t in_screen_order(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        return __builtin_bswap64(word);
    } else {
        return word;
    }
}

bool fill_texture() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(screen.texture, nullptr, &pixels, &pitch) != 0) return false;
    for (int y = 0; y < screen_height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     std::size_t(y) * std::size_t(pitch));
        const std::uint64_t* words = &screen.shown[std::size_t(y) * raster_row_words];
        for (int w = 0; w < raster_row_words; ++w) {
            const std::uint64_t bits = in_screen_order(words[w]);
            for (int i = 0; i < 64; ++i)
                row[64 * w + i] = (bits >> (63 - i)) & 1 ? white : black;
        }
    }
    SDL_UnlockTexture(screen.texture);
    return true;
}

void present_frame() {
    const bool changed = take_raster();
    if (changed || screen.texture_stale) {
        if (!fill_texture()) return;
        screen.texture_stale = false;
        screen.present_due = true;
    }
    if (!screen.present_due) return;
    SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen.renderer);
    SDL_RenderCopy(screen.renderer, screen.texture, nullptr, nullptr);
    SDL_RenderPresent(screen.renderer);
    screen.present_due = false;
}

// The program decides what a close means; without its handler the run is abandoned.
void close_requested() {
    const WindowEventHandler handler = event_handler.load();
    if (handler == nullptr) end_process(1);
    if (handler(WindowEvent::close_request) == WindowEventAnswer::taken_as_key) {
        keyboard_complete_keystroke_read();
    }
}

void key_event(const SDL_KeyboardEvent& key) {
    const bool down = key.type == SDL_KEYDOWN;
    ScanCode codes[6];
    const int count = translate_key(key.keysym.scancode, down, codes);
    keyboard_window_key(codes, count, down, key_produces_keystroke(key.keysym.scancode));
    if (down && key.keysym.scancode == SDL_SCANCODE_C && (key.keysym.mod & KMOD_CTRL) != 0) {
        request_series_stop();
    }
}

void handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            key_event(event.key);
            break;
        case SDL_QUIT:
            close_requested();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                close_requested();
            } else {
                screen.present_due = true;  // shown, exposed, resized: draw it again
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            screen.texture_stale = true;
            break;
        case SDL_SYSWMEVENT:
            x11_window_event(event.syswm.msg);
            break;
        default:
            break;
    }
}

// The program's report says only that the mode cannot be shown; the user also learns why, and
// how to run without a window.
void report_no_window() {
    // Given up already, and said so.
    if (window_open_given_up()) return;
    const char* reason = SDL_GetError();
    const std::string line = std::string("morvel7: no window: ") +
                             (reason[0] != '\0' ? reason : "no video device") + " (" +
                             display_tried() + "; --headless runs without one)\n";
    write_standard_error(line.data(), line.size());
}

}  // namespace

void report_silent_display() {
    const std::string line = "morvel7: no window: the display server (" + display_tried() +
                             ") did not answer within " + in_seconds(window_open_allowance) +
                             " (--headless runs without one)\n";
    write_standard_error(line.data(), line.size());
}

bool window_open(const std::uint8_t* raster) {
    if (screen.open) return true;
    set_hints();
    x11_take_error_handlers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        report_no_window();
        return false;
    }
    if (!create_window()) {
        report_no_window();
        destroy_window();
        return false;
    }
    // The final wait has no time limit: the screen saver may come on during it.
    SDL_EnableScreenSaver();
    SDL_StopTextInput();
    // Shown only now: a GL renderer makes SDL create the window afresh, and the user should
    // see the one window that stays.
    SDL_ShowWindow(screen.window);
    SDL_RaiseWindow(screen.window);
    x11_watch_window(screen.window);
    // The raster is made of aligned words (platform/raster_layout.h), given as its bytes.
    screen.raster = reinterpret_cast<const std::uint64_t*>(raster);
    screen.texture_stale = true;
    screen.present_due = true;
    screen.frame_ms = frame_interval_ms();
    screen.next_frame_ms = SDL_GetTicks64();
    screen.open = true;
    present_frame();
    return true;
}

void window_close() {
    if (!screen.open) return;
    screen.open = false;
    // Destroyed by another client: SDL would wait for news of the window that never comes. It is
    // left as it is, and so is SDL; the process ends soon.
    if (x11_window_gone()) return;
    x11_window_closing();
    destroy_window();
}

bool window_is_open() {
    return screen.open;
}

void window_serve(int wait_ms) {
    const std::uint64_t now = SDL_GetTicks64();
    const std::uint64_t until_frame = screen.next_frame_ms > now ? screen.next_frame_ms - now : 0;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, int(std::min<std::uint64_t>(until_frame, wait_ms)))) {
        handle(event);
        while (screen.open && SDL_PollEvent(&event))
            handle(event);
    }
    if (!screen.open || SDL_GetTicks64() < screen.next_frame_ms) return;
    // Destroyed by another program: nothing shows a frame any more, and every request on the
    // window would fail.
    if (x11_window_lost()) return;
    present_frame();
    screen.next_frame_ms = std::max(screen.next_frame_ms + screen.frame_ms, now);
}

bool host_enter_graphics(const std::uint8_t* raster) {
    // Headless, the raster the program draws is the whole screen.
    if (run_settings().headless) return true;
    if (raster == entered_raster) return true;
    if (!ask_main_thread(MainThreadRequest::open_window, raster, 0)) return false;
    entered_raster = raster;
    return true;
}

void host_leave_graphics() {
    entered_raster = nullptr;
    ask_main_thread(MainThreadRequest::close_window, nullptr, 0);
}

void host_install_window_event_handler(WindowEventHandler handler) {
    event_handler.store(handler);
}
