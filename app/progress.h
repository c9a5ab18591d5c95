// Where a series stands, on standard error at a terminal: one line, written over in place between
// runs and never during one, so that it costs a run nothing. Piped or redirected, standard error
// gets none of it.
#pragma once

#include <string>

namespace app {

// Progress is shown from now on, when standard error is a terminal (a series asks for it).
void progress_enable();
// Writes `text` over the progress shown before.
void progress_show(const std::string& text);
// Takes the progress off its line, before other lines are written to the terminal.
void progress_clear();
// Takes it off for good: nothing is shown after (the end, which may come on another thread).
void progress_close();

}  // namespace app
