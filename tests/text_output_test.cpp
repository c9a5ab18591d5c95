// Text on the graphics screen: locate's accepted and refused values, the fit check and the wrap at
// column 80, the new line and scrolling on rows 29 and 30, opaque cells and every control code.
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "display/display_internal.h"
#include "display/screen_text.h"
#include "display/text_cells.h"
#include "test_support.h"
#include "tests/raster_hash.h"

namespace {

using Text = OnGraphicsScreen;

// A text whose characters tell their place: A to Z over and over.
std::string letters(int length, char first = 'A') {
    std::string text;
    for (int i = 0; i < length; ++i)
        text += char('A' + (first - 'A' + i) % 26);
    return text;
}

// `length` cells from (row, column) on, left to right and on into the next row after column 80.
std::string cells_from(int row, int column, int length) {
    std::string text;
    for (int i = 0; i < length; ++i, ++column) {
        if (column > text_columns) column = 1, ++row;
        text += cell_text(display_raster(), row, column);
    }
    return text;
}

// The lit pixels of a text's glyphs.
int ink_of(const std::string& text) {
    int ink = 0;
    for (const char code : text) {
        for (const std::uint8_t line : glyphs_8x16[code - first_glyph_code]) {
            ink += __builtin_popcount(line);
        }
    }
    return ink;
}

bool cell_is(int row, int column, int pixel) {
    for (int y = (row - 1) * cell_height; y < row * cell_height; ++y) {
        for (int x = (column - 1) * cell_width; x < column * cell_width; ++x) {
            if (pixel_at(x, y) != pixel) return false;
        }
    }
    return true;
}

bool text_row_is(int row, int pixel) {
    for (int column = 1; column <= text_columns; ++column) {
        if (!cell_is(row, column, pixel)) return false;
    }
    return true;
}

// Every pixel white, so that opaque cells show.
void whiten_screen() {
    fill_pixel_rect(0, 0, screen_width - 1, screen_height - 1, 1);
}

// The cursor at (row, column), column 81 included (reached by drawing a character in column 80).
void place_cursor(int row, int column) {
    locate(row, column == 81 ? 80 : column);
    if (column == 81) put_char('*');
}

::testing::AssertionResult cursor_is(int row, int column) {
    const TextCursor cursor = text_cursor();
    if (cursor.row == row && cursor.column == column) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cursor at (" << cursor.row << ", " << cursor.column
                                         << "), expected (" << row << ", " << column << ")";
}

// The label of a row, as label_every_row wrote it.
std::string label_of(int row) {
    std::string label = cells_from(row, 1, 6);
    return label.erase(label.find_last_not_of(' ') + 1);
}

// Labels every text row "row N" and sets one pixel in the free part of every row, at pixel
// column 600 and the row's own line 5, so that moved graphics show too.
void label_every_row() {
    for (int row = 1; row <= text_rows; ++row) {
        locate(row, 1);
        print_text("row " + std::to_string(row), EndOfLine::no);
        set_pixel(600, (row - 1) * cell_height + 5, 1);
    }
}

}  // namespace

TEST_F(Text, ClearedScreenThenThreeLines) {
    EXPECT_EQ(lit_pixels(), 0);
    EXPECT_TRUE(cursor_is(1, 1));
    print_text("first", EndOfLine::yes);
    print_text("second", EndOfLine::yes);
    print_text("third", EndOfLine::yes);
    EXPECT_EQ(row_text(display_raster(), 1), "first");
    EXPECT_EQ(row_text(display_raster(), 2), "second");
    EXPECT_EQ(row_text(display_raster(), 3), "third");
    EXPECT_EQ(row_text(display_raster(), 4), "");
    EXPECT_TRUE(cursor_is(4, 1));
}

TEST_F(Text, EveryPrintableCodeDrawsItsOwnGlyph) {
    std::string all;
    for (int code = 32; code <= 126; ++code)
        all += char(code);
    print_text(all, EndOfLine::no);
    EXPECT_EQ(cells_from(1, 1, int(all.size())), all);
}

// ---- locate ----

namespace {
TextCursor cursor_at_restore;  // the cursor when the end began to leave the graphics screen
}  // namespace

struct LocateCase {
    std::optional<std::int16_t> row, column;
    bool accepted;
};

TEST_F(Fresh, LocateAcceptsAndRefuses) {
    const std::optional<std::int16_t> none;
    const LocateCase cases[] = {
        {1, 1, true},       {29, 80, true},    {30, 1, true},      {30, 80, true},
        {4, none, true},    {none, 80, true},  {none, none, true}, {31, 1, false},
        {0, 1, false},      {4, 0, false},     {4, 81, false},     {-1, 1, false},
        {1, -1, false},     {255, 1, false},   {256, 1, false},    {1, 256, false},
        {-32768, 1, false}, {1, 32767, false}, {0, none, false},   {none, 0, false},
        {none, 81, false},  {31, none, false}, {31, 5, false},     {5, 81, false},
    };
    for (const LocateCase& c : cases) {
        reset_everything();
        set_screen_mode(11);
        locate(7, 3);
        cursor_at_restore = {0, 0};
        test_host_on_call([](const char* name) {
            if (std::string_view(name) == "leave_graphics") cursor_at_restore = text_cursor();
        });
        const int status = test_host_run_to_exit([&] { locate(c.row, c.column); });
        const std::string where = "locate(" + (c.row ? std::to_string(*c.row) : "-") + ", " +
                                  (c.column ? std::to_string(*c.column) : "-") + ")";
        if (c.accepted) {
            EXPECT_EQ(status, -1) << where;
            EXPECT_TRUE(cursor_is(c.row.value_or(7), c.column.value_or(3))) << where;
        } else {
            EXPECT_EQ(status, 255) << where;
            EXPECT_EQ(test_host_record().output.rfind("\nIllegal function call in ", 0), 0u)
                << where;
            // Refused before anything moved: neither the row nor the column was taken.
            EXPECT_EQ(cursor_at_restore.row, 7) << where;
            EXPECT_EQ(cursor_at_restore.column, 3) << where;
        }
    }
}

// The form for a row and a column known to lie in the grid moves the cursor as locate does.
TEST_F(Text, LocateInGridMovesAsLocateDoes) {
    for (std::int16_t row = 1; row <= text_rows; ++row) {
        for (const std::int16_t column : {1, 41, 80}) {
            locate(7, 3);
            locate_in_grid(row, column);
            const TextCursor moved = text_cursor();
            locate(7, 3);
            locate(row, column);
            EXPECT_EQ(moved.row, text_cursor().row) << row << ", " << column;
            EXPECT_EQ(moved.column, text_cursor().column) << row << ", " << column;
        }
    }
    locate<4, 1>();
    EXPECT_TRUE(cursor_is(4, 1));
}

TEST_F(Text, LocateDrawsNothing) {
    locate(10, 40);
    locate(30, 80);
    EXPECT_EQ(lit_pixels(), 0);
}

// ---- Fit check and wrapping ----

struct FitCase {
    int before;  // characters printed first from (10, 1), without end of line
    int length;
    EndOfLine end_of_line;
    int row, column;  // where the text's first character lands
    TextCursor after;
};

TEST_F(Fresh, FitCheckAndWrapping) {
    const auto yes = EndOfLine::yes;
    const auto no = EndOfLine::no;
    const FitCase cases[] =
        {
            {0, 80, yes, 10, 1, {11, 1}},   // one new line, not two
            {0, 80, no, 10, 1, {10, 81}},   // the pending column
            {0, 81, no, 10, 1, {11, 2}},    // the 81st in column 1 of the next row
            {0, 200, no, 10, 1, {12, 41}},  // at column 1 never a new line first, however long
            {0, 0, yes, 10, 1, {11, 1}},    // an empty text only starts a new line
            {0, 0, no, 10, 1, {10, 1}},
            {74, 10, no, 11, 1, {11, 11}},  // at column 75 ten do not fit
            {74, 6, no, 10, 75, {10, 81}},  // six do, up to column 80
            {74, 7, no, 11, 1, {11, 8}},
            {8, 72, no, 10, 9, {10, 81}},  // "Result: " and a number of up to 72
            {8, 72, yes, 10, 9, {11, 1}},
            {8, 73, no, 11, 1, {11, 74}},
            {1, 79, no, 10, 2, {10, 81}},
            {1, 80, no, 11, 1, {11, 81}},
            {80, 1, no, 11, 1, {11, 2}},  // from the pending column
            {80, 0, no, 10, 81, {10, 81}},
            {80, 0, yes, 10, 81, {11, 1}},
        };
    for (const FitCase& c : cases) {
        reset_everything();
        set_screen_mode(11);
        locate(10, 1);
        const std::string before(std::size_t(c.before), '*');
        print_text(before, EndOfLine::no);
        const std::string text = letters(c.length);
        print_text(text, c.end_of_line);
        const std::string where = "after " + std::to_string(c.before) + ", " +
                                  std::to_string(c.length) +
                                  (c.end_of_line == yes ? " with" : " without") + " end of line";
        EXPECT_EQ(cells_from(c.row, c.column, c.length), text) << where;
        EXPECT_EQ(row_text(display_raster(), 10).substr(0, before.size()), before) << where;
        EXPECT_TRUE(cursor_is(c.after.row, c.after.column)) << where;
        // Nothing else was drawn: the lit pixels are the ink of the two texts.
        EXPECT_EQ(lit_pixels(), ink_of(before) + ink_of(text)) << where;
    }
}

TEST_F(Text, PrintMixesRunsAndControlCodes) {
    locate(5, 1);
    print_text("ab\rcd\aef", EndOfLine::no);
    EXPECT_EQ(row_text(display_raster(), 5), "ab");
    EXPECT_EQ(row_text(display_raster(), 6), "cdef");
    EXPECT_TRUE(cursor_is(6, 5));
    EXPECT_EQ(test_host_record().bells, 1);
}

TEST_F(Text, ControlCodesCountInTheFitCheck) {
    // Three characters, one of them a line feed, do not fit in the two columns left.
    locate(5, 79);
    print_text("x\ny", EndOfLine::no);
    EXPECT_EQ(row_text(display_raster(), 5), "");
    EXPECT_EQ(row_text(display_raster(), 6), "x");
    EXPECT_EQ(row_text(display_raster(), 7), "y");
}

// ---- New line and scrolling ----

TEST_F(Text, NewLineBelowTheLastWindowRowOnlyMovesDown) {
    label_every_row();
    const std::uint64_t before = raster_hash(display_raster());
    locate(4, 7);
    print_text("", EndOfLine::yes);
    EXPECT_TRUE(cursor_is(5, 1));
    locate(28, 7);
    new_line();
    EXPECT_TRUE(cursor_is(29, 1));
    EXPECT_EQ(raster_hash(display_raster()), before);
}

TEST_F(Text, NewLineOnRows29And30ScrollsTheWindow) {
    const std::pair<int, void (*)()> cases[] = {
        {29, [] { new_line(); }},
        {30, [] { new_line(); }},
        {29, [] { print_text("", EndOfLine::yes); }},
        {30, [] { put_char(10); }},
    };
    for (const auto& [row, act] : cases) {
        reset_everything();
        set_screen_mode(11);
        label_every_row();
        locate(row, 20);
        act();
        const std::string where = "on row " + std::to_string(row);
        EXPECT_TRUE(cursor_is(29, 1)) << where;
        for (int r = 1; r <= 28; ++r) {
            EXPECT_EQ(label_of(r), "row " + std::to_string(r + 1)) << where;
            // The graphics of the rows moved with the text.
            EXPECT_EQ(pixel_at(600, (r - 1) * cell_height + 5), 1) << where << ", row " << r;
        }
        EXPECT_TRUE(text_row_is(29, 0)) << where;
        EXPECT_EQ(label_of(30), "row 30") << where;
        EXPECT_EQ(pixel_at(600, 29 * cell_height + 5), 1) << where;
    }
}

TEST_F(Text, PendingColumnOnRow29ScrollsOnlyWithTheNextCharacter) {
    label_every_row();
    locate(29, 1);
    const std::string full = letters(80);
    print_text(full, EndOfLine::no);
    EXPECT_TRUE(cursor_is(29, 81));
    EXPECT_EQ(label_of(28), "row 28");
    print_text("Z", EndOfLine::no);
    EXPECT_EQ(row_text(display_raster(), 28), full);
    EXPECT_EQ(row_text(display_raster(), 29), "Z");
    EXPECT_TRUE(cursor_is(29, 2));
}

TEST_F(Text, TextRunningOffRow30ContinuesOnRow29) {
    label_every_row();
    locate(30, 1);
    const std::string text = letters(81);
    print_text(text, EndOfLine::no);
    EXPECT_EQ(row_text(display_raster(), 30), text.substr(0, 80));
    EXPECT_EQ(row_text(display_raster(), 29), text.substr(80));
    EXPECT_EQ(label_of(28), "row 29");
    EXPECT_TRUE(cursor_is(29, 2));
}

TEST_F(Text, ScrollMovesWindowPixelsOnly) {
    // A pixel in each of the first and last pixel rows of the window and in the bottom line.
    set_pixel(3, 0, 1);
    set_pixel(4, 16, 1);
    set_pixel(5, 463, 1);
    set_pixel(6, 464, 1);
    set_pixel(7, 479, 1);
    scroll_text_window();
    EXPECT_EQ(pixel_at(3, 0), 0);
    EXPECT_EQ(pixel_at(4, 0), 1);
    EXPECT_EQ(pixel_at(5, 447), 1);
    EXPECT_EQ(pixel_at(5, 463), 0);
    EXPECT_EQ(pixel_at(6, 464), 1);
    EXPECT_EQ(pixel_at(7, 479), 1);
    EXPECT_EQ(lit_pixels(), 4);
}

// ---- Opaque cells ----

TEST_F(Text, CellsAreOpaqueAndShorterTextLeavesTheRest) {
    whiten_screen();
    locate(4, 1);
    print_text("ABCDEF", EndOfLine::no);
    EXPECT_EQ(cells_from(4, 1, 6), "ABCDEF");  // background of every cell redrawn black
    EXPECT_TRUE(cell_is(4, 7, 1));
    locate(4, 1);
    print_text("abcde", EndOfLine::no);
    EXPECT_EQ(cells_from(4, 1, 6), "abcdeF");
    print_text(" ", EndOfLine::no);
    EXPECT_TRUE(cell_is(4, 6, 0));
    // The rows above and below are untouched.
    for (int x = 0; x < 7 * cell_width; ++x) {
        EXPECT_EQ(pixel_at(x, 3 * cell_height - 1), 1);
        EXPECT_EQ(pixel_at(x, 4 * cell_height), 1);
    }
}

// print_number draws the item of a whole number 0 to 9999 (the countdown) from glyph pairs of
// its digits: the cells must be those print_text draws from the same item, at every place in a
// raster word (the item within one word or across two) and over lit pixels, which show that
// every cell of the item is opaque and that the cells after it stay as they were.
TEST_F(Text, ShortWholeNumbersDrawTheCellsOfTheirText) {
    const auto text_row_bytes = [] {
        const std::uint8_t* const first = display_raster() + 3 * cell_height * raster_row_bytes;
        return std::vector<std::uint8_t>(first, first + cell_height * raster_row_bytes);
    };
    // Row 4 lit, the row the countdown is printed on.
    const auto whiten_row = [] { fill_pixel_rect(0, 48, screen_width - 1, 63, 1); };
    int failures = 0;
    for (int n = 0; n <= 9999; ++n) {
        const int column = 1 + n % 11;
        const std::string item(format_number_item(n, NumberKind::single_kind));
        whiten_row();
        locate(4, std::int16_t(column));
        print_text(item, EndOfLine::yes);
        const std::vector<std::uint8_t> expected = text_row_bytes();
        whiten_row();
        locate(4, std::int16_t(column));
        print_number(n, NumberKind::single_kind, EndOfLine::yes);
        if ((text_row_bytes() != expected || !cursor_is(5, 1)) && ++failures <= 10)
            ADD_FAILURE() << n << " at column " << column;
    }
    EXPECT_EQ(failures, 0);
}

#if ZEMBLOR_RASTER_X86_64_FORMS
// The countdown's digits by their bytes alone, where the processor can store them so, against
// the form that reads and writes each word (which print_number takes elsewhere): over random
// pixels, at every place in a word with every count that fits, for every glyph pair a count
// takes first with a random second one, and every second with a random first one. The whole
// raster is compared, so a byte written outside the cells shows too.
TEST_F(Text, DigitCellsByTheirBytesAreThoseByWholeWords) {
    if (!processor_has_avx512_bytes) GTEST_SKIP() << "this processor has no AVX-512 byte masks";
    // The entries of digit_pair_lines each count takes first and second: two digits, a digit and
    // a blank, two blanks.
    struct Entries {
        int from, to;
    };
    const Entries digits = {0, 99}, digit_and_blanks = {digit_and_blank, digit_and_blank + 9},
                  blanks = {two_blanks, two_blanks};
    const std::pair<Entries, Entries> entries_of[] = {
        {digit_and_blanks, blanks}, {digits, blanks}, {digits, digit_and_blanks}, {digits, digits}};
    std::mt19937_64 random(20261226);
    const auto any_of = [&](Entries e) { return e.from + int(random() % (e.to - e.from + 1)); };
    RasterWord* const top_line = g_raster.words + 3 * cell_height * raster_row_words;
    RasterWord* const word = top_line + 1;
    Raster background, by_words;
    int failures = 0;
    const auto compare = [&](int place, int count, int first, int second) {
        for (RasterWord& w : background.words)
            w = random();
        g_raster = background;
        replace_digit_cells(word, place, count, first, second);
        by_words = g_raster;
        g_raster = background;
        write_digit_cell_bytes(top_line, unsigned(8 + place), count, first, second);
        if (std::memcmp(&by_words, &g_raster, sizeof(Raster)) != 0 && ++failures <= 10)
            ADD_FAILURE() << "place " << place << ", count " << count << ", pairs " << first
                          << " and " << second;
    };
    for (int count = 1; count <= 4; ++count) {
        const auto [firsts, seconds] = entries_of[count - 1];
        for (int place = 0; place + count + 2 <= 8; ++place) {
            for (int first = firsts.from; first <= firsts.to; ++first)
                compare(place, count, first, any_of(seconds));
            for (int second = seconds.from; second <= seconds.to; ++second)
                compare(place, count, any_of(firsts), second);
        }
    }
    EXPECT_EQ(failures, 0);
}
#endif

TEST_F(Text, ItemsEndingInTheFirstCellOfAWordOfCellsShowEveryCell) {
    // Eight cells share a word of each pixel row: an item whose last cell is the first of the
    // next eight ends in a word of its own, one cell wide.
    const struct {
        const char* name;
        int column;
        std::string text;
    } cases[] = {
        {"9 characters at column 1", 1, "ABCDEFGHI"},
        {"2 characters at column 8", 8, "AB"},
        {"a result line", 1, "Result:  .921875"},
        {"17 characters at column 1", 1, "ABCDEFGHIJKLMNOPQ"},
        {"2 characters at column 72", 72, "AB"},
        {"1 character at column 9", 9, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        whiten_screen();
        locate(6, c.column);
        print_text(c.text, EndOfLine::no);
        locate(8, c.column);
        print_number(0.921875, NumberKind::single_kind,
                     EndOfLine::no);  // the short path of numbers
        EXPECT_EQ(cells_from(6, c.column, int(c.text.size())), c.text);
        EXPECT_EQ(cells_from(8, c.column, 9), " .921875 ");
        // The cells either side stay as they were.
        for (const int row : {6, 8}) {
            const int length = row == 6 ? int(c.text.size()) : 9;
            if (c.column > 1) {
                EXPECT_TRUE(cell_is(row, c.column - 1, 1)) << "row " << row;
            }
            if (c.column + length <= text_columns) {
                EXPECT_TRUE(cell_is(row, c.column + length, 1)) << "row " << row;
            }
        }
    }
}

TEST_F(Text, BottomLineBlankingKeepsTheCursor) {
    whiten_screen();
    locate(12, 34);
    clear_bottom_line();
    EXPECT_TRUE(text_row_is(30, 0));
    EXPECT_TRUE(text_row_is(29, 1));
    EXPECT_TRUE(cursor_is(12, 34));
}

// ---- put_char ----

struct CharCase {
    TextCursor from;
    std::uint8_t code;
    TextCursor to;
};

TEST_F(Fresh, CursorCodesMoveWithoutDrawing) {
    const CharCase cases[] = {
        {{5, 10}, 7, {5, 10}},    {{5, 10}, 10, {6, 1}},    {{5, 10}, 13, {6, 1}},
        {{5, 81}, 13, {6, 1}},    {{5, 10}, 11, {1, 1}},    {{30, 80}, 11, {1, 1}},
        {{5, 10}, 28, {5, 11}},   {{5, 80}, 28, {6, 1}},    {{29, 80}, 28, {29, 80}},
        {{30, 79}, 28, {30, 80}}, {{30, 80}, 28, {30, 80}}, {{1, 80}, 28, {2, 1}},
        {{5, 10}, 29, {5, 9}},    {{5, 1}, 29, {4, 80}},    {{1, 1}, 29, {1, 1}},
        {{29, 1}, 29, {28, 80}},  {{30, 2}, 29, {30, 1}},   {{30, 1}, 29, {30, 1}},
        {{5, 10}, 30, {4, 10}},   {{1, 10}, 30, {1, 10}},   {{29, 10}, 30, {28, 10}},
        {{30, 10}, 30, {30, 10}}, {{5, 10}, 31, {6, 10}},   {{28, 10}, 31, {29, 10}},
        {{29, 10}, 31, {29, 10}}, {{30, 10}, 31, {30, 10}}, {{1, 10}, 31, {2, 10}},
    };
    for (const CharCase& c : cases) {
        reset_everything();
        set_screen_mode(11);
        label_every_row();
        place_cursor(c.from.row, c.from.column);
        const std::uint64_t before = raster_hash(display_raster());
        put_char(c.code);
        const std::string where = "code " + std::to_string(c.code) + " from (" +
                                  std::to_string(c.from.row) + ", " +
                                  std::to_string(c.from.column) + ")";
        EXPECT_TRUE(cursor_is(c.to.row, c.to.column)) << where;
        EXPECT_EQ(raster_hash(display_raster()), before) << where;
        EXPECT_EQ(test_host_record().bells, c.code == 7 ? 1 : 0) << where;
    }
}

TEST_F(Fresh, TabPrintsOpaqueSpacesToTheNextStop) {
    const CharCase cases[] = {
        {{5, 1}, 9, {5, 9}},   {{5, 8}, 9, {5, 9}},   {{5, 9}, 9, {5, 17}},
        {{5, 75}, 9, {5, 81}}, {{5, 80}, 9, {5, 81}}, {{5, 81}, 9, {6, 9}},
    };
    for (const CharCase& c : cases) {
        reset_everything();
        set_screen_mode(11);
        whiten_screen();
        place_cursor(c.from.row, c.from.column);
        put_char(9);
        const std::string where = "tab from column " + std::to_string(c.from.column);
        EXPECT_TRUE(cursor_is(c.to.row, c.to.column)) << where;
        const int first = c.to.row == c.from.row ? c.from.column : 1;
        for (int column = first; column < c.to.column; ++column) {
            EXPECT_TRUE(cell_is(c.to.row, column, 0)) << where << ", column " << column;
        }
        if (c.to.column <= text_columns) {
            EXPECT_TRUE(cell_is(c.to.row, c.to.column, 1)) << where;
        }
    }
}

TEST_F(Text, FormFeedClearsWindowAndBottomLine) {
    label_every_row();
    locate(17, 40);
    put_char(12);
    EXPECT_EQ(lit_pixels(), 0);
    EXPECT_TRUE(cursor_is(1, 1));
}

TEST_F(Text, OtherCodesAreDrawnInOpaqueCells) {
    for (const int code : {0, 1, 6, 8, 14, 27, 32, 33, 65, 126, 127, 128, 255}) {
        whiten_screen();
        locate(5, 80);
        put_char(std::uint8_t(code));
        const std::string where = "code " + std::to_string(code);
        EXPECT_TRUE(cursor_is(5, 81)) << where;
        EXPECT_FALSE(cell_is(5, 80, 1)) << where;  // the whole cell was drawn
        if (code >= 32 && code <= 126) {
            EXPECT_EQ(cell_text(display_raster(), 5, 80), char(code)) << where;
        }
        // From the pending column the next one goes to the next row first.
        put_char(std::uint8_t(code));
        EXPECT_TRUE(cursor_is(6, 2)) << where;
        EXPECT_FALSE(cell_is(6, 1, 1)) << where;
    }
}
