// What the SDL files of the real host share beyond real_host_internal.h.
#pragma once

#include <SDL2/SDL_scancode.h>

#include "platform/host.h"

// The set-1 codes of one key event into `codes` (room for 6); returns how many. A key the PC
// keyboard does not have gives none.
int translate_key(SDL_Scancode key, bool down, ScanCode* codes);

// Whether the key gives a character or a function or cursor key code (modifier and lock keys
// alone do not).
bool key_produces_keystroke(SDL_Scancode key);
