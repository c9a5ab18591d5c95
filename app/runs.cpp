// Repeated runs. A run that is not the last has its final key wait handed back by the host, and
// the program ends it with RunHandedBack; its record is taken then, outside any timed interval,
// its lines printed, and the run's state set back. Where the series stands is shown before each
// run but the first, between runs too.
#include "app/runs.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app/progress.h"
#include "app/readable_text.h"
#include "app/run_end.h"
#include "benchmark/benchmark_run.h"
#include "display/screen_text.h"
#include "platform/real/app_host.h"
#include "runtime/program.h"

namespace app {

namespace {

SeriesPlan plan;
int run_number = 0;    // of the run in progress, from 1
int recorded_run = 0;  // the number of the last run recorded
std::mutex records_lock;
std::vector<RunRecord> records;
std::chrono::steady_clock::time_point series_start;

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

// Before run_number begins. Not before the first run: there is nothing to tell yet, and a window
// that cannot open ends the program with its report on the terminal's line.
void show_progress() {
    const auto now = std::chrono::steady_clock::now();
    if (run_number == 1) {
        series_start = now;
        return;
    }
    const double per_run =
        std::chrono::duration<double>(now - series_start).count() / (run_number - 1);
    progress_show(progress_text(plan, run_number, per_run));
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
        show_progress();
        host_begin_run(planned_last());
        clock_stamps_reset();
        try {
            BenchmarkRun();
        } catch (const RunHandedBack&) {
            record_run();
            print_counted_runs();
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

}  // namespace app
