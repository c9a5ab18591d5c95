// The text form of printed numbers: a sign position, at most 7 (Single) or 15 (Double)
// significant digits, fixed or exponent layout.
#pragma once

#include <string_view>

#include "display/display.h"

enum class NumberKind : bool { single_kind, double_kind };

// The text of `value` (a Single widens exactly), sign position first, without the trailing
// blank. The text lives in one buffer that the next conversion overwrites.
std::string_view format_number(double value, NumberKind kind);

// Prints the text of `value` and one blank as one item through print_text.
void print_number(double value, NumberKind kind, EndOfLine end_of_line);
