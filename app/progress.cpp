// The line is written followed by a carriage return, with no escape sequence (a Windows console
// takes none by default): the cursor waits at its start, so that whatever comes next, the lines
// of a series or a message of an end that did not pass by here, writes over it.
#include "app/progress.h"

#include <cstdio>
#include <mutex>

#include "platform/real/app_host.h"

namespace app {

namespace {

struct ProgressState {
    std::mutex lock;
    bool enabled = false;
    bool closed = false;
    std::size_t shown = 0;  // the length of the line on the terminal, 0 when none
};

ProgressState progress;

void put(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

// With the lock held.
void clear_shown() {
    if (progress.shown == 0) return;
    put(std::string(progress.shown, ' ') + "\r");
    progress.shown = 0;
}

}  // namespace

void progress_enable() {
    const std::lock_guard held(progress.lock);
    progress.enabled = true;
}

void progress_show(const std::string& text) {
    const std::lock_guard held(progress.lock);
    if (!progress.enabled || progress.closed || !standard_error_is_terminal()) return;
    // Spaces over what a longer line before left.
    const std::size_t over = progress.shown > text.size() ? progress.shown - text.size() : 0;
    put(text + std::string(over, ' ') + "\r");
    progress.shown = text.size();
}

void progress_clear() {
    const std::lock_guard held(progress.lock);
    clear_shown();
}

void progress_close() {
    const std::lock_guard held(progress.lock);
    clear_shown();
    progress.closed = true;
}

}  // namespace app
