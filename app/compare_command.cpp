// Every record is read and checked before anything is printed, so that a bad one leaves only
// its line on standard error. The outputs go through the same checked writing as the run's.
#include "app/compare_command.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compare/comparison.h"
#include "compare/escape.h"
#include "compare/record.h"
#include "compare/report_page.h"
#include "platform/real/app_host.h"

namespace app {

int compare_command(const Options& options) {
    prepare_outputs_alone();
    // The page replaces the file it names: never a record given, by whatever name, even a link.
    if (options.report != nullptr) {
        for (const char* file : options.compare_files) {
            if (std::strcmp(file, "-") != 0 && name_one_file(options.report, file)) {
                std::fprintf(stderr,
                             "morvel7: option '--report' names '%s', a record to compare: the "
                             "page would replace it\nTry 'morvel7 --help' for more information.\n",
                             compare::terminal_text(options.report).c_str());
                return 2;
            }
        }
    }
    std::vector<compare::Record> records(options.compare_files.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string file = options.compare_files[i];
        if (const std::string fault = compare::load_record(file, records[i]); !fault.empty()) {
            // The name as a terminal shows it: it may hold anything a file name can.
            std::fprintf(stderr, "morvel7: %s: %s\n",
                         file == "-" ? "standard input" : compare::terminal_text(file).c_str(),
                         fault.c_str());
            return 2;
        }
    }
    const compare::Comparison comparison = compare::compare_records(records);
    int status = 0;
    // A page to standard output's own file takes the table's place there, written in order
    // through it; opened again by its name, the file would be cut and written over.
    const bool page_to_standard_output =
        options.report != nullptr && names_standard_output(options.report);
    const std::string output = page_to_standard_output
                                   ? compare::report_page(comparison)
                                   : compare::comparison_table(comparison, options.compare_format);
    if (options.report != nullptr && !page_to_standard_output) {
        const std::string page = compare::report_page(comparison);
        if (const std::string reason = write_output_file(options.report, page.data(), page.size());
            !reason.empty()) {
            std::fprintf(stderr, "morvel7: cannot write the report to %s: %s\n", options.report,
                         reason.c_str());
            status = 1;
        }
    }
    write_standard_output(output.data(), output.size());
    if (!finish_standard_output()) status = 1;
    return status;
}

}  // namespace app
