// A record's text in each place it is shown: as the text it is, never as markup, a separator, a
// formula, a terminal's control sequence or a reordering of the rest of the line.
#include <gtest/gtest.h>

#include <string>

#include "compare/escape.h"

using namespace compare;

namespace {

using namespace std::string_literals;

TEST(Escape, RecordTextStaysText) {
    // An escape sequence that would clear a terminal, C1's CSI, a tab; non-ASCII text as it is.
    EXPECT_EQ(terminal_text("a\x1b[2Jb\tc\u009b1md\x7f Zürich"),
              "a\\x1b[2Jb\\tc\\x9b1md\\x7f Zürich");
    EXPECT_EQ(html_text("<b>\"Tom's\" & co</b>"),
              "&lt;b&gt;&quot;Tom&#39;s&quot; &amp; co&lt;/b&gt;");
    EXPECT_EQ(csv_field("plain text"), "plain text");
    EXPECT_EQ(csv_field("a,b"), "\"a,b\"");
    EXPECT_EQ(csv_field("say \"hi\"\nthere"), "\"say \"\"hi\"\"\nthere\"");
    EXPECT_EQ(csv_field(" padded"), "\" padded\"");
    EXPECT_EQ(markdown_cell("a|b <i>*x*</i> & [l](u)\r\nnext\x1b"),
              "a\\|b &lt;i&gt;\\*x\\*&lt;/i&gt; &amp; \\[l\\](u)<br>next\\x1b");
}

// What would act instead of showing, in every format: a NUL (a CSV reader rejects the line, an
// HTML parser fails), CSI as one character, a right-to-left override (it reverses the rest of a
// table's row) and an isolate, a byte that is not UTF-8.
TEST(Escape, ControlsOverridesAndBadBytesShowAsEscapes) {
    const std::string text = "a\0b\u009b2J\u202eevil\u2066c\xff"s;
    const std::string shown = "a\\x00b\\x9b2J\\u202eevil\\u2066c\uFFFD";
    EXPECT_EQ(terminal_text(text), shown);
    EXPECT_EQ(markdown_cell(text), shown);
    EXPECT_EQ(html_text(text), shown);
    EXPECT_EQ(csv_field(text), shown);
    // Tabs and line ends stay in a CSV field (quoted) and in HTML, where they are whitespace.
    EXPECT_EQ(csv_field("a\tb\r\nc"), "\"a\tb\r\nc\"");
    EXPECT_EQ(html_text("a\tb\nc"), "a\tb\nc");
    EXPECT_EQ(valid_utf8("ok \xc3\xa9 \xff \xc0\xaf \xed\xa0\x80 \xe2\x82"),
              "ok é \uFFFD \uFFFD\uFFFD \uFFFD\uFFFD\uFFFD \uFFFD\uFFFD");
}

TEST(Escape, SpreadsheetFormulasOpenAsText) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1", "'+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tlab", "'\tlab"},
        {"\rlab", "\"'\rlab\""},
        {"-", "-"},  // standard input's name, no formula
        {"a=b", "a=b"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(csv_field(each.text), each.field) << each.text;
}

TEST(Escape, ColumnsATerminalGives) {
    const struct {
        const char* text;
        std::size_t width;
    } cases[] = {
        {"Zürich, Αθήνα", 13}, {"実験機", 6},  // CJK: two columns each
        {"ｌａｂ", 6},                         // full-width forms
        {"e\u0301", 1},                        // a combining accent adds none
        {"box \U0001F680", 6},                 // an emoji shown wide
        {"\xff", 1},                           // a bad byte shows as one U+FFFD
    };
    for (const auto& each : cases)
        EXPECT_EQ(shown_width(each.text), each.width) << each.text;
}

}  // namespace
