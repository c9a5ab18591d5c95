// Runs the real program in its window on an Xvfb server of its own, reads the result it prints
// on row 4 back from a screenshot, prints it in seconds and ends the run with Shift.
// Usage: windowed_result   (for bench/windowed_vs_harness.sh)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/host/harness.h"
#include "tests/screen_text.h"

int main() {
    ScopedXServer x(1024, 768);  // the window opens at factor 1
    if (x.server.display.empty()) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    Child child = launch({.argv = {program_path()}, .display = x.server.display});
    const unsigned long window = find_window(x.server, 30);
    if (window == 0) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    std::string row;
    const auto shows_result = [&row](const Image& image) {
        const auto raster = shown_raster(image, 0, 0, 1);
        row = raster ? row_text(raster->data(), 4) : "";
        return row.rfind("Result: ", 0) == 0;
    };
    // Screenshots are taken sparsely so that they take little from the run they watch.
    const double deadline = now_seconds() + 600;
    bool shown = false;
    while (!shown && now_seconds() < deadline) {
        sleep_ms(250);
        const auto image = screenshot(x.server, window);
        shown = image && shows_result(*image);
    }
    run_tool(x.server, {"/usr/bin/xdotool", "key", "shift"});
    wait_for_end(child, 20);
    finish(child);
    if (!shown) {
        std::fprintf(stderr, "no result shown\n");
        return 1;
    }
    std::printf("%s\n", row.c_str() + 8);
    return 0;
}
