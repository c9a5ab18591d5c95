// Keyboard: host_install_key_watcher, host_remove_key_watcher and the key wait. Key events
// reach the installed watcher, and complete the keystroke that the end of a reported error
// waits for. Events come from the main thread (the window's keys, keys typed into the
// terminal) and, in the final wait, from the program thread (keys typed into the terminal); the
// program thread waits.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/real/real_host.h"

namespace {

// The terminal does not say which key was typed; the watcher only needs that one went down.
constexpr ScanCode terminal_key_code = scan_space;

// How often the final wait looks at the terminal and at what can still give a key.
constexpr std::chrono::milliseconds key_wait_poll{10};

struct KeyboardState {
    std::atomic<KeyWatcher> watcher{nullptr};
    // One event at a time reaches the watcher, whichever thread it comes from: the watcher keeps
    // the state of the modifier keys.
    std::mutex delivering;
    std::atomic<bool> keystroke_read{false};  // host_read_keystroke is waiting
    std::atomic<bool> keystroke_arrived{false};
};

KeyboardState keyboard;

void deliver(ScanCode code) {
    const std::lock_guard held(keyboard.delivering);
    const KeyWatcher watcher = keyboard.watcher.load();
    if (watcher != nullptr) watcher(code);
}

}  // namespace

void host_install_key_watcher(KeyWatcher watcher) {
    keyboard.watcher.store(watcher);
}

void host_remove_key_watcher() {
    keyboard.watcher.store(nullptr);
}

void keyboard_wait_for_key(std::atomic<bool>& key_wait_active) {
    const RunSettings& settings = run_settings();
    if (settings.no_wait) {
        // A window shows the finished screen (presented within a frame of the last drawing)
        // for a second first.
        if (!settings.headless) std::this_thread::sleep_for(std::chrono::seconds(1));
        return;
    }
    // The wait looks at the terminal itself, besides the main thread, so that neither a key
    // typed there nor the end of what can give one waits on a main thread caught in a display
    // server. Once neither the terminal (not standard input, or at its end) nor a window
    // (headless, or destroyed by another program) can give a key, none can come: the wait ends
    // as after one.
    for (;;) {
        const bool terminal_keys = terminal_poll_keys();
        if (!key_wait_active.load()) return;
        if (!terminal_keys && (settings.headless || x11_window_lost())) return;
        std::this_thread::sleep_for(key_wait_poll);
    }
}

bool keyboard_watcher_installed() {
    return keyboard.watcher.load() != nullptr;
}

void keyboard_window_key(const ScanCode* codes, int count, bool down, bool produces_keystroke) {
    // The watcher's answer (pass on or drop) has nothing to act on here: the window has no
    // keyboard queue of its own, and the terminal's queue never sees the window's keys.
    for (int i = 0; i < count; ++i)
        deliver(codes[i]);
    if (down && produces_keystroke) keyboard_complete_keystroke_read();
}

void keyboard_terminal_key() {
    deliver(terminal_key_code);
    deliver(key_up(terminal_key_code));
}

void keyboard_complete_keystroke_read() {
    if (keyboard.keystroke_read.load()) keyboard.keystroke_arrived.store(true);
}

void keyboard_begin_keystroke_read() {
    keyboard.keystroke_arrived.store(false);
    keyboard.keystroke_read.store(true);
}

bool keyboard_keystroke_arrived() {
    return keyboard.keystroke_arrived.load();
}

void keyboard_end_keystroke_read() {
    keyboard.keystroke_read.store(false);
    keyboard.keystroke_arrived.store(false);
}
