// Repeated runs. A run that is not the last has its final key wait handed back by the host, and
// the program ends it with RunHandedBack; its record is taken then, outside any timed interval,
// and the run's state set back.
#include "app/runs.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "benchmark/benchmark_run.h"
#include "display/screen_text.h"
#include "platform/real/app_host.h"
#include "runtime/program.h"

namespace {

SeriesPlan plan;
int run_number = 0;    // of the run in progress, from 1
int recorded_run = 0;  // the number of the last run recorded
std::mutex records_lock;
std::vector<RunRecord> records;

void record_run() {
    if (run_number <= plan.warmup || recorded_run == run_number) return;
    recorded_run = run_number;
    RunRecord record;
    record.result_text = row_text(display_raster(), result_row);
    record.result_seconds = result_seconds(record.result_text).value_or(0.0);
    const ClockStamps stamps = clock_stamps();
    record.elapsed_seconds = stamps.last_seconds - stamps.first_seconds;
    const std::lock_guard held(records_lock);
    records.push_back(record);
}

// Whether the run in progress is known before it starts to be the series' last.
bool planned_last() {
    return !plan.automatic && run_number == plan.warmup + plan.counted;
}

bool series_done() {
    if (run_number <= plan.warmup) return false;
    const std::lock_guard held(records_lock);
    return series_complete(plan, results_of(records));
}

}  // namespace

void plan_runs(const SeriesPlan& chosen) {
    plan = chosen;
    records.reserve(std::size_t(plan.automatic ? plan.max_runs : plan.counted));
}

void run_all() {
    for (;;) {
        ++run_number;
        host_begin_run(planned_last());
        clock_stamps_reset();
        try {
            BenchmarkRun();
        } catch (const RunHandedBack&) {
            record_run();
            if (plan.automatic && series_done()) {
                // The run just recorded is the last: its final key wait, given back, is made now,
                // from the screen as it left it, and the program ends as after any run.
                host_begin_run(true);
                wait_for_key();
                end_program();
            }
            set_back_run_state();
        }
    }
}

void record_last_run() {
    record_run();
}

std::vector<RunRecord> counted_runs() {
    const std::lock_guard held(records_lock);
    return records;
}

std::vector<double> results_of(const std::vector<RunRecord>& runs) {
    std::vector<double> results;
    for (const RunRecord& run : runs)
        results.push_back(run.result_seconds);
    return results;
}
