// The forms a comparison's table is written in, each with the name --format gives it: the one
// list that the command line reads the option by and names in its faults.
#pragma once

#include <string_view>

namespace compare {

enum class TableFormat { text, markdown, csv, json };

struct TableFormatName {
    std::string_view name;
    TableFormat format;
};

// The default first, then as the help lists them.
inline constexpr TableFormatName table_formats[] = {
    {"text", TableFormat::text},
    {"markdown", TableFormat::markdown},
    {"csv", TableFormat::csv},
    {"json", TableFormat::json},
};

}  // namespace compare
