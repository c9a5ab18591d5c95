// Text from a record (labels, processor names, file names: they may hold anything) made safe for
// each place it is shown: it always appears as the text it is, never as markup, a field
// separator, a formula, a terminal's control sequence or a reordering of what follows it.
//
// Everywhere, the characters that would act instead of showing are written as C escapes ("\n",
// "\x1b", "\u202e"): the control characters (C0, DEL and C1, CSI U+009B among them) and the
// explicit bidirectional formatting characters (U+202A to U+202E, U+2066 to U+2069), which
// reverse or reorder the rest of a line or a table's row.
#pragma once

#include <string>

namespace compare {

// `text` with each byte that is not part of valid UTF-8 as U+FFFD, as the records are written:
// a file name on Linux is any bytes.
std::string valid_utf8(const std::string& text);

// For a terminal: the escapes above; the rest, non-ASCII text included, as it is.
std::string terminal_text(const std::string& text);

// The columns a terminal gives `text`, for aligning a table: two for each wide or full-width
// character (CJK, Hangul, full-width forms, most emoji), none for combining marks and the
// zero-width characters, one for the rest.
std::size_t shown_width(const std::string& text);

// For HTML text and attribute values: & < > " ' as character references, and the escapes above
// (but tabs and line ends, which HTML shows as spaces).
std::string html_text(const std::string& text);

// One CSV field (RFC 4180): quoted, its quotes doubled, when it holds a comma, a quote, a CR or
// an LF, or begins or ends with a space; the escapes above but tabs and line ends. A field that
// begins with = + - @, a tab or a CR (but "-" alone, standard input's name) is what a spreadsheet
// takes for a formula: it gets a ' before it, as spreadsheet makers advise, so that it opens as
// the text it is.
std::string csv_field(const std::string& text);

// One cell of a Markdown (CommonMark with GitHub's tables) table: < > & as character references
// (which every renderer shows cleanly), the other punctuation that could make markup inside a
// cell escaped with a backslash (| among them), line ends as <br>, and the escapes above.
std::string markdown_cell(const std::string& text);

}  // namespace compare
