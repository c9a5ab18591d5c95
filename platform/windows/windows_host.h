// What the Windows twins of platform/posix/ share beyond platform/system.h, whose sections they
// implement (the portable files of platform/real/ are the same on Windows): the text screen is
// the console (terminal.cpp), console events take the place of the signals (signals.cpp), and
// faults come as exceptions (faults.cpp).
#pragma once

#include "platform/system.h"

// ---- signals.cpp: console events ----

// From now on Ctrl+C and Ctrl+Break do nothing, in this process and the ones it starts.
void signals_ignore_console_breaks();
// Ctrl+C and Ctrl+Break end the process again, once the console is put back at the end.
void signals_give_back_console_breaks();
