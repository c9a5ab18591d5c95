// The numeric services: the clock as seconds since midnight, the random sequence and its
// colours, flooring, rounding to an Integer, the comparison, and the errors they raise.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "test_support.h"

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// T / 100 rounded to the nearest Single, ties to even, in integers only: q = T x 2^k / 100 with
// k chosen so that q has 24 bits, rounded by its remainder.
float nearest_single_of_hundredths(std::uint32_t t) {
    if (t == 0) return 0.0f;
    int k = 0;
    while ((std::uint64_t{t} << k) / 100 < (std::uint64_t{1} << 23))
        ++k;
    std::uint64_t q = (std::uint64_t{t} << k) / 100;
    const std::uint64_t twice_remainder = 2 * ((std::uint64_t{t} << k) % 100);
    if (twice_remainder > 100 || (twice_remainder == 100 && (q & 1) != 0)) ++q;
    return std::ldexp(float(q), -k);  // q <= 2^24: exact
}

}  // namespace

TEST_F(Fresh, TimerReadsTheClockAsSecondsSinceMidnight) {
    struct Case {
        ClockReading clock;
        float seconds;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0.0f},
        {{23, 59, 59, 99}, 86399.9921875f},
        {{12, 30, 0, 5}, 45000.05078125f},  // not 45000.05: 1/256 s apart there
        {{10, 2, 3, 45}, 36123.44921875f},
        {{18, 12, 16, 0}, 65536.0f},
    };
    for (const Case& c : cases) {
        test_host_queue_clock({c.clock});
        EXPECT_EQ(timer_seconds(), c.seconds) << c.clock.hours << ":" << c.clock.minutes;
    }
    // Readings across midnight: nothing adjusts the difference.
    test_host_queue_clock({{23, 59, 50, 0}, {0, 0, 20, 0}});
    const double start = timer_seconds();
    const double end = timer_seconds();
    EXPECT_EQ(end - start, -86370.0);
}

// Every reading of the day, against an exact integer oracle: the extended quotient rounded
// to a Single never rounds twice.
TEST_F(Fresh, TimerEveryHundredthOfTheDayIsTheNearestSingle) {
    int failures = 0;
    for (std::uint32_t t = 0; t < 8640000; ++t) {
        if (seconds_of_hundredths(t) != nearest_single_of_hundredths(t) && ++failures <= 10) {
            ADD_FAILURE() << "T = " << t;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(Fresh, RandomFirstTenValuesAndColours) {
    struct Case {
        std::uint32_t seed;
        double value;  // as listed, ten places
        float colour;
    };
    const Case cases[] = {
        {11837123, 0.7055475116, 7}, {8949370, 0.5334240198, 5},  {9722709, 0.5795186162, 5},
        {4858052, 0.2895624638, 2},  {5065847, 0.3019480109, 3},  {12997982, 0.7747400999, 7},
        {235177, 0.0140176415, 0},   {12762824, 0.7607235909, 7}, {13664875, 0.8144900203, 8},
        {11895682, 0.7090379000, 7},
    };
    for (const Case& c : cases) {
        const float value = next_random();
        EXPECT_EQ(value, float(c.seed) / 16777216.0f);
        EXPECT_NEAR(value, c.value, 1e-10);
        EXPECT_EQ(float(floor_value(10.0L * value)), c.colour);
    }
}

// One whole period: every seed once, so 0 exactly once and never 1; every colour the whole
// part of the exact product; and after 2^24 calls the seed is back at its start.
TEST_F(Fresh, RandomPeriodAndExactColours) {
    int zeros = 0;
    int colour_failures = 0;
    float value = 0;
    for (std::uint32_t call = 1; call <= 16777216; ++call) {
        value = next_random();
        ASSERT_TRUE(value >= 0.0f && value < 1.0f);
        if (value == 0.0f) ++zeros;
        const auto seed = std::uint64_t(value * 16777216.0f);
        const auto expected = float((seed * 10) >> 24);
        if (float(floor_value(10.0L * value)) != expected && ++colour_failures <= 10) {
            ADD_FAILURE() << "seed " << seed;
        }
    }
    EXPECT_EQ(zeros, 1);
    EXPECT_EQ(colour_failures, 0);
    EXPECT_EQ(value, 327680.0f / 16777216.0f);
    EXPECT_EQ(next_random(), 11837123.0f / 16777216.0f);
    // The hard case: 10 x 11744051 / 2^24 lies 2^-23 below 7, within half a Single unit.
    EXPECT_EQ(floor_value(10.0L * (11744051.0f / 16777216.0f)), 6.0L);
}

// The floor this processor takes and its portable twin (the same where the processor has no
// form of its own), of both kinds: the table, a zero's sign, and a NaN, which passes through with
// no flag raised.
TEST_F(Fresh, NumericFloorValueTable) {
    struct Case {
        double x;
        double floor;
    };
    const Case cases[] = {
        {-0.5, -1},
        {9.75, 9},
        {-3, -3},
        {2000, 2000},
        {0.9999999, 0},
        {-0.0, 0},
        {1e300, 1e300},
        {-1e300, -1e300},
        {infinity, infinity},
        {-2.5, -3},
        {0x1p52 - 0.5, 0x1p52 - 1},
        {-0x1p52 + 0.5, -0x1p52},
        {4503599627370497.0, 4503599627370497.0},
        {8388607.5, 8388607},
        {-8388607.5, -8388608},
    };
    const struct {
        const char* name;
        double (*of_double)(double);
        float (*of_single)(float);
    } forms[] = {
        {"as taken", [](double x) { return floor_value(x); },
         [](float x) { return floor_value(x); }},
        {"portable", [](double x) { return floor_exactly<std::int64_t>(x, 0x1p52); },
         [](float x) { return floor_exactly<std::int32_t>(x, 0x1p23f); }},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        for (const Case& c : cases) {
            EXPECT_EQ(form.of_double(c.x), c.floor) << c.x;
            EXPECT_EQ(form.of_single(float(c.x)), float(std::floor(float(c.x)))) << c.x;
        }
        EXPECT_TRUE(std::signbit(form.of_double(-0.0)));
        EXPECT_TRUE(std::signbit(form.of_single(-0.0f)));
        clear_float_flags();
        EXPECT_TRUE(std::isnan(form.of_double(not_a_number)));
        EXPECT_TRUE(std::isnan(form.of_single(float(not_a_number))));
        EXPECT_EQ(raised_float_flags(), 0);
        clear_float_flags();
    }
}

TEST_F(Fresh, RoundToIntTiesToEven) {
    struct Case {
        double x;
        std::int16_t rounded;
    };
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {0.5, 0},
        {-0.5, 0},
        {1.5, 2},
        {2.4999999, 2},
        {2.5000001, 3},
        {-32768.5, -32768},
        {32767.4, 32767},
        {-32768.49, -32768},
        {32766.5, 32766},
        {7, 7},
        {9.75, 10},
        {-0.0, 0},
    };
    // A Single rounds as it is: the cases a Single holds exactly round the same.
    for (const Case& c : cases) {
        EXPECT_EQ(round_to_int(c.x), c.rounded) << c.x;
        if (double(float(c.x)) == c.x) {
            EXPECT_EQ(round_to_int(float(c.x)), c.rounded) << c.x;
        }
    }
}

TEST_F(Fresh, RoundToIntOutOfRangeOrNotANumberIsOverflow) {
    for (const double x :
         {32767.5, 32768.0, -32768.51, -32769.0, 1e300, infinity, -infinity, not_a_number}) {
        SCOPED_TRACE(x);
        reset_everything();
        EXPECT_TRUE(raises(error_overflow, [x] { round_to_int(x); }));
        if (x == 1e300) continue;  // no Single holds it
        EXPECT_TRUE(raises(error_overflow, [x] { round_to_int(float(x)); }));
    }
}

TEST_F(Fresh, NumericCompareValuesExactly) {
    struct Case {
        double a, b;
        Comparison result;
    };
    const Case cases[] = {
        {2000, 2000, Comparison::equal},  // a counter at 2000 is not greater than 2000
        {2001, 2000, Comparison::greater},
        {1999, 2000, Comparison::less},
        {-0.0, 0.0, Comparison::equal},
        {0.1f, 0.1, Comparison::greater},  // the Single widened, no tolerance
    };
    for (const Case& c : cases)
        EXPECT_EQ(compare_values(c.a, c.b), c.result) << c.a << " " << c.b;
    // Where no flag records an overflow, its infinity is what shows it.
    if (faults_found_by_value) {
        EXPECT_TRUE(raises(error_overflow, [] { compare_values(-infinity, -1e308); }));
        reset_everything();
    } else {
        EXPECT_EQ(compare_values(-infinity, -1e308), Comparison::less);
    }
    EXPECT_TRUE(raises(error_overflow, [] { compare_values(not_a_number, 1); }));
    reset_everything();
    EXPECT_TRUE(raises(error_overflow, [] { compare_values(2000, -not_a_number); }));
}
