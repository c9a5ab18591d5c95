// Clock and system: host_read_clock (the local time of day) and host_os_version.
#include <time.h>

#include "platform/host.h"

ClockReading host_read_clock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // A leap second shows as the last second of its minute.
    const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
    return {local.tm_hour, local.tm_min, seconds, int(now.tv_nsec / 10'000'000)};
}

// This host offers every service the program asks for, so it passes the program's version
// check whatever the kernel's own version.
HostVersion host_os_version() {
    return {10, 0};
}
