// Run settings: host_set_run_settings, set once before the threads start and only read after;
// and host_begin_run, on the program thread between runs.
#include "platform/real/run_settings.h"

#include <atomic>

#include "platform/real/real_host.h"

namespace {

RunSettings settings;
std::atomic<bool> last_run{true};
std::atomic<bool> final_wait{false};
std::atomic<bool> stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

}  // namespace

void host_set_run_settings(const RunSettings& chosen) {
    settings = chosen;
}

const RunSettings& run_settings() {
    return settings;
}

void host_begin_run(bool last) {
    // Ctrl+C is the main thread's to take, at once; should it be caught in a display server that
    // stopped answering, the series still stops here, before the next run begins.
    if (take_series_stop()) host_exit(series_stopped_status);
    last_run.store(last);
}

bool run_is_last() {
    return last_run.load();
}

void note_final_wait() {
    final_wait.store(true);
}

bool final_wait_begun() {
    return final_wait.load();
}

void request_series_stop() {
    if (settings.ctrl_c_stops_series) stop_requested.store(true);
}

bool take_series_stop() {
    return stop_requested.exchange(false);
}
