#include "compare/escape.h"

#include <cstdio>
#include <cstring>

namespace compare {

namespace {

constexpr unsigned replacement = 0xFFFD;

// The code point of the UTF-8 sequence at `at`, advancing past it. A byte that does not begin a
// well-formed sequence (a stray continuation, an overlong form, a surrogate, beyond U+10FFFF, cut
// short) is taken alone and read as U+FFFD, `valid` false.
unsigned next_code_point(const std::string& text, std::size_t& at, bool& valid) {
    const auto byte = static_cast<unsigned char>(text[at++]);
    valid = true;
    if (byte < 0x80) return byte;
    const int more = byte >= 0xC2 && byte < 0xE0   ? 1
                     : byte >= 0xE0 && byte < 0xF0 ? 2
                     : byte >= 0xF0 && byte < 0xF5 ? 3
                                                   : 0;
    unsigned point = byte & (0x3Fu >> more);
    std::size_t end = at;
    for (int i = 0; i < more; ++i, ++end) {
        if (end >= text.size() || (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) {
            valid = false;
            return replacement;
        }
        point = point << 6 | (static_cast<unsigned char>(text[end]) & 0x3Fu);
    }
    const unsigned least[] = {0, 0x80, 0x800, 0x10000};
    if (more == 0 || point < least[more] || point > 0x10FFFF ||
        (point >= 0xD800 && point < 0xE000)) {
        valid = false;
        return replacement;
    }
    at = end;
    return point;
}

unsigned next_code_point(const std::string& text, std::size_t& at) {
    bool valid;
    return next_code_point(text, at, valid);
}

bool acts_instead_of_showing(unsigned point) {
    return point < 0x20 || (point >= 0x7F && point < 0xA0) ||
           (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

// The C escape of such a character: "\n", "\x1b", "\u202e".
std::string escape_of(unsigned point) {
    if (point == '\n') return "\\n";
    if (point == '\r') return "\\r";
    if (point == '\t') return "\\t";
    char escape[16];
    std::snprintf(escape, sizeof escape, point < 0x100 ? "\\x%02x" : "\\u%04x", point);
    return escape;
}

// Calls `each(point, bytes)` for every code point of `text`, `bytes` its UTF-8 (U+FFFD's for a
// byte that is not valid UTF-8).
template <typename Each>
void for_each_code_point(const std::string& text, Each each) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        bool valid;
        const unsigned point = next_code_point(text, at, valid);
        each(point, valid ? text.substr(start, at - start) : std::string("\xEF\xBF\xBD"));
    }
}

struct Range {
    unsigned first, last;
};

// The wide and full-width characters of the East Asian scripts, and the emoji shown wide.
constexpr Range wide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F5},   {0x26FA, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274E},
    {0x2753, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27BF},   {0x2B1B, 0x2B1C},
    {0x2B50, 0x2B55},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x16FE0, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004},
    {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF},
    {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// The combining marks most text uses, and the zero-width characters.
constexpr Range zero_width[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},   {0x064B, 0x065F},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0x2060, 0x2064}, {0x302A, 0x302F},   {0x3099, 0x309A},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

template <std::size_t count>
bool in(const Range (&ranges)[count], unsigned point) {
    for (const Range& range : ranges) {
        if (point >= range.first && point <= range.last) return true;
    }
    return false;
}

}  // namespace

std::string valid_utf8(const std::string& text) {
    std::string valid;
    for_each_code_point(text, [&](unsigned, const std::string& bytes) { valid += bytes; });
    return valid;
}

std::string terminal_text(const std::string& text) {
    std::string shown;
    for_each_code_point(text, [&](unsigned point, const std::string& bytes) {
        shown += acts_instead_of_showing(point) ? escape_of(point) : bytes;
    });
    return shown;
}

std::size_t shown_width(const std::string& text) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned point = next_code_point(text, at);
        width += in(wide, point) ? 2 : in(zero_width, point) ? 0 : 1;
    }
    return width;
}

std::string html_text(const std::string& text) {
    std::string escaped;
    for_each_code_point(text, [&](unsigned point, const std::string& bytes) {
        switch (point) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            case '\t':
            case '\n':
            case '\r':
                escaped += bytes;
                break;
            default:
                escaped += acts_instead_of_showing(point) ? escape_of(point) : bytes;
        }
    });
    return escaped;
}

std::string csv_field(const std::string& text) {
    const bool formula = text.size() > 1 && std::strchr("=+-@\t\r", text.front()) != nullptr;
    std::string field(formula ? 1 : 0, '\'');
    for_each_code_point(text, [&](unsigned point, const std::string& bytes) {
        const bool kept = point == '\t' || point == '\r' || point == '\n';
        field += acts_instead_of_showing(point) && !kept ? escape_of(point) : bytes;
    });
    const bool quoted = field.find_first_of(",\"\r\n") != std::string::npos ||
                        (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quoted) return field;
    std::string quoted_field = "\"";
    for (const char c : field) {
        quoted_field += c;
        if (c == '"') quoted_field += '"';
    }
    return quoted_field + "\"";
}

std::string markdown_cell(const std::string& text) {
    std::string cell;
    bool after_cr = false;
    for_each_code_point(text, [&](unsigned point, const std::string& bytes) {
        const bool cr_lf = after_cr && point == '\n';
        after_cr = point == '\r';
        if (cr_lf) return;
        if (point == '\n' || point == '\r') {
            cell += "<br>";
        } else if (point == '<') {
            cell += "&lt;";
        } else if (point == '>') {
            cell += "&gt;";
        } else if (point == '&') {
            cell += "&amp;";
        } else if (point < 0x80 && std::strchr("\\`*_[]|~", int(point)) != nullptr && point != 0) {
            cell += '\\' + bytes;
        } else {
            cell += acts_instead_of_showing(point) ? escape_of(point) : bytes;
        }
    });
    return cell;
}

}  // namespace compare
