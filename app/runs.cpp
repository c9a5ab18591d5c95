// Repeated runs. A run that is not the last has its final key wait handed back by the host; its
// record is taken then, outside any timed interval, and the run's state set back.
#include "app/runs.h"

#include <cstdlib>
#include <cstring>

#include "app/next_run.h"
#include "benchmark/benchmark_run.h"
#include "display/screen_text.h"
#include "platform/real/clock_stamps.h"
#include "platform/real/run_settings.h"

namespace {

struct Plan {
    int warmup = 0;
    int counted = 1;
};

Plan plan;
int run_number = 0;  // of the run in progress, from 1
std::vector<RunRecord> records;

// The number of a result line; the program prints a Double in fixed form below 10^15 and with
// a "D" before the exponent above.
double number_in(std::string text) {
    const auto at = text.find_first_of("Dd");
    if (at != std::string::npos) text[at] = 'E';
    return std::strtod(text.c_str() + std::strlen("Result: "), nullptr);
}

void record_run() {
    if (run_number <= plan.warmup) return;
    RunRecord record;
    record.result_text = row_text(display_raster(), result_row);
    record.result_seconds = number_in(record.result_text);
    const ClockStamps stamps = clock_stamps();
    record.elapsed_seconds = stamps.last_seconds - stamps.first_seconds;
    records.push_back(record);
}

}  // namespace

void plan_runs(int warmup, int counted) {
    plan = {warmup, counted};
    records.reserve(std::size_t(counted));
}

void run_all() {
    const int total = plan.warmup + plan.counted;
    for (;;) {
        ++run_number;
        host_begin_run(run_number == total);
        clock_stamps_reset();
        try {
            BenchmarkRun();
        } catch (const RunHandedBack&) {
            record_run();
            set_back_for_next_run();
        }
    }
}

void record_last_run() {
    record_run();
}

const std::vector<RunRecord>& counted_runs() {
    return records;
}
