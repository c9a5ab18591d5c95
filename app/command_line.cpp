// The options, read as getopt_long reads them (option_reader.h: a unique prefix of a long option
// is taken for it; -h and -V are the only short ones), and the texts of --help and --version.
#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "app/option_reader.h"
#include "platform/real/app_host.h"

namespace app {

namespace {

// Printed as it stands by show(), its last new line included. Some numbers in it restate constants
// the literal does not follow: the 3 and the 30 of the automatic series are least_max_runs and
// default_max_runs in command_line.h, so a change there needs one here.
constexpr char usage[] =
    "Usage: morvel7 [OPTION]...\n"
    "  or:  morvel7 --compare [--format=FORMAT] [--report=PAGE] FILE...\n"
    "Draws 2,000,000 circles on a 640x480 black-and-white screen and shows the\n"
    "seconds they took as \"Result:\". With no option it opens a window and, once\n"
    "the result is shown, waits for a key.\n"
    "\n"
    "      --headless          draw the screen in memory, with no window; print the\n"
    "                            result and end without waiting\n"
    "      --no-wait           end once the result is shown (a window shows it for a\n"
    "                            second)\n"
    "      --print-result      print the result line on standard output\n"
    "      --print-elapsed     print the result lines, each followed by the\n"
    "                            monotonic time of the same interval:\n"
    "                            \"Elapsed: 0.724512 s\"\n"
    "      --runs=N            the whole run N times in one window (default 1);\n"
    "                            where the result lines are printed, a \"Summary:\"\n"
    "                            line follows them, --runs=1 too; Ctrl+C stops the\n"
    "                            series and reports the runs completed (status 130)\n"
    "      --runs=auto         counted runs until the standard error of their mean\n"
    "                            result is at most 1% of it: at least 3, at most 30\n"
    "      --max-runs=N        the most runs --runs=auto makes: 3 or more\n"
    "                            (default 30)\n"
    "      --warmup=N          N runs first that are drawn and not counted\n"
    "                            (default 0)\n"
    "      --export-json=FILE  at the end, write a JSON record of the runs and the\n"
    "                            machine to FILE (- for standard output, which then\n"
    "                            carries it alone: the result lines go to standard\n"
    "                            error)\n"
    "      --label=TEXT        the record's name for the machine (default: the host\n"
    "                            name)\n"
    "      --save-screen=FILE  at the end, write the final screen to FILE as a 1-bit\n"
    "                            PNG (- for standard output, which then carries it\n"
    "                            alone)\n"
    "      --compare FILE...   run nothing: compare the JSON records in the FILEs (-\n"
    "                            for standard input), fastest first, each against\n"
    "                            the first\n"
    "      --format=FORMAT     the comparison as text (default), markdown, csv or\n"
    "                            json\n"
    "      --report=PAGE       also write the comparison as an HTML page with a\n"
    "                            chart\n"
    "  -h, --help              show this help and end\n"
    "  -V, --version           show the version and end\n"
    "\n"
    "A long option may be shortened to any prefix no other option shares (--head),\n"
    "and its argument may follow as the next word (--runs 5).\n"
    "Each counted run's result line is printed as the run ends, the summary at the\n"
    "end; the key wait follows the last run only. At a terminal, standard error\n"
    "shows where a series stands. A series of 3 or more runs whose results vary by\n"
    "more than 3%, or have an outlier, ends with a warning on standard error.\n"
    "A comparison shows each record's median result and spread, its speed against\n"
    "the first with one standard error, and whether the difference is clear by\n"
    "Welch's t-test (p < 0.05).\n"
    "Exit status: 0 after the runs; 1 when the window was closed before the result,\n"
    "the display was lost or a file or standard output could not be written; 2 for\n"
    "a command line it cannot take (two outputs to one file among them) or a record\n"
    "it cannot compare; 130 after a series stopped by Ctrl+C (143 and 129 by SIGTERM\n"
    "and SIGHUP); 255 after a run-time error (\"Illegal function call ...\" when no\n"
    "window can be opened).\n"
    "\n"
    "Report bugs to <zemblor@invalid>.\n";

// In the form GNU programs give: the name and version, the copyright, the licence.
constexpr char version[] = "morvel7 (Zemblor) " ZEMBLOR_VERSION
                           "\n"
                           "Copyright (C) 2026 The Zemblor developers.\n"
                           "License MIT: <https://opensource.org/license/mit>.\n"
                           "This is free software: you are free to change and redistribute it.\n"
                           "There is NO WARRANTY, to the extent permitted by law.\n";

// Above every character, so that a short option's code is never taken for one of these.
enum Option : int {
    // 256 is one more than the largest unsigned character, 255, and the rest count up from it to
    // 270. This one must stay the lowest: read_options tells a long option's code from a short
    // one's character by comparing with it.
    headless = 256,
    no_wait,
    print_result,
    print_elapsed,
    save_screen,
    export_json,
    runs,
    warmup,
    label,
    max_runs,
    // Shares its name with the namespace compare. That is harmless before "::", where C++ looks up
    // only namespaces, types and templates, so compare::TableFormat still finds the namespace.
    compare,
    format,
    report,
    help,
    // Not plain "version", since the text above already has that name in this scope.
    show_version,
};

// The codes tie each name to a case in read_options, so a new option needs an entry here, an
// enumerator and a case. The entry with no name ends the reader's scan, and the order here is the
// order in which an ambiguous prefix lists its candidates.
constexpr LongOption long_options[] = {
    {"headless", no_argument, nullptr, headless},
    {"no-wait", no_argument, nullptr, no_wait},
    {"print-result", no_argument, nullptr, print_result},
    {"print-elapsed", no_argument, nullptr, print_elapsed},
    {"save-screen", required_argument, nullptr, save_screen},
    {"export-json", required_argument, nullptr, export_json},
    {"runs", required_argument, nullptr, runs},
    {"warmup", required_argument, nullptr, warmup},
    {"label", required_argument, nullptr, label},
    {"max-runs", required_argument, nullptr, max_runs},
    {"compare", no_argument, nullptr, compare},
    {"format", required_argument, nullptr, format},
    {"report", required_argument, nullptr, report},
    {"help", no_argument, nullptr, help},
    {"version", no_argument, nullptr, show_version},
    {nullptr, 0, nullptr, 0},
};

// Turns a code back into the full name, so that a fault names the option even when only a prefix
// of it was typed. The code must not be 0: that would match the closing entry, whose name is null.
const char* option_name(int code) {
    for (const LongOption& known : long_options) {
        if (known.val == code) return known.name;
    }
    return "?";
}

bool takes_argument(int code) {
    for (const LongOption& known : long_options) {
        if (known.val == code) return known.has_arg != no_argument;
    }
    return false;
}

// Every fault found in the command line ends here: one line for the fault, one for the hint,
// status 2. As it does not return, callers need no value or break after it, and code after a check
// may rely on what was checked.
[[noreturn]] void refuse(const std::string& fault) {
    std::fprintf(stderr, "morvel7: %s\nTry 'morvel7 --help' for more information.\n",
                 fault.c_str());
    std::exit(2);
}

// The formats as the faults name them: "text, markdown, csv or json".
std::string format_list() {
    std::string list;
    for (const compare::TableFormatName& known : compare::table_formats) {
        // The loop has no index, so the last format is known by its address. The first name gets
        // nothing before it, the last gets " or ", and those between get a comma.
        if (!list.empty()) list += &known == std::end(compare::table_formats) - 1 ? " or " : ", ";
        list += known.name;
    }
    return list;
}

// What an option needs as its argument, in the fault that names it.
std::string argument_wanted(int code) {
    switch (code) {
        case runs:
            return "a number or 'auto'";
        case warmup:
        case max_runs:
            return "a number";
        case label:
            return "a text";
        case format:
            return format_list();
        // What is left is the options that take a path: --save-screen, --export-json and --report.
        // A new option whose argument is something else needs its own case above.
        default:
            return "a file name";
    }
}

compare::TableFormat format_named(const char* name) {
    for (const compare::TableFormatName& known : compare::table_formats) {
        if (name == known.name) return known.format;
    }
    // Reached when no entry matched. For --format=xml the line reads "option '--format' takes
    // text, markdown, csv or json, not 'xml'".
    refuse("option '--format' takes " + format_list() + ", not '" + name + "'");
}

// --compare runs nothing, so the options of a run have no place beside it; --format and
// --report have none without it.
void check_compare(const Options& options, bool format_given, int file_count) {
    if (!options.compare) {
        if (format_given) refuse("option '--format' goes with '--compare'");
        if (options.report != nullptr) refuse("option '--report' goes with '--compare'");
        return;
    }
    // runs_given is tested rather than the value of runs, as --runs=1 equals the default and would
    // go unnoticed. --max-runs needs no test of its own: read_options has already refused it
    // without --runs=auto, and that sets runs_given.
    const bool runs_something = options.headless || options.no_wait || options.print_result ||
                                options.print_elapsed || options.save_screen != nullptr ||
                                options.export_json != nullptr || options.runs_given ||
                                options.warmup != 0 || options.label != nullptr;
    if (runs_something) refuse("option '--compare' runs nothing: it takes no option of a run");
    if (file_count == 0) refuse("option '--compare' needs the record files to compare");
}

// A count of runs: decimal digits alone, from `least` to most_runs; `alternative` names the word
// the option also takes, if any.
int count_of(const char* name, const char* text, int least, const char* alternative = nullptr) {
    char* end = nullptr;
    // strtol reports overflow only through errno and never clears it, so a value left by an
    // earlier call would make a good number look bad.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // strtol by itself would skip leading spaces and take a sign, so the first character must be a
    // digit: " 5", "+5" and the empty text all fail here. The end pointer must have reached the
    // end of the text, which refuses "5x".
    const bool digits_only = text[0] >= '0' && text[0] <= '9' && *end == '\0';
    if (!digits_only || errno != 0 || value < least || value > most_runs) {
        const std::string either =
            alternative != nullptr ? std::string("'") + alternative + "' or " : "";
        refuse(std::string("option '--") + name + "' takes " + either + "a whole number from " +
               std::to_string(least) + " to " + std::to_string(most_runs) + ", not '" + text + "'");
    }
    // Loses nothing in the conversion, as the value is at most most_runs, 1000000, by now.
    return int(value);
}

// The text of --help or --version, checked: a full disk is an error. (A closed pipe ends the
// process by SIGPIPE, as it does any program that writes to one.)
[[noreturn]] void show(const char* text) {
    // The length leaves out the closing null character, which is not to be written.
    write_standard_output(text, std::char_traits<char>::length(text));
    std::exit(finish_standard_output() ? 0 : 1);
}

// Each output to standard output when it names it, and never both to one file, as the second
// would replace the first (or run into it on standard output).
void check_outputs(Options& options) {
    // Both flags are set before any return below, since they are needed even when only one of the
    // two outputs was asked for.
    options.save_screen_to_output =
        options.save_screen != nullptr && names_standard_output(options.save_screen);
    options.export_json_to_output =
        options.export_json != nullptr && names_standard_output(options.export_json);
    if (options.save_screen == nullptr || options.export_json == nullptr) return;
    // Tested before the names are compared: "-" and a name of standard output's own file are
    // different texts for one place, and this catches the pair.
    if (options.save_screen_to_output && options.export_json_to_output) {
        refuse("options '--save-screen' and '--export-json' both write to standard output");
    }
    if (name_one_file(options.save_screen, options.export_json)) {
        refuse(std::string("options '--save-screen' and '--export-json' both write to '") +
               options.export_json + "'");
    }
}

// The option as it stood on the command line, without an argument joined to it by '='.
std::string as_given(const char* argument) {
    const std::string text(argument);
    // With no '=' find gives npos and substr keeps the whole text. "--runs=5" becomes "--runs",
    // and "--runs" stays as it is.
    return text.substr(0, text.find('='));
}

// The long options that `given` ("--he") is a prefix of, each as "'--name'", or empty when
// fewer than two are.
std::string candidates_of(const std::string& given) {
    if (!given.starts_with("--")) return "";
    const std::string prefix = given.substr(2);
    std::string found;
    int count = 0;
    for (const LongOption& known : long_options) {
        // The closing entry has no name, and a std::string must not be made from null, so that
        // test comes first.
        if (known.name == nullptr || !std::string(known.name).starts_with(prefix)) continue;
        // The count rises as the separator is chosen, so only the first candidate goes without a
        // space. "--he" gives "'--headless' '--help'".
        found += std::string(count++ > 0 ? " " : "") + "'--" + known.name + "'";
    }
    return count > 1 ? found : "";
}

}  // namespace

// Works in two steps: the loop takes the options one by one and refuses what is wrong in itself,
// then the checks after it judge how they go together, as options may come in any order. The texts
// kept in Options are pointers into argv, not copies, so argv must outlive the result.
Options read_options(int argc, char** argv) {
    Options options;
    bool show_help = false;
    bool show_the_version = false;
    bool max_runs_given = false;
    bool format_given = false;
    // The faults are named here, in the program's own words; the reader's findings under the
    // names getopt_long gives them.
    OptionReader reader{.argc = argc, .argv = argv};
    // References, so that each call of read_option shows its new findings through them without
    // copying.
    const char*& optarg = reader.argument;
    const int& optopt = reader.fault;
    int code;
    while ((code = read_option(reader, "hV", long_options)) != -1) {
        switch (code) {
            case headless:
                options.headless = true;
                break;
            case no_wait:
                options.no_wait = true;
                break;
            case print_result:
                options.print_result = true;
                break;
            case print_elapsed:
                options.print_elapsed = true;
                break;
            case save_screen:
                // "--save-screen=" does have an argument, an empty one, so the reader reports no
                // fault and it has to be caught here.
                if (optarg[0] == '\0') refuse("option '--save-screen' needs a file name");
                options.save_screen = optarg;
                break;
            case export_json:
                if (optarg[0] == '\0') refuse("option '--export-json' needs a file name");
                options.export_json = optarg;
                break;
            case runs:
                // Set on each --runs, so the last one decides: "--runs=auto --runs=5" makes 5
                // runs. Any word but "auto" has to pass as a number.
                options.runs_auto = std::strcmp(optarg, "auto") == 0;
                if (!options.runs_auto) options.runs = count_of("runs", optarg, 1, "auto");
                options.runs_given = true;
                break;
            case warmup:
                options.warmup = count_of("warmup", optarg, 0);
                break;
            case label:
                if (optarg[0] == '\0') refuse("option '--label' needs a text");
                options.label = optarg;
                break;
            case max_runs:
                options.max_runs = count_of("max-runs", optarg, least_max_runs);
                max_runs_given = true;
                break;
            case compare:
                options.compare = true;
                break;
            case format:
                options.compare_format = format_named(optarg);
                format_given = true;
                break;
            case report:
                if (optarg[0] == '\0') refuse("option '--report' needs a file name");
                options.report = optarg;
                break;
            case 'h':
            case help:
                show_help = true;
                break;
            case 'V':
            case show_version:
                show_the_version = true;
                break;
            case ':':
                if (!takes_argument(optopt)) {
                    refuse(std::string("option '--") + option_name(optopt) + "' takes no argument");
                }
                refuse(std::string("option '--") + option_name(optopt) + "' needs " +
                       argument_wanted(optopt));
            default:
                // A known long option that was given an argument it does not take, such as
                // "--headless=1": the reader leaves its code, 256 or more, in fault.
                if (optopt >= headless) {
                    refuse(std::string("option '--") + option_name(optopt) + "' takes no argument");
                }
                // A code between 1 and 255 is the character of an unknown short option. 0 means a
                // long name that was not settled, and what follows tells an ambiguous prefix from
                // an unknown name.
                if (optopt != 0) refuse(std::string("unrecognised option '-") + char(optopt) + "'");
                if (const std::string given = as_given(reader.given);
                    !candidates_of(given).empty()) {
                    refuse("option '" + given +
                           "' is ambiguous; possibilities: " + candidates_of(given));
                }
                refuse("unrecognised option '" + as_given(reader.given) + "'");
        }
    }
    // Has to wait for the end of the loop, as --compare may stand after the files it compares.
    if (reader.operand != nullptr && !options.compare) {
        refuse(std::string("unexpected argument '") + reader.operand + "'");
    }
    // Also independent of order: --max-runs may come before the --runs=auto it belongs to.
    if (max_runs_given && !options.runs_auto) refuse("option '--max-runs' needs '--runs=auto'");
    check_outputs(options);
    // Help wins when both texts are asked for. The faults above are refused even beside --help,
    // while those of check_compare are not: "--help --format=csv" shows the help.
    if (show_help || show_the_version) show(show_help ? usage : version);
    check_compare(options, format_given, int(reader.operands.size()));
    options.compare_files = reader.operands;
    // The program's own name, argv[0], is left out of both the count and the list.
    options.argument_count = argc - 1;
    options.arguments = argv + 1;
    return options;
}

}  // namespace app
