// Key events to the program: the installed key watcher, the key wait, and the keystroke that the
// end of a reported error waits for. Events come from the main thread (the window's keys, keys
// typed into the terminal); the program thread waits.
#include <atomic>

#include "platform/real_host_internal.h"

namespace {

// The terminal does not say which key was typed; the watcher only needs that one went down.
constexpr ScanCode terminal_key_code = 0x39;
constexpr ScanCode key_up = 0x80;

struct KeyboardState {
    std::atomic<KeyWatcher> watcher{nullptr};
    std::atomic<std::atomic<bool>*> waiting{nullptr};  // the flag host_wait_for_key waits on
    std::atomic<bool> keystroke_read{false};           // host_read_keystroke is waiting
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

void host_wait_for_key(std::atomic<bool>& key_wait_active) {
    keyboard.waiting.store(&key_wait_active);
    while (key_wait_active.load())
        key_wait_active.wait(true);
    keyboard.waiting.store(nullptr);
}

bool keyboard_watcher_installed() {
    return keyboard.watcher.load() != nullptr;
}

void keyboard_window_key(const ScanCode* codes, int count, bool down, bool produces_keystroke) {
    // The watcher's answer (pass on or drop) has nothing to act on here: the window has no
    // keyboard queue of its own, and the terminal's queue never sees the window's keys.
    for (int i = 0; i < count; ++i)
        deliver(codes[i]);
    if (down && produces_keystroke && keyboard.keystroke_read.load()) {
        keyboard.keystroke_arrived.store(true);
    }
}

void keyboard_terminal_key() {
    deliver(terminal_key_code);
    deliver(terminal_key_code | key_up);
}

bool keyboard_window_closed() {
    if (std::atomic<bool>* flag = keyboard.waiting.load()) {
        flag->store(false);
        flag->notify_all();
        return true;
    }
    if (keyboard.keystroke_read.load()) {
        keyboard.keystroke_arrived.store(true);
        return true;
    }
    return false;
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
