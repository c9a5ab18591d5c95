// Run settings: host_set_run_settings, set once before the threads start and only read after;
// and host_begin_run, on the program thread between runs.
#include "platform/real/run_settings.h"

#include <atomic>

#include "platform/real/real_host.h"

namespace {

RunSettings settings;
std::atomic<bool> last_run{true};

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

bool run_is_last() {
    return last_run.load();
}
