// The record is built with nlohmann-json, which escapes every string (a file name or a CPU model
// may hold anything, even bytes that are not UTF-8) and writes each number as the shortest text
// that reads back as it.
#include "app/json_record.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "app/record_runs.h"
#include "platform/real/app_host.h"
#include "runtime/processor_forms.h"

namespace app {

namespace {

using json = RecordJson;

// A text as given (a file name, the label), or null.
json name_or_null(const char* name) {
    return name != nullptr ? json(name) : json(nullptr);
}

// A known fact, or null.
template <typename Fact>
json fact_or_null(const std::optional<Fact>& fact) {
    return fact ? json(*fact) : json(nullptr);
}

// The processor the build is for, in words that are the same on every system; another one by the
// machine's own name.
std::string architecture([[maybe_unused]] const std::string& machine) {
#if defined(__x86_64__) || defined(_M_X64)
    return "x86-64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#else
    return machine;
#endif
}

std::string compiler() {
#if defined(__clang__)
    return "clang " __clang_version__;
#elif defined(__GNUC__)
    return "gcc " __VERSION__;
#else
    return "unknown";
#endif
}

json system_of(const Options& options, const SystemInfo& info, const std::string& started_utc) {
    return {
        {"cpu_model", info.cpu_model},
        {"logical_cpus", info.logical_cpus},
        {"usable_cpus", info.usable_cpus},
        {"usable_cpu_list", fact_or_null(info.usable_cpu_list)},
        {"os", info.os},
        {"os_release", info.os_release},
        {"kernel", info.kernel},
        {"machine", info.machine},
        {"architecture", architecture(info.machine)},
        {"memory_bytes", fact_or_null(info.memory_bytes)},
        {"cpu_min_mhz", fact_or_null(info.cpu_min_mhz)},
        {"cpu_max_mhz", fact_or_null(info.cpu_max_mhz)},
        {"cpu_governor", fact_or_null(info.cpu_governor)},
        {"processor_forms", processor_forms_name()},
        {"compiler", compiler()},
        {"build_type", ZEMBLOR_BUILD_TYPE},
        {"sdl_compiled", info.sdl_compiled},
        {"sdl_linked", info.sdl_linked},
        {"video_driver", options.headless ? "headless" : info.video_driver},
        {"window_scale", options.headless ? json(nullptr) : json(info.window_scale)},
        {"start_time_utc", started_utc},
    };
}

}  // namespace

std::string json_record(const Options& options, const std::vector<RunRecord>& runs,
                        bool interrupted, const std::string& started_utc) {
    const SystemInfo info = system_info();
    json arguments = json::array();
    for (int i = 0; i < options.argument_count; ++i)
        arguments.push_back(options.arguments[i]);
    const RecordRuns recorded = record_runs(runs);
    const json document = {
        {"program", "morvel7"},
        {"format", json_record_format},
        {"edition", "native"},
        {"version", ZEMBLOR_VERSION},
        {"label", options.label != nullptr ? options.label : info.host_name},
        {"arguments", arguments},
        {"options",
         {
             {"headless", options.headless},
             {"no_wait", options.no_wait},
             {"print_result", options.print_result},
             {"print_elapsed", options.print_elapsed},
             {"save_screen", name_or_null(options.save_screen)},
             {"export_json", name_or_null(options.export_json)},
             {"label", name_or_null(options.label)},
             {"runs", options.runs_auto ? json("auto") : json(options.runs)},
             {"max_runs", options.max_runs},
             {"warmup", options.warmup},
         }},
        {"runs", recorded.runs},
        {"interrupted", interrupted},
        {"summary", recorded.summary},
        {"system", system_of(options, info, started_utc)},
    };
    // A name need not be UTF-8 (a file name, a processor or distribution name is any bytes on
    // Linux): each byte that is not is written as U+FFFD, so the record stays valid JSON.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace app
