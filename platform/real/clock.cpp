// Clock and system: host_read_clock (the local time of day, each reading stamped on the
// monotonic clock) and host_os_version.
#include "platform/host.h"
#include "platform/real/app_host.h"
#include "platform/system.h"

ClockReading host_read_clock() {
    const ClockReading reading = local_time_of_day();
    clock_stamp_reading();
    return reading;
}

// This host offers every service the program asks for, so it passes the program's version
// check whatever the kernel's own version.
HostVersion host_os_version() {
    return {10, 0};
}
