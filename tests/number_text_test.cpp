// The number text: the worked examples, the values that are not finite, printing through the
// text output, and a property test against an exact oracle written plainly here.
#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "display/screen_text.h"
#include "runtime/number_digits.h"
#include "runtime/number_text.h"
#include "test_support.h"

namespace {

constexpr NumberKind single_kind = NumberKind::single_kind;
constexpr NumberKind double_kind = NumberKind::double_kind;

std::string text_of(double value, NumberKind kind) {
    return std::string(format_number(value, kind));
}

double from_bits(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}

// ---- The oracle ----

// The exact decimal expansion of a finite magnitude above zero: 0.digits x 10^point. The C
// library's conversion is exact, and 800 digits after the first exceed the 767 significant
// digits that the longest Double expansion has.
struct ExactDecimal {
    std::string digits;
    int point;
};

ExactDecimal exact_decimal(double magnitude) {
    static char buffer[1000];
    std::snprintf(buffer, sizeof buffer, "%.800e", magnitude);
    const std::string text = buffer;
    const std::size_t e = text.find('e');
    ExactDecimal exact{text.substr(0, 1) + text.substr(2, e - 2), std::atoi(&text[e + 1]) + 1};
    exact.digits.erase(exact.digits.find_last_not_of('0') + 1);
    return exact;
}

// Adds one unit in the last place of `digits`; a carry out of the first digit gives "1".
void add_one(std::string& digits, int& point) {
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[std::size_t(i)] == '9')
        digits[std::size_t(i--)] = '0';
    if (i < 0) {
        digits = "1";
        ++point;
    } else {
        ++digits[std::size_t(i)];
    }
}

void drop_trailing_zeros(std::string& digits) {
    digits.erase(digits.find_last_not_of('0') + 1);
}

// The text by the rules, step by step, on digit strings.
std::string expected_text(double value, NumberKind kind) {
    const std::size_t budget = kind == single_kind ? 7 : 15;
    std::string text = std::signbit(value) && value != 0 ? "-" : " ";
    if (value == 0) return text + "0";
    ExactDecimal exact = exact_decimal(std::fabs(value));
    std::string digits = exact.digits;
    int point = exact.point;
    // Sixteen digits, to nearest; an exact tie (a 5 and nothing after it) leaves them.
    if (digits.size() > 16) {
        const std::string rest = digits.substr(16);
        digits.resize(16);
        const bool above_half = rest[0] > '5' || (rest[0] == '5' && rest.size() > 1);
        if (above_half) add_one(digits, point);
        drop_trailing_zeros(digits);
    }
    // The kind's digits, from the sixteen: a first dropped digit of 5 to 9 rounds up.
    if (digits.size() > budget) {
        const bool up = digits[budget] >= '5';
        digits.resize(budget);
        if (up) add_one(digits, point);
        drop_trailing_zeros(digits);
    }
    const int n = int(digits.size());
    const int e = point - n;
    const int limit = int(budget);
    if (e > limit || e < -limit || point > limit) {
        text += digits.substr(0, 1);
        if (n > 1) text += "." + digits.substr(1);
        text += kind == single_kind ? "E" : "D";
        text += point - 1 < 0 ? "-" : "+";
        std::string exponent = std::to_string(std::abs(point - 1));
        if (exponent.size() < 2) exponent = "0" + exponent;
        return text + exponent;
    }
    if (point <= 0) return text + "." + std::string(std::size_t(-point), '0') + digits;
    if (point < n)
        return text + digits.substr(0, std::size_t(point)) + "." +
               digits.substr(std::size_t(point));
    return text + digits + std::string(std::size_t(point - n), '0');
}

// ---- The sample of values ----

struct Sample {
    std::vector<double> doubles;
    std::vector<float> singles;
};

void add_with_neighbours(std::vector<double>& values, double x, int steps) {
    values.push_back(x);
    double up = x, down = x;
    for (int i = 0; i < steps; ++i) {
        up = std::nextafter(up, std::numeric_limits<double>::infinity());
        down = std::nextafter(down, 0.0);
        values.push_back(up);
        values.push_back(down);
    }
}

Sample make_sample() {
    Sample sample;
    std::mt19937_64 random(20240605);
    std::vector<double>& d = sample.doubles;
    // Every exponent field, subnormals included (an exponent field of 0 in about 1 in 2048).
    for (int i = 0; i < 160000; ++i) {
        const double x = from_bits(random());
        if (std::isfinite(x)) d.push_back(x);
    }
    for (int i = 0; i < 20000; ++i)
        d.push_back(from_bits(random() & ((std::uint64_t{1} << 52) - 1)));
    d.push_back(from_bits(1));                             // least subnormal
    d.push_back(from_bits((std::uint64_t{1} << 52) - 1));  // largest subnormal
    d.push_back(std::numeric_limits<double>::min());
    d.push_back(std::numeric_limits<double>::max());
    // Exact ties at the 16th digit: w x 2^-s with w odd has the digits of w x 5^s, a tie
    // whenever those are 17 digits (ending in 5); with their neighbours, just off the tie.
    std::uint64_t five_to_s = 1;
    for (int s = 1; s <= 24; ++s) {
        five_to_s *= 5;
        const std::uint64_t low = (10000000000000000u + five_to_s - 1) / five_to_s;
        const std::uint64_t high =
            std::min<std::uint64_t>(99999999999999999u / five_to_s, (std::uint64_t{1} << 53) - 1);
        for (int i = 0; i < 200 && low <= high; ++i) {
            const std::uint64_t w = (low + random() % (high - low + 1)) | 1;
            if (w > high) continue;
            add_with_neighbours(d, std::ldexp(double(w), -s), 1);
        }
    }
    // Nearest to decimal midpoints of 16 digits (16 digits and a 5), and to 15 digits, a 4 and
    // a 5 (also the second rounding at the 15th digit), all through the exponent range.
    for (int i = 0; i < 30000; ++i) {
        char text[64];
        const int exponent = int(random() % 630) - 323;
        const bool second_rounding = i % 2 != 0;
        const std::uint64_t head = second_rounding
                                       ? 100000000000000u + random() % 900000000000000u
                                       : 1000000000000000u + random() % 9000000000000000u;
        std::snprintf(text, sizeof text, "%llu%se%d", (unsigned long long)head,
                      second_rounding ? "45" : "5", exponent);
        const double x = std::strtod(text, nullptr);
        if (std::isfinite(x) && x != 0) add_with_neighbours(d, x, 1);
    }
    // The powers of ten and their neighbours.
    for (int k = -323; k <= 308; ++k) {
        add_with_neighbours(d, std::strtod(("1e" + std::to_string(k)).c_str(), nullptr), 3);
    }
    // Singles: every exponent, and every whole number of the countdown.
    for (int i = 0; i < 100000; ++i) {
        const float x = std::bit_cast<float>(std::uint32_t(random()));
        if (std::isfinite(x)) sample.singles.push_back(x);
    }
    for (int k = -45; k <= 38; ++k) {
        const float x = std::strtof(("1e" + std::to_string(k)).c_str(), nullptr);
        if (x != 0 && std::isfinite(x)) sample.singles.push_back(x);
    }
    for (int whole = 0; whole <= 2000; ++whole)
        sample.singles.push_back(float(whole));
    return sample;
}

const Sample& sample() {
    static const Sample values = make_sample();
    return values;
}

}  // namespace

TEST_F(Fresh, NumberTextWorkedExamples) {
    struct Case {
        double value;
        NumberKind kind;
        const char* printed;
    };
    const Case cases[] = {
        {1999, single_kind, " 1999 "},
        {2000, single_kind, " 2000 "},
        {0, single_kind, " 0 "},
        {-1, single_kind, "-1 "},
        {0.5, single_kind, " .5 "},
        {0.01f, single_kind, " .01 "},  // 0.00999999977648258: seven nines carry
        {3.14159265358979f, single_kind, " 3.141593 "},
        {1234567, single_kind, " 1234567 "},
        {10000000, single_kind, " 1E+07 "},
        {12345678, single_kind, " 1.234568E+07 "},
        {0.0000001f, single_kind, " .0000001 "},
        {0.00000015f, single_kind, " 1.5E-07 "},  // last digit below the seventh place
        {-0.000123f, single_kind, "-.000123 "},
        {123.44921875, double_kind, " 123.44921875 "},
        {-86370, double_kind, "-86370 "},
        {0.05f, double_kind, " 5.00000007450581D-02 "},
        {10000000, double_kind, " 10000000 "},
        {123456789012345, double_kind, " 123456789012345 "},
        {1000000000000000, double_kind, " 1D+15 "},
        {22.0 / 9.0, double_kind, " 2.44444444444445 "},  // 16th digit 4, 17th 6: rounds twice
        {std::nextafter(1.0, 0.0), double_kind, " 1 "},
        {1e-300, double_kind, " 1D-300 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_of(c.value, c.kind) + " ", c.printed) << c.value;
    }
}

// Cases of the rules that the worked examples do not reach.
TEST_F(Fresh, NumberTextBoundaries) {
    struct Case {
        double value;
        NumberKind kind;
        const char* text;
    };
    const Case cases[] = {
        {-0.0, single_kind, " 0"},
        {-0.0, double_kind, " 0"},
        {9999999, single_kind, " 9999999"},
        {99999995, single_kind, " 1E+08"},  // carry out of the first digit
        {123456789012345678.0, double_kind, " 1.23456789012346D+17"},
        {9007199254740993.0, double_kind, " 9.00719925474099D+15"},  // 2^53 + 1 is 2^53
        {0.000000000000001, double_kind, " .000000000000001"},       // last digit at the 15th place
        {0.0000000000000015, double_kind, " 1.5D-15"},
        {std::ldexp(1.0, -23), single_kind, " 1.192093E-07"},  // an exact tie at the 16th digit
        {std::ldexp(1.0, -23), double_kind, " 1.19209289550781D-07"},
        {std::numeric_limits<double>::max(), double_kind, " 1.79769313486232D+308"},
        {from_bits(1), double_kind, " 4.94065645841247D-324"},  // least subnormal
        {std::numeric_limits<float>::denorm_min(), single_kind, " 1.401298E-45"},
        {-12345678901234567890.0, double_kind, "-1.23456789012346D+19"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_of(c.value, c.kind), c.text) << c.value;
}

// The item of a small whole number, as the countdown prints it, is written without the general
// path: it must be the text and one blank, for every whole number the run prints and beyond, and
// around the edges of that shortcut.
TEST_F(Fresh, NumberItemIsTheTextAndOneBlank) {
    std::vector<double> values;
    for (int n = -100; n <= 100000; ++n)
        values.push_back(n);
    for (const double edge :
         {-0.0, 0.5, 0.25, 9999.5, 9999.75, 9998.5, 1e-300, -1e-300, std::nextafter(10000.0, 0.0),
          std::nextafter(0.0, 1.0), std::nextafter(1.0, 2.0), std::nextafter(2000.0, 0.0),
          4294967296.0, std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()})
        values.push_back(edge);
    int failures = 0;
    for (const double x : values) {
        for (const NumberKind kind : {single_kind, double_kind}) {
            const std::string expected = text_of(x, kind) + " ";
            const std::string item(format_number_item(x, kind));
            if (item != expected && ++failures <= 10)
                ADD_FAILURE() << std::hexfloat << x << " gives \"" << item << "\"";
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(Fresh, NumberTextOfValuesThatAreNotFinite) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        std::uint64_t bits;
        const char* text;
    };
    const Case cases[] = {
        {std::bit_cast<std::uint64_t>(infinity), " 1.#INF"},
        {std::bit_cast<std::uint64_t>(-infinity), "-1.#INF"},
        {0x7FF8000000000000u, " 1.#QNAN"},
        {0x7FF8000000000001u, " 1.#QNAN"},
        {0xFFF8000000000001u, "-1.#QNAN"},
        {0x7FF0000000000001u, " 1.#SNAN"},
        {0xFFF4000000000000u, "-1.#SNAN"},
        {0xFFF8000000000000u, "-1.#IND"},  // the indefinite: sign and top fraction bit only
    };
    // Integer work on the bits only: not even a signalling NaN raises a floating-point flag, nor
    // does the item's test for a short whole number.
    clear_float_flags();
    for (const Case& c : cases) {
        format_number(from_bits(c.bits), double_kind);
        format_number_item(from_bits(c.bits), double_kind);
    }
    EXPECT_EQ(raised_float_flags(), 0);
    for (const Case& c : cases) {
        EXPECT_EQ(text_of(from_bits(c.bits), double_kind), c.text) << std::hex << c.bits;
        EXPECT_EQ(text_of(from_bits(c.bits), single_kind), c.text) << std::hex << c.bits;
    }
    // A Single indefinite widens to the Double one.
    EXPECT_EQ(text_of(double(std::bit_cast<float>(0xFFC00000u)), single_kind), "-1.#IND");
}

TEST_F(Fresh, NumberTextAgreesWithTheExactOracle) {
    int failures = 0;
    for (const double x : sample().doubles) {
        const std::string expected = expected_text(x, double_kind);
        if (text_of(x, double_kind) != expected && ++failures <= 10) {
            ADD_FAILURE() << std::hexfloat << x << " gives " << text_of(x, double_kind)
                          << ", expected " << expected;
        }
        const std::string as_single = expected_text(x, single_kind);
        if (text_of(x, single_kind) != as_single && ++failures <= 10) {
            ADD_FAILURE() << std::hexfloat << x << " (N = 7) gives " << text_of(x, single_kind)
                          << ", expected " << as_single;
        }
    }
    for (const float x : sample().singles) {
        const std::string expected = expected_text(x, single_kind);
        if (text_of(x, single_kind) != expected && ++failures <= 10) {
            ADD_FAILURE() << std::hexfloat << x << " gives " << text_of(x, single_kind)
                          << ", expected " << expected;
        }
    }
    EXPECT_EQ(failures, 0);
}

// The exact comparison that settles the roundings the scaled product cannot, on its own, over
// the whole sample: against the candidates just below, at and just above the exact value.
TEST_F(Fresh, NumberTextExactMidpointComparison) {
    int failures = 0;
    for (const double x : sample().doubles) {
        if (x == 0) continue;
        const ExactDecimal exact = exact_decimal(std::fabs(x));
        std::string head = exact.digits.substr(0, 16);
        head.resize(16, '0');
        const std::string rest = exact.digits.size() > 16 ? exact.digits.substr(16) : "";
        const int expected = rest.empty() || rest[0] < '5' ? -1 : rest == "5" ? 0 : 1;
        const std::uint64_t floor = std::stoull(head);
        const int scale = 16 - exact.point;
        const int got = compare_with_midpoint(std::fabs(x), scale, floor);
        const bool right = got == expected &&
                           compare_with_midpoint(std::fabs(x), scale, floor - 1) == 1 &&
                           compare_with_midpoint(std::fabs(x), scale, floor + 1) == -1;
        if (!right && ++failures <= 10) ADD_FAILURE() << std::hexfloat << x;
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(Fresh, NumberTextPrintedWithOneBlankThroughTheTextOutput) {
    set_screen_mode(11);
    // The countdown: row 4, column 1, never moved, one blank after the digits.
    locate(4, 1);
    print_number(2000, single_kind, EndOfLine::yes);
    EXPECT_EQ(row_text(display_raster(), 4), " 2000");
    EXPECT_EQ(text_cursor().row, 5);
    EXPECT_EQ(text_cursor().column, 1);
    locate(4, 1);
    print_number(999, single_kind, EndOfLine::yes);
    EXPECT_EQ(row_text(display_raster(), 4), " 999");  // the blank covers the old last digit
    // Without the end of line the cursor stays after the item's blank; at the window's bottom
    // the end of line scrolls the item up a row.
    locate(6, 3);
    print_number(42, single_kind, EndOfLine::no);
    EXPECT_EQ(text_cursor().row, 6);
    EXPECT_EQ(text_cursor().column, 7);
    locate(29, 1);
    print_number(5, single_kind, EndOfLine::yes);
    EXPECT_EQ(row_text(display_raster(), 28), " 5");
    EXPECT_EQ(row_text(display_raster(), 29), "");
    EXPECT_EQ(text_cursor().row, 29);
    EXPECT_EQ(text_cursor().column, 1);

    // 14 columns with the blank: from column 67 they fit exactly; from column 68 the text
    // starts on the next line.
    locate(10, 66);
    print_text("x", EndOfLine::no);
    print_number(12345678, single_kind, EndOfLine::no);
    EXPECT_EQ(row_text(display_raster(), 10).substr(65), "x 1.234568E+07");
    locate(12, 68);
    print_number(12345678, single_kind, EndOfLine::no);
    EXPECT_EQ(row_text(display_raster(), 12), "");
    EXPECT_EQ(row_text(display_raster(), 13), " 1.234568E+07");
    EXPECT_EQ(text_cursor().column, 15);
    // A short whole number at the pending column 81 (a word boundary of the cells): the next
    // line first, as for every other text.
    locate(14, 80);
    print_text("x", EndOfLine::no);
    print_number(7, single_kind, EndOfLine::no);
    EXPECT_EQ(row_text(display_raster(), 14).substr(79), "x");
    EXPECT_EQ(row_text(display_raster(), 15), " 7");
    EXPECT_EQ(text_cursor().column, 4);

    locate(20, 1);
    print_number(-86370, double_kind, EndOfLine::no);
    print_number(0.05f, double_kind, EndOfLine::yes);
    EXPECT_EQ(row_text(display_raster(), 20), "-86370  5.00000007450581D-02");
    EXPECT_EQ(text_cursor().row, 21);
}
