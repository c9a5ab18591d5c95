// The end of the runs, on the real host's last turn: the graphics screen is closed and the
// terminal put back. Status 0 comes only from the program's orderly end after the last run,
// whose thread then waits for good, so the raster holds the final screen. A series stopped by
// Ctrl+C ends here too, on the main thread, while the run in progress may still be drawing: only
// the runs completed are reported, and the screen, which that run has begun to draw over, is not
// saved.
//
// Standard output carries the result lines and the summary, unless a file goes there (the JSON
// record or the screen): it then carries that file alone, and the lines go to standard error.
#include "app/run_end.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/json_record.h"
#include "app/runs.h"
#include "app/screen_png.h"
#include "app/series.h"
#include "app/summary.h"
#include "display/display_readout.h"
#include "platform/real/app_host.h"

namespace {

Options given;   // as on the command line, for the record
Options chosen;  // with what one option implies for another
std::string started_utc;

// The result lines, each with its elapsed time when asked, and after --runs their summary.
std::string printed_lines(const std::vector<RunRecord>& runs) {
    std::string text;
    for (const RunRecord& run : runs) {
        text += run.result_text + "\n";
        if (chosen.print_elapsed) {
            char line[64];
            std::snprintf(line, sizeof line, "Elapsed: %.6f s\n", run.elapsed_seconds);
            text += line;
        }
    }
    if (chosen.runs_given && !runs.empty()) {
        text += summary_line(summary_of(results_of(runs))) + "\n";
    }
    return text;
}

void say(const std::string& text) {
    std::fputs(text.c_str(), stderr);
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
    const bool stopped = status == series_stopped_status;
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
    const std::string lines = chosen.print_result ? printed_lines(runs) : "";
    if (chosen.save_screen_to_output || chosen.export_json_to_output) {
        say(lines);
    } else if (!lines.empty()) {
        write_standard_output(lines.data(), lines.size());
        to_output = true;
    }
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
        say("morvel7: the series was stopped by Ctrl+C after " + std::to_string(runs.size()) +
            " counted runs; the run in progress is dropped" +
            (chosen.save_screen != nullptr ? " and the screen not saved\n" : "\n"));
    }
    say(noise_warning(results_of(runs)));
    // The host ends the process without flushing the streams.
    std::fflush(stderr);
    return stopped || written ? status : 1;
}

}  // namespace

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
    plan_runs({.warmup = options.warmup,
               .counted = options.runs,
               .automatic = options.runs_auto,
               .max_runs = options.max_runs});
    // A series ends here in any case: its summary may warn of its spread.
    const bool leaves_something = chosen.print_result || options.save_screen != nullptr ||
                                  options.export_json != nullptr || options.runs_given;
    return {.headless = chosen.headless,
            .no_wait = chosen.no_wait,
            .at_end = leaves_something ? at_end : nullptr,
            .ctrl_c_stops_series = options.runs_given};
}
