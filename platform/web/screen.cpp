// The graphics screen on the web host: a <canvas> of the page, which draws the raster itself
// (page/page.js: whole-number scale, nearest pixels, letterboxed). The worker posts the raster
// whenever the run hands it over (web_host.h).
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "platform/host.h"
#include "platform/raster_layout.h"
#include "platform/web/web_screen.h"

EM_JS(void, web_show_graphics, (const std::uint8_t* raster, int bytes),
      { Module.web_host.show_graphics(raster, bytes); });

EM_JS(void, web_present, (const std::uint8_t* raster, int bytes, const char* moment),
      { Module.web_host.present(raster, bytes, UTF8ToString(moment)); });

EM_JS(void, web_show_text, (), { Module.web_host.show_text(); });

namespace {

struct ScreenState {
    const std::uint8_t* raster = nullptr;               // shown while the graphics screen is open
    WindowEventHandler window_event_handler = nullptr;  // a page has no window to close
};

ScreenState screen;

}  // namespace

void web_present_raster(const char* moment) {
    if (screen.raster != nullptr) web_present(screen.raster, int(raster_bytes), moment);
}

bool host_enter_graphics(const std::uint8_t* raster) {
    screen.raster = raster;
    web_show_graphics(raster, int(raster_bytes));
    return true;
}

void host_leave_graphics() {
    web_present_raster("closed");
    screen.raster = nullptr;
    web_show_text();
}

// The page is closed with the worker in it: no close request ever reaches the program.
void host_install_window_event_handler(WindowEventHandler handler) {
    screen.window_event_handler = handler;
}
