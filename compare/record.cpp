// Records are parsed by nlohmann-json, which refuses what JSON does not allow (NaN, Infinity,
// ill-formed UTF-8 in a string), then checked field by field: every fault names the field.
#include "compare/record.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "compare/escape.h"

namespace compare {

namespace {

using json = nlohmann::ordered_json;

// Thrown by the checks below with what is wrong; caught in read_record.
struct Fault {
    std::string what;
};

const char* kind_of(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "an array";
        case json::value_t::string:
            return "a string";
        case json::value_t::boolean:
            return "a boolean";
        default:
            return "a number";
    }
}

const json& field(const json& object, const char* key, const std::string& path) {
    const auto found = object.find(key);
    if (found == object.end()) throw Fault{"has no field \"" + path + "\""};
    return *found;
}

void expect(bool right_kind, const json& value, const std::string& path, const char* wanted) {
    if (!right_kind) {
        throw Fault{"field \"" + path + "\" is " + kind_of(value) + ", not " + wanted};
    }
}

std::string text_field(const json& object, const char* key, const std::string& path) {
    const json& value = field(object, key, path);
    expect(value.is_string(), value, path, "a string");
    return value.get<std::string>();
}

// A figure of seconds as the text it was in, for a message.
std::string seconds_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::vector<double> results_of(const json& record) {
    const json& runs = field(record, "runs", "runs");
    expect(runs.is_array(), runs, "runs", "an array");
    if (runs.empty()) throw Fault{"has no counted runs (\"runs\" is empty)"};
    std::vector<double> results;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string run_path = "runs[" + std::to_string(i) + "]";
        expect(runs[i].is_object(), runs[i], run_path, "an object");
        const std::string path = run_path + ".result_seconds";
        const json& value = field(runs[i], "result_seconds", path);
        expect(value.is_number(), value, path, "a number");
        const double seconds = value.get<double>();
        // A number too large for a double reads as infinite.
        if (!std::isfinite(seconds)) throw Fault{"field \"" + path + "\" is not a finite number"};
        if (seconds > longest_result_seconds) {
            throw Fault{"field \"" + path + "\" is " + seconds_text(seconds) +
                        ", longer than any run takes (a day, 86400 s)"};
        }
        if (seconds > 0 && seconds < shortest_result_seconds) {
            throw Fault{"field \"" + path + "\" is " + seconds_text(seconds) +
                        ", shorter than any run takes (a microsecond)"};
        }
        if (seconds <= 0) {
            throw Fault{"field \"" + path + "\" is " + seconds_text(seconds) +
                        ", not a time above 0" +
                        (seconds < 0 ? " (a run across midnight gives a negative one: run the "
                                       "series again)"
                                     : "")};
        }
        results.push_back(seconds);
    }
    return results;
}

int format_of(const json& record) {
    const auto found = record.find("format");
    if (found == record.end()) return 1;
    const json& value = *found;
    expect(value.is_number_integer(), value, "format", "a whole number");
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > newest_record_format) {
        throw Fault{"is a record of format " + value.dump() +
                    ", newer than this morvel7 reads (1 to " +
                    std::to_string(newest_record_format) + "): compare it with a newer morvel7"};
    }
    if (value.get<std::int64_t>() < 1)
        throw Fault{"field \"format\" is " + value.dump() + ", not 1 to " +
                    std::to_string(newest_record_format)};
    return value.get<int>();
}

// A fact as text: a string as it is, null as a dash, a list of plain values joined by spaces. A
// record may nest anything to any depth inside a fact, which nothing here reads: what lies below
// that one level is shown as "{…}" or "[…]", never walked into, so no depth can exhaust the stack.
std::string plain_fact_text(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "-";
    if (value.is_object()) return "{…}";
    if (value.is_array()) return value.empty() ? "[]" : "[…]";
    return value.dump();
}

std::string fact_text(const json& value) {
    if (!value.is_array()) return plain_fact_text(value);
    std::string text;
    for (const json& item : value) {
        if (!text.empty()) text += " ";
        text += plain_fact_text(item);
    }
    return text;
}

std::vector<std::pair<std::string, std::string>> facts_of(const json& record) {
    std::vector<std::pair<std::string, std::string>> facts;
    for (const char* key : {"version", "edition"}) {
        if (const auto found = record.find(key); found != record.end()) {
            facts.emplace_back(key, fact_text(*found));
        }
    }
    for (const auto& [key, value] : record["system"].items()) {
        std::string text = fact_text(value);
        if (key == "memory_bytes" && value.is_number_unsigned()) {
            char gib[64];
            std::snprintf(gib, sizeof gib, "%.1f GiB (",
                          double(value.get<std::uint64_t>()) / 1073741824.0);
            text = gib + text + " bytes)";
        }
        facts.emplace_back(key, text);
    }
    for (const char* key : {"arguments", "interrupted"}) {
        if (const auto found = record.find(key); found != record.end()) {
            facts.emplace_back(key, fact_text(*found));
        }
    }
    return facts;
}

// Whether a JSON text nests arrays and objects deeper than a record does, found by walking it
// without building anything. The document built from it is copied level by level, so a deeper
// one, a few bytes a level, would exhaust the stack. Malformed text is left to the parser to
// name.
class DepthCheck : public nlohmann::json_sax<json> {
  public:
    static constexpr int deepest = 64;
    bool too_deep = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool key(string_t&) override { return true; }
    bool start_object(std::size_t) override { return deeper(); }
    bool end_object() override { return --depth, true; }
    bool start_array(std::size_t) override { return deeper(); }
    bool end_array() override { return --depth, true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    int depth = 0;
    bool deeper() {
        too_deep = ++depth > deepest;
        return !too_deep;
    }
};

bool nests_too_deep(const std::string& text) {
    DepthCheck check;
    json::sax_parse(text, &check);
    return check.too_deep;
}

// Line and column (from 1) of a byte offset, for a parse error.
std::string place_of(const std::string& text, std::size_t byte) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string parse_fault(const std::string& text, const json::parse_error& error) {
    // nlohmann-json counts the byte it stopped at from 1; past the end means the text ended.
    const std::size_t at = error.byte == 0 ? 0 : error.byte - 1;
    if (at >= text.size() || std::strstr(error.what(), "unexpected end of input") != nullptr) {
        return "is truncated: the JSON ends before the record does";
    }
    // The start of the word it could not read: NaN and Infinity are no JSON numbers.
    std::size_t word = at;
    while (word > 0 && (std::isalpha((unsigned char)text[word - 1]) || text[word - 1] == '-'))
        --word;
    for (const char* name : {"NaN", "-NaN", "Infinity", "-Infinity", "nan", "inf", "-inf"}) {
        if (text.compare(word, std::strlen(name), name) == 0) {
            return "holds " + std::string(name) + " at " + place_of(text, word) +
                   ", which is no JSON number";
        }
    }
    return "is not JSON (at " + place_of(text, at) + ")";
}

}  // namespace

std::string label_from_file_name(const std::string& file) {
    if (file == "-") return "standard input";
    std::string name = file.substr(file.find_last_of("/\\") + 1);
    if (name.size() > 5 && name.ends_with(".json")) name.resize(name.size() - 5);
    return name.empty() ? file : name;
}

std::string architecture_of_machine(const std::string& machine) {
    if (machine == "x86_64" || machine == "amd64" || machine == "AMD64" || machine == "x64") {
        return "x86-64";
    }
    if (machine == "aarch64" || machine == "arm64" || machine == "ARM64") return "arm64";
    return machine;
}

std::string read_record(const std::string& file, const std::string& text, Record& record) {
    if (text.size() > largest_record_bytes) return "is larger than 16 MiB: no record is";
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return "is empty";
    if (nests_too_deep(text)) {
        return "nests arrays or objects deeper than " + std::to_string(DepthCheck::deepest) +
               " levels: no record does";
    }
    json document;
    try {
        document = json::parse(text);
    } catch (const json::parse_error& error) {
        return parse_fault(text, error);
    } catch (const json::out_of_range&) {
        // The only one parse throws: a number beyond a double's range, 1e999 say.
        return "holds a number too large for a double";
    }
    try {
        const auto program = document.is_object() ? document.find("program") : document.end();
        if (!document.is_object() || program == document.end() || *program != "morvel7") {
            throw Fault{"is JSON but not a record of morvel7 (no \"program\": \"morvel7\")"};
        }
        record = Record{};
        record.file = valid_utf8(file);
        record.format = format_of(document);
        if (document.contains("edition")) {
            record.edition = text_field(document, "edition", "edition");
            if (record.edition.empty()) throw Fault{"field \"edition\" is empty"};
        }
        if (record.format >= 2) record.label = text_field(document, "label", "label");
        if (record.label.empty()) record.label = label_from_file_name(record.file);
        record.results = results_of(document);
        const json& system = field(document, "system", "system");
        expect(system.is_object(), system, "system", "an object");
        record.cpu_model = text_field(system, "cpu_model", "system.cpu_model");
        // A browser does not tell its processor.
        if (record.cpu_model.empty()) record.cpu_model = "unknown";
        const std::string os = text_field(system, "os", "system.os");
        const std::string os_release = text_field(system, "os_release", "system.os_release");
        record.system = os_release.empty() ? os : os_release;
        const std::string machine = text_field(system, "machine", "system.machine");
        record.architecture = record.format >= 2
                                  ? text_field(system, "architecture", "system.architecture")
                                  : architecture_of_machine(machine);
        record.facts = facts_of(document);
    } catch (const Fault& fault) {
        return fault.what;
    }
    return "";
}

std::string load_record(const std::string& file, Record& record) {
    const bool standard_input = file == "-";
    errno = 0;
    std::FILE* stream = standard_input ? stdin : std::fopen(file.c_str(), "rb");
    if (stream == nullptr) return std::string("cannot be read: ") + std::strerror(errno);
    // One byte more than a record may have tells a file that is too large, without reading it
    // all (it may be a device that never ends).
    std::string text;
    char chunk[65536];
    std::size_t got;
    while (text.size() <= largest_record_bytes &&
           (got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        text.append(chunk, got);
    }
    const bool failed = std::ferror(stream) != 0;
    const int error = errno;
    if (!standard_input) std::fclose(stream);
    if (failed) return std::string("cannot be read: ") + std::strerror(error != 0 ? error : EIO);
    return read_record(file, text, record);
}

}  // namespace compare
