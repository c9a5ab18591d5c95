// The page's comparison: the records the user picked or dropped, read and compared by the same
// library as --compare, giving the same table and the same report page. Unlike the command line,
// which stops at the first record it cannot read, the page keeps every file it was given: each
// bad one gets its line, as the command line would give it, and the others are compared.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "compare/comparison.h"
#include "compare/escape.h"
#include "compare/record.h"
#include "compare/report_page.h"

namespace app {

namespace {

struct WebComparison {
    std::vector<compare::Record> records;
    std::vector<std::string> faults;  // one line per file that is no record to compare
    std::string answer;               // the last answer handed to the page, kept for it to read
};

WebComparison comparison;

// The table's form by the name --format gives it; the text table for any other.
compare::TableFormat format_named(const std::string& name) {
    for (const compare::TableFormatName& known : compare::table_formats) {
        if (known.name == name) return known.format;
    }
    return compare::TableFormat::text;
}

}  // namespace

extern "C" void web_compare_begin() {
    comparison = WebComparison{};
}

// One file, its name and its bytes as they are (they need not be UTF-8, nor JSON).
extern "C" void web_compare_add(const char* name, const char* bytes, int length) {
    compare::Record record;
    const std::string file = name;
    const std::string fault =
        compare::read_record(file, std::string(bytes, std::size_t(length)), record);
    if (fault.empty()) {
        comparison.records.push_back(std::move(record));
    } else {
        comparison.faults.push_back("morvel7: " + compare::terminal_text(file) + ": " + fault);
    }
}

// {"faults": [lines], "table": the table in `format` (text, markdown, csv, json), "page": the
// report page}; the table and the page are empty when no file was a record.
extern "C" const char* web_compare_end(const char* format) {
    nlohmann::ordered_json answer = {{"faults", comparison.faults}, {"table", ""}, {"page", ""}};
    if (!comparison.records.empty()) {
        const compare::Comparison compared = compare::compare_records(comparison.records);
        answer["table"] = compare::comparison_table(compared, format_named(format));
        answer["page"] = compare::report_page(compared);
    }
    comparison.answer =
        answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return comparison.answer.c_str();
}

}  // namespace app
