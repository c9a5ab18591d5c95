// Keys on the web host. The page translates its keys into PC scan codes (page/page.js, one
// table) and posts them, and a tap on the screen as a Space going down and up; the worker hands
// each one here, between the module's turns. Both waits yield to the worker's event loop until
// the next key arrives, then look again.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "platform/host.h"
#include "platform/web/web_host.h"
#include "platform/web/web_screen.h"

// Keys from before this moment are not the wait's: they were pressed while the run drew.
EM_JS(void, web_begin_wait, (), { Module.web_host.begin_wait(); });

// Returns once the next key event has been handed to web_key_event.
EM_ASYNC_JS(void, web_next_key_event, (), { await Module.web_host.next_key_event(); });

namespace {

struct KeyboardState {
    KeyWatcher watcher = nullptr;
    int keystrokes_waiting = 0;  // key presses passed on that standard input would read
    bool last_run = true;        // the run in progress is the series' last
    void (*final_wait_hook)() = nullptr;
};

KeyboardState keyboard;

// Shift, Ctrl, Alt and the lock keys give no keystroke to read.
bool gives_keystroke(ScanCode code) {
    switch (code) {
        case scan_ctrl:
        case scan_left_shift:
        case scan_right_shift:
        case scan_alt:
        case scan_caps_lock:
        case scan_num_lock:
        case scan_scroll_lock:
            return false;
        default:
            return code < scan_key_up_bit;
    }
}

}  // namespace

// From the worker's driver, with each key event of the page.
extern "C" EMSCRIPTEN_KEEPALIVE void web_key_event(int event) {
    const ScanCode code = ScanCode(event);
    const KeyDisposition disposition =
        keyboard.watcher != nullptr ? keyboard.watcher(code) : KeyDisposition::pass_on;
    if (disposition == KeyDisposition::pass_on && gives_keystroke(code)) {
        ++keyboard.keystrokes_waiting;
    }
}

void host_begin_run(bool last) {
    keyboard.last_run = last;
}

void host_on_final_wait(void (*hook)()) {
    keyboard.final_wait_hook = hook;
}

void host_install_key_watcher(KeyWatcher watcher) {
    keyboard.watcher = watcher;
}

void host_remove_key_watcher() {
    keyboard.watcher = nullptr;
}

WaitEnd host_wait_for_key(std::atomic<bool>& key_wait_active) {
    if (!keyboard.last_run) {
        web_present_raster("handed back");
        return WaitEnd::run_handed_back;
    }
    if (keyboard.final_wait_hook != nullptr) keyboard.final_wait_hook();
    web_present_raster("wait");
    web_begin_wait();
    while (key_wait_active.load())
        web_next_key_event();
    return WaitEnd::key;
}

void host_discard_input() {
    keyboard.keystrokes_waiting = 0;
}

// FIXME: a run that is not the series' last does not wait for the key of its error report: its
// frames hold the catch of the run's hand-back, which a wait that yields to the page cannot cross
// (app/web_main.cpp). The report stays on the page's text screen all the same.
void host_read_keystroke() {
    if (!keyboard.last_run) return;
    web_begin_wait();
    while (keyboard.keystrokes_waiting == 0)
        web_next_key_event();
    --keyboard.keystrokes_waiting;
}
