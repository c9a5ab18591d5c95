// The command line of the executable, read in standard C++ (option_reader.h). Every option is a
// choice around the run, made before it starts; with none the run is the same as ever. The
// program never sees the options.
#pragma once

#include <vector>

#include "compare/table_format.h"

namespace app {

inline constexpr int most_runs = 1000000;  // of --runs and of --warmup
// The ceiling of --runs=auto unless --max-runs says otherwise.
inline constexpr int default_max_runs = 30;
// Fewer runs than an automatic series always makes (app/series.h) are refused.
inline constexpr int least_max_runs = 3;

// As given on the command line: what one option implies for another (--headless prints the
// result and does not wait) is the executable's to apply.
struct Options {
    bool headless = false;              // no window: the screen is drawn in memory only
    bool no_wait = false;               // no key wait once the result is shown
    bool print_result = false;          // the result lines on standard output at the end
    bool print_elapsed = false;         // an "Elapsed:" line after each result line
    const char* save_screen = nullptr;  // where the final screen goes as a PNG, or nowhere
    const char* export_json = nullptr;  // where the JSON record goes ("-": standard output)
    // Each of the two goes to standard output: "-", or a name of standard output's own file.
    bool save_screen_to_output = false;
    bool export_json_to_output = false;
    const char* label = nullptr;      // the record's label, or the host name when not given
    int runs = 1;                     // the runs counted, each the whole run
    bool runs_auto = false;           // --runs=auto: counted until the mean is known closely
    int max_runs = default_max_runs;  // the ceiling of --runs=auto
    int warmup = 0;                   // the runs drawn before them and not counted
    bool runs_given = false;          // --runs was on the command line: a summary follows
    int argument_count = 0;           // the arguments as given, for the record
    char** arguments = nullptr;
    // --compare: nothing runs; the records named by the arguments that are not options are
    // compared instead.
    bool compare = false;
    compare::TableFormat compare_format =
        compare::TableFormat::text;  // how --compare prints its table
    const char* report = nullptr;    // where the comparison's page goes, or nowhere
    std::vector<const char*> compare_files;
};

// Reads the command line. --help and --version end the process here with status 0 (1 when
// standard output cannot take the text); a command line it cannot take ends it with status 2,
// after one line naming the fault and a hint at --help on standard error (two outputs that name
// the same file, or both standard output, are such a fault). Either way nothing has been opened
// or drawn.
Options read_options(int argc, char** argv);

}  // namespace app
