// What a console shows, read back from the codes written to its terminal. Wine's console on a
// pseudo-terminal rewrites what a program writes (cursor codes around writes, spaces as cursor
// moves, new lines as CR CR LF), so its tests read the lines shown, never the bytes.
#pragma once

#include <string>
#include <vector>

// The lines shown, trailing blanks removed. The model knows what Wine writes: printable bytes,
// CR, LF, cursor forward (ESC [ n C) and erase to the line's end (ESC [ K); any other code
// moves nothing and writes nothing.
std::vector<std::string> console_lines(const std::string& output);

// Whether a line shown holds `text`.
bool console_shows(const std::vector<std::string>& lines, const std::string& text);

// The lines, one after another, each ended by a new line: for a failure's message.
std::string joined(const std::vector<std::string>& lines);
