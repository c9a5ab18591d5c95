// Built with nlohmann-json as the native record is, so that every string is escaped and every
// number written as the shortest text that reads back as it; the fields keep the native record's
// names and order, those only a system can tell replaced by the browser's.
#include "app/web_record.h"

#include <nlohmann/json.hpp>

#include "app/record_runs.h"
#include "app/summary.h"
#include "compare/record.h"
#include "runtime/processor_forms.h"

namespace app {

namespace {

using json = RecordJson;

// Both branches are made json explicitly because nullptr and a string have no common type for the
// conditional. Empty text stands for "not given" and becomes null, not "".
json text_or_null(const std::string& text) {
    return text.empty() ? json(nullptr) : json(text);
}

// The record's "system": the native record's fields where a browser tells them, null where it
// does not; the processor the build is for is WebAssembly's, whatever the machine's.
json system_of(const WebRecordFacts& facts) {
    // Zero is the default of both numbers and means not told, so only a positive value is written
    // and the rest become null. An empty platform or machine becomes "unknown" instead.
    return {
        {"cpu_model", "unknown (a browser does not tell)"},
        {"logical_cpus", facts.logical_cpus > 0 ? json(facts.logical_cpus) : json(nullptr)},
        {"os", facts.platform.empty() ? "unknown" : facts.platform},
        {"os_release", ""},
        {"machine", facts.machine.empty() ? "unknown" : facts.machine},
        {"architecture", "wasm32"},
        {"device_memory_gib",
         facts.device_memory_gib > 0 ? json(facts.device_memory_gib) : json(nullptr)},
        {"user_agent", facts.user_agent},
        {"processor_forms", processor_forms_name()},
        {"compiler", "clang " __clang_version__ "(Emscripten)"},
        {"build_type", ZEMBLOR_BUILD_TYPE},
        {"video_driver", "canvas"},
        {"start_time_utc", facts.started_utc},
    };
}

}  // namespace

// Starts from the defaults of WebRecordFacts and overwrites only what the document holds. Parsing
// runs with exceptions off: malformed text yields a discarded value, which is no object, so the
// defaults come back unchanged. A key that is present must hold a value its field can take, since
// value() throws on a mismatched type; null does not count as missing.
WebRecordFacts web_record_facts(const char* settings) {
    WebRecordFacts facts;
    const json document = json::parse(settings, nullptr, false);
    if (!document.is_object()) return facts;
    facts.warmup = document.value("warmup", facts.warmup);
    facts.runs = document.value("runs", facts.runs);
    facts.runs_given = document.value("runs_given", facts.runs_given);
    facts.runs_auto = document.value("runs_auto", facts.runs_auto);
    facts.max_runs = document.value("max_runs", facts.max_runs);
    facts.label = document.value("label", facts.label);
    // Checked by hand instead of through value(), so a missing or non-array entry leaves the list
    // empty and elements that are not strings are skipped: ["a", 5, "b"] gives two arguments.
    if (const auto given = document.find("arguments");
        given != document.end() && given->is_array()) {
        for (const json& argument : *given) {
            if (argument.is_string()) facts.arguments.push_back(argument.get<std::string>());
        }
    }
    facts.user_agent = document.value("user_agent", facts.user_agent);
    facts.platform = document.value("platform", facts.platform);
    facts.machine = document.value("machine", facts.machine);
    facts.logical_cpus = document.value("logical_cpus", facts.logical_cpus);
    facts.device_memory_gib = document.value("device_memory_gib", facts.device_memory_gib);
    facts.started_utc = document.value("started_utc", facts.started_utc);
    return facts;
}

// One result per run, in run order. A run whose result could not be read from the screen was
// recorded as 0.0 and still counts here, both for the summary and for deciding whether an
// automatic series is complete.
std::vector<double> web_results(const std::vector<WebRun>& runs) {
    std::vector<double> results;
    for (const WebRun& run : runs)
        results.push_back(run.result_seconds);
    return results;
}

// The number counts recorded runs from 1, leaving out warm-ups: after two warm-up runs, the third
// run is number 1.
std::string web_run_json(const WebRun& run, int number) {
    const json document = {{"number", number},
                           {"result_text", run.result_text},
                           {"result_seconds", run.result_seconds},
                           {"elapsed_seconds", run.elapsed_seconds},
                           {"first_stamp", run.first_stamp},
                           {"last_stamp", run.last_stamp}};
    // Indent -1 keeps the message on one line. The replace handler substitutes invalid UTF-8,
    // where the default handler would throw.
    return document.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Rebuilds the whole document from all runs so far on each call: after every counted run with
// interrupted true, then at the final wait with false.
std::string web_series_json(const WebRecordFacts& facts, const SeriesPlan& plan,
                            const std::vector<WebRun>& runs, bool interrupted) {
    const RecordRuns recorded = record_runs(runs);
    const std::vector<double> results = web_results(runs);
    json arguments = facts.arguments;
    // Without a label the record is called "browser" while its options keep null, so the two cases
    // stay distinguishable. The options hold the plan, so "runs" is the planned count even when
    // fewer runs are recorded.
    const json record = {
        {"program", "morvel7"},
        {"format", compare::newest_record_format},
        {"edition", "web"},
        {"version", ZEMBLOR_VERSION},
        {"label", facts.label.empty() ? json("browser") : json(facts.label)},
        {"arguments", arguments},
        {"options",
         {
             {"label", text_or_null(facts.label)},
             {"runs", plan.automatic ? json("auto") : json(plan.counted)},
             {"max_runs", plan.max_runs},
             {"warmup", plan.warmup},
         }},
        {"runs", recorded.runs},
        {"interrupted", interrupted},
        {"summary", recorded.summary},
        {"system", system_of(facts)},
    };
    // A default single run gets no summary line, but a single run that was explicitly asked for
    // does. The test for empty results below keeps summary_of to its rule of at least one value.
    const bool series = facts.runs_given || plan.automatic || plan.counted > 1;
    const json document = {
        {"record", record},
        {"summary_line",
         series && !results.empty() ? summary_line(summary_of(results)) : std::string()},
        {"noise_warning", noise_warning(results)},
    };
    return document.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace app
