// Clock on the web host: the local time of day from the browser's clock, each reading stamped on
// the worker's monotonic clock (performance.now, from the worker's time origin, which the worker
// tells the page) as the real host stamps its own.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "platform/host.h"
#include "platform/web/web_host.h"

// Fills `fields` with the hours, minutes, seconds and hundredths (truncated) of the local time
// of day; returns the monotonic time of the reading, in seconds.
EM_JS(double, web_read_clock, (int* fields), {
    const now = new Date();
    const at = performance.now() / 1000;
    HEAP32[(fields >> 2) + 0] = now.getHours();
    HEAP32[(fields >> 2) + 1] = now.getMinutes();
    HEAP32[(fields >> 2) + 2] = now.getSeconds();
    HEAP32[(fields >> 2) + 3] = Math.floor(now.getMilliseconds() / 10);
    return at;
});

namespace {

ClockStamps stamps;

}  // namespace

ClockReading host_read_clock() {
    int fields[4];
    const double at = web_read_clock(fields);
    if (stamps.readings++ == 0) stamps.first_seconds = at;
    stamps.last_seconds = at;
    return {fields[0], fields[1], fields[2], fields[3]};
}

void clock_stamps_reset() {
    stamps = ClockStamps{};
}

ClockStamps clock_stamps() {
    return stamps;
}
