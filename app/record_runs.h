// What every edition's JSON record holds alike: each counted run and their summary, from runs of
// any type with the fields result_text, result_seconds and elapsed_seconds.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

#include "app/summary.h"

namespace app {

using RecordJson = nlohmann::ordered_json;

// The figures of a record's results or elapsed times; null for a series stopped before its first
// counted run.
inline RecordJson record_figures(const std::vector<double>& values) {
    if (values.empty()) return nullptr;
    const Summary summary = summary_of(values);
    return {{"median", summary.median},
            {"mean", summary.mean},
            {"stddev", summary.stddev},
            {"rsd", std::isnan(summary.rsd) ? RecordJson(nullptr) : RecordJson(summary.rsd)},
            {"min", summary.min},
            {"max", summary.max}};
}

struct RecordRuns {
    RecordJson runs;     // the record's "runs"
    RecordJson summary;  // its "summary"
};

template <typename Run>
RecordRuns record_runs(const std::vector<Run>& runs) {
    constexpr double circles_per_run = 2'000'000;
    RecordRuns record{RecordJson::array(), {}};
    std::vector<double> results, elapsed;
    for (const Run& run : runs) {
        record.runs.push_back({
            {"result_text", run.result_text},
            {"result_seconds", run.result_seconds},
            {"elapsed_seconds", run.elapsed_seconds},
            {"circles_per_second", circles_per_run / run.elapsed_seconds},
        });
        results.push_back(run.result_seconds);
        elapsed.push_back(run.elapsed_seconds);
    }
    record.summary = {
        {"runs", int(runs.size())},
        {"result_seconds", record_figures(results)},
        {"elapsed_seconds", record_figures(elapsed)},
    };
    return record;
}

}  // namespace app
