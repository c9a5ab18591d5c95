// The keyboard's table: SDL's scancodes (key positions) as the PC keyboard's set-1 scan codes,
// for translate_key and key_produces_keystroke.
#include <SDL2/SDL_scancode.h>

#include <array>

#include "platform/real/real_host.h"

namespace {

constexpr std::uint16_t extended = 0x100;  // sent after scan_extended_prefix

struct KeyEntry {
    SDL_Scancode key;
    std::uint16_t code;  // set-1 make code, with `extended` for an 0xE0 key
};

constexpr KeyEntry key_entries[] = {
    {SDL_SCANCODE_ESCAPE, scan_escape},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, scan_ctrl},
    {SDL_SCANCODE_A, scan_a},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, scan_left_shift},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, scan_b},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, scan_right_shift},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, scan_alt},
    {SDL_SCANCODE_SPACE, scan_space},
    {SDL_SCANCODE_CAPSLOCK, scan_caps_lock},
    {SDL_SCANCODE_F1, scan_f1},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, scan_num_lock},
    {SDL_SCANCODE_SCROLLLOCK, scan_scroll_lock},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_EQUALS, 0x59},
    {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_F16, 0x67},
    {SDL_SCANCODE_F17, 0x68},
    {SDL_SCANCODE_F18, 0x69},
    {SDL_SCANCODE_F19, 0x6A},
    {SDL_SCANCODE_F20, 0x6B},
    {SDL_SCANCODE_F21, 0x6C},
    {SDL_SCANCODE_F22, 0x6D},
    {SDL_SCANCODE_F23, 0x6E},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_F24, 0x76},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
    {SDL_SCANCODE_KP_COMMA, 0x7E},
    {SDL_SCANCODE_AUDIOPREV, extended | 0x10},
    {SDL_SCANCODE_AUDIONEXT, extended | 0x19},
    {SDL_SCANCODE_KP_ENTER, extended | 0x1C},
    {SDL_SCANCODE_RCTRL, extended | scan_ctrl},
    {SDL_SCANCODE_MUTE, extended | 0x20},
    {SDL_SCANCODE_CALCULATOR, extended | 0x21},
    {SDL_SCANCODE_AUDIOPLAY, extended | 0x22},
    {SDL_SCANCODE_AUDIOSTOP, extended | 0x24},
    {SDL_SCANCODE_VOLUMEDOWN, extended | 0x2E},
    {SDL_SCANCODE_VOLUMEUP, extended | 0x30},
    {SDL_SCANCODE_AC_HOME, extended | 0x32},
    {SDL_SCANCODE_KP_DIVIDE, extended | 0x35},
    {SDL_SCANCODE_RALT, extended | scan_alt},
    {SDL_SCANCODE_HOME, extended | 0x47},
    {SDL_SCANCODE_UP, extended | 0x48},
    {SDL_SCANCODE_PAGEUP, extended | 0x49},
    {SDL_SCANCODE_LEFT, extended | 0x4B},
    {SDL_SCANCODE_RIGHT, extended | 0x4D},
    {SDL_SCANCODE_END, extended | 0x4F},
    {SDL_SCANCODE_DOWN, extended | 0x50},
    {SDL_SCANCODE_PAGEDOWN, extended | 0x51},
    {SDL_SCANCODE_INSERT, extended | 0x52},
    {SDL_SCANCODE_DELETE, extended | 0x53},
    {SDL_SCANCODE_LGUI, extended | 0x5B},
    {SDL_SCANCODE_RGUI, extended | 0x5C},
    {SDL_SCANCODE_APPLICATION, extended | 0x5D},
    {SDL_SCANCODE_POWER, extended | 0x5E},
    {SDL_SCANCODE_SLEEP, extended | 0x5F},
    {SDL_SCANCODE_AC_SEARCH, extended | 0x65},
    {SDL_SCANCODE_AC_BOOKMARKS, extended | 0x66},
    {SDL_SCANCODE_AC_REFRESH, extended | 0x67},
    {SDL_SCANCODE_AC_STOP, extended | 0x68},
    {SDL_SCANCODE_AC_FORWARD, extended | 0x69},
    {SDL_SCANCODE_AC_BACK, extended | 0x6A},
    {SDL_SCANCODE_COMPUTER, extended | 0x6B},
    {SDL_SCANCODE_MAIL, extended | 0x6C},
    {SDL_SCANCODE_MEDIASELECT, extended | 0x6D},
};

// Indexed by SDL scancode; 0 where the PC keyboard has no such key.
constexpr std::array<std::uint16_t, SDL_NUM_SCANCODES> make_table() {
    std::array<std::uint16_t, SDL_NUM_SCANCODES> table{};
    for (const KeyEntry& entry : key_entries)
        table[entry.key] = entry.code;
    return table;
}

constexpr auto code_table = make_table();

}  // namespace

int translate_key(SDL_Scancode key, bool down, ScanCode* codes) {
    // The two keys that send sequences of their own: Pause sends its whole sequence on the way
    // down and nothing on the way up; Print Screen sends a shifted extended code.
    if (key == SDL_SCANCODE_PAUSE) {
        if (!down) return 0;
        constexpr ScanCode pause[] = {scan_pause_prefix, scan_ctrl,         scan_num_lock,
                                      scan_pause_prefix, key_up(scan_ctrl), key_up(scan_num_lock)};
        for (int i = 0; i < 6; ++i)
            codes[i] = pause[i];
        return 6;
    }
    if (key == SDL_SCANCODE_PRINTSCREEN) {
        constexpr ScanCode print_screen = 0x37;
        const ScanCode make[] = {scan_extended_prefix, scan_left_shift, scan_extended_prefix,
                                 print_screen};
        const ScanCode brk[] = {scan_extended_prefix, key_up(print_screen), scan_extended_prefix,
                                key_up(scan_left_shift)};
        for (int i = 0; i < 4; ++i)
            codes[i] = down ? make[i] : brk[i];
        return 4;
    }
    if (key < 0 || key >= SDL_NUM_SCANCODES || code_table[key] == 0) return 0;
    const std::uint16_t code = code_table[key];
    int count = 0;
    if (code & extended) codes[count++] = scan_extended_prefix;
    const auto make = ScanCode(code & 0x7F);
    codes[count++] = down ? make : key_up(make);
    return count;
}

bool key_produces_keystroke(SDL_Scancode key) {
    switch (key) {
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_LGUI:
        case SDL_SCANCODE_RGUI:
        case SDL_SCANCODE_CAPSLOCK:
        case SDL_SCANCODE_NUMLOCKCLEAR:
        case SDL_SCANCODE_SCROLLLOCK:
        case SDL_SCANCODE_MODE:
            return false;
        default:
            return true;
    }
}
