// Run settings: host_set_run_settings, set once before the threads start and only read after;
// and the repeated runs, host_begin_run on the program thread between runs and the run's
// boundary in host_wait_for_key.
#include "platform/real/app_host.h"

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
    last_run.store(last);
}

WaitEnd host_wait_for_key(std::atomic<bool>& key_wait_active) {
    // Only the last of repeated runs waits; the others go back to the executable at once.
    if (!last_run.load()) return WaitEnd::run_handed_back;
    final_wait.store(true);
    keyboard_wait_for_key(key_wait_active);
    return WaitEnd::key;
}

bool final_wait_begun() {
    return final_wait.load();
}

bool ctrl_c_stops_series() {
    return settings.ctrl_c_stops_series;
}

void request_series_stop() {
    if (settings.ctrl_c_stops_series) stop_requested.store(true);
}

bool take_series_stop() {
    return stop_requested.exchange(false);
}
