// Keyboard: host_install_key_watcher, host_remove_key_watcher and the key wait. Key events
// reach the installed watcher, and complete the keystroke that the end of a reported error
// waits for. Events come from the main thread (the window's keys, keys typed into the
// terminal); the program thread waits.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/real/real_host.h"

namespace {

// The terminal does not say which key was typed; the watcher only needs that one went down.
constexpr ScanCode terminal_key_code = scan_space;

struct KeyboardState {
    std::atomic<KeyWatcher> watcher{nullptr};
    std::atomic<bool> keystroke_read{false};  // host_read_keystroke is waiting
    std::atomic<bool> keystroke_arrived{false};
};

KeyboardState keyboard;

void deliver(ScanCode code) {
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
    // Headless without a terminal on standard input, no key can come.
    if (settings.no_wait || (settings.headless && !host_input_is_console())) {
        // A window shows the finished screen (presented within a frame of the last drawing)
        // for a second first.
        if (!settings.headless) std::this_thread::sleep_for(std::chrono::seconds(1));
        return;
    }
    while (key_wait_active.load())
        key_wait_active.wait(true);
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
