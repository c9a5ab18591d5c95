// The end of the run, on the real host's last turn: the graphics screen is closed and the terminal
// put back. Status 0 comes only from the program's orderly end, whose thread then waits for good,
// so the raster holds the final screen.
#include "app/run_end.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/screen_png.h"
#include "benchmark/benchmark_run.h"
#include "display/display_inspection.h"
#include "display/screen_text.h"
#include "platform/real/output_file.h"

namespace {

Options chosen;

std::uint8_t at_end(std::uint8_t status) {
    // Only the orderly end comes after the result: a run-time error, or a window closed during
    // the run, leaves nothing to print or save.
    if (status != 0) return status;
    const std::uint8_t* raster = display_raster();
    if (chosen.save_screen != nullptr) {
        std::string reason;
        const std::vector<std::uint8_t> png = encode_screen_png(raster, reason);
        if (!png.empty()) reason = write_output_file(chosen.save_screen, png.data(), png.size());
        if (!reason.empty()) {
            std::fprintf(stderr, "morvel7: cannot save the screen to %s: %s\n", chosen.save_screen,
                         reason.c_str());
            status = 1;
        }
    }
    if (chosen.print_result) {
        // Read back from the screen, so it is the line exactly as shown.
        const std::string line = row_text(raster, result_row) + "\n";
        write_standard_output(line.data(), line.size());
        if (!finish_standard_output()) status = 1;
    }
    // The host ends the process without flushing the streams.
    std::fflush(stderr);
    return status;
}

}  // namespace

RunSettings run_settings_for(const Options& options) {
    chosen = options;
    const bool leaves_something = options.print_result || options.save_screen != nullptr;
    return {.headless = options.headless,
            .no_wait = options.no_wait,
            .at_end = leaves_something ? at_end : nullptr};
}
