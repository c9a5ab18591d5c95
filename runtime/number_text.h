// The text form of printed numbers: a sign position, at most 7 (Single) or 15 (Double)
// significant digits, fixed or exponent layout.
#pragma once

#include <string_view>

enum class NumberKind : bool { single_kind, double_kind };

// The text of `value` (a Single widens exactly), sign position first, without the trailing
// blank. The text lives in one buffer that the next conversion overwrites.
std::string_view format_number(double value, NumberKind kind);

// The text of `value` followed by one blank: the item print_number prints. Same buffer.
std::string_view format_number_item(double value, NumberKind kind);
