// Run settings: host_set_run_settings. Set once before the threads start and only read after.
#include "platform/real/run_settings.h"

#include "platform/real/real_host.h"

namespace {

RunSettings settings;

}  // namespace

void host_set_run_settings(const RunSettings& chosen) {
    settings = chosen;
}

const RunSettings& run_settings() {
    return settings;
}
