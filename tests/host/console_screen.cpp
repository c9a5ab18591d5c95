/*
 * Replays a console's output on a growing list of rows, so that a test finds text where the cursor
 * put it. console_lines carries a row and a column through the bytes, and the other two functions
 * search or print the rows it returns.
 */
#include "tests/host/console_screen.h"

#include <algorithm>
#include <cctype>

namespace {

bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::vector<std::string> console_lines(const std::string& output) {
    std::vector<std::string> lines(1);
    std::size_t row = 0;
    std::size_t column = 0;
    for (std::size_t at = 0; at < output.size(); ++at) {
        const char c = output[at];
        if (c == '\x1b') {
            // A control sequence: ESC [, parameters (digits, ';', '?'), a final letter.
            if (at + 1 >= output.size() || output[at + 1] != '[') continue;
            std::size_t end = at + 2;
            while (end < output.size() &&
                   (is_digit(output[end]) || output[end] == ';' || output[end] == '?')) {
                ++end;
            }
            if (end >= output.size() || !std::isalpha(static_cast<unsigned char>(output[end]))) {
                continue;  // not a sequence: the escape alone is dropped
            }
            const std::string arguments = output.substr(at + 2, end - at - 2);
            const bool number =
                !arguments.empty() && std::all_of(arguments.begin(), arguments.end(), is_digit);
            // Without one plain number the count is 1: ESC [ C moves one cell, and so would "1;2"
            // before the C.
            const std::size_t count = number ? std::stoul(arguments) : 1;
            if (output[end] == 'C') {
                column += count;
            } else if (output[end] == 'K' && column < lines[row].size()) {
                // The guard also keeps erase from throwing, which it does for a position past the
                // string's end.
                lines[row].erase(column);
            }
            at = end;
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            // The column stays: "ab", LF, "cd" puts "cd" at column 2 of the next row.
            ++row;
            if (lines.size() <= row) lines.resize(row + 1);
        } else {
            std::string& line = lines[row];
            // Fills the cells a cursor move skipped: "a", ESC [ 3 C, "b" reads as a, three blanks,
            // b.
            if (line.size() < column + 1) line.resize(column + 1, ' ');
            line[column++] = c;
        }
    }
    // For an all-blank line the search gives npos, and npos + 1 wraps to 0, so the whole line
    // goes.
    for (std::string& line : lines)
        line.erase(line.find_last_not_of(' ') + 1);
    return lines;
}

bool console_shows(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
