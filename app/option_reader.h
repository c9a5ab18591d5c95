// A command line's options read one at a time, as getopt_long reads them on the GNU systems and
// the BSDs alike, in standard C++ so that every system reads them the same way: long options
// "--name", "--name=argument" or "--name argument", a unique prefix of a name taken for it;
// short ones grouped or alone ("-hV"), none taking an argument; "--" ends the options; the other
// arguments (operands) may stand anywhere, and are left for after the options.
#pragma once

#include <vector>

namespace app {

// The table of long options, in getopt_long's shape, ended by an entry with no name.
inline constexpr int no_argument = 0;
inline constexpr int required_argument = 1;
struct LongOption {
    const char* name;
    int has_arg;  // no_argument or required_argument
    int* flag;    // unused: the option's code is returned
    int val;      // its code, above every character
};

struct OptionReader {
    int argc = 0;
    char** argv = nullptr;
    // What read_option found: the option's argument; for a fault, the code of the option it
    // concerns (the character of an unknown short one, 0 for a name that is unknown or the
    // prefix of several) and the argument that holds it as given; the first operand, if any.
    const char* argument = nullptr;
    int fault = 0;
    const char* given = nullptr;
    const char* operand = nullptr;
    std::vector<const char*> operands{};  // every operand read so far, in order
    // Where the reading stands.
    int next = 1;
    int in_group = 0;  // the character of argv[next] read next in a group of short options
    bool options_ended = false;
};

// The next option's code, or ':' when an option that needs an argument has none, or '?' when an
// option is unknown, ambiguous or given an argument it does not take; -1 once every argument is
// read. `short_options` lists the short options' characters.
int read_option(OptionReader& reader, const char* short_options, const LongOption* long_options);

}  // namespace app
