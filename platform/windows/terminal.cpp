// Terminal on Windows: host_record_text_screen, host_write_output, host_discard_input,
// host_read_keystroke, host_input_is_console, host_output_is_console, host_break_checking,
// host_set_break_checking and host_sound_bell. The text screen is the console on standard input
// and output. The modes of its input and output are recorded at start and put back exactly at
// every end; while the program runs, typed keys are neither echoed nor gathered into lines, so
// that a key can be seen as it goes down without being read, and Ctrl+C reaches the console's
// handlers only while break checking is on. Standard streams redirected to files or pipes are
// written and read as they are, byte for byte.
#include <io.h>
#include <windows.h>

#include <atomic>

#include "platform/windows/windows_host.h"

namespace {

constexpr DWORD run_cleared = ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT;

struct TerminalState {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE;
    bool input_console = false;
    bool output_console = false;
    DWORD saved_input = 0;
    DWORD saved_output = 0;
    std::atomic<DWORD> running_input{0};  // the run's input mode
    std::atomic<bool> recorded{false};    // the saved modes are set
    std::atomic<bool> applied{false};     // the run's input mode is in force
    bool break_checking = true;           // what a host without a console reports
    HANDLE bell = INVALID_HANDLE_VALUE;   // the console's screen, even with output redirected
    // Key presses waiting at the last look (the main thread's or, in the final wait, the
    // program thread's).
    std::atomic<DWORD> queued{0};
};

TerminalState terminal;

bool is_console(HANDLE handle, DWORD& mode) {
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

// Modifier and lock keys alone give no keystroke, as a terminal reports none for them.
bool gives_keystroke(const KEY_EVENT_RECORD& key) {
    if (!key.bKeyDown) return false;
    switch (key.wVirtualKeyCode) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_LWIN:
        case VK_RWIN:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
            return false;
        default:
            return true;
    }
}

// Ctrl+C as the console reports it while it is not a break: the key C with Ctrl held, the
// character 3.
bool is_ctrl_c(const KEY_EVENT_RECORD& key) {
    return key.bKeyDown && key.uChar.UnicodeChar == 3;
}

// How many key presses wait in the console's input, left in place for whoever reads it, and
// whether Ctrl+C is among them.
DWORD keys_queued(bool& ctrl_c) {
    INPUT_RECORD records[64];
    DWORD count = 0;
    ctrl_c = false;
    if (!PeekConsoleInputW(terminal.input, records, 64, &count)) return 0;
    DWORD keys = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (records[i].EventType != KEY_EVENT || !gives_keystroke(records[i].Event.KeyEvent)) {
            continue;
        }
        ++keys;
        if (is_ctrl_c(records[i].Event.KeyEvent)) ctrl_c = true;
    }
    return keys;
}

// Takes events from the console's input until a key press; false when none came in `wait_ms`.
bool read_console_key(DWORD wait_ms) {
    if (WaitForSingleObject(terminal.input, wait_ms) != WAIT_OBJECT_0) return false;
    INPUT_RECORD record;
    DWORD count = 0;
    while (GetNumberOfConsoleInputEvents(terminal.input, &count) && count > 0) {
        if (!ReadConsoleInputW(terminal.input, &record, 1, &count) || count == 0) return false;
        if (record.EventType == KEY_EVENT && gives_keystroke(record.Event.KeyEvent)) return true;
    }
    return false;
}

}  // namespace

void host_record_text_screen() {
    terminal.input = GetStdHandle(STD_INPUT_HANDLE);
    terminal.output = GetStdHandle(STD_OUTPUT_HANDLE);
    terminal.input_console = is_console(terminal.input, terminal.saved_input);
    terminal.output_console = is_console(terminal.output, terminal.saved_output);
    if (terminal.input_console || terminal.output_console) {
        terminal.bell =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    if (!terminal.input_console) return;
    terminal.running_input.store(terminal.saved_input & ~run_cleared);
    terminal.recorded.store(true);
    terminal.applied.store(true);
    SetConsoleMode(terminal.input, terminal.running_input.load());
}

void terminal_restore() {
    // Both modes, as found: the output's too, whatever changed it meanwhile.
    if (terminal.output_console) SetConsoleMode(terminal.output, terminal.saved_output);
    if (terminal.applied.exchange(false)) SetConsoleMode(terminal.input, terminal.saved_input);
}

bool host_break_checking() {
    if (terminal.recorded.load()) return (terminal.saved_input & ENABLE_PROCESSED_INPUT) != 0;
    return terminal.break_checking;
}

void host_set_break_checking(bool on) {
    terminal.break_checking = on;
    if (!terminal.recorded.load()) return;
    const DWORD mode = terminal.running_input.load();
    terminal.running_input.store(on ? mode | ENABLE_PROCESSED_INPUT
                                    : mode & ~DWORD(ENABLE_PROCESSED_INPUT));
    if (terminal.applied.load()) SetConsoleMode(terminal.input, terminal.running_input.load());
}

bool host_input_is_console() {
    return terminal.input_console;
}
bool host_output_is_console() {
    return terminal.output_console;
}

void host_write_output(const char* text, std::size_t length) {
    // A failed write is dropped: it never changes how the program ends.
    while (length > 0) {
        DWORD written = 0;
        const DWORD chunk = length > 65536 ? 65536 : DWORD(length);
        if (!WriteFile(terminal.output, text, chunk, &written, nullptr) || written == 0) return;
        text += written;
        length -= written;
    }
}

void write_standard_error(const char* text, std::size_t length) {
    // Through the C run-time's descriptor, which writes a line end as the console shows one.
    while (length > 0) {
        const unsigned chunk = length > 65536 ? 65536 : unsigned(length);
        const int written = _write(2, text, chunk);
        if (written <= 0) return;
        text += written;
        length -= std::size_t(written);
    }
}

void host_discard_input() {
    if (terminal.input_console) FlushConsoleInputBuffer(terminal.input);
}

void host_read_keystroke() {
    if (!terminal.input_console) {
        char byte;
        DWORD count = 0;
        ReadFile(terminal.input, &byte, 1, &count, nullptr);
        return;
    }
    // A key typed into the console or pressed in the window, whichever comes first.
    keyboard_begin_keystroke_read();
    while (!keyboard_keystroke_arrived()) {
        if (read_console_key(20)) break;
    }
    keyboard_end_keystroke_read();
}

bool terminal_poll_keys() {
    if (!terminal.input_console) return false;
    // More key presses waiting than at the last look: a key went down. Fewer: the program read
    // some. Whichever thread sees the new count first reports the key.
    // A Ctrl+C among new ones stops a series.
    bool ctrl_c = false;
    const DWORD queued = keys_queued(ctrl_c);
    if (queued > terminal.queued.exchange(queued)) {
        if (ctrl_c) request_series_stop();
        if (keyboard_watcher_installed()) keyboard_terminal_key();
    }
    // A console stays as long as the process: closed, it ends the process (signals.cpp).
    return true;
}

void host_sound_bell() {
    // The console's bell; its screen takes the write at once.
    if (terminal.bell == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(terminal.bell, "\a", 1, &written, nullptr);
}

void terminal_hold_closed_streams() {
    // Windows gives no handle opened later a standard stream's place: a stream closed at start
    // stays closed, and writes to it fail.
}
