// A JSON record of the program's runs read back for a comparison: format 1 (no "format" field),
// 2 or 3; a newer format is refused. Reading takes the standard library and nlohmann-json alone,
// nothing of the run, so that the comparison builds and runs anywhere the records are (a
// browser's page among them).
//
// Format 3 adds "edition": the build of the program that made the record, "native" (this
// program) or "web" (the page, in a browser); a record without it is native. A web record's
// "system" also tells what the browser does: "user_agent", "logical_cpus" and
// "device_memory_gib" (null where the browser does not tell).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace compare {

inline constexpr int newest_record_format = 3;
// A record of a few thousand runs is well under a megabyte; anything this large is not one.
inline constexpr std::size_t largest_record_bytes = 16u << 20;
// A run's result is a time of the day's clock: no run takes a day or more, and none of two
// million circles a microsecond. Anything outside is no result, and would take the figures
// beyond a double's range.
inline constexpr double shortest_result_seconds = 1e-6;
inline constexpr double longest_result_seconds = 86400;

struct Record {
    std::string file;  // as given on the command line (its bytes that are not UTF-8 as U+FFFD)
    int format = 1;
    std::string edition = "native";  // "native", "web", or what a newer program calls its build
    std::string label;  // the record's own, or for format 1 (or an empty one) the file's name
    std::string cpu_model;
    std::string system;           // the distribution, or the system's name where there is none
    std::string architecture;     // "x86-64", "arm64" or the machine's own name
    std::vector<double> results;  // each counted run's result_seconds, in order, all > 0
    // The facts of the machine and the build as the record gives them, each as text, in the
    // record's order; shown side by side on the report page.
    std::vector<std::pair<std::string, std::string>> facts;
};

// Reads and checks the record in `file` ("-": standard input). Returns an empty string, having
// filled `record`, or what is wrong with it in a few words (without the file's name).
std::string load_record(const std::string& file, Record& record);

// The same for a record's text.
std::string read_record(const std::string& file, const std::string& text, Record& record);

// The label a record without one of its own is shown with: the file's name without its folder
// and a ".json" ending; "standard input" for "-".
std::string label_from_file_name(const std::string& file);

// The architecture in the records' fixed vocabulary, from a machine's own name ("x86_64",
// "AMD64", "aarch64", ...): "x86-64", "arm64", or the name itself.
std::string architecture_of_machine(const std::string& machine);

}  // namespace compare
