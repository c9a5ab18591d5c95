/*
 * Walks argv one option per call and keeps its place in the OptionReader between calls.
 * read_option sorts each argument: an operand is stored and passed over, "--" makes all that
 * follows operands, and a long option or a short group goes to its own reader. Those return the
 * option's code, or leave the details in fault and given and return '?' or ':'.
 */
#include "app/option_reader.h"

#include <cstring>

namespace app {

namespace {

int read_short(OptionReader& reader, const char* short_options) {
    const char* group = reader.argv[reader.next];
    const char c = group[reader.in_group++];
    reader.given = group;
    // The group is used up, so the next call starts on a new argument. For "-hV" the first call
    // returns 'h' and leaves in_group at 2, the second returns 'V' and gets here.
    if (group[reader.in_group] == '\0') {
        ++reader.next;
        reader.in_group = 0;
    }
    if (c != ':' && std::strchr(short_options, c) != nullptr) return c;
    // Without the cast a byte above 127 could turn negative where char is signed.
    reader.fault = static_cast<unsigned char>(c);
    return '?';
}

// The option `name` (of `length` characters) stands for: an exact name, or the only one it is a
// prefix of (several that mean the same count as one); nullptr for none or an ambiguous prefix.
const LongOption* find_long(const char* name, std::size_t length, const LongOption* long_options) {
    const LongOption* found = nullptr;
    bool ambiguous = false;
    for (const LongOption* known = long_options; known->name != nullptr; ++known) {
        if (std::strncmp(known->name, name, length) != 0) continue;
        // A full name wins at once, even if it is also the start of a longer one met earlier.
        if (std::strlen(known->name) == length) return known;
        if (found == nullptr) {
            found = known;
        } else if (found->has_arg != known->has_arg || found->val != known->val) {
            ambiguous = true;
        }
    }
    return ambiguous ? nullptr : found;
}

int read_long(OptionReader& reader, const LongOption* long_options) {
    const char* given = reader.argv[reader.next++];
    reader.given = given;
    const char* name = given + 2;
    const char* equals = std::strchr(name, '=');
    const std::size_t length = equals != nullptr ? std::size_t(equals - name) : std::strlen(name);
    const LongOption* known = find_long(name, length, long_options);
    if (known == nullptr) {
        reader.fault = 0;
        return '?';
    }
    if (equals != nullptr) {
        if (known->has_arg == no_argument) {
            reader.fault = known->val;
            return '?';
        }
        reader.argument = equals + 1;
        return known->val;
    }
    if (known->has_arg == no_argument) return known->val;
    // The next argument is the option's, whatever it looks like.
    if (reader.next >= reader.argc) {
        reader.fault = known->val;
        return ':';
    }
    reader.argument = reader.argv[reader.next++];
    return known->val;
}

}  // namespace

int read_option(OptionReader& reader, const char* short_options, const LongOption* long_options) {
    reader.argument = nullptr;
    // A group begun by an earlier call is finished before any other argument is looked at.
    if (reader.in_group > 0) return read_short(reader, short_options);
    while (reader.next < reader.argc) {
        const char* argument = reader.argv[reader.next];
        // A lone "-" counts as an operand, which lets it stand for standard input.
        if (reader.options_ended || argument[0] != '-' || argument[1] == '\0') {
            if (reader.operand == nullptr) reader.operand = argument;
            reader.operands.push_back(argument);
            ++reader.next;
        } else if (std::strcmp(argument, "--") == 0) {
            reader.options_ended = true;
            ++reader.next;
        } else if (argument[1] == '-') {
            return read_long(reader, long_options);
        } else {
            reader.in_group = 1;
            return read_short(reader, short_options);
        }
    }
    return -1;
}

}  // namespace app
