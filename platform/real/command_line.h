// The command line of the executable, read on the real host (getopt_long is the system's). Every
// option is a choice around the run, made before it starts; with none the run is the same as
// ever. Only the executable's top includes this; the program never sees the options.
#pragma once

struct Options {
    bool headless = false;              // no window: the screen is drawn in memory only
    bool no_wait = false;               // no key wait once the result is shown
    bool print_result = false;          // the result line on standard output at the end
    const char* save_screen = nullptr;  // where the final screen goes as a PNG, or nowhere
};

// Reads the command line. --help and --version end the process here with status 0; a command
// line it cannot take ends it with status 2, after one line naming the fault and the usage on
// standard error. Either way nothing has been opened or drawn.
Options read_options(int argc, char** argv);
