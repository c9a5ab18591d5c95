// The local time of day on Windows: the system gives it broken down, to the millisecond.
#include "platform/system.h"

#include <windows.h>

ClockReading local_time_of_day() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}
