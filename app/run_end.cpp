// The end of the runs, on the real host's last turn: the graphics screen is closed and the
// terminal put back. Status 0 comes only from the program's orderly end after the last run,
// whose thread then waits for good, so the raster holds the final screen. A series stopped by
// Ctrl+C ends here too, on the main thread, while the run in progress may still be drawing: only
// the runs completed are reported, and the screen, which that run has begun to draw over, is not
// saved.
//
// Standard output carries the result lines and the summary, unless a file goes there (the JSON
// record or the screen): it then carries that file alone, and the lines go to standard error.
// Each counted run's lines go out between runs as it ends; the end prints those not yet out,
// then the summary, and at a terminal a line of it in the digits that mean something.
#include "app/run_end.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "app/json_record.h"
#include "app/progress.h"
#include "app/readable_text.h"
#include "app/runs.h"
#include "app/screen_png.h"
#include "app/series.h"
#include "app/summary.h"
#include "display/display_readout.h"
#include "platform/real/app_host.h"

namespace app {

namespace {

SeriesPlan plan_of(const Options& options) {
    return {.warmup = options.warmup,
            .counted = options.runs,
            .automatic = options.runs_auto,
            .max_runs = options.max_runs};
}

Options given;   // as on the command line, for the record
Options chosen;  // with what one option implies for another
std::string started_utc;

struct LinesState {
    std::mutex lock;       // the program thread prints between runs, an end on the main thread
    std::size_t out = 0;   // the counted runs whose lines are out
    bool closed = false;   // the end printed its own: nothing follows
    bool written = false;  // some went to standard output
};

LinesState lines;

void say(const std::string& text) {
    std::fputs(text.c_str(), stderr);
}

bool lines_to_error() {
    return chosen.save_screen_to_output || chosen.export_json_to_output;
}

// The result lines of runs[from...], each with its elapsed time when asked.
std::string run_lines(const std::vector<RunRecord>& runs, std::size_t from) {
    std::string text;
    for (std::size_t at = from; at < runs.size(); ++at) {
        text += runs[at].result_text + "\n";
        if (chosen.print_elapsed) {
            char line[64];
            std::snprintf(line, sizeof line, "Elapsed: %.6f s\n", runs[at].elapsed_seconds);
            text += line;
        }
    }
    return text;
}

// With the lock held: the lines where they go, the progress off the terminal first.
void put_lines(const std::string& text) {
    if (text.empty()) return;
    progress_clear();
    if (lines_to_error()) {
        say(text);
    } else {
        write_standard_output(text.data(), text.size());
        flush_standard_output();
        lines.written = true;
    }
}

// The lines of the runs not yet out and, after --runs, the summary, with its readable line at a
// terminal. Whether any went to standard output.
bool print_last_lines(const std::vector<RunRecord>& runs) {
    const std::lock_guard held(lines.lock);
    lines.closed = true;
    if (!chosen.print_result) return false;
    std::string text = run_lines(runs, lines.out);
    if (chosen.runs_given && !runs.empty()) {
        const Summary summary = summary_of(results_of(runs));
        text += summary_line(summary) + "\n";
        if (lines_to_error() ? standard_error_is_terminal() : standard_output_is_terminal()) {
            text += readable_summary(summary, terminal_shows_utf8()) + "\n";
        }
    }
    put_lines(text);
    return lines.written;
}

// False, with the reason on standard error, when the file could not be written.
bool write_file(const char* path, const void* data, std::size_t size, const char* what) {
    const std::string reason = write_output_file(path, data, size);
    if (reason.empty()) return true;
    say(std::string("morvel7: cannot ") + what + " " + path + ": " + reason + "\n");
    return false;
}

std::uint8_t at_end(std::uint8_t status) {
    // Only the orderly end comes after the last result: a run-time error, or a window closed
    // during a run, leaves nothing to print or write.
    progress_close();
    const bool stopped = series_stop_signal() != 0 && status == series_stopped_status();
    if (status != 0 && !stopped) return status;
    if (!stopped) record_last_run();
    const std::vector<RunRecord> runs = counted_runs();
    bool written = true;
    bool to_output = false;  // anything went to standard output
    if (chosen.save_screen != nullptr && !stopped) {
        std::string reason;
        const std::vector<std::uint8_t> png = encode_screen_png(display_raster(), reason);
        if (png.empty()) {
            say(std::string("morvel7: cannot save the screen to ") + chosen.save_screen + ": " +
                reason + "\n");
            written = false;
        } else if (chosen.save_screen_to_output) {
            set_standard_output_binary();
            write_standard_output(png.data(), png.size());
            to_output = true;
        } else {
            written = write_file(chosen.save_screen, png.data(), png.size(), "save the screen to");
        }
    }
    if (print_last_lines(runs)) to_output = true;
    if (chosen.export_json != nullptr) {
        const std::string document = json_record(given, runs, stopped, started_utc);
        if (chosen.export_json_to_output) {
            write_standard_output(document.data(), document.size());
            to_output = true;
        } else {
            written = write_file(chosen.export_json, document.data(), document.size(),
                                 "write the JSON record to") &&
                      written;
        }
    }
    // The notes after the lines, wherever these went.
    if (to_output && !finish_standard_output()) written = false;
    if (stopped) {
        say(std::string("morvel7: the series was stopped by ") + series_stop_name() + " after " +
            std::to_string(runs.size()) + " counted runs; the run in progress is dropped" +
            (chosen.save_screen != nullptr ? " and the screen not saved\n" : "\n"));
    }
    say(shortfall_warning(plan_of(given), results_of(runs)));
    say(noise_warning(results_of(runs)));
    // The host ends the process without flushing the streams.
    std::fflush(stderr);
    return stopped || written ? status : 1;
}

}  // namespace

void print_counted_runs() {
    const std::lock_guard held(lines.lock);
    if (lines.closed || !chosen.print_result) return;
    const std::vector<RunRecord> runs = counted_runs();
    put_lines(run_lines(runs, lines.out));
    lines.out = runs.size();
}

RunSettings run_settings_for(const Options& options) {
    given = options;
    chosen = options;
    // Headless there is nothing to look at: the result is printed and nothing waits.
    if (chosen.headless) {
        chosen.print_result = true;
        chosen.no_wait = true;
    }
    // --print-elapsed follows each result line, so it prints them too.
    if (chosen.print_elapsed) chosen.print_result = true;
    started_utc = utc_time_now();
    if (options.runs_given || options.warmup > 0) progress_enable();
    plan_runs(plan_of(options));
    // A series ends here in any case: its summary may warn of its spread.
    const bool leaves_something = chosen.print_result || options.save_screen != nullptr ||
                                  options.export_json != nullptr || options.runs_given;
    return {.headless = chosen.headless,
            .no_wait = chosen.no_wait,
            .at_end = leaves_something ? at_end : nullptr,
            .ctrl_c_stops_series = options.runs_given};
}

}  // namespace app
