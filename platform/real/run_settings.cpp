// Run settings: host_set_run_settings, set once before the threads start and only read after;
// and the repeated runs, host_begin_run on the program thread between runs and the run's
// boundary in host_wait_for_key.
#include "platform/real/app_host.h"

#include <atomic>
#include <csignal>

#include "platform/real/real_host.h"

namespace {

RunSettings settings;
std::atomic<bool> last_run{true};
std::atomic<bool> final_wait{false};
std::atomic<bool> stop_requested{false};
std::atomic<int> stop_signal{0};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "set in a signal handler");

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
    if (take_series_stop()) host_exit(series_stopped_status());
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
    request_series_stop_by(SIGINT);
}

bool request_series_stop_by(int signal_number) {
    if (!settings.ctrl_c_stops_series) return false;
    // Ctrl+C stops a series whenever it comes, and again; another signal only a series still
    // running, and only once.
    int none = 0;
    const bool first = stop_signal.compare_exchange_strong(none, signal_number);
    if (signal_number != SIGINT && (!first || final_wait.load())) return false;
    stop_requested.store(true);
    return true;
}

int series_stop_signal() {
    return stop_signal.load();
}

const char* series_stop_name() {
    switch (stop_signal.load()) {
        case SIGTERM:
            return "SIGTERM";
#ifdef SIGHUP
        case SIGHUP:
            return "SIGHUP";
#endif
        default:
            return "Ctrl+C";
    }
}

std::uint8_t series_stopped_status() {
    const int signal_number = stop_signal.load();
    return std::uint8_t(128 + (signal_number != 0 ? signal_number : SIGINT));
}

bool take_series_stop() {
    return stop_requested.exchange(false);
}
