// The machine's local time of day as the clock reading host.h describes, shared by the real host
// and by the test host's real-clock mode so that both read it the same way.
#pragma once

#include "platform/host.h"

ClockReading local_time_of_day();
