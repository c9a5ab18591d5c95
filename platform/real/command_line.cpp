// The options, read with getopt_long (long options only; a unique prefix of one is taken for
// it), and the texts of --help and --version.
#include "platform/real/command_line.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr char usage[] =
    "Usage: morvel7 [OPTION]...\n"
    "Draws 2,000,000 circles on a 640x480 black-and-white screen and shows the seconds they\n"
    "took as \"Result:\". With no option it opens a window and, once the result is shown, waits\n"
    "for a key.\n"
    "\n"
    "      --headless          draw the screen in memory, with no window; keys come from the\n"
    "                          terminal, and without one on standard input nothing waits\n"
    "      --no-wait           end once the result is shown (a window shows it for a second)\n"
    "      --print-result      at the end, print the result line on standard output\n"
    "      --save-screen=FILE  at the end, write the final screen to FILE as a 1-bit PNG\n"
    "      --help              show this help and end\n"
    "      --version           show the version and end\n"
    "\n"
    "The result is printed and the screen saved only when the run ends with its result.\n"
    "Exit status: 0 after the run; 1 when the window was closed before the result, the display\n"
    "was lost or the screen could not be saved; 2 for a command line it cannot take; 255 after\n"
    "a run-time error (\"Illegal function call ...\" when no window can be opened).\n";

constexpr char version[] = "morvel7 (Zemblor) " ZEMBLOR_VERSION "\n";

// Above every character, so that a short option's code is never taken for one of these.
enum Option : int { headless = 256, no_wait, print_result, save_screen, help, show_version };

constexpr option long_options[] = {
    {"headless", no_argument, nullptr, headless},
    {"no-wait", no_argument, nullptr, no_wait},
    {"print-result", no_argument, nullptr, print_result},
    {"save-screen", required_argument, nullptr, save_screen},
    {"help", no_argument, nullptr, help},
    {"version", no_argument, nullptr, show_version},
    {nullptr, 0, nullptr, 0},
};

const char* option_name(int code) {
    for (const option& known : long_options) {
        if (known.val == code) return known.name;
    }
    return "?";
}

[[noreturn]] void refuse(const std::string& fault) {
    std::fprintf(stderr, "morvel7: %s\n%s", fault.c_str(), usage);
    std::exit(2);
}

// The option as it stood on the command line, without an argument joined to it by '='.
std::string as_given(const char* argument) {
    const std::string text(argument);
    return text.substr(0, text.find('='));
}

}  // namespace

Options read_options(int argc, char** argv) {
    Options options;
    bool show_help = false;
    bool show_the_version = false;
    opterr = 0;  // the faults are named here, in the program's own words
    int code;
    // The leading ':' tells a missing argument (':') from an unknown option ('?').
    while ((code = getopt_long(argc, argv, ":", long_options, nullptr)) != -1) {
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
            case save_screen:
                if (optarg[0] == '\0') refuse("option '--save-screen' needs a file name");
                options.save_screen = optarg;
                break;
            case help:
                show_help = true;
                break;
            case show_version:
                show_the_version = true;
                break;
            case ':':
                // The BSDs' getopt_long answers so also for an argument given to an option that
                // takes none.
                if (optopt != save_screen) {
                    refuse(std::string("option '--") + option_name(optopt) + "' takes no argument");
                }
                refuse(std::string("option '--") + option_name(optopt) + "' needs a file name");
            default:
                if (optopt >= headless) {
                    refuse(std::string("option '--") + option_name(optopt) + "' takes no argument");
                }
                if (optopt != 0) refuse(std::string("unrecognised option '-") + char(optopt) + "'");
                refuse("unrecognised option '" + as_given(argv[optind - 1]) + "'");
        }
    }
    if (optind < argc) refuse(std::string("unexpected argument '") + argv[optind] + "'");
    if (show_help || show_the_version) {
        std::fputs(show_help ? usage : version, stdout);
        std::exit(0);
    }
    return options;
}
