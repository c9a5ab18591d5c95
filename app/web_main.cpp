// The web executable: the benchmark program on the web host, run by the page's worker
// (platform/web/page/worker.js), with the choices the page offers around it, as the command line
// offers them to the native one: warm-up runs, counted runs or an automatic series, a label. The
// page also compares records with the same comparison as --compare (web_compare.cpp).
//
// The worker calls web_run once; it ends the module's process as the program ends. Each counted
// run is handed to the page as it is recorded ("run", and the record so far, "series so far"),
// and once the last run shows its result the whole series ("series": the record as JSON, its
// summary line and the noise warning).

#include <string>
#include <vector>

#include "app/series.h"
#include "app/summary.h"
#include "app/web_record.h"
#include "benchmark/benchmark_run.h"
#include "display/display_readout.h"
#include "display/screen_text.h"
#include "platform/host.h"
#include "platform/web/web_host.h"
#include "runtime/program.h"

namespace app {

namespace {

struct WebRuns {
    SeriesPlan plan;
    WebRecordFacts facts;
    int run_number = 0;    // of the run in progress, from 1
    int recorded_run = 0;  // the number of the last run recorded
    std::vector<WebRun> records;
};

WebRuns runs;

void record_run() {
    if (runs.run_number <= runs.plan.warmup || runs.recorded_run == runs.run_number) return;
    runs.recorded_run = runs.run_number;
    WebRun record;
    record.result_text = row_text(display_raster(), result_row);
    record.result_seconds = result_seconds(record.result_text).value_or(0.0);
    const ClockStamps stamps = clock_stamps();
    record.elapsed_seconds = stamps.last_seconds - stamps.first_seconds;
    record.first_stamp = stamps.first_seconds;
    record.last_stamp = stamps.last_seconds;
    runs.records.push_back(record);
    // Between runs, outside every timed interval: what the page keeps should it stop the series,
    // first, so that the page has it once it has the run.
    host_post_to_page("series so far",
                      web_series_json(runs.facts, runs.plan, runs.records, true).c_str());
    host_post_to_page("run", web_run_json(record, int(runs.records.size())).c_str());
}

bool planned_last() {
    return !runs.plan.automatic && runs.run_number == runs.plan.warmup + runs.plan.counted;
}

bool series_done() {
    return runs.run_number > runs.plan.warmup &&
           series_complete(runs.plan, web_results(runs.records));
}

// The last run's result is on the screen and the program is about to wait for its key.
void at_final_wait() {
    record_run();
    host_post_to_page("series",
                      web_series_json(runs.facts, runs.plan, runs.records, false).c_str());
}

// A run that is not the series' last: its key wait is handed back at once, and the run ends by
// RunHandedBack, which is caught here. Returns whether an automatic series is complete with it.
// Apart from the last run's call, which waits for its key and is the only one that yields to
// the page: the build's ASYNCIFY, which saves and restores the frames of a wait that yields,
// cannot cross a frame that catches an exception, so this function is left out of it (the
// ASYNCIFY_REMOVE of app/web.cmake) and nothing in it may yield.
[[gnu::noinline]] bool handed_back_run() {
    try {
        BenchmarkRun();
    } catch (const RunHandedBack&) {
        record_run();
    }
    return runs.plan.automatic && series_done();
}

[[noreturn]] void run_all() {
    for (;;) {
        ++runs.run_number;
        clock_stamps_reset();
        if (planned_last()) {
            host_begin_run(true);
            BenchmarkRun();
        }
        host_begin_run(false);
        if (handed_back_run()) {
            // The run just recorded is the last: its final key wait, given back, is made now,
            // from the screen as it left it, and the program ends as after any run.
            host_begin_run(true);
            wait_for_key();
            end_program();
        }
        set_back_run_state();
    }
}

// Apart from web_run, whose frame stays while the run waits for its key and so must hold nothing
// to destroy (see handed_back_run).
[[gnu::noinline]] void plan_series(const char* settings) {
    runs.facts = web_record_facts(settings);
    runs.plan = {.warmup = runs.facts.warmup,
                 .counted = runs.facts.runs,
                 .automatic = runs.facts.runs_auto,
                 .max_runs = runs.facts.max_runs};
    runs.records.reserve(std::size_t(runs.plan.automatic ? runs.plan.max_runs : runs.plan.counted));
    host_on_final_wait(at_final_wait);
}

}  // namespace

// `settings`: the page's choices and what the browser tells of itself, as JSON
// (web_record.h). The worker's driver checked the options already, as the command line does.
extern "C" void web_run(const char* settings) {
    plan_series(settings);
    host_run([] { program_start(run_all); });
}

}  // namespace app
